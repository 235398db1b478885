// The photo crop sheet on real crop edits, run modally on a host window offscreen: opening
// writes whole source pixels back, typed sizes are clamped, Reset and Done, mouse moves,
// resizes and nudges of the crop frame, and the background's layout and dimming.
#include "KZ/Control/CropWndCtrl.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/UI/CropBackgroundView.h"
#include "KZ/UI/CropFrameView.h"
#include "KZ/UI/CropTopBackView.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr double kSourceW = 1600;
constexpr double kSourceH = 1200;

QImage photo(int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(240, 240, 240));
    p.fillRect(QRect(0, 0, w / 2, h / 2), QColor(200, 40, 40));
    return image;
}

std::shared_ptr<KZRenderEditCrop> cropOf(float x, float y, float w, float h)
{
    auto crop = KZRenderEditCrop::editCrop();
    crop->setDRatioW(w);
    crop->setDRatioH(h);
    crop->setDRatioX(x);
    crop->setDRatioY(y);
    return crop;
}

// Sends a mouse event to the view at a point of its window (y down); the local point follows
// from where the view is now, as it does for a real pointer over a view that moves.
void mouse(QWidget* view, QEvent::Type type, QPointF scene, Qt::MouseButtons buttons)
{
    const QPointF local = view->mapFrom(view->window(), scene);
    const QPointF global = view->window()->mapToGlobal(scene);
    QMouseEvent event(type, local, scene, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
}

// A drag from a point of the frame view (y up, in its own coordinates) by (dx, dy) with y up.
void drag(CropFrameView* view, QPointF fromUp, QPointF byUp, int steps = 3)
{
    const QPointF start = view->mapTo(view->window(), QPointF(fromUp.x(), view->height() - fromUp.y()));
    mouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        const QPointF d = byUp * (double(i) / steps);
        mouse(view, QEvent::MouseMove, start + QPointF(d.x(), -d.y()), Qt::LeftButton);
    }
    mouse(view, QEvent::MouseButtonRelease, start + QPointF(byUp.x(), -byUp.y()), Qt::NoButton);
}

int fieldValue(QLineEdit* field)
{
    return field->text().toInt();
}

class CropSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(800, 700);
        host.show();
        ctrl = std::make_unique<CropWndCtrl>();
        ctrl->setWndSheetedWindow(&host);
    }

    void TearDown() override { ctrl.reset(); }

    // Opens the sheet; `during` runs inside its modal loop, then Done closes it.
    void run(const std::shared_ptr<KZRenderEditCrop>& crop, const std::function<void()>& during,
        const QImage& image = photo(), QSizeF size = QSizeF(kSourceW, kSourceH))
    {
        bool ran = false;
        QTimer::singleShot(0, ctrl.get(), [&] {
            ran = true;
            EXPECT_TRUE(ctrl->window()->isVisible());
            QApplication::setActiveWindow(ctrl->window());
            if (during)
                during();
            if (ctrl->window()->isVisible())
                ctrl->doneButton()->click();
        });
        ctrl->startEditting(image, size, crop);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(ctrl->window()->isVisible());
        EXPECT_FALSE(ctrl->isEditting());
    }

    QRectF img() const { return ctrl->vCropBackgroundView()->displayImageFrame(); }
    double minPixels() const { return std::floor(24 * kSourceW / img().width()); }

    // Types into a size field as a user does: focus, select all, type, leave with Tab.
    void type(QLineEdit* field, const QString& text)
    {
        field->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        field->selectAll();
        field->insert(text);
        field->clearFocus();
    }

    QWidget host;
    std::unique_ptr<CropWndCtrl> ctrl;
};

TEST_F(CropSheet, UncroppedPhotoShowsTheWholePhotoAndItsPixelSize)
{
    auto crop = KZRenderEditCrop::editCrop();
    run(crop, [&] {
        const QRectF r = ctrl->vCropFrameView()->getDisplayRect();
        EXPECT_NEAR(r.x(), img().x(), 1e-9);
        EXPECT_NEAR(r.width(), img().width(), 1e-9);
        EXPECT_NEAR(r.height(), img().height(), 1e-9);
        EXPECT_EQ(ctrl->edtCropX()->text(), "0");
        EXPECT_EQ(ctrl->edtCropY()->text(), "0");
        EXPECT_EQ(ctrl->edtCropW()->text(), "1600");
        EXPECT_EQ(ctrl->edtCropH()->text(), "1200");
        // The frame view's widget sits around the photo with the 6 pt margin.
        const QRect g = ctrl->vCropFrameView()->geometry();
        const QRectF photoInWidget = ctrl->vCropBackgroundView()->toWidget(img());
        EXPECT_NEAR(g.x(), photoInWidget.x() - 6, 1);
        EXPECT_NEAR(g.y(), photoInWidget.y() - 6, 1);
    });
    EXPECT_FLOAT_EQ(crop->dRatioX(), 0);
    EXPECT_FLOAT_EQ(crop->dRatioW(), 1);
    EXPECT_FLOAT_EQ(crop->dRatioH(), 1);
}

