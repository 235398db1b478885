// The menu pane's page canvas and its selection overlay, in the real main window offscreen:
// the page fitted and drawn, presses and Ctrl-clicks turned into selections, the rubber band,
// outlines and handles, the page clamp, and files dropped on the menu area refused with an alert.
#include "Controller/MainWindowWidgetController.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MenuEditViewController.h"
#include "View/MenuEditView/MenuCanvasBgView.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include "MenuCanvasFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDragEnterEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <map>

using namespace modelfixtures;

namespace {

// Fills the whole picture, since a QImage made from a size starts with undefined pixels.
QImage solid(QColor color)
{
    QImage picture(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return picture;
}

// Without shadow and rounding, a sample just inside the frame shows the picture's plain colour,
// even close to a corner.
std::shared_ptr<DVDPageItem> item(int64_t type, QRectF frame, bool framed = false, QColor color = Qt::gray)
{
    auto made = std::make_shared<DVDPageItem>();
    made->setType(type);
    made->setFrame(frame);
    made->setUseFrame(framed);
    made->setHasShadow(false);
    made->setTitleRoundValue(0);
    made->setMenuStaticImage(solid(color));
    made->setUseStaticImage(true);
    return made;
}

// The range for green separates the outline from the white handles and from yellow pictures, which
// both have far more green. The grey of the items fails on red.
bool isOrange(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) > 80 && qGreen(p) < 180 && qBlue(p) < 80;
}

// Near white in all three channels; the items' grey is well below the limit.
bool isHandle(QRgb p)
{
    return qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
}

// Accepts a darker red than the outline test does, because a thin band stroke loses brightness
// when it blends with the dark panel behind it.
bool isRed(QRgb p)
{
    return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
}

// The panel is a flat dark grey of 26 in each channel, with one step allowed for rounding.
bool isPanel(QRgb p)
{
    return std::abs(qRed(p) - 26) <= 1 && std::abs(qGreen(p) - 26) <= 1 && std::abs(qBlue(p) - 26) <= 1;
}

// Adds what the selection tests need to the menu window: mouse events with keyboard modifiers at
// page points, and a look at the alerts open on the window.
class MenuCanvas : public menufixtures::MenuWindowTest {
protected:
    // The modifiers travel in the event itself, so Ctrl-clicks need no key press beforehand.
    // Delivery is immediate, and the selection can be read on the next line.
    void mouse(QEvent::Type type, QPointF page, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local = m_overlay->viewPointFromPage(page);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, m_overlay->mapToGlobal(local),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, modifiers);
        QApplication::sendEvent(m_overlay, &event);
    }

    // Looks the boxes up anew on each call. A deleted box leaves its parent's children at once, so
    // it no longer counts in the next call.
    QList<QMessageBox*> alerts() const { return m_controller->window()->findChildren<QMessageBox*>(); }
};

// One page of every kind of item, on a 4:3 page.
struct Items {
    // Overlaps the title O in x 200 to 220 and y 310 to 340; the press at 210, 320 falls into
    // both.
    std::shared_ptr<DVDPageItem> T = item(DVDPageItem::StaticText, { 100, 300, 120, 40 });
    std::shared_ptr<DVDPageItem> O = item(DVDPageItem::Title, { 200, 310, 60, 60 });
    // Shares x 340 to 380 and y 120 to 160 with B2, which comes later in the page. The presses at
    // 360, 140 use this to tell which of the two is hit.
    std::shared_ptr<DVDPageItem> B1 = item(DVDPageItem::Title, { 300, 100, 80, 60 });
    std::shared_ptr<DVDPageItem> B2 = item(DVDPageItem::Title, { 340, 120, 80, 60 });
    // The one framed item of the set, for the cases where only the corners resize.
    std::shared_ptr<DVDPageItem> F = item(DVDPageItem::Title, { 60, 100, 120, 90 }, true);
    std::shared_ptr<DVDPageItem> A = item(DVDPageItem::Title, { 460, 200, 100, 60 });
    std::shared_ptr<DVDPageItem> TT = item(DVDPageItem::TextTitle, { 480, 330, 100, 50 });

