/*
 * Turns decoded video frames into finished pictures. writeFrame() converts a frame to packed
 * four-byte pixels in m_dataImage and, on request, copies them to a caller's buffer;
 * currentEffectImage() then builds the output from the latest pixels by cropping, correcting the
 * aspect, turning, fitting, filtering and overlaying. The two steps share m_dataImage and
 * m_dataBuffer, so a frame has to be written before there is a picture to compose. Settings are
 * read at composition time, while the subtitle drawing is cached between calls.
 */
#include "Korrafin/Extras/LMFFEffectVideoStream.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Image/LMPictureFit.h"
#include "Korrafin/Movie/LMSubtitleText.h"

#include "ImageFilter/Scaler.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <cstring>

using pf::image::Image;

namespace {

// The pipeline writes one packed plane of four bytes a pixel; any other target format would
// make the scaler write past the buffer.
bool isPackedFourBytes(int format)
{
    // RGBA with 32 bits passes; RGB24 fails on its 24 bits and YUV420P on its separate planes.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(format));
    return descriptor && !(descriptor->flags & (AV_PIX_FMT_FLAG_PLANAR | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL))
        && av_get_bits_per_pixel(descriptor) == 32;
}

} // namespace

LMFFEffectVideoStream::LMFFEffectVideoStream()
    : m_dataImage(std::make_shared<LMDataImage>())
{
    m_dataImage->setFormat(AV_PIX_FMT_RGBA);
    // This pipeline fits the whole picture by type 2 unless told otherwise.
    m_picture.zoomType = 2;
}

LMFFEffectVideoStream::~LMFFEffectVideoStream()
{
    sws_freeContext(m_sws);
}

// Generates a getter and a setter for each entry of the settings list. The values live together in
// m_picture, which is handed whole to the colour filters.
#define LM_STREAM_SETTING(Type, name, setter)                                                                          \
    Type LMFFEffectVideoStream::name() const                                                                           \
    {                                                                                                                  \
        return m_picture.name;                                                                                         \
    }                                                                                                                  \
    void LMFFEffectVideoStream::setter(Type value)                                                                     \
    {                                                                                                                  \
        m_picture.name = std::move(value);                                                                             \
    }
LM_PICTURE_SETTINGS(LM_STREAM_SETTING)
#undef LM_STREAM_SETTING

void LMFFEffectVideoStream::setData_image(std::shared_ptr<LMDataImage> image)
{
    // A nil image is replaced, because the other methods use m_dataImage without checking it.
    m_dataImage = image ? std::move(image) : std::make_shared<LMDataImage>();
}

void LMFFEffectVideoStream::writeFrame(const AVFrame* frame)
{
    writeFrame(frame, nullptr);
}

void LMFFEffectVideoStream::writeFrame(const AVFrame* frame, const DataProvider& provider)
{
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return;
    if (!sws_isSupportedInput(AVPixelFormat(frame->format)))
        return;
    const int format = m_dataImage->format();
    // Checked before anything is changed, so a refused frame leaves the previous picture in place.
    if (!isPackedFourBytes(format) || !sws_isSupportedOutput(AVPixelFormat(format)))
        return;

    int w = frame->width, h = frame->height;
    // The display size replaces the stored one when given: a 720x576 frame shown at 1024x576 is
    // stretched by the scaler itself.
    if (m_frameDisplaySize.width() >= 1 && m_frameDisplaySize.height() >= 1) {
        w = int(std::lround(m_frameDisplaySize.width()));
        h = int(std::lround(m_frameDisplaySize.height()));
    }
    // Rows padded to eight pixels, as the converted frames have always been laid out.
    const int64_t rowBytes = 4 * ((int64_t(w) + 7) / 8 * 8);
    const int64_t size = rowBytes * h;
    if (size <= 0 || size > INT32_MAX)
        return;
    // Without a provider this also drops the previous call's buffer, so originImage() goes back to
    // m_dataImage.
    m_dataBuffer = provider ? provider(size) : nullptr;

    // The scaler writes up to kRowOverrun bytes past the last row: room stays behind the picture.
    QByteArray& data = m_dataImage->mutableData();
    // The storage only grows. After a smaller frame it is longer than the picture, whose extent is
    // given by the height and row length set below.
    if (data.size() < size + pf::image::scaler::kRowOverrun)
        data = QByteArray(qsizetype(size + pf::image::scaler::kRowOverrun), '\0');

    // Reuses the context while sizes and formats stay the same; otherwise FFmpeg frees the old one
    // and returns a new one or null, so the result has to replace m_sws either way.
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), w, h,
        AVPixelFormat(format), SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_sws)
        return;
    // data() detaches from any picture still holding the previous frame, which stays intact.
    uint8_t* planes[4] = { reinterpret_cast<uint8_t*>(data.data()), nullptr, nullptr, nullptr };
    const int strides[4] = { int(rowBytes), 0, 0, 0 };
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
    m_dataImage->setWidth(w);
    m_dataImage->setHeight(h);
    m_dataImage->setBytes_per_row(int32_t(rowBytes));

    // The provider may return a buffer of another size; the copy stops at the shorter of the two.
    if (m_dataBuffer && !m_dataBuffer->isEmpty())
        std::memcpy(m_dataBuffer->data(), data.constData(), size_t(std::min<int64_t>(m_dataBuffer->size(), size)));
}