TEST_F(CropSheet, OpeningWritesTheCropBackAsWholeSourcePixels)
{
    auto crop = cropOf(0.1234f, 0.2f, 0.5f, 0.3333f);
    run(crop, [&] {
        EXPECT_EQ(ctrl->edtCropX()->text(), "197");
        EXPECT_EQ(ctrl->edtCropY()->text(), "240");
        EXPECT_EQ(ctrl->edtCropW()->text(), "800");
        EXPECT_EQ(ctrl->edtCropH()->text(), "399");
    });
    EXPECT_FLOAT_EQ(crop->dRatioX(), float(197 / kSourceW));
    EXPECT_FLOAT_EQ(crop->dRatioY(), float(240 / kSourceH));
    EXPECT_FLOAT_EQ(crop->dRatioW(), 0.5f);
    EXPECT_FLOAT_EQ(crop->dRatioH(), float(399 / kSourceH));
}

TEST_F(CropSheet, WholePixelCropsSurviveRepeatedOpenings)
{
    // Fractions that are whole pixels must not creep down by rounding noise at each opening.
    for (const auto& [x, y, w, h] : { std::tuple { 1.0 / 3, 0.1, 0.6, 0.7 }, std::tuple { 0.25, 0.5, 0.5, 0.25 },
             std::tuple { 0.0070, 0.0125, 0.9, 0.9 } }) {
        const int px = int(std::lround(x * kSourceW));
        auto crop = cropOf(float(px / kSourceW), float(y), float(w), float(h));
        const auto before = crop->copy();
        for (int i = 0; i < 3; ++i)
            run(crop, {});
        EXPECT_TRUE(crop->isEqual(before)) << px << " " << crop->dRatioX() << " vs " << before->dRatioX();
    }
}

TEST_F(CropSheet, TypedWidthIsClampedOrRefused)
{
    struct Case {
        QString text;
        QString expected; // empty: the minimum
    };
    const QList<Case> cases = {
        { "5", "" },        // below the smallest frame
        { "5000", "800" },  // above the photo, then past the right edge from X = 800
        { "700", "700" },   // fits
        { "650.6", "651" }, // shown whole
        { "12a", "400" },   // refused: the old text returns
        { "1.2.3", "400" }, // two points
        { "-50", "400" },   // a sign is not a plain number
    };
    for (const Case& c : cases) {
        auto crop = cropOf(0.5f, 0.25f, 0.25f, 0.5f);
        int shown = -1;
        double m = 0;
        run(crop, [&] {
            m = minPixels();
            ASSERT_EQ(ctrl->edtCropW()->text(), "400");
            type(ctrl->edtCropW(), c.text);
            shown = fieldValue(ctrl->edtCropW());
            // The frame follows the new size.
            EXPECT_NEAR(ctrl->vCropFrameView()->getDisplayRect().width(), img().width() * shown / kSourceW, 1e-3);
        });
        const int expected = c.expected.isEmpty() ? int(m) : c.expected.toInt();
        EXPECT_EQ(shown, expected) << c.text.toStdString();
        EXPECT_FLOAT_EQ(crop->dRatioW(), float(expected / kSourceW)) << c.text.toStdString();
        EXPECT_FLOAT_EQ(crop->dRatioX(), 0.5f);
    }
}

TEST_F(CropSheet, TypedHeightUsesTheSameMinimumAndTheTopEdge)
{
    auto crop = cropOf(0.0f, 0.5f, 0.5f, 0.25f);
    double m = 0;
    int low = 0;
    int high = 0;
    run(crop, [&] {
        m = minPixels();
        type(ctrl->edtCropH(), "1");
        low = fieldValue(ctrl->edtCropH());
        type(ctrl->edtCropH(), "1000");
        high = fieldValue(ctrl->edtCropH());
    });
    EXPECT_GT(m, 1);
    EXPECT_EQ(low, int(m));
    EXPECT_EQ(high, 600); // 1200 - Y 600
    EXPECT_FLOAT_EQ(crop->dRatioH(), 0.5f);
}

