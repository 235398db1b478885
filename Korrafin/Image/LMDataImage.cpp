/*
 * Holds a raw picture as bytes with its size, stride and FFmpeg format number, and opens them to
 * Qt and FFmpeg. cgImageRef and the filter images read the 32-bit RGB orders, cgContextRef and
 * drawInImage paint straight into the stored bytes, and fillAVFrame points a frame at them. The
 * fields are set independently and may disagree, so the pixel paths check size and stride against
 * the data before touching it.
 */
#include "Korrafin/Image/LMDataImage.h"

#include "Core/GraphicsContext.h"
#include "ImageFilter/Image.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"

#include <climits>
#include <cstring>
#include <exception>

PF_REGISTER_CLASS(LMDataImage)

const pf::KeyTable& LMDataImage::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<LMDataImage>(Super::staticKeyTable())
                                          .property("width", &LMDataImage::width, &LMDataImage::setWidth)
                                          .property("height", &LMDataImage::height, &LMDataImage::setHeight)
                                          .property("duration", &LMDataImage::duration, &LMDataImage::setDuration)
                                          .property("bytes_per_row", &LMDataImage::bytes_per_row,
                                                    &LMDataImage::setBytes_per_row)
                                          .property("format", &LMDataImage::format, &LMDataImage::setFormat)
                                          .property("data", &LMDataImage::data, &LMDataImage::setData)
                                          .build();
    return table;
}

LMDataImage::LMDataImage() = default;
LMDataImage::~LMDataImage() = default;

QStringList LMDataImage::allCoderKeys() const
{
    // The same six names as in staticKeyTable; a property added there does not appear here by
    // itself.
    return {QStringLiteral("width"),         QStringLiteral("height"), QStringLiteral("duration"),
            QStringLiteral("bytes_per_row"), QStringLiteral("format"), QStringLiteral("data")};
}

bool LMDataImage::isImageValid() const
{
    // Multiplied in 64 bits, as 50000 rows of 200000 bytes overflow an int. Whether a row of the
    // format fits the stride is left to cgImageForData and frameLayout.
    return m_width > 0 && m_height > 0 && m_bytesPerRow > 0
        && int64_t(m_data.size()) >= int64_t(m_height) * int64_t(m_bytesPerRow);
}

pf::image::Image LMDataImage::ciimage() const
{
    const QImage picture = cgImageRef();
    return picture.isNull() ? pf::image::Image() : pf::image::Image::fromQImage(picture);
}

pf::image::Image LMDataImage::ciimage_raw() const
{
    // Other orders that ciimage converts, such as BGRA, give an empty image here.
    if (m_format != AV_PIX_FMT_RGBA)
        return {};
    return ciimage();
}

// The picture borrows m_data, so it must not outlive this object or be used after the data is
// replaced.
QImage LMDataImage::cgContextRef()
{
    if (m_width <= 0 || m_height <= 0 || m_bytesPerRow < m_width * 4
        || int64_t(m_data.size()) < int64_t(m_height) * int64_t(m_bytesPerRow))
        return {};
    QImage::Format format = QImage::Format_Invalid;
    if (m_format == AV_PIX_FMT_RGBA)
        format = QImage::Format_RGBA8888_Premultiplied;
    else if (m_format == AV_PIX_FMT_BGRA && Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
        format = QImage::Format_ARGB32_Premultiplied;
    if (format == QImage::Format_Invalid)
        return {};
    // Over the bytes themselves (detached from any copy that shares them), no copy.
    return QImage(reinterpret_cast<uchar*>(m_data.data()), m_width, m_height, m_bytesPerRow, format);
}

void LMDataImage::drawInImage(const std::function<void()>& block)
{
    QImage surface = cgContextRef();
    if (surface.isNull() || !block)
        return;
    // Declared after the surface and so destroyed before it: the painter is finished while its
    // picture still exists.
    pf::GraphicsContext::Focus focus(surface);
    if (QPainter* painter = focus.painter(); painter && painter->isActive()) {
        // Not flipped: the engine draws with its origin at the lower left.
        painter->translate(0, surface.height());
        painter->scale(1, -1);
    }
    // An exception ends the drawing, but what was painted before it stays in the bytes.
    try {
        block();
    } catch (...) {
    }
}

QImage LMDataImage::cgImageRef() const
{
    return cgImageForData(m_data, m_width, m_height, m_bytesPerRow, m_format);
}

QImage LMDataImage::cgImageForData(const QByteArray& data, int32_t width, int32_t height, int32_t bytesPerRow,
                                   int32_t format)
{
    if (width <= 0 || height <= 0 || bytesPerRow < width * 4
        || int64_t(data.size()) < int64_t(height) * int64_t(bytesPerRow))
        return {};
    const auto* bits = reinterpret_cast<const uchar*>(data.constData());
    // The image keeps the byte array alive for as long as it refers to it.
    auto* keep = new QByteArray(data);
    // Qt calls this when the last copy of the picture goes, so the branches that hand over keep
    // must not delete it. A QByteArray copy shares its bytes, which is why bits stays valid
    // without copying pixels.
    auto release = [](void* p) { delete static_cast<QByteArray*>(p); };
    switch (format) {
    case AV_PIX_FMT_RGBA:
        return QImage(bits, width, height, bytesPerRow, QImage::Format_RGBA8888, release, keep);
    case AV_PIX_FMT_BGRA:
        // Bytes B, G, R, A are a native 0xAARRGGBB word on little-endian hosts.
        if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN)
            return QImage(bits, width, height, bytesPerRow, QImage::Format_ARGB32, release, keep);
        break;
    default:
        break;
    }
    // The orders below are copied into a new picture, which needs no keeper; the caller's array
    // holds bits until the return.
    delete keep;
    int order[4]; // source byte offsets of R, G, B, A
    switch (format) {
    case AV_PIX_FMT_ARGB:
        // An ARGB pixel stored as 80 10 20 30 is written as 10 20 30 80.
        order[0] = 1, order[1] = 2, order[2] = 3, order[3] = 0;
        break;
    case AV_PIX_FMT_ABGR:
        order[0] = 3, order[1] = 2, order[2] = 1, order[3] = 0;
        break;
    case AV_PIX_FMT_BGRA:
        // Reached only on big-endian hosts, as the first switch has returned for BGRA on the
        // others.
        order[0] = 2, order[1] = 1, order[2] = 0, order[3] = 3;
        break;
    default:
        return {};
    }
    QImage image(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y) {
        // Stepping by the stride skips row padding: at width 100 and stride 416, 16 bytes per row
        // are passed over.
        const uchar* src = bits + size_t(y) * size_t(bytesPerRow);
        uchar* dst = image.scanLine(y);
        for (int x = 0; x < width; ++x, src += 4, dst += 4) {
            dst[0] = src[order[0]];
            dst[1] = src[order[1]];
            dst[2] = src[order[2]];
            dst[3] = src[order[3]];
        }
    }
    return image;
}