    // Makes a new page object on each call around the same items, so item pointers taken before a
    // page change can still be compared after it.
    std::shared_ptr<DVDPage> page() const
    {
        auto made = std::make_shared<DVDPage>();
        made->setUse_menu_drawer(true);
        // The static text comes late in the page yet is hit first.
        made->setItemArray({ O, B1, B2, F, T, A, TT });
        return made;
    }

    // Turns a string into a list of items, one letter each, with X for the text title. The order
    // counts, because selections are compared as sequences.
    MenuEditShapeView::ItemList pick(const std::string& names) const
    {
        const std::map<char, std::shared_ptr<DVDPageItem>> byName { { 'T', T }, { 'O', O }, { '1', B1 }, { '2', B2 },
            { 'F', F }, { 'A', A }, { 'X', TT } };
        MenuEditShapeView::ItemList items;
        for (char c : names)
            items.push_back(byName.at(c));
        return items;
    }
};

} // namespace

TEST_F(MenuCanvas, FitsThePageCentredWithAnEightPointMarginAndDrawsItUpright)
{
    // The aspect picks the page width, 640 for 0 and 854 for 1, and the height is 480 in both. The
    // expected rectangle is in view coordinates.
    struct Case {
        int64_t aspect;
        QSize view;
        QRectF shown;
    };
    // In a 600 by 300 view the height decides: 300 - 16 = 284 high, 378.67 wide for 4:3, so the
    // left edge is at 110.67. In the 400 by 600 view the width decides: 384 wide and about 215.8
    // high, with the top near 192.1.
    const Case cases[] = {
        { 0, { 600, 300 }, { 300 - 284 * 4.0 / 6, 8, 284 * 4.0 / 3, 284 } },
        { 1, { 600, 300 }, { 300 - 284 * 854.0 / 960, 8, 284 * 854.0 / 480, 284 } },
        { 1, { 400, 600 }, { 8, 300 - 384 * 240.0 / 854, 384, 384 * 480.0 / 854 } },
    };
    MenuCanvasBgView panel;
    // The panel owns the canvas as its Qt parent and deletes it at the end of the test. Being
    // apart from the main window, this canvas can be given any size without a layout changing it.
    auto* canvas = new MenuEditCanvasView(&panel);
    panel.resize(700, 700);
    panel.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        // The page shape has to be set before the page is shown and fitted, since the fit depends
        // on it.
        m_delegate->dvd()->setAspectType(c.aspect);
        const double width = c.aspect == 0 ? 640 : 854;
        // Yellow fills the page, and blue covers the lower left quarter of its width and height.
        // Blue comes later in the list and must be drawn on top.
        auto whole = item(DVDPageItem::Title, { 0, 0, width, 480 }, false, Qt::yellow);
        auto corner = item(DVDPageItem::Title, { 0, 0, width / 4, 120 }, false, Qt::blue);
        auto page = std::make_shared<DVDPage>();
        page->setUse_menu_drawer(true);
        page->setItemArray({ whole, corner });
        // The canvas made here is handed no page. It is expected to draw the one shown through the
        // menu controller.
        m_menu->updateMenuPage(page);
        // The aspect switch refits at the old size, as the pane does; the resize then refits alone.
        canvas->updateViewBoundsWhenMenuPageChanged();
        canvas->setGeometry(QRect(QPoint(0, 0), c.view));

        const QRectF shown = canvas->pageToView().mapRect(QRectF(0, 0, width, 480));
        EXPECT_NEAR(shown.left(), c.shown.left(), 0.5);
        EXPECT_NEAR(shown.top(), c.shown.top(), 0.5);
        EXPECT_NEAR(shown.width(), c.shown.width(), 0.5);
        EXPECT_NEAR(shown.height(), c.shown.height(), 0.5);
        // The overlay covers the margin as well as the page, so presses just outside the page
        // still reach it.
        EXPECT_EQ(canvas->shapeView()->geometry(), canvas->rect());

        // The canvas sits at the panel's origin, so view coordinates can be used directly as
        // positions in this picture.
        const QImage picture = panel.grab().toImage();
        const double midY = c.shown.center().y();
        const double midX = c.shown.center().x();
        // Three points outside the page is still within the eight-point margin, so this shows that
        // the margin lets the panel through.
        EXPECT_TRUE(isPanel(picture.pixel(int(c.shown.left() - 3), int(midY))));
        EXPECT_TRUE(isPanel(picture.pixel(int(midX), int(c.shown.top() - 3))));
        // Ten points below the page's top is where the blue corner would show if the page were
        // drawn upside down.
        EXPECT_EQ(QColor(picture.pixel(int(c.shown.left() + 3), int(c.shown.top() + 10))), QColor(Qt::yellow));
        EXPECT_EQ(QColor(picture.pixel(int(c.shown.right() - 3), int(midY))), QColor(Qt::yellow));
        // The page's lower left is the view's lower left.
        EXPECT_EQ(QColor(picture.pixel(int(c.shown.left() + 3), int(c.shown.bottom() - 3))), QColor(Qt::blue));
    }
}

