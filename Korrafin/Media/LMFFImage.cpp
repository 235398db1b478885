/*
 * Wraps a decoded frame or a raw packet, keeps track of whether it must be released, and turns
 * frame pixels into other forms. A YUV frame is first packed without row padding by
 * get_cached_yuv_image(), then split into planes by fillYUVData() and converted pixel by pixel in
 * get_yuv_ciimage(). Other conversions go through convertFrame(), which keeps one scaler in the
 * object and reuses it between calls.
 */
#include "Korrafin/Media/LMFFImage.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Image/LMDataImage.h"

#include "ImageFilter/Scaler.h"

#include <algorithm>
#include <cstring>

LMFFImage::LMFFImage() = default;

LMFFImage::~LMFFImage()
{
    // A borrowed frame stays with its owner; freeing it here would release it twice.
    if (m_isOwned) {
        if (m_frame)
            av_frame_free(&m_frame);
    }
    // The packet shell is always ours; its data reference only when owned.
    if (m_packet) {
        // av_packet_free() drops the reference in buf, so it is cleared first when that reference
        // is not ours.
        if (!m_isOwned)
            m_packet->buf = nullptr;
        av_packet_free(&m_packet);
    }
    // Does nothing when no conversion ever made a scaler.
    sws_freeContext(m_scaler);
}

std::shared_ptr<LMFFImage> LMFFImage::imageWithFrame(AVFrame* frame)
{
    return imageWithFrame(frame, false);
}

std::shared_ptr<LMFFImage> LMFFImage::imageWithFrame(AVFrame* frame, bool owned)
{
    auto image = std::make_shared<LMFFImage>();
    image->m_frame = frame;
    image->m_isOwned = owned;
    return image;
}

std::shared_ptr<LMFFImage> LMFFImage::imageWithEmptyFrame()
{
    // If the allocation fails the image holds a null frame, which the pixel methods check for.
    return imageWithFrame(av_frame_alloc(), true);
}

std::shared_ptr<LMFFImage> LMFFImage::imageWithPacket(const AVPacket* packet)
{
    auto image = std::make_shared<LMFFImage>();
    image->m_isPacket = true;
    image->m_packet = av_packet_alloc();
    // Without a packet, or when referencing fails, the image is still a packet image but stays
    // unowned and empty.
    if (packet && image->m_packet && av_packet_ref(image->m_packet, packet) == 0)
        image->m_isOwned = true;
    return image;
}

QSize LMFFImage::image_size() const
{
    return m_frame ? QSize(m_frame->width, m_frame->height) : QSize(0, 0);
}

bool LMFFImage::isKeyPacket() const
{
    return m_isPacket && m_packet && (m_packet->flags & AV_PKT_FLAG_KEY);
}

fftime LMFFImage::get_image_display_in_movie_time() const
{
    if (!m_isPacket || !m_packet)
        return kLMNoTime;
    // The decoding time stands in when there is no presentation time; with neither, the offset
    // alone is the answer.
    const int64_t t = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
    if (t == AV_NOPTS_VALUE)
        return get_pkt_offset_time();
    // For example pts 90000 in a 1/90000 time base is 1000000 microseconds; with a display time of
    // 500000 and an offset of 200000 the result is 1300000.
    return get_pkt_offset_time() + av_rescale_q(t, m_timeBase, AVRational{1, 1000000});
}

bool LMFFImage::alloc_frame_image_buffer()
{
    // The frame's format and size must be set before this. Rows are aligned, so linesize can
    // exceed the bytes of a row.
    return m_frame && av_frame_get_buffer(m_frame, 32) >= 0;
}

std::shared_ptr<LMDataImage> LMFFImage::get_rgba_image() const
{
    // A linesize of 0 or less is refused, since the byte count below is rows times linesize.
    if (!m_frame || m_frame->format != AV_PIX_FMT_RGBA || !m_frame->data[0] || m_frame->linesize[0] <= 0)
        return {};
    auto image = std::make_shared<LMDataImage>();
    image->setWidth(m_frame->width);
    image->setHeight(m_frame->height);
    image->setFormat(m_frame->format);
    image->setBytes_per_row(m_frame->linesize[0]);
    image->setData(QByteArray::fromRawData(reinterpret_cast<const char*>(m_frame->data[0]),
                                           qsizetype(m_frame->linesize[0]) * m_frame->height));
    return image;
}

