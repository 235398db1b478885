// Dragging and nudging items on the menu pane's canvas, in the real main window offscreen:
// moves, free and proportional resizes with their limits, snapping to other items with the
// dashed guides, keeping the selection on the page, the arrow keys, and the edited mark.
#include "Controller/MainWindowWidgetController.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include "MenuCanvasFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QTest>

#include <optional>

using namespace modelfixtures;

namespace {

// Describes one item for a table row. The frame is in page points with y growing upwards, and the
// defaults let a row give just a rectangle for a plain, unframed title.
struct Placed {
    QRectF frame;
    bool framed = false;
    int64_t type = DVDPageItem::Title;
};

// Turns a row into a real item. The static picture is flat grey with no shadow or rounding, so a
// yellow pixel in a grab cannot come from the item itself.
std::shared_ptr<DVDPageItem> item(const Placed& placed)
{
    // A QImage made from a size starts with undefined pixels, so it has to be filled before it is
    // handed to the item.
    QImage picture(QSize(16, 16), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::gray);
    auto made = std::make_shared<DVDPageItem>();
    made->setType(placed.type);
    made->setFrame(placed.frame);
    made->setUseFrame(placed.framed);
    made->setHasShadow(false);
    made->setTitleRoundValue(0);
    made->setMenuStaticImage(picture);
    made->setUseStaticImage(true);
    return made;
}

// The limit on blue keeps out white and the grey of the items, whose channels are nearly equal.
// The loose limits on red and green leave room for a stroke blended at its edges.
bool isYellow(QRgb p)
{
    return qRed(p) > 180 && qGreen(p) > 180 && qBlue(p) < 100;
}

// The tolerance is there for the proportional resizes, whose expected values are rounded: a third
// such as 143.3333 is written as 143.333 in the table.
void expectFrame(const QRectF& actual, const QRectF& expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01) << "frame x";
    EXPECT_NEAR(actual.y(), expected.y(), 0.01) << "frame y";
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << "frame width";
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << "frame height";
}

// End points of a guide in page points. A guide spans both items it joins: a moved item at y 100
// to 150 and another at 300 to 340 give a vertical guide from y 100 to 340.
struct Guide {
    QPointF from;
    QPointF to;
};

// Lets the tests work in page points throughout: a page is built from rows, mouse events are aimed
// at page points, and guides are checked both as stored end points and as pixels in a grab.
class MenuCanvasMove : public menufixtures::MenuWindowTest {
protected:
    // A page of the given items, shown with the chosen ones selected and the edited mark off.
    std::vector<std::shared_ptr<DVDPageItem>> show(const std::vector<Placed>& layout, const std::vector<int>& selected)
    {
        // The items keep the order of the rows, so an index into the layout, the selection and the
        // returned list means the same item. That order also matters for snapping, where an
        // earlier item wins.
        std::vector<std::shared_ptr<DVDPageItem>> items;
        for (const Placed& placed : layout)
            items.push_back(item(placed));
        auto page = std::make_shared<DVDPage>();
        page->setUse_menu_drawer(true);
        page->setItemArray(items);
        // The page has to be shown before the selection is set, because showing a page leaves
        // nothing selected.
        m_menu->updateMenuPage(page);
        MenuEditShapeView::ItemList chosen;
        for (int index : selected)
            chosen.push_back(items[size_t(index)]);
        m_menu->setSelectedItems(chosen);
        // Cleared last, so that a mark seen later in the test comes from the gesture and not from
        // setting up the page.
        m_controller->setDocumentEdited(false);
        return items;
    }

    // Sends one left-button event straight to the overlay. No hit test by window position takes
    // place, so a drag can also go to points off the page, such as x -200.
    void mouse(QEvent::Type type, QPointF page)
    {
        const QPointF local = m_overlay->viewPointFromPage(page);
        // Follows Qt's rules for mouse events: the held buttons of a release no longer include the
        // released one, and a move names no button of its own but still reports the left one as
        // held.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, m_overlay->mapToGlobal(local),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        // sendEvent returns only after the overlay has handled the event, so frames and guides can
        // be checked on the next line without running the event loop.
        QApplication::sendEvent(m_overlay, &event);
    }

