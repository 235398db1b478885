/*
 * Holds a movie's current frame and edit settings and composes them into an output picture. A
 * frame is either converted into a buffer this object owns or kept as a reference; currentCIImage
 * turns it into a picture, which applyEffect places, filters and layers with watermark and
 * subtitle. Settings, frame pointers and the subtitle cache are guarded by m_lock, which is
 * released before pixels are converted or drawn. The pixels of frames shared between images have
 * separate locks, chosen by frame address.
 */
#include "Korrafin/Movie/LMMovieImage.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Effect/EffectManager.h"
#include "Korrafin/Image/CIImageHelper.h"
#include "Korrafin/Image/LMPictureFit.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMSubtitleText.h"

#include "Core/LockedProperty.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using pf::image::Image;

// After this returns true, the image and its frame pointer can be used without further null
// checks.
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
    // Size and format have to be on the frame before the allocation call, which takes no arguments
    // of its own. A failed allocation gives null, so callers need only test the pointer.
    frame->width = width;
    frame->height = height;
    frame->format = format;
    return image->alloc_frame_image_buffer() ? image : nullptr;
}

// The RGBA pixels of a frame object as a picture, without a copy: the picture keeps the
// object alive. Decoded frames are opaque, so the alpha bytes are not read.
QImage wrapRGBAFrame(const std::shared_ptr<LMFFImage>& image)
{
    const AVFrame* frame = image->getFrame();
    // The cleanup callback receives one plain pointer, so the shared pointer is copied to the
    // heap. Deleting that copy gives up the hold on the frame once the last QImage using these
    // pixels is gone.
    auto* keeper = new std::shared_ptr<LMFFImage>(image);
    return QImage(
        frame->data[0], frame->width, frame->height, frame->linesize[0], QImage::Format_RGBX8888,
        [](void* info) { delete static_cast<std::shared_ptr<LMFFImage>*>(info); }, keeper);
}

} // namespace

LMMovieImage::LMMovieImage() = default;

LMMovieImage::~LMMovieImage() = default;

std::mutex& LMMovieImage::lockForFrameImage(const LMFFImage* image)
{
    // A fixed set of locks picked by address stands in for a lock on the object itself.
    static std::array<std::mutex, 64> locks;
    // The shift drops low address bits that aligned objects have in common and that would leave
    // many locks unused. Address 0x1230 becomes 291, and 291 modulo 64 picks lock 35. Two images
    // can land on the same lock, so a thread that holds one must not ask for a second.
    return locks[(reinterpret_cast<uintptr_t>(image) >> 4) % locks.size()];
}

int LMMovieImage::default_cache_pixel_format()
{
    return AV_PIX_FMT_RGBA;
}

PF_LOCKED_PROPERTY(LMMovieImage, QSizeF, originSize, setOriginSize, m_settings.originSize)
PF_LOCKED_PROPERTY(LMMovieImage, QSizeF, displaySize, setDisplaySize, m_settings.displaySize)
PF_LOCKED_PROPERTY(LMMovieImage, QRectF, cropRect, setCropRect, m_settings.cropRect)
PF_LOCKED_PROPERTY(LMMovieImage, QSizeF, outputSize, setOutputSize, m_settings.outputSize)
PF_LOCKED_PROPERTY(LMMovieImage, double, originSampleAspect, setOriginSampleAspect, m_settings.originSampleAspect)
#define LM_MOVIE_IMAGE_SETTING(Type, name, setter) PF_LOCKED_PROPERTY(LMMovieImage, Type, name, setter, m_settings.name)
LM_PICTURE_SETTINGS(LM_MOVIE_IMAGE_SETTING)
LM_SUBTITLE_STYLE_SETTINGS(LM_MOVIE_IMAGE_SETTING)
#undef LM_MOVIE_IMAGE_SETTING
PF_LOCKED_PROPERTY(LMMovieImage, float, sharpness_scale_factor, setSharpness_scale_factor, m_settings.sharpnessScaleFactor)
PF_LOCKED_PROPERTY(LMMovieImage, bool, fillBlackBackground, setFillBlackBackground, m_settings.fillBlackBackground)
PF_LOCKED_PROPERTY(LMMovieImage, QString, subtitleCurrentString, setSubtitleCurrentString, m_settings.subtitleCurrentString)
PF_LOCKED_PROPERTY(LMMovieImage, pf::image::Image, mediaSubtitleImage, setMediaSubtitleImage, m_settings.mediaSubtitleImage)
PF_LOCKED_PROPERTY(LMMovieImage, pf::image::Image, subtitleImage, setSubtitleImage, m_subtitleImage)
PF_LOCKED_PROPERTY(LMMovieImage, pf::image::Image, ci_frame_image, setCi_frame_image, m_ciFrameImage)


