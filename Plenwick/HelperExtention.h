// Helpers for window controllers: the application's delegate (as AppDelegate::current()) and
// the main window's title.
#pragma once

#include <memory>

class AppDelegate;
class QWidget;

namespace HelperExtention {

// The application's delegate; nil before one is installed.
std::shared_ptr<AppDelegate> current();
// Titles the window with the application's name.
void windowSetupForMain(QWidget* window);
// Centres the window in the available area of its screen (the primary one when it has none); a
// NoCenterWindow is asked instead, and stays where it is.
void centreOnScreen(QWidget* window);

} // namespace HelperExtention