    // An empty optional is a check too: it demands that no guide of that direction is shown.
    void expectGuides(const std::optional<Guide>& vertical, const std::optional<Guide>& horizontal)
    {
        EXPECT_EQ(m_overlay->drawMediaLine(), vertical.has_value());
        // End points are compared only when the guide is both expected and shown. A missing guide
        // then gives one clear failure instead of more about leftover points.
        if (vertical && m_overlay->drawMediaLine()) {
            EXPECT_EQ(m_overlay->mediaPoint1(), vertical->from);
            EXPECT_EQ(m_overlay->mediaPoint2(), vertical->to);
        }
        EXPECT_EQ(m_overlay->drawMediaHLine(), horizontal.has_value());
        if (horizontal && m_overlay->drawMediaHLine()) {
            EXPECT_EQ(m_overlay->mediaHPoint1(), horizontal->from);
            EXPECT_EQ(m_overlay->mediaHPoint2(), horizontal->to);
        }
    }

    // The canvas and its overlay as they show now, with a page point's pixel.
    QImage picture() const { return m_menu->canvasView()->grab().toImage(); }
    QRgb pixel(const QImage& shot, QPointF page) const
    {
        const QPointF at = m_menu->canvasView()->pageToView().map(page);
        return shot.pixel(int(at.x()), int(at.y()));
    }
    // Yellow and other pixels along a vertical page line, one sample per view row.
    std::pair<int, int> yellowAlong(const QImage& shot, double x, double fromY, double toY) const
    {
        // The map turns page y upside down, so the larger page y gives the upper row. Mapped
        // points serve directly as pixel positions, which needs a grab with one pixel per view
        // point.
        const QTransform map = m_menu->canvasView()->pageToView();
        const int top = int(map.map(QPointF(x, toY)).y()), bottom = int(map.map(QPointF(x, fromY)).y());
        const int column = int(map.map(QPointF(x, fromY)).x());
        int yellow = 0, other = 0;
        // Both end rows are counted, so the two results add up to bottom - top + 1. A solid line
        // would leave the second count near zero, while a dashed one fills both.
        for (int row = top; row <= bottom; ++row) {
            bool found = false;
            // Rounding down may put the column a pixel beside the stroke, so a row counts as
            // yellow if any of three neighbouring pixels is.
            for (int dx = -1; dx <= 1; ++dx)
                found = found || isYellow(shot.pixel(column + dx, row));
            ++(found ? yellow : other);
        }
        return { yellow, other };
    }
};

// One mouse move and what must hold right after it. Frames are matched to items by index, and a
// step that names no guides asserts that none are shown.
struct Step {
    QPointF to;
    std::vector<QRectF> frames;
    std::optional<Guide> vertical = {};
    std::optional<Guide> horizontal = {};
};

// A whole gesture from press to release. No steps means a plain click, and the edited flag is what
// the project must report after the release, not during the drag.
struct DragCase {
    const char* name;
    std::vector<Placed> items;
    std::vector<int> selected;
    QPointF press;
    std::vector<Step> steps;
    bool edited = true;
};

// Covers x 200 to 280 and y 200 to 300. Presses such as 198, 198 or 282, 250 land two points
// outside it, where the handles and edges of a selected item are caught.
const Placed kPlain { { 200, 200, 80, 100 } };
// Three to two in shape and centred on 330, 170. Moving a corner 10 points outwards adds 10 on
// both sides: 80 wide, and 80 * 2 / 3 = 53.333 high.
const Placed kFramed { { 300, 150, 60, 40 }, true };

} // namespace

