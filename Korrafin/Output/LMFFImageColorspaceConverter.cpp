#include "Korrafin/Output/LMFFImageColorspaceConverter.h"

#include "Korrafin/Base/FFmpeg.h"

#include <QPainter>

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

void LMFFImageColorspaceConverter::convertFrame(const AVFrame* source)
{
    if (!source || !source->data[0] || source->width <= 0 || source->height <= 0)
        return;
    if (!ensureOutputBuffer())
        return;
    if (!sws_isSupportedInput(AVPixelFormat(source->format)))
        return;
    // The cached-context call frees the old scaler whenever it answers another (or none).
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), source->width, source->height, AVPixelFormat(source->format),
                                    m_outputFrame->width, m_outputFrame->height, AVPixelFormat(m_outputFrame->format),
                                    SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler)
        return;
    sws_scale(m_scaler.get(), source->data, source->linesize, 0, source->height, m_outputFrame->data,
              m_outputFrame->linesize);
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
    QImage image(w, h, QImage::Format_RGBA8888);
    const lmff::SwsPtr sws(sws_getContext(w, h, AVPixelFormat(m_outputFrame->format), w, h, AV_PIX_FMT_RGBA,
                                          SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return {};
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int lines[4] = {int(image.bytesPerLine()), 0, 0, 0};
    sws_scale(sws.get(), m_outputFrame->data, m_outputFrame->linesize, 0, h, planes, lines);
    return image;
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
