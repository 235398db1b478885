// The item control bar in the real main window offscreen: where the pane places it beside the
// single selected item, its caption and layout per kind of item, hidden without a single
// selection, and what its two buttons open.
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "View/MenuEditView/ItemControlView.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include "MenuCanvasFixtures.h"

#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Builds an item with its own 16x16 grey picture, so it needs no video to have something to show.
// Whether it leads to a sub-menu follows from the pointer alone: an empty page still counts as
// one, only null means none.
std::shared_ptr<DVDPageItem> item(int64_t type, QRectF frame, std::shared_ptr<DVDPage> subPage = nullptr)
{
    auto made = std::make_shared<DVDPageItem>();
    made->setType(type);
    made->setFrame(frame);
    made->setHasShadow(false);
    QImage picture(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::gray);
    made->setMenuStaticImage(picture);
    made->setUseStaticImage(true);
    made->setHasSubPage(subPage != nullptr);
    made->setSubPage(subPage);
    return made;
}

// The page shares the items with the caller, so a test can go on comparing pointers with what the
// pane reports as current or selected.
std::shared_ptr<DVDPage> pageOf(const std::vector<std::shared_ptr<DVDPageItem>>& items)
{
    auto page = std::make_shared<DVDPage>();
    page->setUse_menu_drawer(true);
    page->setItemArray(items);
    return page;
}

class MenuItemBar : public menufixtures::MenuWindowTest {
protected:
    // The base fixture has to run first because it provides m_menu. A fatal failure here keeps the
    // test body from running, so the tests use m_bar and both buttons without checking them for
    // null.
    void SetUp() override
    {
        MenuWindowTest::SetUp();
        m_bar = m_menu->itemControlView();
        ASSERT_TRUE(m_bar && m_menu->controlEditBtn() && m_menu->controlMenuBtn());
    }

    // The page goes in before the selection: showing a page drops whatever was selected, so the
    // other order would leave the bar hidden.
    void select(const std::shared_ptr<DVDPageItem>& one)
    {
        m_menu->updateMenuPage(pageOf({ one }));
        m_menu->setSelectedItems({ one });
    }

    // What was seen of the opened window, copied while it was still open. An empty name stands for
    // "nothing seen yet", and clickAndClose() waits on it.
    struct Opened {
        QString name;
        Qt::WindowModality modality = Qt::NonModal;
        int x = 0;
    };

    // Clicks the button and, from a timer inside the modal run, notes and closes the window it
    // opened; the click returns only once that window is closed.
    Opened clickAndClose(QPushButton* button)
    {
        Opened opened;
        int tries = 0;
        // Held in a named std::function so that the lambda can schedule itself again. It captures
        // the locals by reference, so this function must not return while a poll is still pending.
        std::function<void()> poll = [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) {
                // Gives up at the 500th try without setting a new timer. At 5 ms apart that is
                // about two and a half seconds.
                if (++tries < 500)
                    QTimer::singleShot(5, poll);
                return;
            }
            // Name, modality and position are read before close(), which ends the modal run and
            // lets the blocked click return.
            opened = { modal->objectName(), modal->windowModality(), modal->pos().x() };
            modal->close();
        };
        // Scheduled before the click, since mouseClick() does not return while a modal window is
        // open and nothing after it could close that window.
        QTimer::singleShot(0, poll);
        QTest::mouseClick(button, Qt::LeftButton);
        // A click that opened nothing leaves the timer waiting; let it run out.
        while (opened.name.isEmpty() && tries < 500)
            QTest::qWait(5);
        return opened;
    }

    // Belongs to the window under test; the fixture only borrows it.
    ItemControlView* m_bar = nullptr;
};

} // namespace

