// The crop and watermark rectangle of the video sheet: drags with their limits, move-only mode,
// nudges, the two drawing styles, and the crop and watermark it writes through the real sheet
// over a generated clip, all driven with real mouse and key events offscreen.
#include "View/VideoEditView/VEPlayerCropView.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/VideoEditPlayer.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/VideoEditWindowController.h"
#include "ControllerFunction.h"
#include "View/VideoEditView/VEMoviePlayerDisplayView.h"
#include "View/VideoEditView/VEPlayerProgressBarView.h"
#include "View/VideoEditView/VideoEditPaintedViews.h"

#include "Core/MainThread.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "CropViewFixtures.h"
#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace CropRect;
using cropfixtures::expectRect;
using namespace listfixtures;
using namespace modelfixtures;

namespace {

// Mouse events through the window, at points in the editor's own coordinates (y up).
void pressAt(VEPlayerCropView* view, const QPointF& p)
{
    QTest::mousePress(view, Qt::LeftButton, {}, view->widgetPointFromView(p).toPoint());
}
void moveTo(VEPlayerCropView* view, const QPointF& p)
{
    QTest::mouseMove(view, view->widgetPointFromView(p).toPoint());
}
void releaseAt(VEPlayerCropView* view, const QPointF& p)
{
    QTest::mouseRelease(view, Qt::LeftButton, {}, view->widgetPointFromView(p).toPoint());
}

// An editor of 400 x 300 on a white ground, rectangle (100, 50, 160, 90) with y up; no video
// sheet exists, so it draws the crop style.
class VideoCropEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        view = cropfixtures::viewOnWhiteGround<VEPlayerCropView>(ground);
        view->setChangeHandler([this] { ++told; });
        view->setCropRect(QRectF(100, 50, 160, 90));
        ground->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ground.get()));
    }

    // Press, one move per point, release at the last point.
    void drag(const QPointF& from, std::initializer_list<QPointF> path)
    {
        pressAt(view, from);
        QPointF last = from;
        for (const QPointF& p : path) {
            moveTo(view, p);
            last = p;
        }
        releaseAt(view, last);
    }

    std::unique_ptr<QWidget> ground;
    VEPlayerCropView* view = nullptr;
    int told = 0;
};

} // namespace