// Everything about the choice is decided at the press: the selection, the current item, the kind
// of drag and the focus are checked before the mouse moves.
TEST_F(MenuCanvas, PressesSelectItemsAndChooseWhatTheyDrag)
{
    // The strings name items by the letters of pick. In the rows, kind 9 goes with moving, 1 with
    // the top-left corner, 5 with the middle of the left edge, and 0 with presses that drag no
    // item.
    struct Case {
        const char* name;
        std::string before;
        QPointF at;
        bool ctrl;
        std::string after;
        unsigned kind;
        bool band;
    };
    // Item A starts at x 460, so a press at 457 is within its slack and one at 455 is outside it.
    // Where B1 and B2 overlap, a plain press takes the later one but a Ctrl-click the earlier. For
    // the static text, 97, 343 is three points out on both sides and moves it, while 93, 346 is
    // too far and starts a band.
    const Case cases[] = {
        { "3 pt outside an unselected title selects it, no drag", "", { 457, 215 }, false, "A", 0, false },
        { "5 pt outside empties the selection into a band", "A", { 455, 215 }, false, "", 0, true },
        { "overlapping titles: the later one", "", { 360, 140 }, false, "2", 9, false },
        { "a static text before an overlapping title", "", { 210, 320 }, false, "T", 9, false },
        { "a press on a member keeps the selection", "A2", { 360, 140 }, false, "A2", 9, false },
        { "Ctrl-click toggles the earlier overlapping title in", "", { 360, 140 }, true, "1", 0, false },
        { "Ctrl-click toggles it out", "12", { 360, 140 }, true, "2", 0, false },
        { "Ctrl-click adds", "A", { 370, 110 }, true, "A1", 0, false },
        { "Ctrl-click on empty space changes nothing", "A", { 20, 20 }, true, "A", 0, false },
        { "a corner handle of one of several", "AF", { 458, 262 }, false, "A", 1, false },
        { "an unframed title's edge middle resizes", "A", { 458, 230 }, false, "A", 5, false },
        { "a framed title's edge middle moves it", "F", { 62, 145 }, false, "F", 9, false },
        { "a framed title's corner resizes", "F", { 59, 192 }, false, "F", 1, false },
        { "a static text's handle area within its slack moves it", "T", { 97, 343 }, false, "T", 9, false },
        { "a static text's handle area further out is a band", "T", { 93, 346 }, false, "", 0, true },
        { "a text title's corner resizes though it shows no handles", "X", { 483, 377 }, false, "X", 1, false },
    };
    const Items items;
    m_menu->updateMenuPage(items.page());
    const auto all = items.pick("TO12FAX");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Kept so that each case can put back what its drag changes; all cases share one page, and
        // their press points rely on the starting frames.
        std::vector<QRectF> frames;
        for (const auto& one : all)
            frames.push_back(one->frame());
        m_menu->setSelectedItems(items.pick(c.before));
        mouse(QEvent::MouseButtonPress, c.at, c.ctrl ? Qt::ControlModifier : Qt::NoModifier);
        EXPECT_EQ(m_menu->selectedItems(), items.pick(c.after));
        EXPECT_EQ(m_overlay->dragKind(), c.kind);
        const auto after = items.pick(c.after);
        // There is a current item only while exactly one item is selected; with none or several it
        // is null.
        EXPECT_EQ(m_menu->currentItem(), after.size() == 1 ? after.front() : nullptr);
        EXPECT_EQ(m_overlay->window()->focusWidget(), m_overlay);
        // One point each way is enough to give a band some area, so an empty rectangle here means
        // that no band was started.
        mouse(QEvent::MouseMove, c.at - QPointF(1, 1));
        EXPECT_EQ(!m_overlay->selectionRect().isEmpty(), c.band);
        mouse(QEvent::MouseButtonRelease, c.at - QPointF(1, 1));
        // The band is gone after every release, whether or not the press started one.
        EXPECT_TRUE(m_overlay->selectionRect().isNull());
        // Only a drag moves or resizes; put back what one did.
        for (size_t i = 0; i < all.size(); ++i) {
            // With kind 0 the move must leave every frame as it was, even when the press has just
            // selected an item.
            if (c.kind == 0) {
                EXPECT_EQ(all[i]->frame(), frames[i]);
            }
            all[i]->setFrame(frames[i]);
        }
    }
}

