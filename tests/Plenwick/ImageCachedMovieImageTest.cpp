/*
 * Exercises a movie frame backed by a still picture: the sizes it reports, the picture it renders
 * on demand and its direct drawing into a bitmap. Each test sets a size and a content on a fresh
 * frame, then reads the result. The two output routes stay apart: currentCIImage keeps the picture
 * it rendered, while drawToBitmapImage leaves the cached one null.
 */
#include "AppExtention/Convert/ImageCachedMovieImage.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

QColor centreOf(const QImage& image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ImageCachedMovieImage, AnUneditedFrameOfItsOwnSize)
{
    auto frame = std::make_shared<ImageCachedMovieImage>();
    frame->setImage_size(QSizeF(720, 576));
    // The content is only 72 by 58 pixels, so the sizes below can come from setImage_size alone.
    frame->setContent(filled(QSize(72, 58), Qt::red));
    EXPECT_EQ(frame->originSize(), QSizeF(720, 576));
    EXPECT_EQ(frame->outputSize(), QSizeF(720, 576));
    EXPECT_EQ(frame->displaySize(), QSizeF(720, 576));

    const std::shared_ptr<LMMovieImageInterface> asFrame = frame;
    EXPECT_EQ(asFrame->getReferencedMovieImage(), asFrame);
    EXPECT_TRUE(dynamic_cast<LMMovieImageBitmapDrawing*>(asFrame.get()));
}

TEST(ImageCachedMovieImage, RendersItsContentOnceAtItsSize)
{
    auto frame = std::make_shared<ImageCachedMovieImage>();
    frame->setImage_size(QSizeF(40, 30));
    frame->setContent(filled(QSize(8, 6), Qt::blue));
    EXPECT_TRUE(frame->cached_image().isNull()) << "nothing is rendered before it is asked for";

    const pf::image::Image first = frame->currentCIImage();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.extent(), QRectF(0, 0, 40, 30));
    EXPECT_EQ(centreOf(first.render(first.extent())), QColor(Qt::blue));
    // Equal nodes mean that the same rendered picture is handed out again, not an equal one made
    // anew.
    EXPECT_EQ(frame->currentCIImage().node(), first.node());
    EXPECT_EQ(frame->currentEffectImage().node(), first.node());

    // Later changes do not refresh the rendered picture.
    frame->setContent(filled(QSize(8, 6), Qt::green));
    frame->setImage_size(QSizeF(10, 10));
    EXPECT_EQ(frame->currentCIImage().node(), first.node());
}

TEST(ImageCachedMovieImage, ZeroSizeRendersNothingUntilItHasASize)
{
    auto frame = std::make_shared<ImageCachedMovieImage>();
    frame->setContent(filled(QSize(8, 6), Qt::red));
    // Asked twice, because a null result must not be kept as the finished picture; otherwise the
    // size set next would come too late.
    EXPECT_TRUE(frame->currentCIImage().isNull());
    EXPECT_TRUE(frame->currentCIImage().isNull());
    frame->setImage_size(QSizeF(16, 12));
    const pf::image::Image later = frame->currentCIImage();
    ASSERT_FALSE(later.isNull());
    EXPECT_EQ(later.extent(), QRectF(0, 0, 16, 12));
}

TEST(ImageCachedMovieImage, DrawsStraightIntoABitmap)
{
    auto frame = std::make_shared<ImageCachedMovieImage>();
    frame->setImage_size(QSizeF(720, 480));
    frame->setContent(filled(QSize(4, 4), Qt::green));
    const auto bitmap = LMBitmapImage::imageWithSize(QSizeF(64, 48));
    ASSERT_TRUE(bitmap);
    frame->drawToBitmapImage(bitmap);
    const QImage drawn = bitmap->getCGImageRef();
    ASSERT_EQ(drawn.size(), QSize(64, 48));
    // Pixels one in from opposite corners show the 4 by 4 content stretched over the whole 64 by
    // 48 bitmap, whatever the frame's own size.
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(drawn.pixelColor(62, 46), QColor(Qt::green));
    EXPECT_TRUE(frame->cached_image().isNull()) << "the bitmap path builds no cached picture";
}