// Every step is measured from the press and the frame at that time, not from the step before. That
// is why an item can snap, hit the page edge or reach its smallest size and still follow the mouse
// exactly afterwards.
TEST_F(MenuCanvasMove, DragsMoveAndResizeFromThePressAndMarkTheProjectEditedAtTheEnd)
{
    // For the neighbour case, the framed item ends at x 360 and the neighbour starts at 400. It
    // may grow 40 points on each side, to 60 + 80 = 140 wide and 93.333 high. For centres across
    // and tops along, the raw move puts the item at 94, 291. Its centre 134 snaps to 130 and its
    // top 341 to 340. The vertical guide still ends at the unsnapped 291 and 341, but the
    // horizontal one uses the snapped x 90 to 170.
    const DragCase cases[] = {
        // Free resizes of an unframed item: the opposite side stays, sides keep 30 points.
        { "bottom-left handle far right", { kPlain }, { 0 }, { 198, 198 },
            { { { 298, 198 }, { { 250, 200, 30, 100 } } } } },
        { "top-right handle past the page corner", { { { 500, 350, 80, 100 } } }, { 0 }, { 582, 452 },
            { { { 700, 560 }, { { 500, 350, 140, 130 } } } } },
        { "left edge", { kPlain }, { 0 }, { 198, 250 }, { { { 150, 300 }, { { 152, 200, 128, 100 } } } } },
        { "left edge stops at the page", { { { 10, 200, 80, 50 } } }, { 0 }, { 8, 225 },
            { { { -100, 225 }, { { 0, 200, 90, 50 } } } } },
        { "right edge past the left one", { kPlain }, { 0 }, { 282, 250 },
            { { { 100, 250 }, { { 200, 200, 30, 100 } } } } },
        { "top edge", { kPlain }, { 0 }, { 240, 302 }, { { { 0, 340 }, { { 200, 200, 80, 138 } } } } },
        { "bottom edge past the top", { kPlain }, { 0 }, { 240, 198 }, { { { 240, 400 }, { { 200, 270, 80, 30 } } } } },
        { "bottom-right handle", { kPlain }, { 0 }, { 282, 198 }, { { { 252, 150 }, { { 200, 152, 50, 148 } } } } },

        // Proportional resizes of a framed item about its centre, by the horizontal movement.
        { "top-right corner 10 right", { kFramed }, { 0 }, { 362, 192 },
            { { { 372, 229 }, { { 290, 143.333, 80, 53.333 } } }, { { 362, 250 }, { { 300, 150, 60, 40 } } } } },
        { "top-left corner 10 left", { kFramed }, { 0 }, { 298, 192 },
            { { { 288, 192 }, { { 290, 143.333, 80, 53.333 } } } } },
        { "no narrower than 30 points", { kFramed }, { 0 }, { 298, 148 },
            { { { 398, 148 }, { { 315, 160, 30, 20 } } } } },
        { "no larger than the gap to a neighbour allows", { kFramed, { { 400, 150, 50, 40 } } }, { 0 }, { 362, 148 },
            { { { 562, 148 }, { { 260, 123.333, 140, 93.333 }, { 400, 150, 50, 40 } } } } },

        // Moves, every step from the press, kept on the page.
        { "a lone item", { kPlain }, { 0 }, { 240, 250 },
            { { { 300, 260 }, { { 260, 210, 80, 100 } } }, { { 250, 240 }, { { 210, 190, 80, 100 } } },
                { { -200, 250 }, { { 0, 200, 80, 100 } } }, { { 240, 900 }, { { 200, 380, 80, 100 } } } } },
        { "two items together never snap",
            { { { 100, 100, 50, 50 } }, { { 300, 300, 60, 40 } }, { { 111, 20, 40, 30 } } }, { 0, 1 }, { 125, 125 },
            { { { 132, 128 }, { { 107, 103, 50, 50 }, { 307, 303, 60, 40 }, { 111, 20, 40, 30 } } },
                { { 525, 125 }, { { 380, 100, 50, 50 }, { 580, 300, 60, 40 }, { 111, 20, 40, 30 } } } } },
        { "alone, the same item snaps its centre",
            { { { 100, 100, 50, 50 } }, { { 300, 300, 60, 40 } }, { { 111, 20, 40, 30 } } }, { 0 }, { 125, 125 },
            { { { 132, 128 }, { { 106, 103, 50, 50 }, { 300, 300, 60, 40 }, { 111, 20, 40, 30 } },
                Guide { { 131, 20 }, { 131, 153 } } } } },

        // Snapping to the first other item with a line within 10 points.
        { "left edges, then away", { { { 100, 300, 60, 40 } }, { { 300, 100, 80, 50 } } }, { 1 }, { 340, 125 },
            { { { 146, 125 }, { { 100, 300, 60, 40 }, { 100, 100, 80, 50 } }, Guide { { 100, 100 }, { 100, 340 } } },
                { { 240, 125 }, { { 100, 300, 60, 40 }, { 200, 100, 80, 50 } } } } },
        { "centres across and tops along", { { { 100, 300, 60, 40 } }, { { 300, 100, 80, 50 } } }, { 1 }, { 340, 125 },
            { { { 134, 316 }, { { 100, 300, 60, 40 }, { 90, 290, 80, 50 } }, Guide { { 130, 291 }, { 130, 341 } },
                Guide { { 90, 340 }, { 170, 340 } } } } },
        { "the first item decides, not the nearest",
            { { { 100, 300, 60, 40 } }, { { 104, 50, 60, 40 } }, { { 300, 150, 80, 50 } } }, { 2 }, { 340, 175 },
            { { { 148, 175 }, { { 100, 300, 60, 40 }, { 104, 50, 60, 40 }, { 100, 150, 80, 50 } },
                Guide { { 100, 150 }, { 100, 340 } } } } },

        // A click is a drag that never moved; a click in an unselected item's slack is not.
        { "a click inside an item", { kPlain }, { 0 }, { 240, 250 }, {} },
        { "a click in the slack of an unselected item", { kPlain }, {}, { 197, 220 }, {}, false },
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets new items on a new page, so a drag cannot change the starting frames of
        // the next case.
        const auto items = show(c.items, c.selected);
        mouse(QEvent::MouseButtonPress, c.press);
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "to " << step.to.x() << ", " << step.to.y());
            mouse(QEvent::MouseMove, step.to);
            for (size_t i = 0; i < step.frames.size(); ++i)
                expectFrame(items[i]->frame(), step.frames[i]);
            expectGuides(step.vertical, step.horizontal);
            // The edited mark must stay off through every move; it belongs to the release.
            EXPECT_FALSE(m_controller->isDocumentEdited());
        }
        // The release comes at the last point moved to, or at the press for a click, so that it
        // adds no movement of its own.
        mouse(QEvent::MouseButtonRelease, c.steps.empty() ? c.press : c.steps.back().to);
        EXPECT_EQ(m_controller->isDocumentEdited(), c.edited);
        // Guides go with the release even when the last step was still snapped.
        expectGuides(std::nullopt, std::nullopt);
        // Clicks have no steps to check, so their frames are compared here with the starting
        // layout. A click inside an item sets the edited mark although nothing moved.
        if (c.steps.empty()) {
            for (size_t i = 0; i < items.size(); ++i)
                EXPECT_EQ(items[i]->frame(), c.items[i].frame);
        }
    }
}