LMMovieImage::Settings LMMovieImage::settings() const
{
    // A copy made under one lock is a consistent set; reading the properties one by one could mix
    // old and new values while another thread writes.
    std::lock_guard guard(m_lock);
    return m_settings;
}

namespace {
Image placedImage(const LMPlacedImage& placed)
{
    if (placed.isNull())
        return {};
    // The origin becomes a translation, so the position travels with the image and the layering
    // code needs no separate offset.
    return Image::fromQImage(placed.image).translated(placed.origin.x(), placed.origin.y());
}
} // namespace

void LMMovieImage::setMediaSubtitleImage(const LMPlacedImage& image)
{
    setMediaSubtitleImage(placedImage(image));
}

void LMMovieImage::setCi_frame_image(const LMPlacedImage& image)
{
    setCi_frame_image(placedImage(image));
}

QString LMMovieImage::subtitleImageString() const
{
    std::lock_guard guard(m_lock);
    return m_subtitleImageString;
}

void LMMovieImage::clearSubtitleCache()
{
    // Text mark and image are cleared together. A null mark equals no visible text, so the next
    // request with text renders again; this also removes an image that was set directly with
    // setSubtitleImage.
    std::lock_guard guard(m_lock);
    m_subtitleImageString = QString();
    m_subtitleImage = Image();
}

std::shared_ptr<LMFFImage> LMMovieImage::originFFImage() const
{
    std::lock_guard guard(m_lock);
    return m_avframeImage ? m_avframeImage : m_referencedImage;
}

// Picks the route by the kind of frame: a fixed reference in another format is handed over as it
// is, an owned or fixed RGBA frame is wrapped in place, a shared RGBA frame is copied, and other
// frames are converted to RGBA. The separately set ci_frame_image is the fallback when there are
// no pixels or an allocation fails.
Image LMMovieImage::currentCIImage() const
{
    std::shared_ptr<LMFFImage> image;
    bool own = false;
    bool fixed = false;
    {
        // The pointer and both flags are read under one lock because the flags describe exactly
        // this frame. The local shared pointer keeps the frame alive afterwards.
        std::lock_guard guard(m_lock);
        image = m_avframeImage ? m_avframeImage : m_referencedImage;
        own = image && image == m_avframeImage;
        fixed = !own && m_referenceIsFixed;
    }
    if (!hasPixels(image))
        return ci_frame_image();
    const AVFrame* frame = image->getFrame();
    // A decoder's reference is never rewritten: taken as it is, converted only where needed.
    if (fixed && frame->format != AV_PIX_FMT_RGBA)
        return Image::fromFrame(frame);
    if (frame->format == AV_PIX_FMT_RGBA) {
        // Only this image writes its own buffer; a shared frame may be rewritten by the
        // decoder, so it is copied under its lock.
        if (own || fixed)
            return Image::fromQImage(wrapRGBAFrame(image));
        std::lock_guard pixels(lockForFrameImage(image.get()));
        auto copy = allocFrameImage(frame->width, frame->height, AV_PIX_FMT_RGBA);
        if (!copy)
            return ci_frame_image();
        av_frame_copy(copy->getFrame(), frame);
        return Image::fromQImage(wrapRGBAFrame(copy));
    }
    auto rgba = allocFrameImage(frame->width, frame->height, AV_PIX_FMT_RGBA);
    if (!rgba)
        return ci_frame_image();
    {
        // The source is locked, not the new target, which no other thread can see yet. The owner
        // of a shared buffer holds the same lock in convertIntoOwnBuffer while it rewrites the
        // pixels.
        std::lock_guard pixels(lockForFrameImage(image.get()));
        LMFFImage converter;
        converter.convertFrame(frame, rgba->getFrame());
    }
    return Image::fromQImage(wrapRGBAFrame(rgba));
}

