// What the application shell asks of the main window's controller: its window, showing it, and
// the child controllers the controller registry walks. The controller is made through a
// factory so that the application can start with a plain window until the full main window
// exists; each child accessor answers nil until the controller has that child.
#pragma once

#include <functional>
#include <memory>

class QWidget;

class ClipEditWindowController;
class KZRenderEditWCtrl;
class ListEditViewController;
class MenuEditViewController;
class VideoEditWindowController;

class MainWindowController {
public:
    virtual ~MainWindowController();

    // The main window, owned by the controller.
    virtual QWidget* window() const = 0;
    // Shows the window and brings it to the front.
    virtual void showWindow();

    virtual std::shared_ptr<ListEditViewController> listEditController() const;
    virtual std::shared_ptr<ClipEditWindowController> clipEditController() const;
    virtual std::shared_ptr<VideoEditWindowController> videoEditController() const;
    virtual std::shared_ptr<MenuEditViewController> menuEditController() const;
    virtual std::shared_ptr<KZRenderEditWCtrl> imageEditController() const;

    using Factory = std::function<std::shared_ptr<MainWindowController>()>;
    // A new controller from the installed factory, or a plain window's when none is installed.
    static std::shared_ptr<MainWindowController> make();
    // Nil restores the plain window.
    static void setFactory(Factory factory);
};
