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

    // What the list and menu panes send back to the window; nothing by default.
    // Resynchronises the menu model from the list and shows it in the menu pane.
    virtual void initDvdResource();
    // Recomputes the projected disc size shown by the capacity bar.
    virtual void changeCapacityValue();
    // Brings every page's background drawer up to date with its name and the page size.
    virtual void b_updateDVDMenuMenuRender();
    // Switches between the source and the menu mode.
    virtual void editModeChangedAction();
    // YES in source mode.
    virtual bool isEditSource() const;

    // ---- Project commands: what creating, opening and saving a project ask of the window.
    // Each does nothing by default.
    // Sets the window's edited mark; from any thread, returning once the mark is set.
    virtual void setDocumentEdited(bool edited);
    virtual bool isDocumentEdited() const;
    // setDocumentEdited(false), from any thread.
    virtual void clearDocumentChangedStatus();
    // Refills the quality choices for the project just made or opened.
    virtual void updateDVDQualityPopBtnWhenOpenProject();
    // Gives a project just made (not opened) what the window decides for it: its TV standard,
    // from the locale. Once per new project, before the quality and capacity refresh.
    virtual void setupNewProject();
    // Back to source mode (the list shown), as a new or opened project starts.
    virtual void flushEditSourceOrMenuIfChanged();
    virtual void setIsEditSource(bool isEditSource);
    // The busy save-progress sheet on the window: main thread only, or from any thread
    // (returning once it shows or has gone) through the InMainThread pair.
    virtual void showSaveWindow();
    virtual void closeSaveWindow();
    virtual void showSaveWindowInMainThread();
    virtual void closeSaveWindowInMainThread();
    // Closes the disc preview if it is open.
    virtual void closePreviewWindow();
    // The window's part of closing the shown project: source tab, pending edits flushed, the
    // list emptied, no current menu or page.
    virtual void resetWindowWhenOpenNewProject();
    // The list gives the project its first menu page.
    virtual void addMenuPageToArray();
    // The window shows the project now in the delegate: capacity, list and quality control.
    virtual void reloadProjectView();
    // ---- End of the project commands.

    using Factory = std::function<std::shared_ptr<MainWindowController>()>;
    // A new controller from the installed factory, or a plain window's when none is installed.
    static std::shared_ptr<MainWindowController> make();
    // Nil restores the plain window.
    static void setFactory(Factory factory);
};
