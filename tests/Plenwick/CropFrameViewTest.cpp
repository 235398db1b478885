// The crop frame and background views on their own: the photo layout, the limit clamping,
// which part of the frame a press grabs, the centring guide, kept-ratio resizes and presets.
#include "KZ/UI/CropBackgroundView.h"
#include "KZ/UI/CropFrameView.h"
#include "KZ/UI/CropTopBackView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A background view with a frame view over a photo at (100, 100, 400, 300), y up.
struct Views {
    QWidget window;
    // Neither pointer is deleted here: the background is a child of the window and the frame a
    // child of the background, so Qt destroys both with the window.
    CropBackgroundView* bg;
    CropFrameView* frame;
    QRectF photo { 100, 100, 400, 300 };

    Views()
    {
        window.resize(600, 500);
        bg = new CropBackgroundView(&window);
        // The background fills the window, so positions in the two agree and only the direction of
        // y differs between the crop rectangles and Qt.
        bg->setGeometry(0, 0, 600, 500);
        frame = new CropFrameView(bg);
        frame->setLimitedRect(photo);
        // The widget is 6 points larger on each side than the crop it shows: this 120 x 100 crop
        // gives a 132 x 112 frame at (194, 144).
        frame->setDisplayRect(QRectF(200, 150, 120, 100));
        window.show();
    }

    // Takes a point in the frame with y up and flips it for Qt: in the 112-high frame, y = 109
    // becomes row 3.
    void press(QPointF localUp)
    {
        const QPointF local(localUp.x(), frame->height() - localUp.y());
        const QPointF scene = frame->mapTo(&window, local);
        QMouseEvent e(QEvent::MouseButtonPress, local, scene, window.mapToGlobal(scene), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
    }
    // The start point is converted with the frame's present geometry, not the one at the press.
    // Repeated calls therefore measure from the same window point only while the frame's
    // lower-left corner stays in place, as it does in the kept-ratio test. The offset is y up too,
    // hence the minus sign.
    void moveBy(QPointF startUp, QPointF byUp)
    {
        const QPointF local(startUp.x(), frame->height() - startUp.y());
        const QPointF scene = frame->mapTo(&window, local) + QPointF(byUp.x(), -byUp.y());
        QMouseEvent e(QEvent::MouseMove, frame->mapFrom(&window, scene), scene, window.mapToGlobal(scene),
            Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
    }
    void release()
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(1, 1), frame->mapTo(&window, QPointF(1, 1)),
            QPointF(1, 1), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &e);
    }
};

TEST(CropBackgroundViewLayout, FitsThePhotoInsideTheMarginCentred)
{
    struct Case {
        QSize image;
        QSizeF view;
        QRectF expected;
    };
    // The margin of 12 leaves 400 x 200 of the 424 x 224 view. The 800 x 200 image is halved to
    // 400 x 100 and starts at 12 + (200 - 100) / 2 = 62; the 100 x 200 image keeps its size and
    // starts at 12 + (400 - 100) / 2 = 162.
    const Case cases[] = {
        // Twice as wide as the available area's aspect: full available width, centred vertically.
        { { 800, 200 }, { 424, 224 }, { 12, 62, 400, 100 } },
        // Tall: full available height, centred horizontally.
        { { 100, 200 }, { 424, 224 }, { 162, 12, 100, 200 } },
    };
    for (const Case& c : cases) {
        CropBackgroundView view;
        view.resize(c.view.toSize());
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::white);
        view.setDisplayImage(image);
        view.makeDisplayImageRect();
        EXPECT_EQ(view.displayImageFrame(), c.expected);
    }
    // Without an image the layout must leave null rectangles, not divide by an empty size.
    CropBackgroundView empty;
    empty.makeDisplayImageRect();
    EXPECT_TRUE(empty.displayImageFrame().isNull());
    EXPECT_TRUE(empty.getVisualCropFrame().isNull());
}