Image LMMovieImage::currentEffectImage() const
{
    return currentEffectImageInFrame({});
}

std::optional<LMMovieImage::FrameShape> LMMovieImage::frameShape() const
{
    const auto frameImage = originFFImage();
    if (!hasPixels(frameImage))
        return std::nullopt;
    const AVFrame* frame = frameImage->getFrame();
    const AVRational sar = frame->sample_aspect_ratio;
    // A sample aspect of 0 stands for a frame that does not state one, and placement then leaves
    // aspect out of its comparison.
    return FrameShape { double(frame->width), double(frame->height), sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 0.0 };
}

Image LMMovieImage::currentEffectImageInFrame(const LMOutputFrame& frame) const
{
    const Image picture = currentCIImage();
    const std::optional<FrameShape> shape = frameShape();
    // Without a decoded frame the shape is null, and placement works from the picture's extent
    // alone.
    return applyEffect(picture, shape ? &*shape : nullptr, frame);
}

Image LMMovieImage::applyEffectOnImage(const Image& input) const
{
    return applyEffect(input, nullptr, {});
}

// Computes the geometry from picture pixels to output using only its arguments, so it takes no
// lock. A frame shaped unlike the stream returns early with its own aspect; otherwise the picture
// is treated as the coded one, possibly at a reduced size. An origin size of 1 or less counts as
// unknown, which also keeps zero out of the divisions.
LMMovieImage::Placement LMMovieImage::placement(
    const Settings& s, const QRectF& extent, const FrameShape* shape, const LMOutputFrame& frame)
{
    const QSizeF& originSize = s.originSize;
    const QSizeF& displaySize = s.displaySize;
    const bool knownOrigin = originSize.width() > 1 && originSize.height() > 1;
    Placement result;
    result.geometry = LMPictureGeometry { extent, originSize, 1.0, s.cropRect, s.hflip, s.vflip, s.rotate, s.zoomType,
        s.outputSize, frame };
    // A frame of another shape or sample aspect than the stream's (a size change mid-stream)
    // keeps its own aspect: the crop maps onto it in proportion and its display aspect is its
    // own, instead of the frame being stretched into the first size.
    if (shape && knownOrigin && !extent.isEmpty()) {
        // For a 1920 by 1080 stream, a 960 by 540 preview has a ratio of 1 and goes on below,
        // while a 720 by 576 frame gives 1.25 / 1.778, about 0.70, and is handled here. Sample
        // aspects are compared only when both are known.
        const double shapeRatio = (extent.width() / extent.height()) / (originSize.width() / originSize.height());
        const bool otherAspect = shape->sampleAspect > 0 && s.originSampleAspect > 0
            && std::fabs(shape->sampleAspect / s.originSampleAspect - 1) > 0.02;
        if (std::fabs(shapeRatio - 1) > 0.01 || otherAspect) {
            if (displaySize.width() > 0 && shape->sampleAspect > 0)
                result.geometry.pixelAspect = shape->sampleAspect;
            return result;
        }
    }
    // A preview copy at a reduced size takes the crop in coded pixels and shows the coded
    // picture's aspect: its pixels cover the coded ones in proportion.
    double sx = 1, sy = 1;
    if (knownOrigin && !extent.isEmpty() && extent.size() != originSize) {
        // For a 960 by 540 copy of a 1920 by 1080 picture both scales are 2 and the factor is 0.5.
        // A copy larger than the original would give more than 1 and is held at 1.
        sx = originSize.width() / extent.width();
        sy = originSize.height() / extent.height();
        result.factor = std::min({ 1.0, 1 / sx, 1 / sy });
    }
    double aspect = 1;
    if (!extent.isEmpty() && displaySize.width() > 0 && displaySize.height() > 0) {
        const QSizeF coded = knownOrigin ? originSize : extent.size();
        // This is the width of a coded pixel relative to its height: 720 by 576 shown at 1024 by
        // 576 gives 1024 / 720, about 1.422.
        aspect = (displaySize.width() / coded.width()) / (displaySize.height() / coded.height());
        // The movie's display width is the sample aspect's rounded to 4 pixels: the stream's own
        // aspect is the exact one (a small frame would be off by a percent).
        if (s.originSampleAspect > 0 && displaySize.height() == coded.height()
            && std::fabs(displaySize.width() - s.originSampleAspect * coded.width()) <= 5)
            aspect = s.originSampleAspect;
    }
    // From the picture's pixels through the coded ones to the display.
    result.geometry.pixelAspect = aspect * sx / sy;
    // In the pixel aspect, equal scales cancel out. A 960 by 1080 input without a frame shape, for
    // a square-pixel 1920 by 1080 origin, gets 2, since each of its pixels covers two coded ones
    // side by side.
    return result;
}