TEST_F(VideoCropEditor, DragsResizeAndMoveWithinTheLimits)
{
    EXPECT_EQ(view->minFrameLength(), 20.f);
    EXPECT_EQ(view->dragRectLength(), 8.f);
    const struct {
        const char* what;
        QPointF from;
        QPointF to;
        QRectF expected;
    } cases[] = {
        // Handles touch the border from the inside: the top-left one is centred on (104, 136).
        { "top-left towards the far corner stops at 20 x 20", { 104, 136 }, { 390, 10 }, { 240, 50, 20, 20 } },
        { "top-left past the view's corner stops at the edge", { 104, 136 }, { -50, 400 }, { 0, 50, 260, 250 } },
        { "bottom-right past the edge", { 256, 54 }, { 450, -40 }, { 100, 0, 300, 140 } },
        { "left edge changes only the left side", { 104, 95 }, { 64, 280 }, { 60, 50, 200, 90 } },
        { "top edge stops 20 above the bottom", { 180, 136 }, { 40, 0 }, { 100, 50, 160, 20 } },
        { "the body moves, kept inside the view", { 180, 95 }, { 400, 95 }, { 240, 50, 160, 90 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view->setCropRect(QRectF(100, 50, 160, 90));
        told = 0;
        // Every step starts again from the press: a detour leaves no trace.
        drag(c.from, { (c.from + c.to) / 2, c.from + QPointF(7, -3), c.to });
        expectRect(view->cropRect(), c.expected);
        EXPECT_EQ(told, 4) << "three steps and the release";
    }

    // A click on a handle without moving still tells once, at the release; a press outside
    // the rectangle changes and tells nothing.
    view->setCropRect(QRectF(100, 50, 160, 90));
    told = 0;
    drag({ 104, 136 }, {});
    EXPECT_EQ(told, 1);
    drag({ 20, 20 }, { { 60, 60 } });
    EXPECT_EQ(told, 1);
    EXPECT_EQ(view->cropRect(), QRectF(100, 50, 160, 90));
}

TEST_F(VideoCropEditor, MoveOnlyModeOffersTheBodyAlone)
{
    view->setOnlyMove(true);
    for (unsigned kind = TopLeft; kind <= Bottom; ++kind)
        EXPECT_FALSE(view->allowDragType(kind)) << kind;
    EXPECT_TRUE(view->allowDragType(Move));
    // A corner of the box answers as the body: no resize cursor, and a drag moves it.
    EXPECT_EQ(view->pointHitDragType({ 104, 136 }), unsigned(Move));
    moveTo(view, { 104, 136 });
    EXPECT_EQ(view->cursor().shape(), Qt::OpenHandCursor);
    drag({ 104, 136 }, { { 94, 146 } });
    EXPECT_EQ(view->cropRect(), QRectF(90, 60, 160, 90));
    EXPECT_EQ(told, 2);
    // Outside the box nothing happens.
    drag({ 50, 250 }, { { 10, 200 } });
    EXPECT_EQ(view->cropRect(), QRectF(90, 60, 160, 90));
    EXPECT_EQ(told, 2);
}

TEST_F(VideoCropEditor, ArrowKeysNudgeByOnePointInBothModes)
{
    const struct {
        Qt::Key key;
        QPointF origin;
    } cases[] = {
        { Qt::Key_Up, { 100, 51 } },
        { Qt::Key_Left, { 99, 51 } },
        { Qt::Key_Down, { 99, 50 } },
        { Qt::Key_Right, { 100, 50 } },
    };
    for (bool onlyMove : { false, true }) {
        view->setOnlyMove(onlyMove);
        view->setCropRect(QRectF(100, 50, 160, 90));
        told = 0;
        for (const auto& c : cases) {
            QTest::keyClick(view, c.key);
            EXPECT_EQ(view->cropRect(), QRectF(c.origin, QSizeF(160, 90))) << onlyMove << " " << c.key;
        }
        EXPECT_EQ(told, 4);
        // At the bottom edge the box stays, and the owner still hears of it.
        view->setCropRect(QRectF(100, 0, 160, 90));
        QTest::keyClick(view, Qt::Key_Down);
        EXPECT_EQ(view->cropRect(), QRectF(100, 0, 160, 90));
        EXPECT_EQ(told, 5);
    }
    // Without an owner the rectangle still moves.
    view->setChangeHandler(nullptr);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(view->cropRect(), QRectF(100, 1, 160, 90));
}

TEST_F(VideoCropEditor, CropStyleDarkensOutsideWithDashedBorderAndSquareHandles)
{
    // Widget rows count from the top: the rectangle spans rows 160..250.
    QImage picture = ground->grab().toImage();
    auto grey = [&](int x, int y) { return qGray(picture.pixel(x, y)); };
    EXPECT_NEAR(grey(20, 20), qRound(255 * 0.3), 3) << "outside is darkened by black at 0.7";
    EXPECT_EQ(grey(180, 205), 255) << "inside stays clear";
    // The top-left handle is a filled square (rows 160..168): even its inner corner, outside
    // the circle a round handle would fill, is green.
    const QColor corner = picture.pixelColor(107, 167);
    EXPECT_GT(corner.green(), 200);
    EXPECT_LT(corner.red(), 60);
    EXPECT_LT(corner.blue(), 60);
    // Along the top border, between the handles, orange and white dashes alternate.
    int orange = 0, white = 0;
    for (int x = 112; x < 176; ++x) {
        const QColor c = picture.pixelColor(x, 300 - 140 + 1);
        orange += c.red() > 200 && c.green() > 90 && c.green() < 170 && c.blue() < 60;
        white += c.red() > 230 && c.green() > 230 && c.blue() > 230;
    }
    EXPECT_GT(orange, 15);
    EXPECT_GT(white, 15);

    // Move-only mode draws no handle at all.
    view->setOnlyMove(true);
    picture = ground->grab().toImage();
    for (const QPoint p : { QPoint(104, 164), QPoint(256, 246), QPoint(104, 205), QPoint(180, 164) })
        EXPECT_FALSE(picture.pixelColor(p).green() > 200 && picture.pixelColor(p).red() < 60) << p.x() << "," << p.y();
}

// Through the real sheet over a 320 x 240 clip; the player area is 1000 x 400, so on the crop
// tab the editor lies over the unedited picture at (8, 17, 488, 366): 488 points are 320 pixels.
class VideoCropSheet : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
        m_sheet = m_controller->videoEditController();
        auto resource = SectionDataResource::resourceWithPath(twoToneClip());
        ASSERT_TRUE(resource);
        auto clip = importEntry(resource);
        ASSERT_TRUE(clip);
        show({ pageOf({ titleOf({ clip }) }) });
        m_sheet->updateWindowWithMedia(clip);
        m_sheet->pause();
        ASSERT_TRUE(testsupport::processEventsUntil([&] {
            auto frame = m_sheet->player()->currentMovieImage();
            return frame && !frame->originSize().isEmpty();
        }));
        auto* area = m_sheet->window()->findChild<VEPlayerBackgroundView*>(QStringLiteral("playerArea"));
        ASSERT_TRUE(area);
        area->setFixedSize(1000, 400);
        pf::MainThread::processEvents();
        m_area = area;
        m_editor = m_sheet->playerCropView();
    }

    void TearDown() override
    {
        if (m_sheet->window()->isVisible())
            m_sheet->doneVideoEdit();
        m_sheet.reset();
        ListWindowTest::TearDown();
    }

    std::shared_ptr<VideoEditWindowController> m_sheet;
    QWidget* m_area = nullptr;
    VEPlayerCropView* m_editor = nullptr;
};

