// The crop rectangle over a video preview, driven offscreen with real mouse and key events: the
// corner table, hit testing, free and proportional drags with their limits, nudges, and what
// the overlay paints.
#include "View/BackgroundSheet/VideoPlayerCropView.h"

#include "CropViewFixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace CropRect;
using cropfixtures::expectRect;

namespace {

class CountingDelegate : public VideoPlayerCropViewDelegate {
public:
    void playerCropDidChanged() override { ++count; }
    int count = 0;
};

// An overlay of 400 x 300 on a white ground, crop (100, 50, 160, 90) with y up.
class CropOverlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = cropfixtures::viewOnWhiteGround<VideoPlayerCropView>(ground);
        view->setDelegate(&delegate);
        view->setCropRect(QRectF(100, 50, 160, 90));
        ground->show();
    }

    // Sends a mouse event at a point in the overlay's own coordinates (y up).
    void send(QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons)
    {
        const QPointF local = view->widgetPointFromView(point);
        QMouseEvent event(type, local, view->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view, &event);
    }

    void press(const QPointF& p) { send(QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void move(const QPointF& p) { send(QEvent::MouseMove, p, Qt::LeftButton); }
    void release(const QPointF& p) { send(QEvent::MouseButtonRelease, p, Qt::NoButton); }
    void drag(const QPointF& from, const QPointF& to)
    {
        press(from);
        move(to);
        release(to);
    }

    CountingDelegate delegate;
    std::unique_ptr<QWidget> ground;
    VideoPlayerCropView* view = nullptr;
};

} // namespace