std::optional<LMPicturePlacement> LMMovieImage::picturePlacement(const LMOutputFrame& frame) const
{
    const Settings s = settings();
    const std::optional<FrameShape> shape = frameShape();
    // The geometry comes from the same function applyEffect uses, so callers learn where the
    // picture lands without drawing it. Before a frame has arrived, the stream's size serves as
    // the extent.
    const QRectF extent = shape ? QRectF(0, 0, shape->width, shape->height) : QRectF(QPointF(0, 0), s.originSize);
    return lm_picture_placement(placement(s, extent, shape ? &*shape : nullptr, frame).geometry);
}

// Builds the output from the bottom up: background, cropped and filtered picture, watermark, text
// subtitle. A null input gives a null result, not a bare background.
Image LMMovieImage::applyEffect(const Image& input, const FrameShape* shape, const LMOutputFrame& frame) const
{
    if (input.isNull())
        return {};
    const Settings s = settings();

    Image image = input;
    // Media subtitles are laid on before the crop and the transform, so they are positioned in the
    // picture's own pixels and are cropped, turned and filtered along with it.
    if (!s.mediaSubtitleImage.isNull())
        image = s.mediaSubtitleImage.over(image);
    if (image.isNull())
        return {};

    // Crop, aspect, mirror, turn, fit and the frame's own pixels in one map: the picture is
    // resampled once, straight into the frame.
    const Placement place = placement(s, image.extent(), shape, frame);
    // Without a placement the picture stays null, and the output is the background with its
    // overlays.
    const std::optional<LMPicturePlacement> where = lm_picture_placement(place.geometry);
    Image picture;
    if (where)
        picture = imageApplyEffectFilter(image.cropped(where->crop).transformed(where->transform), effectFilter());

    const Image background = s.fillBlackBackground ? Image::withColor({0, 0, 0, 1}) : CIImageHelper::emptyInfiniteImage();
    Image result = picture.isNull() ? background : picture.over(background);
    // Watermarks and subtitles are placed in the output; the frame shows the output.
    const QTransform outputToFrame = lm_output_to_frame(s.outputSize, frame);
    if (!s.watermark.isNull())
        result = s.watermark.transformed(outputToFrame).over(result);
    const Image subtitle = currentSubtitleImage();
    if (!subtitle.isNull())
        result = subtitle.transformed(outputToFrame).over(result);
    // The crop bounds the result to the frame and cuts off whatever part of the picture or the
    // overlays reaches beyond it.
    result = result.cropped(lm_frame_rect(s.outputSize, frame));

    // A half-size preview has its composed frame halved as well. The 0.99 limit spares a second
    // resampling for tiny differences: a copy 1910 pixels wide of a 1920 pixel original has a
    // factor of about 0.995 and stays as it is.
    if (scale_output_effect_image_with_origin_scale() && place.factor < 0.99)
        result = result.scaled(place.factor, place.factor);
    return result;
}

