#include "Korrafin/Output/LMFFImageColorspaceConverter.h"

#include "Korrafin/Base/FFmpeg.h"

#include "ImageFilter/Scaler.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The FFmpeg pixel format whose bytes match a 32-bit QImage's; NONE for other images.
AVPixelFormat pixelFormatOfImage(const QImage& image)
{
    switch (image.format()) {
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
        return AV_PIX_FMT_RGBA;
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
        // Native 0xAARRGGBB words.
        return Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;
    default:
        return AV_PIX_FMT_NONE;
    }
}

} // namespace

LMFFImageColorspaceConverter::LMFFImageColorspaceConverter()
    : m_outputFormat{AV_PIX_FMT_RGBA, 0, 0}, m_outputFrame(lmff::makeFrame())
{
}

LMFFImageColorspaceConverter::~LMFFImageColorspaceConverter() = default;

LMFFVideoFormat LMFFImageColorspaceConverter::outputFormat() const
{
    std::lock_guard guard(m_formatLock);
    return m_outputFormat;
}

void LMFFImageColorspaceConverter::setOutputFormat(LMFFVideoFormat format)
{
    std::lock_guard guard(m_formatLock);
    m_outputFormat = format;
}

bool LMFFImageColorspaceConverter::isOutputEmpty() const
{
    return !m_outputFrame || !m_outputFrame->data[0];
}

bool LMFFImageColorspaceConverter::ensureOutputBuffer()
{
    if (!m_outputFrame)
        return false;
    if (m_outputFrame->data[0])
        return true;
    const LMFFVideoFormat format = outputFormat();
    if (format.width <= 0 || format.height <= 0 || format.pix_fmt < 0)
        return false;
    m_outputFrame->width = format.width;
    m_outputFrame->height = format.height;
    m_outputFrame->format = format.pix_fmt;
    // The frame owns its planes from here on.
    if (av_frame_get_buffer(m_outputFrame.get(), 16) < 0) {
        m_outputFrame->width = 0;
        m_outputFrame->height = 0;
        m_outputFrame->format = AV_PIX_FMT_NONE;
        return false;
    }
    return true;
}

namespace {

double displayAspect(const AVFrame* frame)
{
    const AVRational sar = frame->sample_aspect_ratio;
    const double pixel = sar.num > 0 && sar.den > 0 ? av_q2d(sar) : 1.0;
    return frame->width * pixel / frame->height;
}

// The planes of a frame entered at a pixel (chroma-aligned for subsampled formats).
void enterPlanes(const AVFrame* frame, const AVPixFmtDescriptor* d, int x, int y, uint8_t* planes[4])
{
    for (int p = 0; p < 4; ++p)
        planes[p] = frame->data[p];
    const bool yuv = !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3;
    for (int c = 0; c < d->nb_components; ++c) {
        const bool chroma = yuv && (c == 1 || c == 2);
        const int px = chroma ? x >> d->log2_chroma_w : x;
        const int py = chroma ? y >> d->log2_chroma_h : y;
        planes[d->comp[c].plane] = frame->data[d->comp[c].plane] + qsizetype(py) * frame->linesize[d->comp[c].plane]
            + qsizetype(px) * d->comp[c].step;
    }
}

} // namespace

void LMFFImageColorspaceConverter::convertFrame(const AVFrame* source)
{
    if (!source || !source->data[0] || source->width <= 0 || source->height <= 0)
        return;
    if (!ensureOutputBuffer())
        return;
    if (!sws_isSupportedInput(AVPixelFormat(source->format)))
        return;
    AVFrame* out = m_outputFrame.get();
    const auto outFormat = AVPixelFormat(out->format);
    // Decoded pictures (frames that own their buffers) of a stream keep their aspect against the
    // first one; drawn surfaces, byte buffers and the black frame are scaled over the output.
    const bool decoded = source->buf[0] != nullptr;
    const double aspect = decoded ? displayAspect(source) : 0;
    if (decoded && m_firstAspect <= 0)
        m_firstAspect = aspect;
    // The part of the output this frame covers: all of it at the first frame's aspect.
    int x = 0, y = 0, w = out->width, h = out->height;
    const double share = decoded ? aspect / m_firstAspect : 1.0;
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(outFormat);
    if (std::fabs(share - 1) > 0.02 && d && !(d->flags & (AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM))) {
        const int ax = 1 << d->log2_chroma_w, ay = 1 << d->log2_chroma_h;
        if (share > 1)
            h = std::max(ay, int(std::lround(out->height / share / ay)) * ay);
        else
            w = std::max(ax, int(std::lround(out->width * share / ax)) * ax);
        x = (out->width - w) / 2 / ax * ax;
        y = (out->height - h) / 2 / ay * ay;
        ptrdiff_t lines[4];
        for (int i = 0; i < 4; ++i)
            lines[i] = out->linesize[i];
        av_image_fill_black(out->data, lines, outFormat, AVCOL_RANGE_MPEG, out->width, out->height);
    }
    // The cached-context call frees the old scaler whenever it answers another (or none).
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), source->width, source->height, AVPixelFormat(source->format),
                                        w, h, outFormat, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler)
        return;
    uint8_t* planes[4];
    if (d)
        enterPlanes(out, d, x, y, planes);
    else
        std::copy(out->data, out->data + 4, planes);
    sws_scale(m_scaler.get(), source->data, source->linesize, 0, source->height, planes, out->linesize);
    // The scaler writes past the picture's right edge: the bar there is made black again.
    if (d && x + w < out->width) {
        enterPlanes(out, d, x + w, y, planes);
        ptrdiff_t lines[4];
        for (int i = 0; i < 4; ++i)
            lines[i] = out->linesize[i];
        av_image_fill_black(planes, lines, outFormat, AVCOL_RANGE_MPEG, out->width - x - w, h);
    }
}