TEST_F(MenuItemBar, SitsBesideTheSelectedItemWithTheCaptionAndButtonsOfItsKind)
{
    // An empty page is enough here, as the cases only ask whether an item has a sub-page, not what
    // is on it.
    auto sub = pageOf({});
    struct Case {
        const char* name;
        int64_t type;
        QRectF frame;
        bool leadsDown;
        QRectF bar;
        const char* caption;
    };
    // Page y grows upwards, so "below" means a smaller y. The bar is 40 high, 117 wide with one
    // button and 257 with two, centred on the item with a gap of 5. For the first case x = 160 -
    // 58.5 = 101.5 and y = 300 - 5 - 40 = 255. The text title at y 10 would give -35, so the bar
    // goes above: 10 + 40 + 5 = 55. The next button's 625 - 58.5 = 566.5 is held to 640 - 117 =
    // 523. The full-height title has room on neither side, so y becomes 0.
    const Case cases[] = {
        // A static text never offers a sub-menu, even when flagged with one.
        { "static text, below", DVDPageItem::StaticText, { 100, 300, 120, 40 }, true, { 101.5, 255, 117, 40 },
            "Edit Text" },
        { "title with sub-menu, below", DVDPageItem::Title, { 300, 200, 80, 60 }, true, { 211.5, 155, 257, 40 },
            "Edit Frame" },
        { "text title at the bottom, above", DVDPageItem::TextTitle, { 200, 10, 60, 40 }, false, { 171.5, 55, 117, 40 },
            "Edit Frame" },
        { "play button at the left edge, clamped", DVDPageItem::PlayButton, { 0, 200, 40, 30 }, false,
            { 0, 155, 117, 40 }, "Edit" },
        { "next button at the right edge, clamped", DVDPageItem::NextButton, { 610, 300, 30, 30 }, false,
            { 523, 255, 117, 40 }, "Edit" },
        { "full-height title, below and pushed onto the page", DVDPageItem::Title, { 100, 0, 200, 480 }, true,
            { 71.5, 0, 257, 40 }, "Edit Frame" },
    };
    MenuEditCanvasView* canvas = m_menu->canvasView();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(item(c.type, c.frame, c.leadsDown ? sub : nullptr));
        ASSERT_EQ(m_bar->parentWidget(), canvas);
        EXPECT_TRUE(m_bar->isVisible());
        // Above the overlay, so it takes the clicks.
        QWidget* hit = canvas->childAt(m_bar->geometry().center());
        EXPECT_TRUE(hit == m_bar || m_bar->isAncestorOf(hit));
        // Checked first in page units, which do not depend on the window's size, then in widget
        // pixels through the canvas's own page-to-view mapping.
        const QRectF frame = m_bar->pageFrame();
        EXPECT_NEAR(frame.x(), c.bar.x(), 1e-9);
        EXPECT_NEAR(frame.y(), c.bar.y(), 1e-9);
        EXPECT_EQ(frame.size(), c.bar.size());
        EXPECT_EQ(m_bar->geometry(), canvas->pageToView().mapRect(c.bar).toRect());

        const bool offersSubMenu = c.leadsDown && c.type != DVDPageItem::StaticText;
        QPushButton* edit = m_menu->controlEditBtn();
        QPushButton* down = m_menu->controlMenuBtn();
        EXPECT_EQ(m_bar->controlEditTitle(), c.caption);
        EXPECT_EQ(edit->text(), c.caption);
        EXPECT_EQ(m_bar->controlGotoSubMenuEnable(), offersSubMenu);
        EXPECT_EQ(down->isVisible(), offersSubMenu);
        // Buttons sit 3 (4 alone) and 116 bar units from the bar's left, scaled with the page.
        const double scale = canvas->pageToView().m11();
        EXPECT_EQ(edit->x(), qRound((offersSubMenu ? 3 : 4) * scale));
        if (offersSubMenu) {
            EXPECT_EQ(down->x(), qRound(116 * scale));
        }
        EXPECT_TRUE(m_bar->rect().contains(edit->geometry()));
        // The sub-menu button has to fit inside the bar only when it is offered; while hidden, its
        // geometry does not matter.
        EXPECT_TRUE(!offersSubMenu || m_bar->rect().contains(down->geometry()));
    }
}

