#include "Korrafin/Movie/LMMovieImage.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"

#include <QImage>

#include <array>
#include <cmath>

namespace {

bool hasPixels(const std::shared_ptr<LMFFImage>& image)
{
    const AVFrame* frame = image ? image->getFrame() : nullptr;
    return frame && frame->data[0] && frame->width > 0 && frame->height > 0;
}

bool sameShape(const AVFrame* frame, int width, int height, int format)
{
    return frame && frame->data[0] && frame->width == width && frame->height == height && frame->format == format;
}

std::shared_ptr<LMFFImage> allocFrameImage(int width, int height, int format)
{
    auto image = LMFFImage::imageWithEmptyFrame();
    AVFrame* frame = image->getFrame();
    if (!frame)
        return nullptr;
    frame->width = width;
    frame->height = height;
    frame->format = format;
    return image->alloc_frame_image_buffer() ? image : nullptr;
}

} // namespace

LMMovieImage::LMMovieImage()
    : m_cachedColorspaceImage(std::make_shared<LMFFImage>())
{
}

LMMovieImage::~LMMovieImage() = default;

std::mutex& LMMovieImage::lockForFrameImage(const LMFFImage* image)
{
    // A fixed set of locks picked by address stands in for a lock on the object itself.
    static std::array<std::mutex, 64> locks;
    return locks[(reinterpret_cast<uintptr_t>(image) >> 4) % locks.size()];
}

int LMMovieImage::default_cache_pixel_format()
{
    return AV_PIX_FMT_RGBA;
}

QSizeF LMMovieImage::originSize() const
{
    std::lock_guard guard(m_lock);
    return m_originSize;
}

void LMMovieImage::setOriginSize(QSizeF size)
{
    std::lock_guard guard(m_lock);
    m_originSize = size;
}

QSizeF LMMovieImage::displaySize() const
{
    std::lock_guard guard(m_lock);
    return m_displaySize;
}

void LMMovieImage::setDisplaySize(QSizeF size)
{
    std::lock_guard guard(m_lock);
    m_displaySize = size;
}

QRectF LMMovieImage::cropRect() const
{
    std::lock_guard guard(m_lock);
    return m_cropRect;
}

void LMMovieImage::setCropRect(QRectF rect)
{
    std::lock_guard guard(m_lock);
    m_cropRect = rect;
}

QSizeF LMMovieImage::outputSize() const
{
    std::lock_guard guard(m_lock);
    return m_outputSize;
}

void LMMovieImage::setOutputSize(QSizeF size)
{
    std::lock_guard guard(m_lock);
    m_outputSize = size;
}

LMPlacedImage LMMovieImage::mediaSubtitleImage() const
{
    std::lock_guard guard(m_lock);
    return m_mediaSubtitleImage;
}

void LMMovieImage::setMediaSubtitleImage(LMPlacedImage image)
{
    std::lock_guard guard(m_lock);
    m_mediaSubtitleImage = std::move(image);
}

QString LMMovieImage::subtitleCurrentString() const
{
    std::lock_guard guard(m_lock);
    return m_subtitleCurrentString;
}

void LMMovieImage::setSubtitleCurrentString(QString text)
{
    std::lock_guard guard(m_lock);
    m_subtitleCurrentString = std::move(text);
}

void LMMovieImage::clearSubtitleCache() { }

LMPlacedImage LMMovieImage::ci_frame_image() const
{
    std::lock_guard guard(m_lock);
    return m_ciFrameImage;
}

void LMMovieImage::setCi_frame_image(LMPlacedImage image)
{
    std::lock_guard guard(m_lock);
    m_ciFrameImage = std::move(image);
}

std::shared_ptr<LMFFImage> LMMovieImage::originFFImage() const
{
    std::lock_guard guard(m_lock);
    return m_avframeImage ? m_avframeImage : m_referencedImage;
}

LMPlacedImage LMMovieImage::currentCIImage() const
{
    const auto image = originFFImage();
    if (!hasPixels(image))
        return ci_frame_image();
    std::lock_guard pixels(lockForFrameImage(image.get()));
    const AVFrame* frame = image->getFrame();
    QImage picture;
    if (frame->format == AV_PIX_FMT_RGBA) {
        picture
            = QImage(frame->data[0], frame->width, frame->height, frame->linesize[0], QImage::Format_RGBA8888).copy();
    } else {
        auto rgba = allocFrameImage(frame->width, frame->height, AV_PIX_FMT_RGBA);
        if (!rgba)
            return ci_frame_image();
        LMFFImage converter;
        converter.convertFrame(frame, rgba->getFrame());
        const AVFrame* out = rgba->getFrame();
        picture = QImage(out->data[0], out->width, out->height, out->linesize[0], QImage::Format_RGBA8888).copy();
    }
    return LMPlacedImage { picture, QPointF(0, 0) };
}