TEST_F(MenuCanvasMove, ShowsADashedYellowGuideWhileASnapHolds)
{
    const auto items = show({ { { 100, 300, 60, 40 } }, { { 300, 100, 80, 50 } } }, { 1 });
    // The sampled stretch lies between the dragged item's top at 150 and the other's bottom at
    // 300, so only a guide can colour it.
    const auto before = yellowAlong(picture(), 100, 160, 290);
    EXPECT_EQ(before.first, 0);
    mouse(QEvent::MouseButtonPress, { 340, 125 });
    mouse(QEvent::MouseMove, { 146, 125 });
    // The move of -194 brings the left edge to 106, and the snap pulls it to 100. Without that
    // snap the pixel counts below would say nothing about the guide.
    ASSERT_EQ(items[1]->frame(), QRectF(100, 100, 80, 50));
    // Along the guide between the two items: dashes and gaps.
    const auto [yellow, gaps] = yellowAlong(picture(), 100, 160, 290);
    // Both counts are needed: yellow alone would also pass for a solid line.
    EXPECT_GT(yellow, 10);
    EXPECT_GT(gaps, 5);
    mouse(QEvent::MouseButtonRelease, { 146, 125 });
    EXPECT_EQ(yellowAlong(picture(), 100, 160, 290).first, 0);
}