// The selection is worked out again from the band's present rectangle on each move, so items drop
// out as soon as the band shrinks away from them.
TEST_F(MenuCanvas, RubberBandSelectsWhatItTouchesAndLetsGoOnTheWayBack)
{
    const Items items;
    m_menu->updateMenuPage(items.page());
    // Gives the press something to clear; the band starts from an empty selection.
    m_menu->setSelectedItems(items.pick("A"));
    mouse(QEvent::MouseButtonPress, { 20, 20 });
    EXPECT_TRUE(m_menu->selectedItems().empty());
    // Touching is enough: T, O and F lie only partly inside.
    mouse(QEvent::MouseMove, { 205, 315 });
    // The static text comes first although the page lists it after O and F, the same order in
    // which presses find items.
    EXPECT_EQ(m_menu->selectedItems(), items.pick("TOF"));
    EXPECT_EQ(m_menu->currentItem(), nullptr);
    EXPECT_EQ(m_overlay->selectionRect(), QRectF(20, 20, 185, 295));
    // The band now ends at 150, 150. It still meets F, which starts at 60, 100, but no longer
    // reaches T at y 300 or O at x 200.
    mouse(QEvent::MouseMove, { 150, 150 });
    EXPECT_EQ(m_menu->selectedItems(), items.pick("F"));
    EXPECT_EQ(m_menu->currentItem(), items.F);
    mouse(QEvent::MouseMove, { 40, 40 });
    // The selection empties during the drag, before any release.
    EXPECT_TRUE(m_menu->selectedItems().empty());
    mouse(QEvent::MouseButtonRelease, { 40, 40 });
    EXPECT_TRUE(m_overlay->selectionRect().isNull());

    // A page without items: every press is a band and nothing is selected.
    auto empty = std::make_shared<DVDPage>();
    // Set explicitly, because a new page may bring items of its own, such as its buttons.
    empty->setItemArray({});
    m_menu->updateMenuPage(empty);
    // Near two corners and in the middle. Each point differs from 300, 200 in both x and y, so the
    // band always has an area.
    for (QPointF at : { QPointF(10, 10), QPointF(320, 240), QPointF(630, 470) }) {
        mouse(QEvent::MouseButtonPress, at);
        mouse(QEvent::MouseMove, { 300, 200 });
        EXPECT_FALSE(m_overlay->selectionRect().isEmpty());
        EXPECT_TRUE(m_menu->selectedItems().empty());
        mouse(QEvent::MouseButtonRelease, { 300, 200 });
    }
    // Showing another page leaves no selection.
    m_menu->updateMenuPage(items.page());
    m_menu->setSelectedItems(items.pick("AF"));
    // The new page holds the very same items, yet the selection must still go: it belongs to the
    // page shown, not to the items.
    m_menu->updateMenuPage(items.page());
    EXPECT_TRUE(m_menu->selectedItems().empty());
}

