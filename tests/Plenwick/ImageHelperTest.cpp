/*
 * Exercises the helpers that draw, crop, resize, badge and save pictures. Most tests build a
 * picture with a known colour in each region, run one helper and sample pixels to see which part
 * ended up where. Crop ratios and gradient angles are given with y pointing up, but pixels are
 * read with rows counted from the top, so expected positions are flipped between the two. Where a
 * helper should hand back its input untouched, the image cache keys are compared.
 */
#include "AppExtention/Function/ImageHelper.h"
#include "AppExtention/Function/CommonFunction.h"

#include "Core/GraphicsContext.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include <sys/resource.h>

namespace {

// Quarters of the picture as it is seen (top rows on top): red top left, green top right,
// blue bottom left, yellow bottom right.
QImage quadrants(int width, int height)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&picture);
    // The right and lower quarters take the remainder of an odd side, so no pixel stays unpainted:
    // a width of 3 is split into 1 and 2.
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return picture;
}

QColor at(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y);
}

// Compares channel by channel, alpha included. The default tolerance of 6 steps out of 255 absorbs
// the rounding and blending that scaling and gradients bring.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

std::string describe(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()).toStdString();
}

// The colours at the four corner pixels: top left, top right, bottom left, bottom right.
void expectCorners(const QImage& image, const QColor& topLeft, const QColor& topRight, const QColor& bottomLeft,
    const QColor& bottomRight)
{
    // The last column and row are one less than the size, so the samples are the outermost pixels
    // and a one-pixel gap at an edge shows up.
    const int r = image.width() - 1;
    const int b = image.height() - 1;
    EXPECT_TRUE(near(at(image, 0, 0), topLeft)) << describe(at(image, 0, 0));
    EXPECT_TRUE(near(at(image, r, 0), topRight)) << describe(at(image, r, 0));
    EXPECT_TRUE(near(at(image, 0, b), bottomLeft)) << describe(at(image, 0, b));
    EXPECT_TRUE(near(at(image, r, b), bottomRight)) << describe(at(image, r, b));
}

} // namespace

TEST(ImageHelperDrawing, AnImageOfExactlyTheTruncatedPixelSize)
{
    struct Case {
        QSizeF size;
        QSize pixels;
    };
    // Fractions are cut off, not rounded: 10.9 by 5.2 gives 10 by 5. A width of 0.5 is positive,
    // so it passes the size precondition, but it truncates to 0 and the result is a null image.
    const Case cases[] = { { { 10.9, 5.2 }, { 10, 5 } }, { { 1, 1 }, { 1, 1 } }, { { 3.999, 2 }, { 3, 2 } },
        { { 0.5, 3 }, { 0, 0 } } };
    for (const Case& c : cases) {
        QRectF given;
        QSize device;
        const QImage image = ImageHelper::kzImageOf(c.size, [&](const QRectF& rect) {
            given = rect;
            // While the block runs, the current painter must already be the one on the new image;
            // the block is given only a rectangle and finds its target this way.
            QPainter* painter = pf::GraphicsContext::current();
            device = QSize(painter->device()->width(), painter->device()->height());
            painter->fillRect(rect, Qt::red);
        });
        if (c.pixels.isEmpty()) {
            EXPECT_TRUE(image.isNull()) << "no pixel to draw in";
            continue;
        }
        EXPECT_EQ(image.size(), c.pixels);
        EXPECT_EQ(given, QRectF(QPointF(0, 0), QSizeF(c.pixels)));
        EXPECT_EQ(device, c.pixels) << "the block draws on the new image";
        expectCorners(image, Qt::red, Qt::red, Qt::red, Qt::red);
    }

    // The context in use before is current again afterwards.
    QImage outer(4, 4, QImage::Format_ARGB32_Premultiplied);
    // Makes a painter on another image current, so that the nested drawing has something to
    // restore. Without that, a caller's later drawing would land on the wrong image.
    pf::GraphicsContext::Focus focus(outer);
    ImageHelper::kzImageOf(QSizeF(2, 2), [](const QRectF&) {});
    EXPECT_EQ(pf::GraphicsContext::current(), focus.painter());
}