TEST_F(CropSheet, ReturnCommitsAndClosingCommitsATypingInProgress)
{
    auto crop = cropOf(0, 0, 1, 1);
    run(crop, [&] {
        QLineEdit* w = ctrl->edtCropW();
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        w->selectAll();
        QTest::keyClicks(w, "900");
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_FLOAT_EQ(crop->dRatioW(), float(900 / kSourceW));
        // Typed but not left: the close box still commits it.
        w->selectAll();
        QTest::keyClicks(w, "1000");
        ctrl->window()->close();
    });
    EXPECT_FLOAT_EQ(crop->dRatioW(), float(1000 / kSourceW));
}

TEST_F(CropSheet, ResetGivesTheWholePhotoBack)
{
    auto crop = cropOf(0.1f, 0.1f, 0.5f, 0.5f);
    run(crop, [&] {
        ctrl->resetButton()->click();
        EXPECT_EQ(ctrl->edtCropW()->text(), "1600");
        EXPECT_EQ(ctrl->edtCropH()->text(), "1200");
        EXPECT_EQ(ctrl->edtCropX()->text(), "0");
        EXPECT_NEAR(ctrl->vCropFrameView()->getDisplayRect().width(), img().width(), 1e-6);
    });
    EXPECT_FLOAT_EQ(crop->dRatioX(), 0);
    EXPECT_FLOAT_EQ(crop->dRatioY(), 0);
    EXPECT_FLOAT_EQ(crop->dRatioW(), 1);
    EXPECT_FLOAT_EQ(crop->dRatioH(), 1);
}

TEST_F(CropSheet, ZeroSourceSizeLeavesTheCropUnwritten)
{
    auto crop = cropOf(0.1f, 0.1f, 0.5f, 0.5f);
    const auto before = crop->copy();
    run(crop, [&] { ctrl->resetButton()->click(); }, photo(), QSizeF(0, 1200));
    // Reset itself writes the whole photo; the fields cannot be turned into fractions.
    EXPECT_FLOAT_EQ(crop->dRatioW(), 1);
    auto other = cropOf(0.1f, 0.1f, 0.5f, 0.5f);
    run(other, {}, photo(), QSizeF(1600, 0));
    EXPECT_TRUE(other->isEqual(before));
}

TEST_F(CropSheet, DraggingTheInsideMovesTheCropAndWritesItLive)
{
    auto crop = cropOf(0.25f, 0.25f, 0.5f, 0.5f);
    run(crop, [&] {
        CropFrameView* f = ctrl->vCropFrameView();
        const QRectF before = f->getDisplayRect();
        const double scale = kSourceW / img().width();
        drag(f, QPointF(f->frame().width() / 2, f->frame().height() / 2), QPointF(20, -10));
        const QRectF after = f->getDisplayRect();
        EXPECT_NEAR(after.x() - before.x(), 20, 1e-9);
        EXPECT_NEAR(after.y() - before.y(), -10, 1e-9);
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(fieldValue(ctrl->edtCropX()), int(std::trunc(400 + 20 * scale + 1e-3)));
        EXPECT_FLOAT_EQ(crop->dRatioX(), float(fieldValue(ctrl->edtCropX()) / kSourceW));
        EXPECT_FLOAT_EQ(crop->dRatioY(), float(fieldValue(ctrl->edtCropY()) / kSourceH));
        // A move far past the photo ends flush with the limit.
        drag(f, QPointF(f->frame().width() / 2, f->frame().height() / 2), QPointF(-2000, 2000));
        EXPECT_NEAR(f->getDisplayRect().x(), img().x(), 1e-9);
        EXPECT_NEAR(f->getDisplayRect().bottom(), img().bottom(), 1e-9);
        EXPECT_EQ(ctrl->edtCropX()->text(), "0");
        EXPECT_EQ(fieldValue(ctrl->edtCropY()), 600);
    });
    EXPECT_FLOAT_EQ(crop->dRatioX(), 0);
    EXPECT_FLOAT_EQ(crop->dRatioY(), 0.5f);
}