Image LMMovieImage::image(const Image& picture, int32_t zoomType, const QRectF& rect) const
{
    return lm_zoom_image(picture, zoomType, rect);
}

QRectF LMMovieImage::imageRect(const QRectF& picture, int32_t zoomType, const QRectF& rect) const
{
    // When no zoomed rectangle comes back, the picture's own rectangle is the answer.
    return lm_zoom_rect(picture, zoomType, rect).value_or(picture);
}

QRectF LMMovieImage::scaleRectIn(const QRectF& a, const QRectF& r)
{
    return lm_scale_rect_in(a, r);
}

QRectF LMMovieImage::scaleRectPanscan(const QRectF& a, const QRectF& r)
{
    return lm_scale_rect_panscan(a, r);
}

Image LMMovieImage::translateImage(const Image& image, const QSizeF& size)
{
    return image.translated(size.width(), size.height());
}

Image LMMovieImage::scaleImage(const Image& image, const QSizeF& size)
{
    return image.scaled(size.width(), size.height());
}

LMMovieImage::FilterList LMMovieImage::colorFilter() const
{
    const Settings s = settings();
    return lm_color_filters(s, s.sharpnessScaleFactor, false);
}

LMMovieImage::FilterList LMMovieImage::effectFilter() const
{
    FilterList filters = colorFilter();
    const QString name = effectName();
    // The named effect goes last, so it works on the colour-adjusted picture. A name for which the
    // manager returns no filter adds nothing.
    if (!name.isEmpty()) {
        if (auto filter = EffectManager::filterWithName(name))
            filters.push_back(std::move(filter));
    }
    return filters;
}

Image LMMovieImage::imageApplyEffectFilter(const Image& image, const FilterList& filters)
{
    Image result = image;
    // Each filter's output is the next one's input, so the order of the list matters. An empty
    // list returns the image as it came.
    for (const auto& filter : filters) {
        filter->setInputImage(result);
        result = filter->outputImage();
    }
    return result;
}

bool LMMovieImage::hasEffects() const
{
    {
        // The lock covers only this block, because effectFilter below takes m_lock itself through
        // settings().
        std::lock_guard guard(m_lock);
        const Settings& s = m_settings;
        if (!s.watermark.isNull() || !m_subtitleImage.isNull() || !s.mediaSubtitleImage.isNull()
            || !s.subtitleCurrentString.isNull() || s.rotate != 0 || s.hflip || s.vflip)
            return true;
    }
    return !effectFilter().empty();
}

// The state of the text decides what is shown: null text leaves room for an image set directly,
// empty but non-null text shows nothing, and other text is taken from the cache or rendered.
Image LMMovieImage::currentSubtitleImage() const
{
    QString text;
    QSizeF outputSize;
    float position;
    {
        std::lock_guard guard(m_lock);
        text = m_settings.subtitleCurrentString;
        if (text.isEmpty()) {
            if (!text.isNull())
                return {};
            // A mark that is set means the image was rendered from an earlier text, so it must not
            // reappear once the text is null.
            return m_subtitleImageString.isNull() ? m_subtitleImage : Image();
        }
        // The text alone is the cache key. A change of style or output size therefore has to come
        // with clearSubtitleCache, or the old rendering stays.
        if (text == m_subtitleImageString)
            return m_subtitleImage;
        // The mark goes in before the rendering, which runs without the lock. If
        // clearSubtitleCache is called meanwhile, the mark no longer matches at the end, and the
        // picture made with the old style is returned but not kept.
        m_subtitleImageString = text;
        m_subtitleImage = Image();
        outputSize = m_settings.outputSize;
        position = m_settings.subtitlePosition;
    }
    Image rendered = subtitleImageWithAttributedString(subtitleAttributedText());
    if (!rendered.isNull()) {
        const QRectF extent = rendered.extent();
        // Centres the text across the output and shifts it by a share of the height. At 1280 by
        // 720 with position 0.1, an extent that starts at 0 and is 400 wide moves by 640 - 200 =
        // 440 across and by 72 on the other axis.
        rendered = rendered.translated(outputSize.width() / 2 - (extent.x() + extent.width() / 2),
                                       outputSize.height() * double(position));
    }
    std::lock_guard guard(m_lock);
    // A newer text may have been asked for meanwhile; cache only what matches.
    if (m_subtitleImageString == text)
        m_subtitleImage = rendered;
    return rendered;
}

