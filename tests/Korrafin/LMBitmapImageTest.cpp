// The engine's bitmap: sizes, drawing in bottom-left coordinates, snapshots, raw pixel images,
// the drawing functions and the image helpers (scaling, the alpha filter).
#include "Korrafin/Effect/EffectManager.h"
#include "Korrafin/Image/CIImageHelper.h"
#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Image/VEAlphaFilter.h"

#include "Core/GraphicsContext.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <stdexcept>

extern "C" {
#include <libavutil/pixfmt.h>
}

using pf::image::Image;

namespace {

// Reads a pixel with y counted up from the bottom row, as the drawing blocks count it, while
// QImage counts rows down from the top. In an image 20 rows high, y 0 is row 19 and y 17 is row 2.
QRgb at(const QImage& img, int x, int yFromBottom)
{
    return img.pixel(x, img.height() - 1 - yFromBottom);
}

} // namespace

TEST(LMBitmapImage, SizesBelowOnePixelGiveNoBitmap)
{
    EXPECT_FALSE(LMBitmapImage::imageWithSize(QSizeF(0.99, 100)));
    EXPECT_FALSE(LMBitmapImage::imageWithSize(QSizeF(100, 0)));
    // One pixel is the smallest size accepted. The pixel storage is not made yet: until the first
    // drawInImage the context is empty, the snapshot is a null image and there is no raw pixel
    // image.
    auto one = LMBitmapImage::imageWithSize(QSizeF(1, 1));
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->is_context_empty());
    EXPECT_TRUE(one->getCGImageRef().isNull());
    EXPECT_FALSE(one->getDataImage());

    auto odd = LMBitmapImage::imageWithSize(QSizeF(100.4, 50.6));
    // An empty block is accepted and is enough to create the context.
    odd->drawInImage({});
    ASSERT_TRUE(odd->get_cg_context_ref());
    // The context takes whole pixels, rounded to nearest: 100.4 gives 100 and 50.6 gives 51. Rows
    // are 100 x 4 = 400 bytes without padding, while drawRect keeps the fractional size.
    EXPECT_EQ(odd->context().size(), QSize(100, 51));
    EXPECT_EQ(odd->context().bytesPerLine(), 400);
    EXPECT_EQ(odd->drawRect(), QRectF(0, 0, 100.4, 50.6));
}

TEST(LMBitmapImage, DrawsFromTheLowerLeftAndKeepsEarlierDrawings)
{
    auto bitmap = LMBitmapImage::imageWithSize(QSizeF(40, 20));
    // With alpha on, pixels that no drawing touched stay transparent, which the checks of alpha 0
    // below rely on.
    bitmap->setHasAlpha(true);
    bitmap->drawInImage([] { pf::GraphicsContext::current()->fillRect(QRectF(0, 0, 10, 5), Qt::red); });
    // Taken between the two drawings, to show later that a snapshot does not follow the bitmap.
    const QImage first = bitmap->getCGImageRef();
    bitmap->drawInImage([] { pf::GraphicsContext::current()->fillRect(QRectF(30, 15, 10, 5), Qt::blue); });
    const QImage second = bitmap->getCGImageRef();
    EXPECT_EQ(at(second, 2, 2), qRgb(255, 0, 0));   // first drawing, at the bottom left
    EXPECT_EQ(at(second, 35, 17), qRgb(0, 0, 255)); // second drawing, top right
    EXPECT_EQ(qAlpha(at(second, 20, 10)), 0);
    // the earlier snapshot did not change
    EXPECT_EQ(qAlpha(at(first, 35, 17)), 0);

    // an exception inside the block is dropped and the bitmap stays usable
    bitmap->drawInImage([] { throw std::runtime_error("boom"); });
    bitmap->drawInImage([] { pf::GraphicsContext::current()->fillRect(QRectF(20, 0, 5, 5), Qt::green); });
    EXPECT_EQ(at(bitmap->getCGImageRef(), 22, 2), qRgb(0, 255, 0));
    // The context pushed for a block must be popped even when the block throws; one left behind
    // would make the depth 1 here.
    EXPECT_EQ(pf::GraphicsContext::depth(), 0);
}

TEST(LMBitmapImage, WithoutAlphaATransparentFillReadsOpaque)
{
    auto bitmap = LMBitmapImage::imageWithSize(QSizeF(4, 4));
    bitmap->drawInImage([] {
        QPainter* p = pf::GraphicsContext::current();
        // Source mode overwrites the pixels, alpha included. Under the default mode a transparent
        // fill changes nothing, and the test would prove nothing.
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(QRectF(0, 0, 4, 4), Qt::transparent);
    });
    EXPECT_EQ(qAlpha(bitmap->getCGImageRef().pixel(1, 1)), 255);
    EXPECT_EQ(bitmap->getCIImage().extent(), QRectF(0, 0, 4, 4));
}