// Fills the line sizes and returns the bytes the picture needs, or -1 when the format, the size or
// the data does not allow a frame.
int LMDataImage::frameLayout(int linesizes[4]) const
{
    // The number may come from an archive: only FFmpeg's own formats are formats.
    if (m_format < 0 || m_format >= AV_PIX_FMT_NB)
        return -1;
    const AVPixelFormat format = AVPixelFormat(m_format);
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(format);
    // Hardware formats are refused because their frames refer to device surfaces, not to plain
    // bytes.
    if (!descriptor || (descriptor->flags & AV_PIX_FMT_FLAG_HWACCEL) || m_width <= 0 || m_height <= 0
        || av_image_check_size(unsigned(m_width), unsigned(m_height), 0, nullptr) < 0)
        return -1;
    if (av_image_fill_linesizes(linesizes, format, m_width) < 0)
        return -1;
    // One stride can describe only one plane. Pictures with more planes must be packed at FFmpeg's
    // own line sizes: 100x100 in YUV420P has lines of 100, 50 and 50 and needs 10000 + 2500 + 2500
    // = 15000 bytes.
    if (av_pix_fmt_count_planes(format) == 1) {
        if (m_bytesPerRow < linesizes[0])
            return -1;
        linesizes[0] = m_bytesPerRow;
    }
    const ptrdiff_t strides[4] = {linesizes[0], linesizes[1], linesizes[2], linesizes[3]};
    size_t sizes[4] = {};
    if (av_image_fill_plane_sizes(sizes, format, m_height, strides) < 0)
        return -1;
    int64_t needed = 0;
    for (size_t size : sizes) {
        // Keeps the running sum within int, so the cast on return loses nothing.
        if (size > size_t(INT_MAX) || needed + int64_t(size) > INT_MAX)
            return -1;
        needed += int64_t(size);
    }
    if (int64_t(m_data.size()) < needed)
        return -1;
    return int(needed);
}

bool LMDataImage::fillAVFrame(AVFrame* frame) const
{
    if (!frame)
        return false;
    // Comes before the checks, so a refused picture leaves an empty frame and not the previous
    // one.
    av_frame_unref(frame);
    int linesizes[4] = {};
    if (frameLayout(linesizes) < 0)
        return false;
    frame->width = m_width;
    frame->height = m_height;
    frame->format = m_format;
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i)
        frame->linesize[i] = i < 4 ? linesizes[i] : 0;
    // The frame gets bare pointers and no buffer reference: it must not outlive this image's data,
    // and it is for reading only, since other copies of the array may share these bytes.
    auto* bytes = reinterpret_cast<uint8_t*>(const_cast<char*>(m_data.constData()));
    av_image_fill_pointers(frame->data, AVPixelFormat(m_format), m_height, bytes, linesizes);
    return true;
}

void LMDataImage::cacheFromDataImage(const LMDataImage& other)
{
    try {
        // Data of equal size is copied into the present buffer, which saves an allocation for a
        // run of same-sized frames. Another size gets a fresh deep copy, and bytes already shared
        // are left alone.
        const QByteArray source = other.m_data;
        if (source.size() != m_data.size())
            m_data = QByteArray(source.constData(), source.size());
        else if (!source.isEmpty() && source.constData() != m_data.constData())
            std::memcpy(m_data.data(), source.constData(), size_t(source.size()));
        // Follows the bytes, so that if an allocation throws, the old description still goes with
        // the old data.
        m_format = other.m_format;
        m_duration = other.m_duration;
        m_width = other.m_width;
        m_height = other.m_height;
        m_bytesPerRow = other.m_bytesPerRow;
    } catch (const std::exception& e) {
        qCWarning(lcLMMedia, "exception %s", e.what());
    }
}