LMMovieImage::AttributedText LMMovieImage::subtitleAttributedText() const
{
    std::lock_guard guard(m_lock);
    const Settings& s = m_settings;
    AttributedText text;
    // Only the drawn text is trimmed; the cache mark keeps the text as it was set.
    text.text = s.subtitleCurrentString.isNull() ? QStringLiteral("") : s.subtitleCurrentString.trimmed();
    text.font = s.subtitleFont;
    text.color = s.subtitleColor;
    text.shadow = s.subtitleShadow;
    return text;
}

Image LMMovieImage::subtitleImageWithAttributedString(const AttributedText& text) const
{
    QSizeF outputSize;
    float position;
    QColor background;
    double radius;
    {
        std::lock_guard guard(m_lock);
        outputSize = m_settings.outputSize;
        position = m_settings.subtitlePosition;
        background = m_settings.subtitleBackgroundColor;
        radius = m_settings.subtitleBackgroundRadius;
    }
    // The height passed on is what the position leaves over: 720 with position 0.1 gives 648. An
    // unset font becomes the default QFont, and an invalid colour becomes black.
    return lm_subtitle_text_image(text.text, text.font.value_or(QFont()),
        text.color.isValid() ? text.color : QColor(Qt::black), text.shadow, outputSize,
        float(outputSize.height()) * (1.0f - position), background, radius);
}

std::shared_ptr<LMMovieImageInterface> LMMovieImage::getReferencedMovieImage() const
{
    auto image = std::make_shared<LMMovieImage>();
    image->loadReferencedMovieImage(*this);
    return image;
}

// Shares the other image's frame without copying pixels and copies its settings. If that frame is
// the other's own buffer, its pixels can change until cache_data_image_from_referenced makes a
// private copy.
void LMMovieImage::loadReferencedMovieImage(const LMMovieImage& other)
{
    // Loading from itself would mean locking the same mutex twice below.
    if (&other == this)
        return;
    // originFFImage locks the other image itself, so it has to run before both locks are taken.
    // The scoped_lock then acquires the pair without deadlock, even if two images load from each
    // other at the same time.
    const auto frame = other.originFFImage();
    std::scoped_lock guard(m_lock, other.m_lock);
    m_referencedImage = frame;
    // A frame is fixed only if it was the other's fixed reference. The other's own buffer may be
    // rewritten when it caches its next frame.
    m_referenceIsFixed = !other.m_avframeImage && other.m_referenceIsFixed;
    m_ciFrameImage = other.m_ciFrameImage;
    m_settings = other.m_settings;
    // The subtitle cache goes over as a pair: an image kept with another text's mark would
    // stand for a text it was not rendered from.
    m_subtitleImage = other.m_subtitleImage;
    m_subtitleImageString = other.m_subtitleImageString;
}

// Hands back the present buffer if reuse is allowed and shape and format match, and otherwise
// installs a new one. Pictures that wrap the old buffer keep it alive. If the allocation fails,
// the old buffer is let go and null is returned.
std::shared_ptr<LMFFImage> LMMovieImage::ownBuffer(int width, int height, int format, bool reuse)
{
    std::shared_ptr<LMFFImage> own;
    {
        std::lock_guard guard(m_lock);
        own = m_avframeImage;
    }
    if (reuse && own && sameShape(own->getFrame(), width, height, format))
        return own;
    own = allocFrameImage(width, height, format);
    std::lock_guard guard(m_lock);
    m_avframeImage = own;
    return own;
}