std::shared_ptr<LMDataImage> LMFFImage::get_cached_yuv_image() const
{
    if (!m_frame || m_frame->format != AV_PIX_FMT_YUV420P || !m_frame->data[0] || m_frame->linesize[0] <= 0)
        return {};
    const int w = m_frame->width;
    const int h = m_frame->height;
    auto image = std::make_shared<LMDataImage>();
    image->setWidth(w);
    image->setHeight(h);
    image->setFormat(AV_PIX_FMT_YUV420P);
    image->setBytes_per_row(w);
    // More than the planes need, with the rest left zero: 4 x 2 pixels get 16 bytes, of which Y
    // takes 8 and the chroma planes 2 each.
    QByteArray data(qsizetype(2) * w * h, '\0');
    char* dst = data.data();
    // Rows are copied one at a time because the frame's may carry padding, while the packed copy
    // has none.
    for (int y = 0; y < h; ++y, dst += w)
        std::memcpy(dst, m_frame->data[0] + size_t(y) * size_t(m_frame->linesize[0]), size_t(w));
    for (int plane = 1; plane <= 2; ++plane) {
        // Halves round down, so a 5 x 3 picture keeps 2 x 1 samples per chroma plane, the same
        // layout fillYUVData() works out.
        for (int y = 0; y < h / 2; ++y, dst += w / 2)
            std::memcpy(dst, m_frame->data[plane] + size_t(y) * size_t(m_frame->linesize[plane]), size_t(w / 2));
    }
    image->setData(data);
    return image;
}

void LMFFImage::fillYUVData(const LMDataImage& image, int widths[3], int heights[3], const uint8_t* bytes[3])
{
    const int w = image.width();
    const int h = image.height();
    widths[0] = w, widths[1] = w / 2, widths[2] = w / 2;
    heights[0] = h, heights[1] = h / 2, heights[2] = h / 2;
    const QByteArray data = image.data();
    // Counted in 64 bits so that large sizes do not overflow: 4 x 2 pixels need 8 + 2 * 2 * 1 = 12
    // bytes.
    const int64_t needed = int64_t(w) * h + 2 * int64_t(w / 2) * (h / 2);
    if (int64_t(data.size()) < needed || w <= 0 || h <= 0) {
        bytes[0] = bytes[1] = bytes[2] = nullptr;
        return;
    }
    // The addresses point into the image's shared bytes, so they hold only while the image lives
    // and its data is not replaced.
    const auto* base = reinterpret_cast<const uint8_t*>(image.data().constData());
    bytes[0] = base;
    bytes[1] = base + size_t(w) * size_t(h);
    bytes[2] = bytes[1] + size_t(w / 2) * size_t(h / 2);
}