TEST_F(CropSheet, ResizingStopsAtTheMinimumAndAtThePhotoEdge)
{
    auto crop = cropOf(0.25f, 0.25f, 0.5f, 0.5f);
    run(crop, [&] {
        CropFrameView* f = ctrl->vCropFrameView();
        // Top-right corner pulled far down-left: the bottom-left stays, the crop stops at 24 x 24.
        const QRectF start = f->frame();
        drag(f, QPointF(start.width() - 3, start.height() - 3), QPointF(-1000, -1000));
        EXPECT_EQ(f->enumStationaryPointType(), CropFrameView::BottomLeft);
        EXPECT_NEAR(f->frame().width(), 36, 1e-9);
        EXPECT_NEAR(f->frame().height(), 36, 1e-9);
        EXPECT_EQ(f->frame().topLeft(), start.topLeft());
        EXPECT_NEAR(f->getDisplayRect().width(), 24, 1e-9);
        // Now pulled far up-right: the photo's edge stops it.
        drag(f, QPointF(f->frame().width() - 3, f->frame().height() - 3), QPointF(3000, 3000));
        EXPECT_NEAR(f->getDisplayRect().right(), img().right(), 1e-9);
        EXPECT_NEAR(f->getDisplayRect().bottom(), img().bottom(), 1e-9);
        EXPECT_EQ(ctrl->edtCropW()->text(), QString::number(1600 - 400));
        EXPECT_EQ(ctrl->edtCropH()->text(), QString::number(1200 - 300));
    });
    EXPECT_FLOAT_EQ(crop->dRatioW(), 0.75f);
    EXPECT_FLOAT_EQ(crop->dRatioH(), 0.75f);
}

TEST_F(CropSheet, EdgeDragsChangeOneSideAndArrowKeysNudge)
{
    auto crop = cropOf(0.25f, 0.25f, 0.5f, 0.5f);
    run(crop, [&] {
        CropFrameView* f = ctrl->vCropFrameView();
        const QRectF start = f->getDisplayRect();
        // The left edge, half way up.
        drag(f, QPointF(3, f->frame().height() / 2 + 20), QPointF(-15, 40));
        EXPECT_EQ(f->enumResizeType(), CropFrameView::ResizeLeftRight);
        EXPECT_NEAR(f->getDisplayRect().left(), start.left() - 15, 1e-9);
        EXPECT_EQ(f->getDisplayRect().right(), start.right());
        EXPECT_EQ(f->getDisplayRect().top(), start.top());
        EXPECT_EQ(f->getDisplayRect().height(), start.height());
        EXPECT_NEAR(f->cropRatio(), f->getDisplayRect().width() / f->getDisplayRect().height(), 1e-9);

        const QRectF moved = f->getDisplayRect();
        const QString x = ctrl->edtCropX()->text();
        f->setFocus();
        QTest::keyClick(f, Qt::Key_Right);
        QTest::keyClick(f, Qt::Key_Up);
        EXPECT_NEAR(f->getDisplayRect().x(), moved.x() + 1, 1e-9);
        EXPECT_NEAR(f->getDisplayRect().y(), moved.y() + 1, 1e-9);
        // A nudge reaches the fields like a drag step.
        EXPECT_GT(fieldValue(ctrl->edtCropX()), x.toInt());
    });
}

TEST_F(CropSheet, CloseBoxEndsTheSheetAndItCanOpenAgain)
{
    auto crop = cropOf(0.1f, 0.1f, 0.5f, 0.5f);
    run(crop, [&] { ctrl->window()->close(); });
    EXPECT_TRUE(ctrl->imgCroppedImage().isNull());
    EXPECT_FALSE(ctrl->oCropItem());
    auto second = KZRenderEditCrop::editCrop();
    run(second, [&] { EXPECT_EQ(ctrl->edtCropW()->text(), "1600"); });
}

TEST_F(CropSheet, BackgroundDimsOutsideTheCropOnly)
{
    auto crop = cropOf(0.5f, 0.5f, 0.5f, 0.5f);
    run(crop, [&] {
        CropBackgroundView* bg = ctrl->vCropBackgroundView();
        const QImage shot = bg->grab().toImage();
        const QRectF photoRect = bg->toWidget(img());
        // The photo's bottom-left quarter (light grey) lies outside the crop: darkened by half.
        const QPoint outside = (photoRect.bottomLeft() + QPointF(photoRect.width() / 4, -photoRect.height() / 4)).toPoint();
        const QColor dim = shot.pixelColor(outside);
        EXPECT_NEAR(dim.red(), 120, 6);
        // The top-right quarter is the crop: clear.
        const QPoint inside = (photoRect.topRight() + QPointF(-photoRect.width() / 4 - 10, photoRect.height() / 4 + 10)).toPoint();
        EXPECT_GT(shot.pixelColor(inside).red(), 230);
    });
}

} // namespace