TEST(ImageHelperDrawing, GradientsRunCounterClockwiseWithYUp)
{
    struct Case {
        QSizeF size;
        float angle;
        QPoint start;
        QPoint end;
    };
    // Start and end are pixel positions with rows counted from the top. At 90 degrees the gradient
    // rises, so it starts in row 99 and ends in row 0.
    const Case cases[] = {
        { { 100, 10 }, 0, { 0, 5 }, { 99, 5 } }, // left to right
        { { 10, 100 }, 90, { 5, 99 }, { 5, 0 } }, // bottom to top
        { { 100, 10 }, 180, { 99, 5 }, { 0, 5 } }, // right to left
        { { 100, 100 }, 45, { 0, 99 }, { 99, 0 } }, // lower-left corner to upper-right corner
        { { 100, 100 }, -90, { 50, 0 }, { 50, 99 } } // top to bottom
    };
    for (const Case& c : cases) {
        const QImage image = ImageHelper::kzGradientImageOf(c.size, Qt::red, Qt::blue, c.angle);
        ASSERT_EQ(QSizeF(image.size()), c.size);
        const QColor start = at(image, c.start.x(), c.start.y());
        const QColor end = at(image, c.end.x(), c.end.y());
        EXPECT_TRUE(near(start, Qt::red)) << c.angle << " start " << describe(start);
        EXPECT_TRUE(near(end, Qt::blue)) << c.angle << " end " << describe(end);
        // Halfway along, red and blue are mixed about equally, near 128 of 255 each. This catches
        // a ramp that has the right ends but is shifted or compressed between them.
        const QColor middle = at(image, image.width() / 2, image.height() / 2);
        EXPECT_NEAR(middle.red(), 128, 8) << c.angle;
        EXPECT_NEAR(middle.blue(), 128, 8) << c.angle;
    }
}

TEST(ImageHelperCrop, RatiosCountFromTheLowerLeft)
{
    const QImage picture = quadrants(200, 100);
    // Two QImage objects share a cache key only when they refer to the same contents, so equal
    // keys prove that no new picture was made.
    EXPECT_EQ(ImageHelper::kzCroppedImageOf(picture, QRectF(0, 0, 1, 1)).cacheKey(), picture.cacheKey())
        << "the unit rectangle answers the image itself";

    struct Case {
        QRectF ratio;
        QSize size;
        QColor topLeft, topRight, bottomLeft, bottomRight;
    };
    // The rectangles have y going up. For the top-left quarter, y from 0.5 to 1 of a height of 100
    // means rows 0 to 49 from the top, where the left half is red.
    const Case cases[] = {
        { { 0.5, 0, 0.5, 1 }, { 100, 100 }, Qt::green, Qt::green, Qt::yellow, Qt::yellow }, // right half
        { { 0, 0, 1, 0.5 }, { 200, 50 }, Qt::blue, Qt::yellow, Qt::blue, Qt::yellow }, // bottom half
        { { 0, 0.5, 0.5, 0.5 }, { 100, 50 }, Qt::red, Qt::red, Qt::red, Qt::red }, // top-left quarter
        { { 0.25, 0.25, 0.5, 0.5 }, { 100, 50 }, Qt::red, Qt::green, Qt::blue, Qt::yellow }, // centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4")
                         .arg(c.ratio.x())
                         .arg(c.ratio.y())
                         .arg(c.ratio.width())
                         .arg(c.ratio.height())
                         .toStdString());
        const QImage cropped = ImageHelper::kzCroppedImageOf(picture, c.ratio);
        ASSERT_EQ(cropped.size(), c.size);
        expectCorners(cropped, c.topLeft, c.topRight, c.bottomLeft, c.bottomRight);
    }
}