void LMMovieImage::convertIntoOwnBuffer(const std::shared_ptr<LMFFImage>& image, int width, int height, bool reuse)
{
    const auto own = ownBuffer(width, height, default_cache_pixel_format(), reuse);
    if (!own)
        return;
    if (!m_cachedColorspaceImage)
        m_cachedColorspaceImage = std::make_shared<LMFFImage>();
    // Another image that refers to this buffer copies or converts from it under the same lock, so
    // it does not read a half-written frame.
    std::lock_guard pixels(lockForFrameImage(own.get()));
    m_cachedColorspaceImage->convertFrame(image->getFrame(), own->getFrame());
    // The copied properties include the sample aspect, which frameShape reads for the placement.
    av_frame_copy_props(own->getFrame(), image->getFrame());
}

void LMMovieImage::cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image, QSizeF cacheSize)
{
    {
        // The reference goes even if the new image turns out to have no pixels. An owned buffer
        // survives that case, so the last converted frame remains.
        std::lock_guard guard(m_lock);
        m_referencedImage.reset();
        m_referenceIsFixed = false;
    }
    int width = int(std::lround(cacheSize.width()));
    int height = int(std::lround(cacheSize.height()));
    if (!hasPixels(image))
        return;
    // A side that rounds below 1 selects the frame's own size for both sides, which is how the
    // overload with an empty size works. Otherwise 640.4 by 360.5 becomes 640 by 361.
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
        m_referenceIsFixed = false;
    }
    if (!hasPixels(image))
        return;
    // With reuse off, each call writes into a new buffer, and pictures wrapped around the previous
    // one keep their pixels.
    convertIntoOwnBuffer(image, image->getFrame()->width, image->getFrame()->height, false);
}

void LMMovieImage::cache_frame_image_reference(const std::shared_ptr<LMFFImage>& image)
{
    // Without a picture the last one stays, as a converted frame would.
    if (!hasPixels(image))
        return;
    auto reference = LMFFImage::imageWithEmptyFrame();
    // For a reference-counted frame this shares the pixel buffers and keeps them alive after the
    // caller drops its frame. On failure nothing has been changed yet, so the previous picture
    // stays.
    if (!reference->getFrame() || av_frame_ref(reference->getFrame(), image->getFrame()) < 0)
        return;
    std::lock_guard guard(m_lock);
    // The owned buffer has to go, since it would take precedence over the new reference.
    m_avframeImage.reset();
    m_referencedImage = std::move(reference);
    m_referenceIsFixed = true;
}

// Replaces a shared reference by a private copy in the same format, so the source can move on to
// its next frame. The reference is given up first and does not come back if the copy cannot be
// made.
void LMMovieImage::cache_data_image_from_referenced()
{
    std::shared_ptr<LMFFImage> shared;
    {
        std::lock_guard guard(m_lock);
        shared = std::move(m_referencedImage);
        m_referencedImage.reset();
        m_referenceIsFixed = false;
    }
    if (!hasPixels(shared))
        return;
    const AVFrame* frame = shared->getFrame();
    const auto own = ownBuffer(frame->width, frame->height, frame->format, true);
    if (!own)
        return;
    // Holding the source's lock keeps its owner from rewriting the pixels halfway through the
    // copy.
    std::lock_guard pixels(lockForFrameImage(shared.get()));
    av_frame_copy(own->getFrame(), frame);
    av_frame_copy_props(own->getFrame(), frame);
}

void LMMovieImage::alloc_cached_frame_image_buffer(int width, int height, int format)
{
    std::lock_guard guard(m_lock);
    if (m_avframeImage && m_avframeImage->getFrame() && m_avframeImage->getFrame()->format == format)
        return;
    // The old buffer is released before the size is checked, so a zero or negative size leaves no
    // buffer at all.
    m_avframeImage.reset();
    if (width <= 0 || height <= 0)
        return;
    m_avframeImage = allocFrameImage(width, height, format);
}