std::shared_ptr<LMDataImage> LMFFEffectVideoStream::originImage() const
{
    if (!m_dataBuffer)
        return m_dataImage;
    // The copy takes over size, format and row length but carries the provider's bytes, so
    // m_dataImage keeps its own.
    auto image = m_dataImage->copyAs<LMDataImage>();
    if (!image)
        return m_dataImage;
    image->setData(*m_dataBuffer);
    return image;
}

LMFFVideoFormat LMFFEffectVideoStream::outputDataFormat() const
{
    // The pixel format is that of the converted frame, but the size is the output's, not the
    // frame's.
    return LMFFVideoFormat { m_dataImage->format(), int32_t(m_outputSize.width()), int32_t(m_outputSize.height()) };
}

Image LMFFEffectVideoStream::currentEffectImage()
{
    const auto origin = originImage();
    Image source = origin ? origin->ciimage() : Image();
    if (source.isNull())
        return {};
    // Laid on before the crop, so this subtitle is cropped, turned and filtered with the picture,
    // unlike the text added at the end.
    if (!m_mediaSubtitleImage.isNull())
        source = sourceOverImage(m_mediaSubtitleImage, source);

    const QRectF extent = source.extent();
    const QRectF crop = m_cropRect;
    // Moves the crop's centre to the origin, so that the scaling, flips and rotation below act
    // about the middle: a 720x576 crop at 0,0 shifts by -360,-288.
    Image picture = source.cropped(crop).translated(-(crop.x() + crop.width() / 2), -(crop.y() + crop.height() / 2));
    if (!extent.isEmpty()) {
        // Anamorphic sources: the stored width becomes the display width of the crop's height.
        if (m_aspectType == kAspect16x9)
            picture = picture.scaled(std::round(crop.height() / 9 * 16) / extent.width(), 1);
        else if (m_aspectType == kAspect4x3)
            picture = picture.scaled(std::round(crop.height() / 3 * 4) / extent.width(), 1);
    }
    QTransform orientation = QTransform::fromScale(m_picture.hflip ? -1 : 1, m_picture.vflip ? -1 : 1);
    // The flip comes first and the rotation second; swapped, a single flip with a quarter turn
    // would come out mirrored along the other axis.
    orientation = orientation * QTransform().rotate(double(m_picture.rotate));
    if (!orientation.isIdentity())
        picture = picture.transformed(orientation);

    const LMFFVideoFormat format = outputDataFormat();
    const QRectF out(0, 0, format.width, format.height);
    picture = image(picture, m_picture.zoomType, out);
    // Filtered before the black goes underneath and the watermark on top, so neither is affected
    // by the colour settings.
    if (!picture.isNull())
        picture = imageApplyEffectFilter(picture, effectFilter());

    const Image black = Image::withColor({ 0, 0, 0, 1 });
    Image result = picture.isNull() ? black : sourceOverImage(picture, black);
    if (!m_picture.watermark.isNull())
        result = sourceOverImage(m_picture.watermark, result);
    // Last, so the subtitle also covers the watermark.
    const Image subtitle = currentSubtitleImage();
    if (!subtitle.isNull())
        result = sourceOverImage(subtitle, result);
    return result.cropped(out);
}

LMFFEffectVideoStream::FilterList LMFFEffectVideoStream::colorFilter() const
{
    // This pipeline has always put the colour controls and the hue in, neutral or not.
    return lm_color_filters(m_picture, 2.0f, true);
}

LMFFEffectVideoStream::FilterList LMFFEffectVideoStream::effectFilter() const
{
    // currentEffectImage() takes its filters from here, so one added here reaches the picture
    // without changing colorFilter().
    return colorFilter();
}

Image LMFFEffectVideoStream::imageApplyEffectFilter(const Image& image, const FilterList& filters)
{
    Image result = image;
    for (const auto& filter : filters) {
        if (!filter)
            continue;
        // Each filter receives the previous one's output, so the order of the list matters; an
        // empty list returns the image as it came.
        filter->setInputImage(result);
        result = filter->outputImage();
    }
    return result;
}