TEST(CropFrameViewGeometry, LimitClampsTheOriginAndLargeFramesSitRightAndTop)
{
    const QRectF limit(0, 0, 100, 80);
    EXPECT_EQ(LimitedDraggingView::limitedFrame(QRectF(-5, -7, 20, 20), limit), QRectF(0, 0, 20, 20));
    // The origin stops where the far sides touch the limit: 100 - 20 = 80 and 80 - 20 = 60.
    EXPECT_EQ(LimitedDraggingView::limitedFrame(QRectF(95, 70, 20, 20), limit), QRectF(80, 60, 20, 20));
    // A frame larger than the limit cannot meet both bounds; the upper one wins, giving 100 - 150
    // = -50 and 80 - 100 = -20.
    EXPECT_EQ(LimitedDraggingView::limitedFrame(QRectF(10, 10, 150, 100), limit), QRectF(-50, -20, 150, 100));

    Views v;
    EXPECT_EQ(v.frame->rctLimitedRect(), v.photo.adjusted(-6, -6, 6, 6));
    EXPECT_EQ(v.frame->frame(), QRectF(194, 144, 132, 112));
    // The ratio is that of the crop, 120 / 100, not of the larger widget.
    EXPECT_DOUBLE_EQ(v.frame->cropRatio(), 1.2);
    // The widget stands where the y-up frame is: 500 - 144 - 112 = 244 rows from the top.
    EXPECT_EQ(v.frame->geometry(), QRect(194, 244, 132, 112));
}

TEST(CropFrameViewGeometry, APressMovesInsideAndResizesNearTheEdges)
{
    struct Case {
        QPointF at; // y up inside the 132 x 112 frame
        int drag;
        // For a resize, the corner that stays put: the opposite one for a corner grab, and one end
        // of the opposite side for an edge grab. A move leaves both values at -1, meaning not
        // checked.
        int resize;
        int stationary;
    };
    // The points 8 from the left and 112 - 106 = 6 from the top still resize, while (13, 13)
    // already moves, so the grab zone ends between 8 and 13 points.
    const Case cases[] = {
        { { 66, 56 }, CropFrameView::DragMove, -1, -1 },
        { { 13, 13 }, CropFrameView::DragMove, -1, -1 },
        { { 3, 3 }, CropFrameView::DragResize, CropFrameView::ResizeCorner, CropFrameView::TopRight },
        { { 3, 109 }, CropFrameView::DragResize, CropFrameView::ResizeCorner, CropFrameView::BottomRight },
        { { 129, 109 }, CropFrameView::DragResize, CropFrameView::ResizeCorner, CropFrameView::BottomLeft },
        { { 129, 3 }, CropFrameView::DragResize, CropFrameView::ResizeCorner, CropFrameView::TopLeft },
        { { 8, 40 }, CropFrameView::DragResize, CropFrameView::ResizeLeftRight, CropFrameView::TopRight },
        { { 80, 106 }, CropFrameView::DragResize, CropFrameView::ResizeTopBottom, CropFrameView::BottomLeft },
    };
    for (const Case& c : cases) {
        // Fresh views for each case, so that no drag state carries over from the one before.
        Views v;
        v.press(c.at);
        EXPECT_TRUE(v.frame->isDragging());
        EXPECT_EQ(v.frame->enumMouseDragType(), c.drag) << c.at.x() << "," << c.at.y();
        if (c.resize >= 0) {
            EXPECT_EQ(v.frame->enumResizeType(), c.resize) << c.at.x() << "," << c.at.y();
            EXPECT_EQ(v.frame->enumStationaryPointType(), c.stationary) << c.at.x() << "," << c.at.y();
        }
        v.release();
        EXPECT_FALSE(v.frame->isDragging());
    }
}

TEST(CropFrameViewGeometry, KeptRatioResizeFollowsTheRatioAndTheLimit)
{
    Views v;
    v.frame->setCustomized(false);
    v.frame->setCropRatio(2.0);
    // Top-right corner dragged right by 40: the bottom-left stays, height follows width / 2.
    v.press({ 129, 109 });
    v.moveBy({ 129, 109 }, { 40, 0 });
    // The change follows the ratio, not the whole frame: width 132 + 40 = 172, height 112 + 40 / 2
    // = 132.
    EXPECT_EQ(v.frame->frame(), QRectF(194, 144, 172, 132));
    // Dragged far right: the right side stops at the limit, the height follows.
    v.moveBy({ 129, 109 }, { 900, 0 });
    // The widened limit ends at 500 + 6 = 506, so the width stops at 506 - 194 = 312 and the
    // height at 112 + 180 / 2 = 202.
    EXPECT_DOUBLE_EQ(v.frame->frame().right(), v.photo.right() + 6);
    EXPECT_DOUBLE_EQ(v.frame->frame().height(), 112 + (v.frame->frame().width() - 132) / 2);
    // Still the ratio that was set, although the frame's own sides do not have it.
    EXPECT_DOUBLE_EQ(v.frame->cropRatio(), 2.0);
    v.release();
}