// Page y grows upwards, so Up adds one to y and Down takes one away. The edited mark follows the
// plain arrow key itself, even when the page edge or an empty selection keeps everything in place.
TEST_F(MenuCanvasMove, ArrowKeysNudgeTheSelectionOnThePage)
{
    struct Case {
        const char* name;
        std::vector<int> selected;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<QRectF> frames;
        bool edited;
    };
    // The second item ends at 430 + 50 = 480, the top of the page. Up cannot move it, and it also
    // holds back the first item when both are selected.
    const QRectF a(100, 100, 50, 50), b(300, 430, 60, 50);
    const Case cases[] = {
        { "up", { 0 }, Qt::Key_Up, Qt::NoModifier, { a.translated(0, 1), b }, true },
        { "down", { 0 }, Qt::Key_Down, Qt::NoModifier, { a.translated(0, -1), b }, true },
        { "left", { 0 }, Qt::Key_Left, Qt::NoModifier, { a.translated(-1, 0), b }, true },
        { "right", { 0 }, Qt::Key_Right, Qt::NoModifier, { a.translated(1, 0), b }, true },
        { "up at the top edge moves nothing", { 1 }, Qt::Key_Up, Qt::NoModifier, { a, b }, true },
        { "a selection that touches the top", { 0, 1 }, Qt::Key_Up, Qt::NoModifier, { a, b }, true },
        { "a selection moves together", { 0, 1 }, Qt::Key_Right, Qt::NoModifier,
            { a.translated(1, 0), b.translated(1, 0) }, true },
        { "nothing selected", {}, Qt::Key_Left, Qt::NoModifier, { a, b }, true },
        { "shifted arrows are no nudge", { 0 }, Qt::Key_Up, Qt::ShiftModifier, { a, b }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = show({ { a }, { b } }, {});
        // A press on empty space gives the overlay the keyboard.
        mouse(QEvent::MouseButtonPress, { 600, 20 });
        mouse(QEvent::MouseButtonRelease, { 600, 20 });
        MenuEditShapeView::ItemList chosen;
        for (int index : c.selected)
            chosen.push_back(items[size_t(index)]);
        // Selected only after the press, since a press on empty space empties the selection.
        m_menu->setSelectedItems(chosen);
        m_controller->setDocumentEdited(false);
        QWidget* focused = m_overlay->window()->focusWidget();
        // The key goes to whatever has the focus, so the case stops here if the press did not give
        // it to the overlay.
        ASSERT_EQ(focused, m_overlay);
        QTest::keyClick(focused, c.key, c.modifiers);
        EXPECT_EQ(items[0]->frame(), c.frames[0]);
        EXPECT_EQ(items[1]->frame(), c.frames[1]);
        EXPECT_EQ(m_controller->isDocumentEdited(), c.edited);
        EXPECT_FALSE(m_overlay->drawMediaLine());
    }
}

TEST_F(MenuCanvasMove, ANudgeThatLinesUpCentresShowsTheGuideForAboutASecond)
{
    // The other item's centre is one point right of the selected one's.
    const auto items = show({ { { 100, 100, 50, 50 } }, { { 95.5, 300, 61, 40 } } }, { 0 });
    // Focus is set directly here, because a press on empty space would drop the selection made
    // above.
    m_overlay->setFocus();
    QTest::keyClick(m_overlay, Qt::Key_Right);
    // The nudge is exactly one point. It brings the centre from 125 to 126, which equals 95.5 +
    // 30.5 of the other item, while the side edges stay 5.5 points apart.
    ASSERT_EQ(items[0]->frame(), QRectF(101, 100, 50, 50));
    QElapsedTimer clock;
    // Started after the key was handled, so the clock runs slightly behind the guide's own time.
    // The lower bound of 950 further down leaves room for that.
    clock.start();
    expectGuides(Guide { { 126, 100 }, { 126, 340 } }, std::nullopt);
    // Tells a guide raised by a key from one raised by a drag; it must drop again when the guide
    // times out.
    EXPECT_TRUE(m_overlay->keyForDrawLine());
    testsupport::processEventsFor(std::chrono::milliseconds(100));
    const auto [yellow, gaps] = yellowAlong(picture(), 126, 160, 290);
    EXPECT_GT(yellow, 10);
    EXPECT_GT(gaps, 5);

    // Still shown well inside the second; on a loaded machine the wait may overshoot it, so
    // the check holds only where the clock says the second has not passed.
    testsupport::processEventsFor(std::chrono::milliseconds(500));
    // Read before the clock. If the clock then shows less than 900, the guide was certainly looked
    // at inside its second.
    const bool shown = m_overlay->drawMediaLine();
    if (clock.elapsed() < 900)
        EXPECT_TRUE(shown);
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return !m_overlay->drawMediaLine(); }));
    // Never cleared early; the upper bound only catches a guide that lingers for good.
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_LE(clock.elapsed(), 5000);
    EXPECT_FALSE(m_overlay->keyForDrawLine());
    EXPECT_EQ(yellowAlong(picture(), 126, 160, 290).first, 0);

    // A nudge away from any match clears a fresh guide at once.
    QTest::keyClick(m_overlay, Qt::Key_Left);
    // Left goes back to centre 125, which matches nothing, and Right returns to 126 for a new
    // guide. The next Left must clear it without waiting for the timer.
    QTest::keyClick(m_overlay, Qt::Key_Right);
    EXPECT_TRUE(m_overlay->drawMediaLine());
    QTest::keyClick(m_overlay, Qt::Key_Left);
    EXPECT_FALSE(m_overlay->drawMediaLine());
    EXPECT_FALSE(picture().isNull());
    // Two nudges right and two left cancel out exactly, so showing a guide never shifted the item.
    EXPECT_EQ(items[0]->frame(), QRectF(100, 100, 50, 50));
}