TEST(ImageHelperResize, FitCoverAndTheirLimits)
{
    const QImage picture = quadrants(400, 200);
    using Op = QImage (*)(const QImage&, const QSizeF&);
    struct Case {
        const char* what;
        Op op;
        QSizeF size;
        QSize result;
        // Whether the input itself must come back, as opposed to a new picture that merely has the
        // same size.
        bool itself;
    };
    // Fit takes the smaller of the two scales and cover the larger: 400 by 200 into 100 by 100
    // gives 0.25 and 0.5, hence 100 by 50 and 200 by 100. The limited forms reduce only a picture
    // larger than the limit in both directions, so their result may still exceed it in one. The
    // last case cuts the middle 200 by 200 and then halves it.
    const Case cases[] = {
        { "fit, reducing", ImageHelper::kzMaxInsideImageOf, { 100, 100 }, { 100, 50 }, false },
        { "fit, enlarging", ImageHelper::kzMaxInsideImageOf, { 800, 800 }, { 800, 400 }, false },
        { "fit, same size", ImageHelper::kzMaxInsideImageOf, { 400, 200 }, { 400, 200 }, true },
        { "cover", ImageHelper::kzMinOutsideImageOf, { 100, 100 }, { 200, 100 }, false },
        { "cover, narrow", ImageHelper::kzMinOutsideImageOf, { 50, 100 }, { 200, 100 }, false },
        { "cover, enlarging", ImageHelper::kzMinOutsideImageOf, { 100, 400 }, { 800, 400 }, false },
        { "limited fit", ImageHelper::kzLimitInsideImageOf, { 100, 100 }, { 100, 50 }, false },
        { "limited fit, higher only", ImageHelper::kzLimitInsideImageOf, { 500, 100 }, { 400, 200 }, true },
        { "limited fit, equal height", ImageHelper::kzLimitInsideImageOf, { 100, 200 }, { 400, 200 }, true },
        { "limited cover", ImageHelper::kzLimitOutsideImageOf, { 100, 100 }, { 200, 100 }, false },
        { "limited cover, narrower only", ImageHelper::kzLimitOutsideImageOf, { 100, 300 }, { 400, 200 }, true },
        { "centre crop then cover", ImageHelper::kzLimitCroppedImageOf, { 100, 100 }, { 100, 100 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage result = c.op(picture, c.size);
        EXPECT_EQ(result.size(), c.result);
        // Checked both ways: an unchanged picture must be the input, and a scaled one must not be.
        EXPECT_EQ(result.cacheKey() == picture.cacheKey(), c.itself);
        const int w = result.width();
        const int h = result.height();
        // These points lie well inside the red and yellow quarters at any of the sizes, and also
        // after the centre crop, which is symmetrical about the point where the quarters meet.
        EXPECT_TRUE(near(at(result, w / 4, h / 4), Qt::red)) << describe(at(result, w / 4, h / 4));
        EXPECT_TRUE(near(at(result, w * 3 / 4, h * 3 / 4), Qt::yellow)) << describe(at(result, w * 3 / 4, h * 3 / 4));
    }
    // A null picture is passed through as null; it does not count as a broken precondition.
    EXPECT_TRUE(ImageHelper::kzMaxInsideImageOf(QImage(), QSizeF(10, 10)).isNull());
}

TEST(ImageHelperResize, CentreCropKeepsThePixelsWhenNotLargerBothWays)
{
    // Four 100-pixel columns: red, green, blue, yellow. The centre square is half green, half blue.
    QImage stripes(400, 100, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&stripes);
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };
    for (int i = 0; i < 4; ++i)
        painter.fillRect(i * 100, 0, 100, 100, colours[i]);
    // Finishes the painting before the image is read; the painter would otherwise stay active
    // until the end of the test.
    painter.end();
    // The height already equals the target's, so the picture is only cut: columns 150 to 249
    // remain, and the border at column 200 lands at 50. The colours are compared exactly because
    // scaling would blend them there.
    const QImage square = ImageHelper::kzLimitCroppedImageOf(stripes, QSizeF(100, 100));
    ASSERT_EQ(square.size(), QSize(100, 100));
    EXPECT_EQ(at(square, 49, 50), QColor(Qt::green)) << "not scaled: the edge stays sharp";
    EXPECT_EQ(at(square, 50, 50), QColor(Qt::blue));

    // Proportions that round the cut a hair past the picture's width must still crop.
    const QImage thin = quadrants(3, 43);
    EXPECT_EQ(ImageHelper::kzLimitCroppedImageOf(thin, QSizeF(3, 43)).size(), QSize(3, 43));
}

TEST(ImageHelperDragImage, ACountBadgeAtTheLowerRight)
{
    QImage white(90, 90, QImage::Format_ARGB32_Premultiplied);
    white.fill(Qt::white);
    const ImageHelper::TextAttributes attributes { CommonFunction::systemFont(10), Qt::blue };
    // A badge is drawn only for two or more items; a count of one, zero or less returns the
    // picture itself.
    for (int64_t count : { 1, 0, -3 })
        EXPECT_EQ(ImageHelper::kzDragImageOf(white, count, attributes, Qt::red).cacheKey(), white.cacheKey()) << count;

    const QImage dragged = ImageHelper::kzDragImageOf(white, 5, attributes, Qt::red);
    ASSERT_EQ(dragged.size(), white.size());
    // The badge has a side of 30 and sits 1.5 pixels in from the right and bottom edges:
    // centre (73.5, 73.5) in the picture's rows. Left and right of the digit it is red.
    EXPECT_TRUE(near(at(dragged, 62, 73), Qt::red)) << describe(at(dragged, 62, 73));
    EXPECT_TRUE(near(at(dragged, 85, 73), Qt::red)) << describe(at(dragged, 85, 73));
    // This pixel is inside the 30 by 30 square but about 18 pixels from the centre, beyond the
    // radius of 15.
    EXPECT_TRUE(near(at(dragged, 60, 60), Qt::white)) << "round: the square's corner stays clear";
    // Nothing at the mirrored places.
    EXPECT_TRUE(near(at(dragged, 27, 73), Qt::white));
    // Column 27 mirrors 62 and row 16 mirrors 73 in a side of 90, so a badge placed with a flipped
    // axis would show here.
    EXPECT_TRUE(near(at(dragged, 62, 16), Qt::white));
    int digitPixels = 0;
    // Counts only the digit's blue: the red badge has too little blue and the white picture too
    // much red to pass the test below.
    for (int y = 59; y < 89; ++y) {
        for (int x = 59; x < 89; ++x)
            digitPixels += at(dragged, x, y).blue() > 150 && at(dragged, x, y).red() < 100 ? 1 : 0;
    }
    EXPECT_GT(digitPixels, 20) << "the count is drawn on the badge";

    // The same on a worker thread, as the slideshow's import queue does.
    const QImage onWorker = std::async(std::launch::async, [&] {
        // Waiting on get keeps the captured references valid while the worker draws. The images
        // are then compared by content, so the drawing may not depend on the calling thread.
        return ImageHelper::kzDragImageOf(white, 5, attributes, Qt::red);
    }).get();
    EXPECT_EQ(onWorker, dragged);
}

TEST(ImageHelperJpeg, AShortWriteLeavesNothing)
{
    QTemporaryDir dir;
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb((x * 7) % 256, (y * 13) % 256, (x * y) % 256));
    }
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    // Writes past 200 bytes fail, as on a full disk.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going past the file size limit raises SIGXFSZ, which ends the process by default. With the
    // signal ignored, the write itself fails and the helper can report it.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again.
    small.rlim_cur = 200;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = ImageHelper::writeJpeg(picture, path, 0.5f);
    // The limit and the handler are put back before any result is checked, because the limit
    // covers every file this process writes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(QFile::exists(path));
    // Hidden files are listed too, so a partly written temporary file under another name would
    // also be found.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // The same call succeeds once the limit is lifted, which ties the failure above to the short
    // write and not to the picture or the path.
    ASSERT_TRUE(ImageHelper::writeJpeg(picture, path, 0.5f));
    EXPECT_EQ(QImage(path).size(), QSize(300, 200));
}

