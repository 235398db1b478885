/*
 * Puts the title strip into a window; each call adds 25 to the top margin, so call it once per
 * window.
 */
#include "AppTheme/ThemeExtention.h"

#include "AppTheme/WndTitleBackView.h"
#include "HelperFunction.h"

#include <QWidget>

namespace ThemeExtention {

void changeTitleBarTheme(QWidget* window, WndTitleBackView* view)
{
    if (!window || !view)
        return;
    const QMargins margins = window->contentsMargins();
    window->setContentsMargins(margins.left(), margins.top() + kTitleBarHeight, margins.right(), margins.bottom());
    view->setParent(window);
    view->setGeometry(0, 0, window->width(), kTitleBarHeight);
    view->followWindowWidth(window);
    view->raise();
    // In Qt, setParent() hides the view, so it must be shown afterwards.
    view->show();
    view->update();
}

bool windowBackgoundDrawWindowTitle(const QWidget*)
{
    return !HelperFunction::isYosemite();
}

} // namespace ThemeExtention