TEST_F(VideoCropSheet, DragsAndNudgesWriteTheCropInVideoPixels)
{
    EXPECT_EQ(ControllerFunction::videoEditController(), m_sheet);
    m_sheet->segmentSelectChanged(1);
    ASSERT_TRUE(m_editor->isVisible());
    ASSERT_EQ(m_editor->geometry(), QRect(8, 17, 488, 366));
    EXPECT_FALSE(m_editor->testAttribute(Qt::WA_TransparentForMouseEvents));

    // The left-edge handle, dragged 122 points right with a vertical wobble: every step lands in
    // the crop at once.
    pressAt(m_editor, { 4, 183 });
    moveTo(m_editor, { 65, 250 });
    expectRect(m_sheet->cropRect(), QRectF(40, 0, 280, 240), 0.01);
    moveTo(m_editor, { 126, 90 });
    expectRect(m_sheet->cropRect(), QRectF(80, 0, 240, 240), 0.01);
    releaseAt(m_editor, { 126, 90 });
    expectRect(m_sheet->cropRect(), QRectF(80, 0, 240, 240), 0.01);
    expectRect(m_editor->cropRect(), QRectF(122, 0, 366, 366), 0.01);

    // The top-right corner towards the far corner stops at the editor's 20 points.
    pressAt(m_editor, { 484, 362 });
    moveTo(m_editor, { 10, 10 });
    releaseAt(m_editor, { 10, 10 });
    expectRect(m_editor->cropRect(), QRectF(122, 0, 20, 20), 0.01);
    expectRect(m_sheet->cropRect(), QRectF(80, 0, 20 * 320 / 488.0, 20 * 240 / 366.0), 0.01);
    EXPECT_NEAR(m_sheet->minLengthOfCropToVideo(), 20 * 320 / 488.0, 1e-3);

    // The press gave the editor the keyboard; arrow keys go on nudging it.
    ASSERT_EQ(m_sheet->window()->focusWidget(), m_editor);
    for (int i = 0; i < 2; ++i)
        QTest::keyClick(m_sheet->window()->focusWidget(), Qt::Key_Up);
    expectRect(m_editor->cropRect(), QRectF(122, 2, 20, 20), 0.01);
    EXPECT_NEAR(m_sheet->cropRect().y(), 2 * 240 / 366.0, 0.01);
}