QImage LMFFImage::get_yuv_ciimage() const
{
    const std::shared_ptr<LMDataImage> yuv = get_cached_yuv_image();
    if (!yuv)
        return {};
    int widths[3], heights[3];
    const uint8_t* planes[3];
    fillYUVData(*yuv, widths, heights, planes);
    if (!planes[0])
        return {};
    const int w = yuv->width();
    const int h = yuv->height();
    // Odd sizes: the last row and column take the nearest chroma that exists.
    const int cw = std::max(widths[1], 1);
    const int ch = std::max(heights[1], 1);
    QImage image(w, h, QImage::Format_RGBA8888);
    // The fraction is dropped and the value bounded; without the bound a sum above 255 would wrap
    // round to a dark value.
    auto clamp = [](double v) { return uchar(std::clamp(int(v), 0, 255)); };
    for (int i = 0; i < h; ++i) {
        uchar* dst = image.scanLine(i);
        const int ci = std::min(i / 2, ch - 1);
        for (int j = 0; j < w; ++j, dst += 4) {
            // With 5 columns a chroma row has 2 samples, so column 4 would ask for sample 2 and
            // takes sample 1 instead.
            const int cj = std::min(j / 2, cw - 1);
            const double y = planes[0][size_t(i) * size_t(w) + size_t(j)];
            // Stored chroma is centred on 128. A picture one pixel wide or high has no chroma
            // samples and comes out grey.
            const double u = widths[1] > 0 && heights[1] > 0 ? planes[1][size_t(ci) * size_t(widths[1]) + size_t(cj)] - 128.0 : 0;
            const double v = widths[2] > 0 && heights[2] > 0 ? planes[2][size_t(ci) * size_t(widths[2]) + size_t(cj)] - 128.0 : 0;
            // With y 100, Cb 128 and Cr 228, u is 0 and v is 100, which gives red 240, green 28
            // and blue 100.
            dst[0] = clamp(y + 1.402 * v);
            dst[1] = clamp(y - 0.344 * u - 0.714 * v);
            dst[2] = clamp(y + 1.772 * u);
            dst[3] = 255;
        }
    }
    return image;
}

void LMFFImage::convertFrameTo(AVFrame* destination)
{
    convertFrame(m_frame, destination);
}

void LMFFImage::convertFrame(const AVFrame* source, AVFrame* destination)
{
    // Unusable frames on either side leave the destination as it was, and the caller is not told.
    if (!source || !source->data[0] || !sws_isSupportedInput(AVPixelFormat(source->format)))
        return;
    if (!destination || !destination->data[0] || !sws_isSupportedOutput(AVPixelFormat(destination->format)))
        return;
    // Returns the old scaler when sizes and formats match, else frees it and makes another, so the
    // result must replace m_scaler even when it is null.
    m_scaler = sws_getCachedContext(m_scaler, source->width, source->height, AVPixelFormat(source->format),
                                    destination->width, destination->height, AVPixelFormat(destination->format),
                                    SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return;
    // The whole source goes in as one slice; the picture is resized if the two frames differ in
    // size.
    sws_scale(m_scaler, source->data, source->linesize, 0, source->height, destination->data, destination->linesize);
}

void LMFFImage::convertColorSpaceToBitmapContext(LMDataImage& image)
{
    if (!image.isImageValid())
        return;
    // Only 4 bytes a pixel fit, and every row must hold them: the scaler reads and writes
    // whole rows.
    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(AVPixelFormat(image.format()));
    // A width of 100 needs rows of at least 400 bytes.
    if (!descriptor || av_get_bits_per_pixel(descriptor) != 32
        || int64_t(image.bytes_per_row()) < int64_t(image.width()) * 4)
        return;
    // These frames only describe buffers held elsewhere; no pixels are allocated for them.
    lmff::FramePtr source = lmff::makeFrame();
    lmff::FramePtr destination = lmff::makeFrame();
    // Room for the scaler's overrun past the last row, given back afterwards.
    QByteArray converted(image.data().constData(), image.data().size());
    const qsizetype size = converted.size();
    // Resizing can move the buffer, so its address is taken only after this.
    converted.resize(size + pf::image::scaler::kRowOverrun);
    const auto* bytes = reinterpret_cast<const uint8_t*>(image.data().constData());
    // Equal sizes on both sides mean only the pixel format changes, and the shared row length
    // keeps the layout.
    source->width = destination->width = image.width();
    source->height = destination->height = image.height();
    source->format = image.format();
    destination->format = AV_PIX_FMT_RGBA;
    source->data[0] = const_cast<uint8_t*>(bytes);
    source->linesize[0] = image.bytes_per_row();
    destination->data[0] = reinterpret_cast<uint8_t*>(converted.data());
    destination->linesize[0] = image.bytes_per_row();
    convertFrame(source.get(), destination.get());
    // The byte arrays own the pixels, so the frames let go of them before they are freed.
    source->data[0] = nullptr;
    destination->data[0] = nullptr;
    converted.truncate(size);
    image.setFormat(AV_PIX_FMT_RGBA);
    image.setData(converted);
}