TEST(CropRectGeometry, CornerTableAndPrimitives)
{
    const QRectF r(10, 20, 100, 50);
    const struct {
        unsigned kind;
        unsigned fixed;
        QPointF dragged;
    } cases[] = {
        { None, 0, {} },
        { TopLeft, BottomRight, { 10, 70 } },
        { TopRight, BottomLeft, { 110, 70 } },
        { BottomLeft, TopRight, { 10, 20 } },
        { BottomRight, TopLeft, { 110, 20 } },
        { Left, BottomRight, { 10, 70 } },
        { Right, BottomLeft, { 110, 70 } },
        { Top, BottomRight, { 10, 70 } },
        { Bottom, TopLeft, { 110, 20 } },
        { Move, Move, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(fixedPointTypeFromDragType(c.kind), c.fixed);
        EXPECT_EQ(dragPointType(c.kind, r), c.dragged);
    }
    EXPECT_EQ(fixedPointType(TopLeft, r), QPointF(110, 20));
    EXPECT_EQ(fixedPointTypeFromDragType(10), 10u);

    EXPECT_EQ(makeRectBy({ 50, 10 }, { 20, 40 }), QRectF(20, 10, 30, 30));
    EXPECT_EQ(fixPoint({ -5, 500 }, Region::of(QRectF(0, 0, 100, 100))), QPointF(0, 100));
    // A region upside down on one axis gives its upper end.
    EXPECT_EQ(fixPoint({ 5, 5 }, Region { 10, 0, 0, 10 }), QPointF(0, 5));
    // The corner may not come within 20 of the fixed one, nor pass the limit.
    const Region region = makeDragRectForFixedPoint({ 100, 100 }, { 0, 0 }, 20);
    EXPECT_EQ(fixPoint({ 95, -10 }, region), QPointF(80, 0));
}

TEST_F(CropOverlay, HandlesWinOverTheBodyAndKeepProportionOffersCornersOnly)
{
    // Handles are 8 x 8 inside the border: the top-left one spans x 100..108, y 132..140.
    EXPECT_EQ(view->makeRectForDragType(TopLeft), QRectF(100, 132, 8, 8));
    EXPECT_EQ(view->makeRectForDragType(Move), view->cropRect());
    EXPECT_EQ(view->makeRectForDragType(None), QRectF());
    const struct {
        QPointF point;
        unsigned free;
        unsigned kept;
    } cases[] = {
        { { 101, 139 }, TopLeft, TopLeft },
        { { 259, 51 }, BottomRight, BottomRight },
        { { 101, 95 }, Left, Move },
        { { 180, 139 }, Top, Move },
        { { 180, 95 }, Move, Move },
        { { 99, 95 }, None, None },
        { { 300, 200 }, None, None },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x() << "," << c.point.y());
        view->setKeepOriginalProportion(false);
        EXPECT_EQ(view->pointHitDragType(c.point), c.free);
        view->setKeepOriginalProportion(true);
        EXPECT_EQ(view->pointHitDragType(c.point), c.kept);
    }
    EXPECT_EQ(view->cursorWithType(TopLeft).shape(), Qt::SizeFDiagCursor);
    EXPECT_EQ(view->cursorWithType(TopRight).shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(view->cursorWithType(Left).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(view->cursorWithType(Bottom).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(view->cursorWithType(Move).shape(), Qt::OpenHandCursor);
    EXPECT_EQ(view->cursorWithType(None).shape(), Qt::ArrowCursor);
}

TEST_F(CropOverlay, FreeDragsStayAtLeastTwentyAndInsideTheView)
{
    const struct {
        const char* name;
        QPointF from;
        QPointF to;
        QRectF expected;
    } cases[] = {
        // The left edge moves on its own, whatever the mouse does vertically.
        { "left edge", { 101, 95 }, { 71, 150 }, { 70, 50, 190, 90 } },
        { "top edge", { 180, 139 }, { 500, 159 }, { 100, 50, 160, 110 } },
        // Towards the opposite corner it stops at 20 x 20.
        { "bottom-right inwards", { 259, 51 }, { 0, 300 }, { 100, 120, 20, 20 } },
        // Past the view's edges it stops there.
        { "top-right outwards", { 259, 139 }, { 900, 900 }, { 100, 50, 300, 250 } },
        { "move against the right edge", { 180, 95 }, { 580, 95 }, { 240, 50, 160, 90 } },
        { "move down past the bottom", { 180, 95 }, { 180, -500 }, { 100, 0, 160, 90 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        view->setCropRect(QRectF(100, 50, 160, 90));
        delegate.count = 0;
        drag(c.from, c.to);
        expectRect(view->cropRect(), c.expected);
        // One drag step, then once more at the mouse-up.
        EXPECT_EQ(delegate.count, 2);
        EXPECT_EQ(view->fixedPointType(), 0u);
    }
}

TEST_F(CropOverlay, ProportionalDragsKeepTheRatioAndStopAtTheFirstEdge)
{
    view->setKeepOriginalProportion(true);
    const double r = 160.0 / 90;
    // Only the horizontal movement counts: the top-right corner follows the diagonal.
    drag({ 259, 139 }, { 291, 0 });
    expectRect(view->cropRect(), { 100, 50, 192, 192 / r }, 1e-2);
    EXPECT_NEAR(view->cropRect().width() / view->cropRect().height(), r, 1e-4);

    // Far to the right the right edge of the view comes first (300 across is 1.9 widths, 250
    // up 2.8 heights).
    view->setCropRect(QRectF(100, 50, 160, 90));
    drag({ 259, 139 }, { 2000, 139 });
    expectRect(view->cropRect(), { 100, 50, 300, 300 / r }, 1e-2);
    // From a corner near the top it is the top edge: 40 of room up is less than one height.
    view->setCropRect(QRectF(100, 170, 160, 90));
    drag({ 259, 259 }, { 2000, 259 });
    expectRect(view->cropRect(), { 100, 170, 130 * r, 130 }, 1e-2);

    // Inwards it stops at 20 high (the horizontal room is the tighter one here).
    view->setCropRect(QRectF(100, 50, 160, 90));
    drag({ 259, 139 }, { -500, 139 });
    EXPECT_NEAR(view->cropRect().height(), 20, 1e-3);
    EXPECT_NEAR(view->cropRect().width(), 20 * r, 1e-3);
    EXPECT_EQ(view->cropRect().topLeft(), QPointF(100, 50));
}

TEST_F(CropOverlay, ClicksDoubleClicksAndTheFixedCorner)
{
    // A click on a handle without moving tells the owner once, at the mouse-up.
    press({ 101, 139 });
    EXPECT_EQ(delegate.count, 0);
    EXPECT_EQ(view->fixedPointType(), unsigned(BottomRight));
    release({ 101, 139 });
    EXPECT_EQ(delegate.count, 1);
    EXPECT_EQ(view->cropRect(), QRectF(100, 50, 160, 90));

    // A press outside takes nothing and tells nothing.
    drag({ 10, 10 }, { 50, 50 });
    EXPECT_EQ(delegate.count, 1);
    EXPECT_EQ(view->cropRect(), QRectF(100, 50, 160, 90));

    // The second press of a double click changes nothing.
    const QPointF handle = view->widgetPointFromView({ 101, 139 });
    QMouseEvent twice(
        QEvent::MouseButtonDblClick, handle, view->mapToGlobal(handle), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &twice);
    move({ 50, 200 });
    release({ 50, 200 });
    EXPECT_EQ(delegate.count, 1);
    EXPECT_EQ(view->cropRect(), QRectF(100, 50, 160, 90));
}

TEST_F(CropOverlay, ArrowKeysNudgeByOnePointWithinTheBounds)
{
    view->setFocus();
    const struct {
        Qt::Key key;
        QPointF origin;
    } cases[] = {
        { Qt::Key_Up, { 100, 51 } },
        { Qt::Key_Right, { 101, 51 } },
        { Qt::Key_Down, { 101, 50 } },
        { Qt::Key_Left, { 100, 50 } },
    };
    for (const auto& c : cases) {
        QTest::keyClick(view, c.key);
        EXPECT_EQ(view->cropRect().topLeft(), c.origin);
    }
    EXPECT_EQ(delegate.count, 4);
    // At the right edge the rectangle stays, and the owner still hears of it.
    view->setCropRect(QRectF(240, 50, 160, 90));
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_EQ(view->cropRect(), QRectF(240, 50, 160, 90));
    EXPECT_EQ(delegate.count, 5);
}

TEST_F(CropOverlay, ArrowKeysWithAModifierAreNoNudge)
{
    // As on the menu canvas: a modified arrow is another command; the keypad's arrows are plain.
    view->setFocus();
    for (const Qt::KeyboardModifier modifier : { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier }) {
        QTest::keyClick(view, Qt::Key_Up, modifier);
        EXPECT_EQ(view->cropRect(), QRectF(100, 50, 160, 90)) << modifier;
    }
    EXPECT_EQ(delegate.count, 0);
    QTest::keyClick(view, Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_EQ(view->cropRect(), QRectF(100, 51, 160, 90));
    EXPECT_EQ(delegate.count, 1);
}

TEST_F(CropOverlay, PaintsTheShadeTheBorderAndTheHandles)
{
    // Widget rows count from the top: the crop spans rows 160..250.
    QImage picture = ground->grab().toImage();
    auto grey = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
    EXPECT_NEAR(grey(20, 20), qRound(255 * 0.3), 3) << "outside is darkened by black at 0.7";
    EXPECT_EQ(grey(180, 205), 255) << "inside stays clear";
    // Eight handles, green; the top-left one at its centre.
    const QColor handle = picture.pixelColor(104, 300 - 136);
    EXPECT_GT(handle.green(), 200);
    EXPECT_LT(handle.red(), 60);
    view->setKeepOriginalProportion(true);
    picture = ground->grab().toImage();
    EXPECT_EQ(grey(104, 300 - 95), 255) << "no edge handles in keep-proportion mode";

    // While a corner is held the opposite one is drawn yellow.
    press({ 101, 139 });
    picture = ground->grab().toImage();
    const QColor fixed = picture.pixelColor(256, 300 - 54);
    EXPECT_GT(fixed.red(), 200);
    EXPECT_GT(fixed.green(), 200);
    EXPECT_LT(fixed.blue(), 60);
    release({ 101, 139 });
    picture = ground->grab().toImage();
    EXPECT_LT(picture.pixelColor(256, 300 - 54).red(), 60);
}