TEST_F(MenuItemBar, StaysBesideItsItemWhenTheMainWindowIsResized)
{
    // Has a sub-page, so the wide bar with both buttons is the one followed through the resizing.
    auto title = item(DVDPageItem::Title, { 300, 200, 80, 60 }, pageOf({}));
    m_menu->updateMenuPage(pageOf({ title }));
    // Selected by a click on it.
    const QPointF at = m_overlay->viewPointFromPage(title->frame().center());
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonRelease }) {
        // On release the button that caused the event is no longer among those held down, hence
        // NoButton in the second pass.
        QMouseEvent event(type, at, m_overlay->mapToGlobal(at), Qt::LeftButton,
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_overlay, &event);
    }
    ASSERT_EQ(m_menu->currentItem(), title);
    ASSERT_TRUE(m_bar->isVisible());
    // Taken once before any resizing. The page frame must stay exactly this, while the pixel
    // geometry is expected to follow the new mapping.
    const QRectF beside = m_bar->pageFrame();

    MenuEditCanvasView* canvas = m_menu->canvasView();
    // The second step grows the height alone, so the bar is also tried with a change in one
    // direction only.
    for (const QSize grow : { QSize(300, 200), QSize(0, 250) }) {
        SCOPED_TRACE(grow.height());
        growMainWindow(grow);
        EXPECT_EQ(m_menu->currentItem(), title);
        EXPECT_EQ(m_bar->parentWidget(), canvas);
        EXPECT_TRUE(m_bar->isVisible());
        EXPECT_EQ(m_bar->pageFrame(), beside);
        EXPECT_EQ(m_bar->geometry(), canvas->pageToView().mapRect(beside).toRect());
        QWidget* hit = canvas->childAt(m_bar->geometry().center());
        EXPECT_TRUE(hit == m_bar || m_bar->isAncestorOf(hit));
    }
}