// The zoom is about the item's centre, so a gap is used up on both sides at once: the limit is
// (size + 2 * gap) / size for the gap that closes first.
TEST_F(MenuCanvasMove, TitleEditorZoomLimitsKeepTheItemOnThePageAndOffItsNeighbours)
{
    // The wide page is 854 points across, which leaves the left edge as the nearest one: (200 + 2
    // * 100) / 200 = 2.0, against 350 / 150 for the bottom.
    m_delegate->dvd()->setAspectType(1);
    const QRectF frame(100, 100, 200, 150);
    // The item spans x 100 to 300 and y 100 to 250. Beside it, 50 points give 300 / 200 = 1.5.
    // Above it, 30 points give 210 / 150 = 1.4. A diagonal neighbour is touched only when both
    // gaps are closed, so the larger of 1.5 and 250 / 150 counts.
    const struct {
        const char* name;
        std::optional<Placed> neighbour;
        float max;
    } cases[] = {
        { "alone: the left page edge", std::nullopt, 2.0f },
        { "beside, 50 points away", Placed { { 350, 100, 100, 100 } }, 1.5f },
        { "diagonal: both gaps must close", Placed { { 350, 300, 100, 100 } }, 1.6667f },
        { "above, 30 points away", Placed { { 100, 280, 200, 100 } }, 1.4f },
        { "inside it: no limit", Placed { { 150, 120, 50, 50 } }, 2.0f },
        { "a static text beside: no limit", Placed { { 350, 100, 100, 100 }, false, DVDPageItem::StaticText }, 2.0f },
    };
    auto editor = m_menu->titleTextEditController();
    ASSERT_TRUE(editor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Placed> layout { { frame } };
        if (c.neighbour)
            layout.push_back(*c.neighbour);
        const auto items = show(layout, {});
        // The tolerance covers 1.6667, which is five thirds rounded to four decimals.
        EXPECT_NEAR(editor->getMaxZoomWithMedia(items[0]), c.max, 1e-4);
        // The lower limit stays the same whatever stands next to the item.
        EXPECT_NEAR(editor->getMinZoomWithMedia(items[0]), 0.15f, 1e-6);
    }
}