TEST_F(MenuCanvas, DrawsOutlinesHandlesAndTheBand)
{
    const Items items;
    m_menu->updateMenuPage(items.page());
    // One unframed title, one framed title and one static text, so that a single grab shows all
    // three styles of selection.
    m_menu->setSelectedItems(items.pick("AFT"));
    MenuEditCanvasView* canvas = m_menu->canvasView();
    // Grabbed with the dark panel behind, so thin strokes blend with a known colour.
    MenuCanvasBgView* panel = m_menu->canvasBackgroundView();
    // Goes from page to canvas and then to panel coordinates, since the canvas need not start at
    // the panel's corner.
    auto pixel = [&](const QImage& picture, QPointF page) {
        const QPointF at = canvas->mapTo(panel, canvas->pageToView().map(page));
        return picture.pixel(int(at.x()), int(at.y()));
    };
    // The reddest pixel across a one-unit vertical line.
    auto reddest = [&](const QImage& picture, QPointF page) {
        // Starts from black, where red and green are equal. If no pixel has more red than green,
        // black is returned and the red test fails as it should.
        QRgb best = 0;
        for (int dx = -1; dx <= 1; ++dx) {
            const QPointF at = canvas->mapTo(panel, canvas->pageToView().map(page)) + QPointF(dx, 0);
            const QRgb p = picture.pixel(int(at.x()), int(at.y()));
            if (qRed(p) - qGreen(p) > qRed(best) - qGreen(best))
                best = p;
        }
        return best;
    };
    // The outline runs two points outside the frame, so this is the middle of its left side, where
    // an unframed title has a handle.
    auto leftMiddle
        = [](const std::shared_ptr<DVDPageItem>& i) { return QPointF(i->frame().left() - 2, i->frame().center().y()); };
    // In page points y grows upwards, so QRectF's bottom, which is y plus height, is the upper
    // edge as seen on screen.
    auto topLeft
        = [](const std::shared_ptr<DVDPageItem>& i) { return QPointF(i->frame().left() - 2, i->frame().bottom() + 2); };
    const QImage picture = panel->grab().toImage();
    // An unframed title: eight handles over its outline.
    EXPECT_TRUE(isHandle(pixel(picture, leftMiddle(items.A))));
    EXPECT_TRUE(isHandle(pixel(picture, topLeft(items.A))));
    // Thirty points along the top side is x 490, between the corner handle at 458 and the middle
    // one at 510, so the bare outline shows.
    EXPECT_TRUE(isOrange(pixel(picture, QPointF(items.A->frame().left() + 30, items.A->frame().bottom() + 2))));
    // A framed title: corners only.
    EXPECT_TRUE(isOrange(pixel(picture, leftMiddle(items.F))));
    EXPECT_TRUE(isHandle(pixel(picture, topLeft(items.F))));
    // A static text: an outline, no handles.
    EXPECT_TRUE(isOrange(pixel(picture, leftMiddle(items.T))));
    EXPECT_TRUE(isOrange(pixel(picture, topLeft(items.T))));
    // Not selected: no outline.
    EXPECT_FALSE(isOrange(pixel(picture, leftMiddle(items.TT))));

    // The press empties the selection, which is why A has no outline in the next grab. The band
    // stays left of x 40 and so meets no item.
    mouse(QEvent::MouseButtonPress, { 20, 20 });
    mouse(QEvent::MouseMove, { 40, 460 });
    const QImage band = panel->grab().toImage();
    // Sampled halfway up the band's left side, away from its corners.
    EXPECT_TRUE(isRed(reddest(band, { 20, 240 })));
    EXPECT_FALSE(isOrange(pixel(band, leftMiddle(items.A))));
    mouse(QEvent::MouseButtonRelease, { 40, 460 });
    EXPECT_FALSE(isRed(reddest(panel->grab().toImage(), { 20, 240 })));
}

