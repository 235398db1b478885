// The photo edit records applied to filter-layer images, checked on the pixels of small
// asymmetric pictures.
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditEffect.h"
#include "KZ/Model/Render/KZRenderEditRotate.h"

#include <QPainter>
#include <QTransform>
#include <QtMath>
#include <gtest/gtest.h>

#include <functional>

namespace {

using pf::image::Image;

// 40 x 30, blue with a red block in its upper-left corner.
QImage markedCorner()
{
    // The sides differ so that a quarter turn shows in the size, and the block sits in one corner
    // so that each flip or turn moves it to a place of its own.
    QImage picture(40, 30, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(Qt::blue);
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // picture is returned.
    QPainter(&picture).fillRect(QRect(0, 0, 8, 6), Qt::red);
    return picture;
}

// 80 x 60, each pixel's red and green telling its column and row, with a few sharp edges for
// the sharpening to find.
QImage coded()
{
    QImage picture(80, 60, QImage::Format_RGBA8888_Premultiplied);
    // The largest values are 79 * 3 = 237 and 59 * 4 = 236, so no channel overflows. Outside the
    // two blocks each pixel has its own colour, and a crop that is off by one row or column is
    // noticed.
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(x, y, QColor(x * 3, y * 4, 120));
    }
    QPainter painter(&picture);
    painter.fillRect(QRect(10, 10, 20, 5), Qt::white);
    painter.fillRect(QRect(50, 35, 6, 18), Qt::black);
    return picture;
}

QImage rendered(const Image& image)
{
    return image.render(image.extent());
}

// The largest difference of any channel of any pixel; -1 when the sizes differ.
int largestDifference(const QImage& actual, const QImage& expected)
{
    // Both pictures are brought to one format with four bytes a pixel, so the loops can compare
    // bytes without caring about channel order.
    const QImage a = actual.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const QImage e = expected.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (a.size() != e.size())
        return -1;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Rows are fetched one by one because an image may pad its lines. The bytes widen to int
        // in the subtraction, so a negative difference does not wrap.
        const uchar* pa = a.constScanLine(y);
        const uchar* pe = e.constScanLine(y);
        for (int i = 0; i < a.width() * 4; ++i)
            largest = std::max(largest, std::abs(pa[i] - pe[i]));
    }
    return largest;
}

void expectExtent(const Image& image, const QRectF& expected)
{
    const QRectF e = image.extent();
    EXPECT_NEAR(e.x(), expected.x(), 1e-3);
    EXPECT_NEAR(e.y(), expected.y(), 1e-3);
    EXPECT_NEAR(e.width(), expected.width(), 1e-3);
    EXPECT_NEAR(e.height(), expected.height(), 1e-3);
}

} // namespace

TEST(RenderEditRender, NeutralRecordsAndNilImagesPassThrough)
{
    const Image picture = Image::fromQImage(coded());

    auto effect = KZRenderEditEffect::editEffect();
    effect->setDSaturation(1.01f);
    effect->setDBrightness(0.99f);
    effect->setDContrast(1.009f);
    effect->setDHue(0.995f);
    effect->setDSharpeness(1.01f);
    // Comparing nodes is stricter than comparing pixels: the same node shows that no filter was
    // added, while equal pixels could also come from filters that do nothing.
    EXPECT_EQ(effect->render(picture).node(), picture.node()) << "within a hundredth of 1";

    auto crop = KZRenderEditCrop::editCrop();
    crop->setDRatioW(0.995f);
    EXPECT_EQ(crop->render(picture).node(), picture.node()) << "within a hundredth of the whole";
    EXPECT_EQ(KZRenderEditRotate::editRotate()->render(picture).node(), picture.node());

    // From here on all three records are really edited, so the null images reach them when there
    // is work to do and not only when they would pass a picture through.
    crop->setDRatioW(0.5f);
    auto rotate = KZRenderEditRotate::editRotate();
    rotate->rotateL();
    effect->setDHue(1.5f);
    EXPECT_TRUE(crop->render(Image()).isNull());
    EXPECT_TRUE(rotate->render(Image()).isNull());
    EXPECT_TRUE(effect->render(Image()).isNull());
}