TEST_F(VideoCropSheet, TheWatermarkBoxMovesAndTheStyleFollowsTheTab)
{
    m_sheet->segmentSelectChanged(1);
    pf::MainThread::processEvents();
    const QRect frame = m_editor->geometry();
    auto darkened = [&] {
        // Compare the picture just outside the rectangle with and without the editor shown:
        // the crop is the whole frame, so shrink it first.
        return qGray(m_area->grab().toImage().pixel(frame.x() + 2, frame.y() + 2));
    };
    m_editor->setCropRect(QRectF(100, 100, 200, 150));
    const int shaded = darkened();
    m_editor->hide();
    const int clear = darkened();
    m_editor->show();
    EXPECT_LT(shaded, clear * 0.5 + 3) << "the crop tab darkens outside the rectangle";

    m_sheet->segmentSelectChanged(2);
    EXPECT_TRUE(m_sheet->isEditWaterMark());
    m_sheet->setEnableWatermark(true);
    m_sheet->setWatermarkType(1);
    m_sheet->setWatermarkText(QStringLiteral("Sample"));
    m_sheet->updatePlayCropViewPlace();
    pf::MainThread::processEvents();
    ASSERT_TRUE(m_editor->isVisible());
    ASSERT_TRUE(m_editor->onlyMove());

    // The border is plain white and the picture is not darkened; no handles.
    const QRectF box = m_editor->cropRect();
    ASSERT_GT(box.width(), 30);
    const QRect fitted = m_editor->geometry();
    QImage withEditor = m_area->grab().toImage();
    m_editor->hide();
    QImage without = m_area->grab().toImage();
    m_editor->show();
    const QPoint outside(fitted.x() + 2, fitted.y() + 2);
    EXPECT_EQ(withEditor.pixel(outside), without.pixel(outside));
    const QRectF onScreen = m_editor->widgetRectFromView(box).translated(fitted.topLeft());
    // The 2-point line runs from the top down; its second row is wholly covered.
    const QPoint borderPoint(qRound(onScreen.center().x()), int(onScreen.top()) + 1);
    const QColor border = withEditor.pixelColor(borderPoint);
    EXPECT_GT(border.red(), 230);
    EXPECT_GT(border.green(), 230);
    EXPECT_GT(border.blue(), 230);

    // A press on a corner of a text watermark's box moves it; the place lands in output pixels.
    const QSizeF output = m_sheet->validVideoOutputSize();
    const QRectF before = m_sheet->tqMovie()->realWatermarkRect();
    const QPointF corner(box.x() + 2, box.y() + box.height() - 2);
    pressAt(m_editor, corner);
    moveTo(m_editor, corner + QPointF(20, 10));
    releaseAt(m_editor, corner + QPointF(20, 10));
    const double sx = output.width() / m_editor->width();
    const double sy = output.height() / m_editor->height();
    const QRectF after = m_sheet->tqMovie()->realWatermarkRect();
    EXPECT_NEAR(after.x(), before.x() + 20 * sx, 1.0);
    EXPECT_NEAR(after.y(), before.y() + 10 * sy, 1.0);
    EXPECT_NEAR(after.width(), before.width(), 1.0);
    EXPECT_NEAR(after.height(), before.height(), 1.0);
}
