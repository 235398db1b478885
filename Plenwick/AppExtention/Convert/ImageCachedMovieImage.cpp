/*
 * Lets a picture stand in for a decoded movie frame and renders it into a bitmap once, on the
 * first request. currentCIImage calls cache_content_image, which draws the content through
 * drawToBitmapImage and keeps the result, so content and size have to be set before that request.
 */
#include "AppExtention/Convert/ImageCachedMovieImage.h"

#include "Core/LockedProperty.h"

ImageCachedMovieImage::ImageCachedMovieImage() = default;
ImageCachedMovieImage::~ImageCachedMovieImage() = default;

PF_LOCKED_GETTER(ImageCachedMovieImage, LMImageObject, content, m_content)
PF_LOCKED_SETTER(ImageCachedMovieImage, LMImageObject, setContent, m_content)
PF_LOCKED_GETTER(ImageCachedMovieImage, QSizeF, image_size, m_imageSize)

void ImageCachedMovieImage::setImage_size(QSizeF size)
{
    std::lock_guard guard(m_lock);
    m_imageSize = size;
}

PF_LOCKED_GETTER(ImageCachedMovieImage, pf::image::Image, cached_image, m_cachedImage)

pf::image::Image ImageCachedMovieImage::currentCIImage() const
{
    cache_content_image();
    return cached_image();
}

void ImageCachedMovieImage::drawToBitmapImage(const std::shared_ptr<LMBitmapImage>& bitmap) const
{
    if (!bitmap)
        return;
    const LMImageObject picture = content();
    const QRectF rect = bitmap->drawRect();
    bitmap->drawInImage([&] { LMBitmapImage::drawImage(picture, rect); });
}

std::shared_ptr<LMMovieImageInterface> ImageCachedMovieImage::getReferencedMovieImage() const
{
    // shared_from_this gives a const pointer here, while the interface is returned as non-const. A
    // shared_ptr must already own the object.
    return std::const_pointer_cast<ImageCachedMovieImage>(
        std::static_pointer_cast<const ImageCachedMovieImage>(shared_from_this()));
}

void ImageCachedMovieImage::cache_content_image() const
{
    if (!cached_image().isNull())
        return;
    // A zero size gives no bitmap; the next request tries again.
    const auto bitmap = LMBitmapImage::imageWithSize(image_size());
    if (!bitmap)
        return;
    drawToBitmapImage(bitmap);
    const pf::image::Image rendered = bitmap->getCIImage();
    // Rendering ran outside this lock, so another thread may have stored its image first. The
    // first one stored wins.
    std::lock_guard guard(m_lock);
    if (m_cachedImage.isNull())
        m_cachedImage = rendered;
}