// Each statement runs in a child process that must stop with the given text in its error output,
// so the test program itself goes on.
TEST(ImageHelperDeathTest, BrokenPreconditionsStopWithTheirText)
{
    const QImage picture = quadrants(4, 4);
    const ImageHelper::PathBlock anywhere = [](const QString& name) { return name; };
    const QString path = QStringLiteral("photo.jpg");
    EXPECT_DEATH(ImageHelper::kzValidate(QString(), anywhere, anywhere, 0.5f, QSizeF(9, 9)), "bad obj");
    EXPECT_DEATH(ImageHelper::kzValidate(path, {}, anywhere, 0.5f, QSizeF(9, 9)), "bad obj");
    EXPECT_DEATH(ImageHelper::kzValidate(path, anywhere, anywhere, 1.5f, QSizeF(9, 9)), "bad value");
    EXPECT_DEATH(ImageHelper::kzImageOf(QSizeF(0, 4), [](const QRectF&) {}), "bad size");
    EXPECT_DEATH(ImageHelper::kzImageOf(QSizeF(4, 4), {}), "bad obj");
    EXPECT_DEATH(ImageHelper::kzMaxInsideImageOf(picture, QSizeF(-1, 4)), "bad size");
    // The ratio must stay inside the unit square: 0.5 plus 0.6 reaches 1.1, past the right edge,
    // and the next case starts below the bottom.
    EXPECT_DEATH(ImageHelper::kzCroppedImageOf(picture, QRectF(0.5, 0, 0.6, 1)), "bad rect");
    EXPECT_DEATH(ImageHelper::kzCroppedImageOf(picture, QRectF(0, -0.1, 1, 0.5)), "bad rect");
}
