/*
 * Checks two picture helpers and the delegate lookup of ControllerFunction through its static
 * functions. The rectangle test is plain arithmetic on picture sizes; the other test writes files
 * to a temporary directory, reads them back, then swaps the shared AppDelegate. That delegate is
 * process-wide state, so the test has to start and end with none set.
 */
#include "AppDelegate.h"
#include "ControllerFunction.h"

#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ControllerFunction, LargestCentredSixteenByNineRectangle)
{
    // A 1000 x 1000 picture allows 1000 / 16 * 9 = 562.5 rows at full width, starting at (1000 -
    // 562.5) / 2 = 218.75.
    const struct {
        QSize picture;
        QRectF rect;
    } cases[] = {
        {{1920, 1080}, {0, 0, 1920, 1080}},
        {{1000, 1000}, {0, 218.75, 1000, 562.5}},
        {{2000, 500}, {(2000 - 500.0 / 9 * 16) * 0.5, 0, 500.0 / 9 * 16, 500}},
        {{0, 0}, {}},
    };
    for (const auto& c : cases) {
        QImage picture;
        // An empty size leaves the QImage null, which must give an empty rectangle at the origin.
        if (!c.picture.isEmpty())
            picture = QImage(c.picture, QImage::Format_RGB32);
        const QRectF rect = ControllerFunction::imageCanvasWithMax16_9RectWithImage(picture);
        EXPECT_DOUBLE_EQ(rect.x(), c.rect.x()) << c.picture.width();
        EXPECT_DOUBLE_EQ(rect.y(), c.rect.y()) << c.picture.width();
        EXPECT_DOUBLE_EQ(rect.width(), c.rect.width()) << c.picture.width();
        EXPECT_DOUBLE_EQ(rect.height(), c.rect.height()) << c.picture.width();
    }
}

TEST(ControllerFunction, ReadsPicturesAndFindsTheDelegate)
{
    QTemporaryDir dir;
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("red.png"));
    ASSERT_TRUE(red.save(path));
    const QImage read = ControllerFunction::getNSImageFromPath(path);
    EXPECT_EQ(read.size(), QSize(8, 6));
    EXPECT_EQ(read.pixelColor(3, 3), QColor(Qt::red));
    EXPECT_TRUE(ControllerFunction::getNSImageFromPath(dir.filePath(QStringLiteral("none.png"))).isNull());
    // A file that exists but cannot be decoded ends like a missing one, in a null image.
    EXPECT_TRUE(ControllerFunction::getNSImageFromPath(testsupport::writeFile(dir, "text.png", "no picture")).isNull());

    EXPECT_EQ(ControllerFunction::appDelegate(), nullptr);
    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    EXPECT_EQ(ControllerFunction::appDelegate(), delegate);
    // Without roots the forwarding operations do nothing.
    delegate->addSectionDataResourceToArray(nullptr);
    AppDelegate::setShared(nullptr);
    EXPECT_EQ(ControllerFunction::appDelegate(), nullptr);
}
