// The menu pane's controller: the page it shows, the items selected on it, the redraw of its
// canvas, and its five sheets. The project model reaches the installed one through shared();
// without one, those calls do nothing.
#pragma once

#include <QPointer>

#include <memory>
#include <vector>

class BackgroundMusicWindowController;
class BackgroundPictureWindowController;
class ButtonEditWindowController;
class DVDPage;
class DVDPageItem;
class QLabel;
class QWidget;
class PlayModeWindowController;
class TitleTextEditWindowController;

class MenuEditViewController {
public:
    using ItemList = std::vector<std::shared_ptr<DVDPageItem>>;

    MenuEditViewController();
    virtual ~MenuEditViewController();

    // The pane, made on first use; the controller deletes it unless a window already has.
    QWidget* view();
    // Makes the five sheet controllers.
    void awakeFromNib();

    // The page shown in the editor; nil when none is.
    virtual std::shared_ptr<DVDPage> currentMenu() const;
    // Retained; nil shows none. Clears the selection.
    virtual void setCurrentMenu(const std::shared_ptr<DVDPage>& page);
    // Marks the canvas as needing display. Always called on the main thread.
    virtual void displayCanvasView();

    // Takes the disc's aspect and no-menu setting and shows its first root page.
    virtual void flushDVDPageEditWhenOpen();
    // Removes the selected items from the current page when all of them are texts and marks
    // the document edited; otherwise tells the user why nothing was removed.
    virtual void deleteCurrentTextItem();

    ItemList selectedItems() const;
    void setSelectedItems(ItemList items);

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

private:
    QPointer<QWidget> m_view;
    QPointer<QLabel> m_canvas;
    std::shared_ptr<DVDPage> m_currentMenu;
    std::vector<std::weak_ptr<DVDPageItem>> m_selectedItems;
    std::shared_ptr<BackgroundMusicWindowController> m_bgMusicController;
    std::shared_ptr<BackgroundPictureWindowController> m_bgPictureController;
    std::shared_ptr<PlayModeWindowController> m_playModeController;
    std::shared_ptr<TitleTextEditWindowController> m_titleTextEditController;
    std::shared_ptr<ButtonEditWindowController> m_buttonEditController;
};