TEST(CropFrameViewGeometry, PresetsReshapeAroundTheCentreInsideThePhoto)
{
    Views v;
    const QPointF centre = v.frame->getDisplayRect().center();
    v.frame->displayWithNewCropFrameRatioType(2);
    EXPECT_DOUBLE_EQ(v.frame->cropRatio(), 16.0 / 9.0);
    const QRectF r = v.frame->getDisplayRect();
    EXPECT_NEAR(r.width() / r.height(), 16.0 / 9.0, 1e-9);
    EXPECT_EQ(r.center(), centre);
    v.frame->displayWithNewCropFrameRatioType(9); // unknown: nothing
    EXPECT_EQ(v.frame->getDisplayRect(), r);
    // A tall crop near the photo's left edge: the room around the centre limits the width.
    v.frame->setDisplayRect(QRectF(110, 150, 40, 200));
    // The crop's centre is at x = 130, only 30 from the photo's left edge at 100, so a square
    // around it can be at most 60 wide.
    v.frame->cropRatioFor1_1();
    const QRectF square = v.frame->getDisplayRect();
    EXPECT_NEAR(square.width(), square.height(), 1e-9);
    EXPECT_GE(square.left(), v.photo.left() - 1e-9);
}

TEST(CropFrameViewGeometry, CentringGuideShowsOnlyWithinOnePoint)
{
    Views v;
    const QPointF c = v.photo.center();
    // The photo's centre is (300, 250). This crop is centred at x = 299.5, half a point off, so
    // the vertical line shows; at y = 160 it is far from the middle. Moved to 299, exactly one
    // point off, it loses the line, so the bound is exclusive.
    v.frame->setDisplayRect(QRectF(c.x() - 50.5, 120, 100, 80));
    EXPECT_TRUE(v.frame->showsVerticalCentreLine());
    EXPECT_FALSE(v.frame->showsHorizontalCentreLine());
    v.frame->setDisplayRect(QRectF(c.x() - 51, 120, 100, 80));
    EXPECT_FALSE(v.frame->showsVerticalCentreLine());
    // The flag shows both lines wherever the crop stands.
    v.frame->setCanDrawCenterLines(true);
    EXPECT_TRUE(v.frame->showsVerticalCentreLine());
    EXPECT_TRUE(v.frame->showsHorizontalCentreLine());
}

TEST(CropFrameViewGeometry, CursorsFollowTheGrabbedPart)
{
    Views v;
    EXPECT_EQ(v.frame->cursorAt({ 60, 60 }).shape(), Qt::ArrowCursor);
    EXPECT_EQ(v.frame->cursorAt({ 3, 60 }).shape(), Qt::SizeHorCursor);
    EXPECT_EQ(v.frame->cursorAt({ 60, 3 }).shape(), Qt::SizeVerCursor);
    EXPECT_EQ(v.frame->cursorAt({ 3, 3 }).shape(), Qt::BitmapCursor);
    v.press({ 60, 60 });
    // During a move the closed hand stays even over a corner: the running drag takes precedence
    // over the position.
    EXPECT_EQ(v.frame->cursorAt({ 3, 3 }).shape(), Qt::ClosedHandCursor);
    v.release();
}

TEST(CropTopBackViewPaint, GradientOverTwoBottomLines)
{
    CropTopBackView view;
    view.resize(50, 40);
    const QImage shot = view.grab().toImage();
    // Rows count from the top of the 40-row view: the gradient runs from about 0.12 down to 0.19
    // at row 37, and rows 38 and 39 are the light and the dark line.
    EXPECT_NEAR(shot.pixelColor(10, 0).redF(), 0.12, 0.01);
    EXPECT_NEAR(shot.pixelColor(10, 37).redF(), 0.19, 0.01);
    EXPECT_NEAR(shot.pixelColor(10, 39).redF(), 0.03, 0.01);
    EXPECT_NEAR(shot.pixelColor(10, 38).redF(), 0.21, 0.01);
}

} // namespace
