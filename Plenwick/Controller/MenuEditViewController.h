// What the project model asks of the menu editor: the page it shows and a redraw of its
// canvas. The menu pane installs itself here; without one, both do nothing.
#pragma once

#include <memory>

class BackgroundMusicWindowController;
class BackgroundPictureWindowController;
class ButtonEditWindowController;
class DVDPage;
class PlayModeWindowController;
class TitleTextEditWindowController;

class MenuEditViewController {
public:
    virtual ~MenuEditViewController();

    // The page shown in the editor; nil when none is.
    virtual std::shared_ptr<DVDPage> currentMenu() const = 0;
    // Marks the canvas as needing display. Always called on the main thread.
    virtual void displayCanvasView() = 0;

    // The editor's panels, which the controller registry walks; nil until the editor has them.
    virtual std::shared_ptr<BackgroundMusicWindowController> bgMusicController() const;
    virtual std::shared_ptr<BackgroundPictureWindowController> bgPictureController() const;
    virtual std::shared_ptr<PlayModeWindowController> playModeController() const;
    virtual std::shared_ptr<TitleTextEditWindowController> titleTextEditController() const;
    virtual std::shared_ptr<ButtonEditWindowController> buttonEditController() const;

    // The application's menu editor, held weakly (the main window owns it); nil without one.
    static std::shared_ptr<MenuEditViewController> shared();
    static void setShared(const std::shared_ptr<MenuEditViewController>& controller);

    // The editor's current page; nil without an editor.
    static std::shared_ptr<DVDPage> editorCurrentMenu();
    // Asks the editor to redraw its canvas: at once on the main thread, posted there from any
    // other (to whichever editor is installed by then). Nothing without an editor.
    static void redrawEditorCanvas();
};
