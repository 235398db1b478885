// The drawer: every drawable kind at an opacity and with a clip, nested drawers, drawing blocks
// faded as a whole, and the exception paths.
#include "Korrafin/Extras/LMDrawer.h"
#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Image/LMDataImage.h"

#include "Core/GraphicsContext.h"
#include "support/MessageLog.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// 8 x 4: the top two rows red, the bottom two blue.
QImage twoBands()
{
    QImage picture(8, 4, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::blue);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            picture.setPixelColor(x, y, Qt::red);
    return picture;
}

// Every pixel starts with alpha 0, so a test can read from a pixel's alpha alone whether something
// was drawn there and how opaque it was.
QImage clearCanvas(int width = 20, int height = 20)
{
    QImage canvas(width, height, QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

// Runs the drawing with a painter on the canvas current.
void drawOn(QImage& canvas, const std::function<void()>& drawing)
{
    // The focus is a local object, so it ends on return and also when the drawing throws. The
    // caller reads the canvas only after that.
    const pf::GraphicsContext::Focus focus(canvas);
    drawing();
}

} // namespace

// One picture is handed over in four wrappings, and each must land on the same pixels with the
// same colours. SCOPED_TRACE names the wrapping when a check inside the loop fails.
TEST(Drawer, DrawsEveryImageKindUprightIntoItsRectangleAtItsOpacity)
{
    const QImage bands = twoBands();
    auto data = LMBitmapImage::getDataImageFromCGImage(bands);
    ASSERT_TRUE(data);
    auto bitmap = LMBitmapImage::imageWithCGContext(bands);
    ASSERT_TRUE(bitmap);
    const std::pair<const char*, LMImageObject> kinds[] = {
        { "picture", bands },
        { "filter image", pf::image::Image::fromQImage(bands) },
        { "data image", std::shared_ptr<pf::Object>(data) },
        { "bitmap", std::shared_ptr<pf::Object>(bitmap) },
    };
    for (const auto& [name, object] : kinds) {
        SCOPED_TRACE(name);
        QImage canvas = clearCanvas();
        auto drawer = LMDrawer::drawer();
        EXPECT_DOUBLE_EQ(drawer->alpha(), 1.0);
        drawer->setAlpha(0.5);
        // bottom-left (2, 2) to (10, 6): rows 14..17 of the canvas
        drawer->setDrawRect(QRectF(2, 2, 8, 4));
        drawer->setContent(object);
        drawOn(canvas, [&] { drawer->draw(); });
        // Rows 14 and 17 are the first and last rows of the rectangle, so red over blue shows that
        // the picture is not upside down. Half opacity gives 0.5 x 255 = 127.5, hence 128 within
        // 2. pixelColor divides the premultiplied alpha out again, which is why red and blue stay
        // near 255.
        const QColor top = canvas.pixelColor(5, 14);
        const QColor bottom = canvas.pixelColor(5, 17);
        EXPECT_NEAR(top.alpha(), 128, 2);
        EXPECT_GT(top.red(), 240);
        EXPECT_EQ(top.blue(), 0);
        EXPECT_NEAR(bottom.alpha(), 128, 2);
        EXPECT_GT(bottom.blue(), 240);
        EXPECT_EQ(canvas.pixelColor(5, 12).alpha(), 0);
        EXPECT_EQ(canvas.pixelColor(11, 15).alpha(), 0);
    }

    // an object of no image kind draws nothing
    QImage canvas = clearCanvas();
    // drawImage handles image kinds only. A drawer passed to it is ignored, although a drawer set
    // as another drawer's content is drawn.
    drawOn(canvas, [&] { LMDrawer::drawImage(std::shared_ptr<pf::Object>(LMDrawer::drawer()), QRectF(0, 0, 20, 20)); });
    EXPECT_EQ(canvas, clearCanvas());
    // nothing happens without a current context
    LMDrawer::drawImage(bands, QRectF(0, 0, 20, 20));
}

// Here drawInImage supplies the current context, so drawOn is not needed. The rectangle sits on
// the bottom edge and is 4 high, which makes it rows 16 to 19 of the 20 when read top-down: red
// must show at 16, blue at 19 and nothing at 15.
TEST(Drawer, DrawsUprightIntoTheEnginesBottomUpBitmaps)
{
    auto bitmap = LMBitmapImage::imageWithSize(QSizeF(20, 20));
    bitmap->setHasAlpha(true);
    bitmap->drawInImage([] { LMDrawer::drawImage(twoBands(), QRectF(0, 0, 8, 4)); });
    const QImage pixels = bitmap->getNSImage();
    EXPECT_EQ(pixels.pixelColor(3, 16), QColor(Qt::red));
    EXPECT_EQ(pixels.pixelColor(3, 19), QColor(Qt::blue));
    EXPECT_EQ(pixels.pixelColor(3, 15).alpha(), 0);
}

TEST(Drawer, ClipsOnlyToAMaskWiderAndHigherThanATenth)
{
    struct Case {
        QRectF mask;
        bool leftDrawn;
        bool rightDrawn;
    };
    // A side of exactly 0.1 still counts as no mask. At 0.2 x 100 the clip is in force and leaves
    // both sampled columns empty. At 10 x 20 it keeps columns 0 to 9, so x = 5 is drawn and x = 15
    // is not.
    const Case cases[] = {
        { QRectF(), true, true },
        { QRectF(0, 0, 0.1, 100), true, true },
        { QRectF(0, 0, 100, 0.1), true, true },
        { QRectF(0, 0, 0.2, 100), false, false },
        { QRectF(0, 0, 10, 20), true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.width());
        QImage canvas = clearCanvas();
        auto drawer = LMDrawer::drawer();
        drawer->setDrawRect(QRectF(0, 0, 20, 20));
        drawer->setMaskRect(c.mask);
        drawer->setContent(twoBands());
        drawOn(canvas, [&] { drawer->draw(); });
        EXPECT_EQ(canvas.pixelColor(5, 10).alpha() == 255, c.leftDrawn);
        EXPECT_EQ(canvas.pixelColor(15, 10).alpha() == 255, c.rightDrawn);
    }

    // the same rules for a block
    QImage canvas = clearCanvas();
    auto drawer = LMDrawer::drawer();
    drawer->setDrawRect(QRectF(0, 0, 20, 20));
    // The mask is measured from the bottom like the drawing rectangle. Its y from 10 to 20 is
    // therefore canvas rows 0 to 9, where row 5 is painted and row 15 stays clear although the
    // block fills everything.
    drawer->setMaskRect(QRectF(0, 10, 20, 10));
    drawer->setDrawBlock([] { pf::GraphicsContext::current()->fillRect(QRectF(0, 0, 20, 20), Qt::green); });
    drawOn(canvas, [&] { drawer->draw(); });
    EXPECT_EQ(canvas.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(canvas.pixelColor(5, 15).alpha(), 0);
}

TEST(Drawer, NestedDrawersMultiplyTheirOpacitiesAndKeepTheirOwnPlace)
{
    auto inner = LMDrawer::drawer();
    inner->setAlpha(0.5);
    inner->setDrawRect(QRectF(0, 0, 4, 4));
    inner->setContent(twoBands());
    bool innerBlockRan = false;
    inner->setDrawBlock([&] { innerBlockRan = true; });
    auto outer = LMDrawer::drawer();
    outer->setAlpha(0.5);
    outer->setDrawRect(QRectF(10, 10, 10, 10));
    outer->setContent(std::shared_ptr<pf::Object>(inner));

    QImage canvas = clearCanvas();
    drawOn(canvas, [&] { outer->draw(); });
    EXPECT_NEAR(canvas.pixelColor(1, 18).alpha(), 64, 2);
    EXPECT_EQ(canvas.pixelColor(15, 5).alpha(), 0);
    EXPECT_FALSE(innerBlockRan);
}

// With both set, the content is drawn and the block does not run. The copy takes over opacity,
// both rectangles and content but not the block, so whoever copies a drawer that works through a
// block has to set it again.
TEST(Drawer, ContentWinsOverTheBlockAndCopiesLeaveTheBlockOut)
{
    auto drawer = LMDrawer::drawer();
    int blockRuns = 0;
    drawer->setAlpha(0.25);
    drawer->setDrawRect(QRectF(1, 2, 3, 4));
    drawer->setMaskRect(QRectF(5, 6, 7, 8));
    drawer->setContent(twoBands());
    drawer->setDrawBlock([&] { ++blockRuns; });
    QImage canvas = clearCanvas();
    drawOn(canvas, [&] { drawer->draw(); });
    EXPECT_EQ(blockRuns, 0);

    const auto copy = drawer->copy();
    EXPECT_DOUBLE_EQ(copy->alpha(), 0.25);
    EXPECT_EQ(copy->drawRect(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(copy->maskRect(), QRectF(5, 6, 7, 8));
    EXPECT_TRUE(std::holds_alternative<QImage>(copy->content()));
    EXPECT_FALSE(copy->drawBlock());

    // neither content nor block: nothing at all
    const auto empty = LMDrawer::drawer();
    QImage untouched = clearCanvas();
    drawOn(untouched, [&] { empty->draw(); });
    EXPECT_EQ(untouched, clearCanvas());
}

TEST(Drawer, FadesWhatABlockDrawsAsAWhole)
{
    auto drawer = LMDrawer::drawer();
    drawer->setAlpha(0.5);
    drawer->setDrawRect(QRectF(0, 0, 10, 20));
    // two overlapping opaque squares, one partly outside the drawer's rectangle
    drawer->setDrawBlock([] {
        // The block paints in the painter's own top-down coordinates, so the red square lands in
        // the canvas's top left corner. The blue one spans x from 3 to 15 and would reach the
        // pixel (12, 4) if the drawer's rectangle did not cut it off at 10.
        QPainter* painter = pf::GraphicsContext::current();
        painter->fillRect(QRectF(0, 0, 6, 6), Qt::red);
        painter->fillRect(QRectF(3, 3, 12, 6), Qt::blue);
    });
    QImage canvas = clearCanvas();
    canvas.fill(Qt::white);
    drawOn(canvas, [&] { drawer->draw(); });
    // the overlap shows blue at half opacity over white, not red showing through
    const QColor overlap = canvas.pixelColor(4, 4);
    // Fading each fill by itself would turn white into (255, 128, 128) and then into about (128,
    // 64, 191). A green of 128 and a full blue show that the finished picture was faded once.
    EXPECT_NEAR(overlap.red(), 128, 2);
    EXPECT_NEAR(overlap.green(), 128, 2);
    EXPECT_EQ(overlap.blue(), 255);
    EXPECT_NEAR(canvas.pixelColor(1, 1).green(), 128, 2);
    EXPECT_EQ(canvas.pixelColor(1, 1).red(), 255);
    // outside the rectangle (top-down x >= 10 on this canvas) nothing is drawn
    EXPECT_EQ(canvas.pixelColor(12, 4), QColor(Qt::white));
}

// An exception from a block must not leave drawWithAlpha. What was painted before it still
// appears, faded, and the painter's state and the context stack are put back.
TEST(Drawer, ABlockThatThrowsIsLoggedAndStillFaded)
{
    testsupport::MessageLog log("korrafin.extras");
    QImage canvas = clearCanvas();
    drawOn(canvas, [&] {
        QPainter* painter = pf::GraphicsContext::current();
        const QTransform before = painter->transform();
        LMDrawer::drawWithAlpha(0.5, QRectF(0, 0, 20, 20), [] {
            QPainter* inner = pf::GraphicsContext::current();
            inner->fillRect(QRectF(0, 0, 5, 5), Qt::red);
            // This shift is still in force when the exception leaves the block, so the comparison
            // of transforms below fails unless the drawer restores the painter itself.
            inner->translate(7, 7);
            throw std::runtime_error("broken");
        });
        EXPECT_EQ(painter->transform(), before);
        EXPECT_EQ(pf::GraphicsContext::current(), painter);
    });
    EXPECT_EQ(pf::GraphicsContext::depth(), 0);
    ASSERT_EQ(log.lines().size(), 1);
    // The log line ends with the text of the exception, and exactly one line is written for the
    // failed block.
    EXPECT_EQ(log.lines().first(), QStringLiteral("draw text drawWithAlpha broken"));
    EXPECT_NEAR(canvas.pixelColor(2, 2).alpha(), 128, 2);
    EXPECT_EQ(canvas.pixelColor(8, 8).alpha(), 0);
}