TEST(LMBitmapImage, DrawImageDrawsEveryKindUpright)
{
    // a picture whose top row is red and the rest white
    QImage picture(8, 8, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is read or shared below.
    QPainter(&picture).fillRect(0, 0, 8, 1, Qt::red);
    auto data = LMBitmapImage::getDataImageFromCGImage(picture);
    auto source = LMBitmapImage::imageWithCGContext(picture);
    // The last two kinds are passed as pointers to the base object, so drawImage has to find the
    // concrete type itself.
    const std::vector<std::pair<const char*, LMImageObject>> kinds = {
        {"picture", picture},
        {"filter image", Image::fromQImage(picture)},
        {"raw pixel image", std::static_pointer_cast<pf::Object>(data)},
        {"bitmap", std::static_pointer_cast<pf::Object>(source)},
    };
    for (const auto& [what, kind] : kinds) {
        SCOPED_TRACE(what);
        auto bitmap = LMBitmapImage::imageWithSize(QSizeF(16, 16));
        bitmap->drawInImage([&kind] { LMBitmapImage::drawImage(kind, QRectF(0, 0, 16, 16)); });
        const QImage out = bitmap->getCGImageRef();
        // Drawn at twice its size, the red row covers the top two rows of the output, y 14 and 15.
        // A picture drawn upside down would swap the colours of these two checks.
        EXPECT_EQ(at(out, 8, 15), qRgb(255, 0, 0));
        EXPECT_EQ(at(out, 8, 0), qRgb(255, 255, 255));
    }
    // other objects draw nothing
    auto bitmap = LMBitmapImage::imageWithSize(QSizeF(4, 4));
    // Needed to see that nothing was drawn: without alpha even a transparent pixel reads 255.
    bitmap->setHasAlpha(true);
    bitmap->drawInImage([] {
        LMBitmapImage::drawImage(std::static_pointer_cast<pf::Object>(std::make_shared<EffectManager>()),
                                 QRectF(0, 0, 4, 4));
        LMBitmapImage::drawImage(std::monostate{}, QRectF(0, 0, 4, 4));
    });
    EXPECT_EQ(qAlpha(bitmap->getCGImageRef().pixel(1, 1)), 0);
}

TEST(LMBitmapImage, RawPixelImagesFollowTheByteOrder)
{
    auto bitmap = LMBitmapImage::imageWithSize(QSizeF(3, 2));
    bitmap->setHasAlpha(true);
    bitmap->drawInImage([] { pf::GraphicsContext::current()->fillRect(QRectF(0, 0, 3, 2), QColor(10, 20, 30)); });
    auto data = bitmap->getDataImage();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->format(), AV_PIX_FMT_RGBA);
    EXPECT_EQ(data->duration(), 100);
    EXPECT_EQ(data->width(), 3);
    // 3 pixels of 4 bytes. The bytes run red, green, blue, alpha, so byte 0 is the red 10 and byte
    // 3 the full alpha.
    EXPECT_EQ(data->bytes_per_row(), 12);
    EXPECT_EQ(uchar(data->data()[0]), 10);
    EXPECT_EQ(uchar(data->data()[3]), 255);

    // Qt keeps this format as a 32-bit word with alpha on top. On a little-endian machine the
    // bytes in memory run blue, green, red, alpha, hence BGRA and a first byte of 30.
    QImage argb(2, 2, QImage::Format_ARGB32_Premultiplied);
    argb.fill(QColor(10, 20, 30));
    auto bgra = LMBitmapImage::getDataImageFromCGImage(argb);
    ASSERT_TRUE(bgra);
    EXPECT_EQ(bgra->format(), AV_PIX_FMT_BGRA);
    EXPECT_EQ(uchar(bgra->data()[0]), 30);
    // A format with no matching raw layout gives a null result, not a converted copy.
    EXPECT_FALSE(LMBitmapImage::getDataImageFromCGImage(QImage(2, 2, QImage::Format_Alpha8)));
    EXPECT_FALSE(LMBitmapImage::getDataImageFromCGImage(QImage(2, 2, QImage::Format_RGB888)));
}

