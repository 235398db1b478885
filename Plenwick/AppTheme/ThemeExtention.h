// The dark title bar of the application's main windows. A window manager's title bar cannot
// be drawn from inside the application, so a window keeps its frame and the theme lays a
// WndTitleBackView as a full-width strip across the top of the window's content, which moves
// down below it. The strip draws the window's title itself.
#pragma once

class QWidget;
class WndTitleBackView;

namespace ThemeExtention {

// The strip's height, which the view keeps when the window is resized.
constexpr int kTitleBarHeight = 25;

// Lays the view (made for it; the window takes it) across the top of the window.
void changeTitleBarTheme(QWidget* window, WndTitleBackView* view);
// Whether the background strip draws the window's title: always, since no platform title
// field lies over it.
bool windowBackgoundDrawWindowTitle(const QWidget* window);

} // namespace ThemeExtention