Image LMFFEffectVideoStream::image(const Image& picture, int32_t zoomType, const QRectF& rect)
{
    return lm_zoom_image(picture, zoomType, rect);
}

QRectF LMFFEffectVideoStream::scaleRectIn(const QRectF& rect, const QRectF& bounds)
{
    return lm_scale_rect_in(rect, bounds);
}

QRectF LMFFEffectVideoStream::scaleRectPanscan(const QRectF& rect, const QRectF& bounds)
{
    return lm_scale_rect_panscan(rect, bounds);
}

QRectF LMFFEffectVideoStream::scaleRect(const QRectF& rect, float xScale, float yScale)
{
    // The origin is scaled too: 10,20 sized 100x50 by factors 2 and 0.5 becomes 20,10 sized
    // 200x25.
    return QRectF(rect.x() * xScale, rect.y() * yScale, rect.width() * xScale, rect.height() * yScale);
}

Image LMFFEffectVideoStream::translateImage(const Image& image, const QSizeF& size)
{
    return image.translated(size.width(), size.height());
}

Image LMFFEffectVideoStream::scaleImage(const Image& image, const QSizeF& size)
{
    // The size holds factors, not pixels: 2x1 doubles the width.
    return image.scaled(size.width(), size.height());
}

Image LMFFEffectVideoStream::composition(const QString& filterName, const Image& image, const Image& background)
{
    auto filter = pf::image::Filter::filterWithName(filterName);
    if (!filter)
        return {};
    filter->setInputImage(image);
    filter->setValue(pf::image::kInputBackgroundImageKey, QVariant::fromValue(background));
    return filter->outputImage();
}

Image LMFFEffectVideoStream::sourceOverImage(const Image& image, const Image& background)
{
    return composition(QStringLiteral("SourceOverCompositing"), image, background);
}

Image LMFFEffectVideoStream::sourceInImage(const Image& image, const Image& background)
{
    // Keeps the image only where the background is opaque, in proportion to its alpha.
    return composition(QStringLiteral("SourceInCompositing"), image, background);
}

QFont LMFFEffectVideoStream::subtitleFont() const
{
    if (m_subtitleFont)
        return *m_subtitleFont;
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Engine font sizes are pixels of the picture.
    font.setPixelSize(80);
    return font;
}

QColor LMFFEffectVideoStream::subtitleColor() const
{
    // An invalid colour stands for one that was not set.
    return m_subtitleColor.isValid() ? m_subtitleColor : QColor(Qt::white);
}

LMFFEffectVideoStream::AttributedText LMFFEffectVideoStream::subtitleAttributedText() const
{
    return AttributedText { m_subtitleCurrentString.trimmed(), subtitleFont(), subtitleColor(), m_subtitleShadow };
}

Image LMFFEffectVideoStream::subtitleImageWithAttributedString(const AttributedText& text) const
{
    const LMFFVideoFormat format = outputDataFormat();
    // The last argument is the height above the subtitle's position: at 0.25 of a 1080-pixel
    // output, 810.
    return lm_subtitle_text_image(text.text, text.font, text.color, text.shadow, QSizeF(format.width, format.height),
        double(format.height) * (1.0 - double(m_subtitlePosition)));
}

Image LMFFEffectVideoStream::currentSubtitleImage()
{
    if (m_subtitleCurrentString.isEmpty())
        return {};
    // Only the text is compared. A new font, colour, shadow, position or output size does not show
    // until updateSubtitle() clears the cache. A drawing that came out null is cached as well and
    // not retried.
    if (m_subtitleImageString.isNull() || m_subtitleCurrentString != m_subtitleImageString) {
        m_subtitleImageString = m_subtitleCurrentString;
        m_subtitleImage = Image();
        Image drawn = subtitleImageWithAttributedString(subtitleAttributedText());
        if (!drawn.isNull()) {
            const LMFFVideoFormat format = outputDataFormat();
            const QRectF e = drawn.extent();
            // Centres the text and lifts it by its position: 400 pixels wide from x 0 in a
            // 1920x1080 output, it moves right by 960 - 200 = 760 and, at 0.25, up by 270.
            drawn = drawn.translated(
                format.width / 2.0 - (e.width() / 2 + e.x()), double(m_subtitlePosition) * format.height);
        }
        m_subtitleImage = drawn;
    }
    return m_subtitleImage;
}

void LMFFEffectVideoStream::updateSubtitle()
{
    // Clearing the remembered text makes the next currentSubtitleImage() draw again, even for the
    // same string.
    m_subtitleImageString = QString();
    m_subtitleImage = Image();
}