TEST_F(MenuItemBar, IsHiddenWithoutASingleSelection)
{
    auto text = item(DVDPageItem::StaticText, { 100, 300, 120, 40 });
    auto title = item(DVDPageItem::Title, { 300, 100, 80, 60 });
    struct Case {
        const char* name;
        MenuEditShapeView::ItemList selection;
    };
    const Case cases[] = {
        { "nothing selected", {} },
        { "two selected", { text, title } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_menu->updateMenuPage(pageOf({ text, title }));
        // Each case starts from a visible bar, so finding it hidden afterwards is due to the new
        // selection and not to a bar that never appeared.
        m_menu->setSelectedItems({ title });
        ASSERT_TRUE(m_bar->isVisible());
        m_menu->setSelectedItems(c.selection);
        EXPECT_FALSE(m_bar->isVisible());
        EXPECT_EQ(m_menu->currentItem(), nullptr);
    }
    // Showing another page drops the selection and the bar with it.
    m_menu->setSelectedItems({ title });
    ASSERT_TRUE(m_bar->isVisible());
    m_menu->updateMenuPage(pageOf({ text }));
    EXPECT_FALSE(m_bar->isVisible());
}

TEST_F(MenuItemBar, EditOpensTheEditorOfTheItemApplicationModally)
{
    struct Case {
        const char* name;
        int64_t type;
        const char* editor;
    };
    // Both kinds of title share one editor and the three navigation buttons share another; only
    // the static text has its own. The names are the object names of the windows that open.
    const Case cases[] = {
        { "title picture", DVDPageItem::Title, "TitleTextEditWindowController" },
        { "text title", DVDPageItem::TextTitle, "TitleTextEditWindowController" },
        { "static text", DVDPageItem::StaticText, "textEditWindow" },
        { "play button", DVDPageItem::PlayButton, "ButtonEditWindowController" },
        { "previous button", DVDPageItem::PreviousButton, "ButtonEditWindowController" },
        { "next button", DVDPageItem::NextButton, "ButtonEditWindowController" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(item(c.type, { 200, 200, 80, 60 }));
        const Opened opened = clickAndClose(m_menu->controlEditBtn());
        EXPECT_EQ(opened.name, c.editor);
        EXPECT_EQ(opened.modality, Qt::ApplicationModal);
        // Confirms that the editor was really closed, so the next case cannot pick up a leftover
        // window.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        // Closing the editor leaves the item selected and the bar in place.
        EXPECT_TRUE(m_bar->isVisible());
    }
}

TEST_F(MenuItemBar, TheEditorOpensRightOfTheItemOrFlushWithTheScreenEdge)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int screenRight = screen.x() + screen.width();
    QWidget* window = m_controller->window();
    // With the main window in the screen's corner, the item's place on the screen follows from its
    // place on the page. The move may take effect late, so the test waits for it before measuring.
    window->move(screen.topLeft());
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return window->pos() == screen.topLeft(); }));
    QWidget* editor = m_menu->titleTextEditController()->window();
    struct Case {
        const char* name;
        QRectF frame;
        bool flush;
    };
    // The order matters: the first case opens the editor, so its window frame is known when the
    // second case, the one whose expected position depends on the editor's width, measures it.
    const Case cases[] = {
        { "item at the left of the page", { 0, 200, 20, 60 }, false },
        { "item at the right of the page", { 560, 200, 80, 60 }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(item(DVDPageItem::Title, c.frame));
        const int itemRight
            = qRound(m_overlay->mapToGlobal(m_overlay->viewPointFromPage(QPointF(c.frame.right(), c.frame.top()))).x());
        // With its frame, once it has been shown.
        const int editorWidth = editor->frameGeometry().width();
        // On a screen 1920 wide with an editor of 600, the limit is 1320. An item ending at 500
        // puts the editor at 550; one ending at 1400 would put it at 1450, so it opens at 1320
        // instead.
        const int expected = c.flush ? screenRight - editorWidth : itemRight + 50;
        // The case is only meaningful on the side of the limit it names.
        ASSERT_EQ(itemRight + 50 > screenRight - editorWidth, c.flush);
        const Opened opened = clickAndClose(m_menu->controlEditBtn());
        ASSERT_EQ(opened.name, "TitleTextEditWindowController");
        // One pixel of tolerance, as the item's edge is rounded from a scaled page position.
        EXPECT_NEAR(opened.x, expected, 1);
    }
}

TEST_F(MenuItemBar, SubMenuButtonShowsTheTitlesSubPageWithNothingSelected)
{
    // Built from the bottom up, because each item takes its sub-page when made. The link from the
    // sub-page back to the top page can be set only once the top page exists.
    auto chapter = item(DVDPageItem::Title, { 100, 100, 80, 60 });
    auto sub = pageOf({ chapter });
    sub->setIsSubPage(true);
    auto title = item(DVDPageItem::Title, { 300, 200, 80, 60 }, sub);
    auto top = pageOf({ title });
    sub->setSuperPage(top);
    m_menu->updateMenuPage(top);
    m_menu->setSelectedItems({ title });
    QPushButton* down = m_menu->controlMenuBtn();
    ASSERT_TRUE(down->isVisible() && down->isEnabled());

    QTest::mouseClick(down, Qt::LeftButton);
    // The very page object held by the title is shown, not a copy, and the title selected on the
    // page above does not stay current.
    EXPECT_EQ(m_menu->currentMenu(), sub);
    EXPECT_TRUE(m_overlay->selectedItemArray().empty());
    EXPECT_EQ(m_menu->currentItem(), nullptr);
    EXPECT_FALSE(m_bar->isVisible());

    // Back up, the title offers its sub-menu again once selected.
    m_menu->previousPageAction();
    ASSERT_EQ(m_menu->currentMenu(), top);
    m_menu->setSelectedItems({ title });
    EXPECT_TRUE(down->isVisible());
}