LMPlacedImage LMMovieImage::currentEffectImage() const
{
    return applyEffectOnImage(currentCIImage());
}

LMPlacedImage LMMovieImage::applyEffectOnImage(const LMPlacedImage& image) const
{
    return image;
}

std::shared_ptr<LMMovieImageInterface> LMMovieImage::getReferencedMovieImage() const
{
    auto image = std::make_shared<LMMovieImage>();
    image->loadReferencedMovieImage(*this);
    return image;
}

void LMMovieImage::loadReferencedMovieImage(const LMMovieImage& other)
{
    if (&other == this)
        return;
    const auto frame = other.originFFImage();
    std::scoped_lock guard(m_lock, other.m_lock);
    m_referencedImage = frame;
    m_ciFrameImage = other.m_ciFrameImage;
    m_originSize = other.m_originSize;
    m_displaySize = other.m_displaySize;
    m_cropRect = other.m_cropRect;
    m_outputSize = other.m_outputSize;
    m_mediaSubtitleImage = other.m_mediaSubtitleImage;
    m_subtitleCurrentString = other.m_subtitleCurrentString;
}

void LMMovieImage::convertIntoOwnBuffer(const std::shared_ptr<LMFFImage>& image, int width, int height, bool reuse)
{
    std::shared_ptr<LMFFImage> own;
    {
        std::lock_guard guard(m_lock);
        own = m_avframeImage;
    }
    if (!reuse || !own || !sameShape(own->getFrame(), width, height, default_cache_pixel_format())) {
        own = allocFrameImage(width, height, default_cache_pixel_format());
        std::lock_guard guard(m_lock);
        m_avframeImage = own;
    }
    if (!own)
        return;
    std::lock_guard pixels(lockForFrameImage(own.get()));
    m_cachedColorspaceImage->convertFrame(image->getFrame(), own->getFrame());
    av_frame_copy_props(own->getFrame(), image->getFrame());
}

void LMMovieImage::cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image, QSizeF cacheSize)
{
    {
        std::lock_guard guard(m_lock);
        m_referencedImage.reset();
    }
    int width = int(std::lround(cacheSize.width()));
    int height = int(std::lround(cacheSize.height()));
    if (!hasPixels(image))
        return;
    if (width < 1 || height < 1) {
        width = image->getFrame()->width;
        height = image->getFrame()->height;
    }
    convertIntoOwnBuffer(image, width, height, true);
}

void LMMovieImage::cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image)
{
    cache_frame_image_from_ffimage(image, QSizeF());
}

void LMMovieImage::cache_frame_image_to_new_rgb_data(const std::shared_ptr<LMFFImage>& image)
{
    {
        std::lock_guard guard(m_lock);
        m_referencedImage.reset();
    }
    if (!hasPixels(image))
        return;
    convertIntoOwnBuffer(image, image->getFrame()->width, image->getFrame()->height, false);
}

void LMMovieImage::cache_data_image_from_referenced()
{
    std::shared_ptr<LMFFImage> shared;
    std::shared_ptr<LMFFImage> own;
    {
        std::lock_guard guard(m_lock);
        shared = std::move(m_referencedImage);
        m_referencedImage.reset();
        own = m_avframeImage;
    }
    if (!hasPixels(shared))
        return;
    const AVFrame* frame = shared->getFrame();
    if (!own || !sameShape(own->getFrame(), frame->width, frame->height, frame->format)) {
        own = allocFrameImage(frame->width, frame->height, frame->format);
        std::lock_guard guard(m_lock);
        m_avframeImage = own;
    }
    if (!own)
        return;
    std::lock_guard pixels(lockForFrameImage(shared.get()));
    av_frame_copy(own->getFrame(), frame);
    av_frame_copy_props(own->getFrame(), frame);
}

void LMMovieImage::alloc_cached_frame_image_buffer(int width, int height, int format)
{
    std::lock_guard guard(m_lock);
    if (m_avframeImage && m_avframeImage->getFrame() && m_avframeImage->getFrame()->format == format)
        return;
    m_avframeImage.reset();
    if (width <= 0 || height <= 0)
        return;
    m_avframeImage = allocFrameImage(width, height, format);
}