void LMFFImageColorspaceConverter::convertBytes(const uint8_t* bytes, int format)
{
    const LMFFVideoFormat out = outputFormat();
    if (!bytes || out.width <= 0 || out.height <= 0 || format < 0)
        return;
    lmff::FramePtr frame = lmff::makeFrame();
    if (!frame || av_image_fill_linesizes(frame->linesize, AVPixelFormat(format), out.width) < 0)
        return;
    if (av_image_fill_pointers(frame->data, AVPixelFormat(format), out.height, const_cast<uint8_t*>(bytes),
                               frame->linesize)
        < 0)
        return;
    frame->width = out.width;
    frame->height = out.height;
    frame->format = format;
    convertFrame(frame.get());
}

void LMFFImageColorspaceConverter::convertContext(const QImage& context)
{
    const LMFFVideoFormat out = outputFormat();
    const AVPixelFormat format = pixelFormatOfImage(context);
    if (format == AV_PIX_FMT_NONE || context.width() != out.width || context.height() != out.height)
        return;
    // The surface's own row length, which QImage may pad.
    lmff::FramePtr frame = lmff::makeFrame();
    if (!frame)
        return;
    frame->data[0] = const_cast<uint8_t*>(context.constBits());
    frame->linesize[0] = int(context.bytesPerLine());
    frame->width = context.width();
    frame->height = context.height();
    frame->format = format;
    convertFrame(frame.get());
    frame->data[0] = nullptr;
}

void LMFFImageColorspaceConverter::convertBitmapImage(const QImage& image)
{
    if (!image.isNull())
        convertImage(image);
}

void LMFFImageColorspaceConverter::convertImage(const QImage& image)
{
    QImage& context = createContext();
    if (context.isNull())
        return;
    // Each picture starts on black: what it leaves transparent must not show the one before.
    context.fill(Qt::black);
    drawImage(image, context);
    convertContext(context);
}

void LMFFImageColorspaceConverter::convertImage(const pf::image::Image& image)
{
    if (image.isNull())
        return;
    const QRectF extent = image.extent();
    if (extent.isEmpty() || pf::image::isInfinite(extent) || !ensureOutputBuffer())
        return;
    image.renderToFrame(m_outputFrame.get(), extent);
}

QImage LMFFImageColorspaceConverter::outputImage() const
{
    if (isOutputEmpty())
        return {};
    const int w = m_outputFrame->width;
    const int h = m_outputFrame->height;
    if (m_outputFrame->format == AV_PIX_FMT_RGBA)
        return QImage(m_outputFrame->data[0], w, h, m_outputFrame->linesize[0], QImage::Format_RGBA8888);
    // Spare rows take the scaler's overrun past the last one.
    const int spare = (pf::image::scaler::kRowOverrun + 4 * w - 1) / (4 * w);
    QImage image(w, h + spare, QImage::Format_RGBA8888);
    const lmff::SwsPtr sws(sws_getContext(w, h, AVPixelFormat(m_outputFrame->format), w, h, AV_PIX_FMT_RGBA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws || image.isNull())
        return {};
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), m_outputFrame->data, m_outputFrame->linesize, 0, h, planes, lines);
    return image.copy(0, 0, w, h);
}

QImage LMFFImageColorspaceConverter::createCGContext() const
{
    const LMFFVideoFormat out = outputFormat();
    if (out.width <= 0 || out.height <= 0)
        return {};
    QImage context(out.width, out.height, QImage::Format_RGBX8888);
    context.fill(Qt::black);
    return context;
}

QImage& LMFFImageColorspaceConverter::createContext()
{
    if (m_context.isNull())
        m_context = createCGContext();
    return m_context;
}

void LMFFImageColorspaceConverter::drawImage(const QImage& image, QImage& context)
{
    if (image.isNull() || context.isNull())
        return;
    QPainter painter(&context);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, context.width(), context.height()), image);
}
