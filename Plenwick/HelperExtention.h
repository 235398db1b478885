// Helpers for window controllers: the application's delegate (as AppDelegate::current()),
// the main window's title, and windows kept inside the screen.
#pragma once

#include <memory>

class AppDelegate;
class QWidget;

namespace HelperExtention {

// The application's delegate; nil before one is installed.
std::shared_ptr<AppDelegate> current();
// Titles the window with the application's name.
void windowSetupForMain(QWidget* window);
// Centres the window in the available area of its screen (the primary one when it has none),
// now and, at its real size, when it is next shown unless it has been placed elsewhere since.
// A NoCenterWindow is asked instead, and stays where it is.
void centreOnScreen(QWidget* window);

// From now on every window of the application is kept inside the available area of its
// screen whenever it is shown or grows: one larger than that area is made smaller, and when
// its content cannot shrink that far the content scrolls; a window reaching past the area is
// moved in. Once per application; later calls do nothing.
void keepWindowsOnScreen();
// Does that to one window now.
void fitWindowInScreen(QWidget* window);

} // namespace HelperExtention