TEST(RenderEditRender, TurnsCounterClockwiseAfterFlippingAndStartsAtTheOrigin)
{
    const QImage source = markedCorner();
    const Image picture = Image::fromQImage(source);
    struct Case {
        const char* what;
        std::function<void(KZRenderEditRotate&)> edit;
        int degrees; // counter-clockwise on the screen
        bool flipH, flipV;
    };
    const Case cases[] = {
        { "a quarter turn left", [](auto& r) { r.rotateL(); }, 90, false, false },
        { "a half turn",
            [](auto& r) {
                r.rotateL();
                r.rotateL();
            },
            180, false, false },
        { "a quarter turn right", [](auto& r) { r.rotateR(); }, 270, false, false },
        { "mirrored left to right", [](auto& r) { r.flipH(); }, 0, true, false },
        { "mirrored top to bottom", [](auto& r) { r.flipV(); }, 0, false, true },
        { "mirrored, then turned",
            [](auto& r) {
                // The order matters. The flip takes the red block from the upper left to the upper
                // right, and the left turn brings it back to the upper left. Turned first and then
                // flipped, it would end at the lower right.
                r.flipH();
                r.rotateL();
            },
            90, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto rotate = KZRenderEditRotate::editRotate();
        c.edit(*rotate);
        const Image result = rotate->render(picture);
        const bool swapped = c.degrees % 180 != 0;
        // A turn about the origin moves the picture to negative coordinates, so the record has to
        // shift it back. A quarter turn also makes 40 x 30 into 30 x 40.
        expectExtent(result, QRectF(0, 0, swapped ? 30 : 40, swapped ? 40 : 30));
        // Qt's rows run downwards, so a counter-clockwise turn on the screen is a negative angle there.
        const QImage expected = source.mirrored(c.flipH, c.flipV).transformed(QTransform().rotate(-c.degrees));
        EXPECT_LE(largestDifference(rendered(result), expected), 1);
    }

    auto left = KZRenderEditRotate::editRotate();
    left->rotateL();
    const QImage turned = rendered(left->render(picture));
    // After the turn the 8 x 6 block is 6 wide and 8 high at the lower left, so the sample at
    // column 2, row 37 lies well inside it.
    EXPECT_EQ(turned.pixelColor(2, turned.height() - 3), QColor(Qt::red)) << "the upper-left corner goes down";
    EXPECT_EQ(turned.pixelColor(2, 2), QColor(Qt::blue));
}

TEST(RenderEditRender, CropsFractionsCountedFromTheLowerLeft)
{
    const QImage source = coded();
    const Image picture = Image::fromQImage(source);
    struct Case {
        float x, y, w, h;
        QRectF extent; // y up
    };
    const Case cases[] = {
        { 0.25f, 0.25f, 0.5f, 0.5f, QRectF(20, 15, 40, 30) },
        { 0.5f, 0, 0.5f, 0.25f, QRectF(40, 0, 40, 15) },
        { 0, 0.5f, 0.25f, 0.5f, QRectF(0, 30, 20, 30) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.w << " " << c.h);
        auto crop = KZRenderEditCrop::editCrop();
        // Width and height come before the offsets, since a new crop has no room and would hold x
        // and y at 0.
        crop->setDRatioW(c.w);
        crop->setDRatioH(c.h);
        crop->setDRatioX(c.x);
        crop->setDRatioY(c.y);
        const Image result = crop->render(picture);
        expectExtent(result, c.extent);
        // The extent counts y upwards and QImage counts rows downwards, so the first row is the
        // height minus the upper edge. For the first case the upper edge is 15 + 30 = 45, which
        // gives row 15.
        const QRect rows(
            int(c.extent.x()), source.height() - int(c.extent.bottom()), int(c.extent.width()), int(c.extent.height()));
        // All the fractions fall on whole pixels of an 80 x 60 picture, so the crop has nothing to
        // blend and must match exactly.
        EXPECT_EQ(largestDifference(rendered(result), source.copy(rows)), 0);
    }
}

TEST(RenderEditRender, EffectSendsOnlyTheEditedFiltersWithMappedInputs)
{
    const QImage source = coded();
    const Image picture = Image::fromQImage(source);
    struct Case {
        const char* what;
        std::function<void(KZRenderEditEffect&)> edit;
        Image expected;
    };
    // The expected images call the filters directly with the mapped numbers, and a strength left
    // at 1 appears as its neutral input. Hue 0.5 becomes -M_PI / 2 and sharpness 1.5 becomes 1.2.
    const Case cases[] = {
        { "hue alone, a quarter turn", [](auto& e) { e.setDHue(1.5f); }, picture.hueAdjust(float(M_PI / 2)) },
        { "contrast 0 is a quarter", [](auto& e) { e.setDContrast(0); }, picture.colorControls(1, 0, 0.25f) },
        { "contrast 2 is four", [](auto& e) { e.setDContrast(2); }, picture.colorControls(1, 0, 4) },
        { "saturation and brightness",
            [](auto& e) {
                e.setDSaturation(0.5f);
                e.setDBrightness(1.5f);
            },
            picture.colorControls(0.5f, 0.5f, 1) },
        { "sharpness 2", [](auto& e) { e.setDSharpeness(2); }, picture.sharpenLuminance(2) },
        { "sharpness 1 sends no sharpening",
            [](auto& e) {
                e.setDContrast(0.5f);
                // Strength 1 maps to 0.4, which would still sharpen the picture. The record
                // therefore has to leave the filter out when the strength is unedited, and cannot
                // rely on a neutral input.
                e.setDSharpeness(1);
            },
            picture.colorControls(1, 0, 0.625f) },
        { "all three in order",
            [](auto& e) {
                e.setDSaturation(0.5f);
                e.setDHue(0.5f);
                e.setDSharpeness(1.5f);
            },
            picture.colorControls(0.5f, 0, 1).hueAdjust(float(-M_PI / 2)).sharpenLuminance(1.2f) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto effect = KZRenderEditEffect::editEffect();
        c.edit(*effect);
        const QImage actual = rendered(effect->render(picture));
        // This guards the comparison below, which would also hold if neither the record nor the
        // expected filter changed anything.
        EXPECT_GT(largestDifference(actual, source), 1) << "the filter changed the picture";
        EXPECT_LE(largestDifference(actual, rendered(c.expected)), 1);
    }
}