TEST_F(MenuCanvas, BoundInCanvasLimitKeepsRectanglesOnThePage)
{
    // A rectangle that fits the page is shifted and keeps its size: 600, 450 with sides of 100
    // becomes 540, 380. One larger than the page is cut to the page in that direction: 1000 wide
    // becomes 640, starting at 0.
    const struct {
        QRectF in;
        QRectF out;
    } cases[] = {
        { { 10, 10, 20, 20 }, { 10, 10, 20, 20 } },
        { { -100, 100, 1000, 50 }, { 0, 100, 640, 50 } },
        { { -50, 100, 100, 50 }, { 0, 100, 100, 50 } },
        { { 600, 450, 100, 100 }, { 540, 380, 100, 100 } },
        { { 10, -100, 50, 700 }, { 10, 0, 50, 480 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_overlay->boundInCanvasLimit(c.in), c.out);
    // The limit follows the project's aspect at once, with no need to show the page again.
    m_delegate->dvd()->setAspectType(1);
    EXPECT_EQ(m_overlay->boundInCanvasLimit({ -100, 100, 1000, 50 }), QRectF(0, 100, 854, 50));
}

TEST_F(MenuCanvas, FilesDroppedOnTheMenuAreaAreRefusedWithAnAlert)
{
    auto page = std::make_shared<DVDPage>();
    m_menu->updateMenuPage(page);
    // A copy of the list, compared at the end to prove that no drop added or removed an item.
    const auto before = page->itemArray();
    MenuCanvasBgView* panel = m_menu->canvasBackgroundView();
    // Declared outside the lambda because the events keep only a pointer to it; it has to outlive
    // every drop.
    QMimeData files;
    files.setUrls({ QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("clip.mp4"))) });
    // Plays a whole drop and tells whether the panel took the drag. A refused enter ends it there,
    // as Qt sends no drop to a widget that did not accept the drag. The checks inside are EXPECT,
    // since ASSERT cannot be used in a function that returns a value.
    auto drop = [&] {
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &enter);
        if (!enter.isAccepted())
            return false;
        // Copy and move are both offered, and the panel must settle on copy, so the source is
        // never told to move its files.
        EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        return true;
    };

    // A null item stands for an empty selection, and an empty message for a case in which no alert
    // may appear.
    struct Case {
        const char* name;
        std::shared_ptr<DVDPageItem> selected;
        QString message;
        QString lead;
    };
    const Case cases[] = {
        { "nothing selected", nullptr, "You need go to \"Video List\" then add or delete DVD video?",
            "Goto Video List" },
        { "the play button", page->playButtonItem(),
            "You need click \"Play Setting\" button to add/remove play button .", "Goto Play Setting" },
        { "a previous button", page->preButtonItem(), QString(), QString() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The selection at the time of the drop decides which alert follows, so it is set before
        // each drop.
        m_menu->setSelectedItems(
            c.selected ? MenuEditShapeView::ItemList { c.selected } : MenuEditShapeView::ItemList {});
        ASSERT_TRUE(drop());
        // The alert comes after the drop has returned.
        EXPECT_TRUE(alerts().isEmpty());
        // The result is left unused on purpose: the previous button case is meant to run out the
        // 300 milliseconds, and the checks below tell the cases apart.
        testsupport::processEventsUntil([&] { return !alerts().isEmpty(); }, std::chrono::milliseconds(300));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(alerts().isEmpty());
            continue;
        }
        // Stops the test if there is not exactly one alert, because the next line takes the first
        // without looking.
        ASSERT_EQ(alerts().size(), 1);
        QMessageBox* alert = alerts().front();
        EXPECT_EQ(alert->text(), c.message);
        QStringList buttons;
        for (QAbstractButton* button : alert->buttons())
            buttons << button->text();
        EXPECT_TRUE(buttons.contains(c.lead));
        EXPECT_TRUE(buttons.contains("Cancel"));
        // Removes the alert from the window so that the next case starts with none.
        delete alert;
    }
    EXPECT_EQ(page->itemArray(), before);

    // The lead button of the video-list alert takes the window back to the list.
    m_menu->setSelectedItems({});
    ASSERT_TRUE(drop());
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !alerts().isEmpty(); }));
    QMessageBox* alert = alerts().front();
    for (QAbstractButton* button : alert->buttons()) {
        if (button->text() == "Goto Video List")
            button->click();
    }
    // Carries out pending deleteLater calls now, so that an alert closed by its button is not
    // counted again further down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_controller->isEditSource());

    // A sheet open on the window: no drop is offered and nothing follows.
    m_controller->editModeChangedAction();
    QDialog sheet(m_controller->window());
    // Set before the dialog is shown, since Qt applies a change of modality only on the next show.
    sheet.setWindowModality(Qt::WindowModal);
    sheet.show();
    EXPECT_FALSE(drop());
    // Waits the same 300 milliseconds as above, so that a late alert would still be caught.
    testsupport::processEventsUntil([&] { return !alerts().isEmpty(); }, std::chrono::milliseconds(300));
    EXPECT_TRUE(alerts().isEmpty());
}
