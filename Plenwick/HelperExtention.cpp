#include "HelperExtention.h"

#include "AppDelegate.h"

#include <QCoreApplication>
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

} // namespace HelperExtention