TEST(LMBitmapImage, RectangleFitting)
{
    // Fitting inside takes the smaller of the factors 720 / 1920 = 0.375 and 480 / 1080 = 0.444.
    // The height becomes 1080 x 0.375 = 405, and the spare 75 is split evenly, so y is 37.5.
    const QRectF in = LMBitmapImage::scaleRectIn(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 720, 480));
    EXPECT_NEAR(in.width(), 720, 0.01);
    EXPECT_NEAR(in.height(), 405, 0.01);
    EXPECT_NEAR(in.y(), 37.5, 0.01);
    EXPECT_NEAR(in.x(), 0, 0.01);
    // Filling takes the larger factor, 0.444: the width becomes 853.3 and sticks out by 66.7 on
    // both sides, so x is negative.
    const QRectF full = LMBitmapImage::scaleRectFull(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 720, 480));
    EXPECT_NEAR(full.width(), 853.3, 0.1);
    EXPECT_NEAR(full.height(), 480, 0.01);
    EXPECT_NEAR(full.x(), -66.7, 0.1);
    // a tiny picture is scaled up at most a hundredfold
    EXPECT_NEAR(LMBitmapImage::scaleRectIn(QRectF(0, 0, 1, 1), QRectF(0, 0, 1000, 1000)).width(), 100, 0.01);

    // mapping a 10 x 10 source onto the bitmap's right half
    auto bitmap = LMBitmapImage::imageWithSize(QSizeF(20, 10));
    bitmap->drawInImage([] {
        // Changes the current context's transform, so it has to come before the fill. The source
        // rectangle's 100 units shrink to 10 pixels and shift right by 10: the point (50, 50)
        // lands on (15, 5).
        LMBitmapImage::applyDrawInRect(QRectF(10, 0, 10, 10), QRectF(0, 0, 100, 100));
        pf::GraphicsContext::current()->fillRect(QRectF(0, 0, 100, 100), Qt::yellow);
    });
    EXPECT_EQ(at(bitmap->getCGImageRef(), 15, 5), qRgb(255, 255, 0));
    // qRgb carries full alpha, so the untouched half must read as opaque black; alpha was not
    // turned on for this bitmap.
    EXPECT_EQ(at(bitmap->getCGImageRef(), 5, 5), qRgb(0, 0, 0));
}

TEST(CIImageHelper, ScalingAndTheEmptyImage)
{
    const Image empty = CIImageHelper::emptyInfiniteImage();
    EXPECT_TRUE(pf::image::isInfinite(empty.extent()));
    // An infinite image can be rendered over a rectangle at negative coordinates too, and gives
    // clear pixels there.
    EXPECT_EQ(qAlpha(empty.render(QRectF(-5, -5, 2, 2)).pixel(0, 0)), 0);

    const Image image = Image::fromQImage(QImage(10, 20, QImage::Format_RGBA8888_Premultiplied));
    // For this target the image comes back unscaled; comparing nodes shows it is the same image
    // and not an equal copy.
    EXPECT_EQ(CIImageHelper::scaleCIImageToSize(image, QSizeF(1, 500)).node(), image.node());
    // The sides scale separately, 10 to 30 and 20 to 30, so the proportions are not kept.
    EXPECT_EQ(CIImageHelper::scaleCIImageToSize(image, QSizeF(30, 30)).extent(), QRectF(0, 0, 30, 30));
}

TEST(CIImageHelper, AlphaFilterHalvesAllFourPremultipliedComponents)
{
    // an asymmetric picture with several alpha values
    QImage picture(5, 3, QImage::Format_RGBA8888_Premultiplied);
    // Alpha falls from 255 to 55 across a row, red changes with x and green with y, so a flipped
    // picture or swapped components would show.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture.setPixelColor(x, y, QColor(40 * x + 20, 200 - 30 * y, 17 * x * y, 255 - 50 * x));
    const QImage out = CIImageHelper::imageByApplyingAlphaVE(Image::fromQImage(picture), 0.5f)
                           .render(QRectF(0, 0, 5, 3));
    ASSERT_EQ(out.size(), picture.size());
    // Half of an odd byte has no exact 8-bit value: 255 / 2 = 127.5 may be stored as 127 or 128.
    // The tolerance allows that half step and a trace of float error.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(out.constScanLine(y)[4 * x + c], picture.constScanLine(y)[4 * x + c] / 2.0, 0.5001)
                    << x << "," << y << " component " << c;

    // made by name, with "alpha" set by key
    auto filter = pf::image::Filter::filterWithName(QStringLiteral("VEAlphaFilter"));
    ASSERT_TRUE(filter);
    EXPECT_EQ(pf::image::Filter::attributesOfFilterName(QStringLiteral("VEAlphaFilter")).displayName,
              QStringLiteral("VEAlphaFilter"));
    filter->setValue(QStringLiteral("alpha"), 0.25);
    EXPECT_FLOAT_EQ(filter->value(QStringLiteral("alpha")).toFloat(), 0.25f);
    filter->setInputImage(Image::fromQImage(picture));
    // Byte 3 is the alpha of the first pixel: 255 x 0.25 = 63.75, rounded to 64.
    EXPECT_EQ(filter->outputImage().render(QRectF(0, 0, 5, 3)).constScanLine(0)[3], 64);
}
