/*
 * Small window helpers over Qt and the shared AppDelegate. Both window functions do nothing for a
 * null window.
 */
#include "HelperExtention.h"

#include "AppDelegate.h"
#include "KZ/UI/NoCenterWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace HelperExtention {

std::shared_ptr<AppDelegate> current()
{
    return AppDelegate::shared();
}

void windowSetupForMain(QWidget* window)
{
    if (window)
        window->setWindowTitle(QCoreApplication::applicationName());
}

void centreOnScreen(QWidget* window)
{
    if (!window)
        return;
    // A NoCenterWindow is handed to its own center() and never moved from here.
    if (auto* keeper = qobject_cast<NoCenterWindow*>(window)) {
        keeper->center();
        return;
    }
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    // The frame geometry includes the title bar and borders, and move() takes the frame's corner,
    // so the decorated window ends up centred.
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace HelperExtention
