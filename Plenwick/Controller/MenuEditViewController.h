// The menu pane's controller: the page it shows on its canvas, stepping between the top-level
// pages and into and out of sub-menu pages, the items selected on it (the canvas overlay keeps
// the selection), the redraw of the canvas, and its five sheets. The project model reaches the
// installed one through shared(); without one, those calls do nothing.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <memory>
#include <vector>

class BackgroundMusicWindowController;
class BackgroundPictureWindowController;
class ButtonEditWindowController;
class DVDPage;
class DVDPageItem;
class ItemControlView;
class MenuCanvasBgView;
class MenuEditCanvasView;
class MenuEditShapeView;
class QLabel;
class QPushButton;
class QToolButton;
class QCheckBox;
class QComboBox;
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
    // Retained; nil shows none. Refits the canvas and clears the selection.
    virtual void setCurrentMenu(const std::shared_ptr<DVDPage>& page);
    // Shows the page (nil is ignored): every page gets its default background drawer, the
    // canvas is refitted, the page controls follow, the menus are re-rendered and the selection
    // emptied.
    void updateMenuPage(const std::shared_ptr<DVDPage>& page);

    // Page navigation. Previous goes up from a sub-menu page to the page of the title that leads
    // to it, else to the top-level page before; next goes to the top-level page after (none from
    // a sub-menu page). Without a target nothing changes.
    void previousPageAction();
    void nextPageAction();
    bool hasLastMenu() const;
    bool hasNextMenu() const;
    // "PrePage" / "NextPage" while there is somewhere to go, "PrePage2" / "NextPage2" otherwise.
    QImage previousMenuImage() const;
    QImage nextMenuImage() const;
    // The pane's drawn pictures by name; a null image for an unknown one.
    static QImage namedImage(const QString& name);
    // "Page 2 of 3", or on a sub-menu page "Page 2 of 3 › " and the name of its title; empty
    // without a page or for a page that is not among the top-level ones.
    QString pageLabelText() const;
    // Clears the canvas of everything but the overlay and brings the page controls up to date.
    void updateLastNextPageButton();
    // Marks the canvas as needing display. Always called on the main thread.
    virtual void displayCanvasView();

    // The page surface and its selection overlay; made with the pane.
    MenuEditCanvasView* canvasView();
    MenuEditShapeView* shapeView();
    MenuCanvasBgView* canvasBackgroundView();
    // The page rectangle: 640 x 480 on a 4:3 disc, 854 x 480 otherwise; empty without a disc.
    QRectF menuCanvasRect() const;
    // The current page's static texts in page order, each text pointed back at its item.
    ItemList textItemArray() const;
    // The page's other items in page order (text titles pointed back at their items).
    ItemList pageItemArray() const;
    // Hit-test order: static texts first, then the other items.
    ItemList sourceArray() const;
    // Drawing order: static texts last, on top.
    ItemList sourceArrayForDraw() const;

    // The single selected item; nil when none or several are.
    std::shared_ptr<DVDPageItem> currentItem() const;
    // Makes the item current; the item control bar is shown beside it, or hidden without one.
    void updateCurrentItem(const std::shared_ptr<DVDPageItem>& item);
    // Places the bar under the current item, above it when there is no room below, kept on
    // the page.
    void updateItemControlViewFrame();
    // The bar over the canvas (off it after a refit until an item becomes current) and its
    // Edit and go-to-sub-menu buttons.
    ItemControlView* itemControlView();
    QPushButton* controlEditBtn();
    QPushButton* controlMenuBtn();
    // After the overlay changed the selection: the current item follows it, the canvas redraws.
    void shapeViewSelectionUpdate();
    void clearShapeViewSelection();
    bool hasSelectedOneItem() const;
    bool hasSelectAndSelectedAllPageItemText() const;
    bool p_hasSelectAndSelectedContainPlayButton() const;
    bool p_hasSelectAndSelectedContainOtherButtonNoPlay() const;
    // Why the selection cannot be deleted, or why dropped files are not taken: a window-modal
    // alert leading to the play setting or to the video list; nothing for previous/next buttons.
    void b_showAlertMenuEditCanNotDeleteOrDragIn();
    // Refits the page when the canvas changes size.
    void flushCanvasViewWhenWindowFrameChanged();
    // The pane's canvas was resized: the selected item's control bar and the no-menu overlay
    // follow it.
    void canvasFrameDidChange(const MenuEditCanvasView* canvas);
    // The sheets of the current page and of the disc, each opened window-modally.
    virtual void showPlayModeWindowAction();
    void showMenuPictureWindowAction();
    void showMenuMusicWindowAction();
    // Adds a static text in the middle of the page through the title editor.
    void addTextButtonAction();
    // Back to the list pane.
    void editModeChangedAction();

    // After the play setting turned the play button on or off: a selected play button is
    // deselected when it goes, every page's buttons follow the setting, the canvas redraws and
    // the document is marked edited.
    void b_updateDVDButtonsWithShowPlayButtonStatusChanged();

    // After the menus were rebuilt from the list: takes the disc's aspect and no-menu switch,
    // places the titles never placed, pulls apart titles lying on one another, gives items
    // leading to a sub-menu the picture of its first title, and shows the first top-level
    // page (with none, no page at all).
    virtual void flushDVDPageEditWhenOpen();

    // The disc-wide switches. The controls write `aspectIndex` / `useNoMenu`, then call the
    // action; an aspect action without a change of aspect does nothing.
    int aspectIndex() const { return m_aspectIndex; }
    void setAspectIndex(int aspect) { m_aspectIndex = aspect; }
    int lastTimeAspect() const { return m_lastTimeAspect; }
    bool useNoMenu() const { return m_useNoMenu; }
    void setUseNoMenu(bool value) { m_useNoMenu = value; }
    // Moves every item of every page sideways so that it keeps its distance from the page's
    // centre line, refits the pages' backgrounds, resizes the videos and marks the project edited.
    void aspectChangedAction();
    // Covers the canvas while the disc has no menu; the pages stay as they are.
    void noMenuCheckButtonAction();
    // Every unplaced title (zero frame) takes the disc's initial frame for its index.
    void flushMenuItemsFrameInPage(const std::shared_ptr<DVDPage>& page);
    // Moves each title lying inside another title (16 right, 10 down, at most 50 times).
    void guaranteeNoOverlapInPage(const std::shared_ptr<DVDPage>& page);
    // Whether another title of the page holds the item's frame inset by 5 points.
    bool isItemOverlapOtherItem(const std::shared_ptr<DVDPageItem>& item, const std::shared_ptr<DVDPage>& page) const;
    // Items leading to a sub-menu show the preview of its first title that has a media.
    void updateHasSubMenuItemImageInPage(const std::shared_ptr<DVDPage>& page);
    // The overlay over the canvas while the disc has no menu; made on first use.
    QWidget* noMenuView();
    // Removes the selected items from the current page when all of them are texts and marks
    // the document edited; otherwise tells the user why nothing was removed.
    virtual void deleteCurrentTextItem();

    // The overlay's selection, in the order the items were added.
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
    std::shared_ptr<DVDPage> previousMenu() const;
    std::shared_ptr<DVDPage> nextMenu() const;

    QPointer<QWidget> m_view;
    QPointer<QToolButton> m_previousButton;
    QPointer<QToolButton> m_nextButton;
    QPointer<QLabel> m_pageLabel;
    QPointer<MenuCanvasBgView> m_canvasBackground;
    QPointer<MenuEditCanvasView> m_canvas;
    QPointer<ItemControlView> m_itemControlView;
    std::shared_ptr<DVDPage> m_currentMenu;
    std::shared_ptr<DVDPageItem> m_currentItem;
    std::shared_ptr<BackgroundMusicWindowController> m_bgMusicController;
    std::shared_ptr<BackgroundPictureWindowController> m_bgPictureController;
    std::shared_ptr<PlayModeWindowController> m_playModeController;
    std::shared_ptr<TitleTextEditWindowController> m_titleTextEditController;
    std::shared_ptr<ButtonEditWindowController> m_buttonEditController;
    int m_aspectIndex = 1;
    int m_lastTimeAspect = 1;
    bool m_useNoMenu = false;
    QPointer<QWidget> m_noMenuView;
    QPointer<QComboBox> m_aspectPopUp;
    QPointer<QCheckBox> m_noMenuCheckButton;
    // The controls follow the model without calling their actions.
    void syncDiscControls();
};
