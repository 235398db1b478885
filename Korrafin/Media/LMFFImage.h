// One decoded frame or one raw packet with its timing, handed out by decoding and stream
// copy. A frame image made over a stream's current frame borrows it until that stream
// decodes again.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QImage>
#include <QSize>

#include <memory>

extern "C" {
#include <libavutil/rational.h>
}

struct AVFrame;
struct AVPacket;
struct SwsContext;
class LMDataImage;

class LMFFImage : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFImage, pf::Object)

public:
    LMFFImage();
    ~LMFFImage() override;

    // A frame image that borrows the frame (not owned).
    static std::shared_ptr<LMFFImage> imageWithFrame(AVFrame* frame);
    static std::shared_ptr<LMFFImage> imageWithFrame(AVFrame* frame, bool owned);
    // A newly allocated, owned, empty frame.
    static std::shared_ptr<LMFFImage> imageWithEmptyFrame();
    // A packet image holding its own reference of the packet; with nil, an empty packet.
    static std::shared_ptr<LMFFImage> imageWithPacket(const AVPacket* packet);

    AVFrame* getFrame() const { return m_frame; }
    AVPacket* getPacket() const { return m_isPacket ? m_packet : nullptr; }
    bool isPacket() const { return m_isPacket; }
    bool isOwned() const { return m_isOwned; }
    QSize image_size() const;
    bool isKeyPacket() const;

    AVRational time_base() const { return m_timeBase; }
    void setTime_base(AVRational tb) { m_timeBase = tb; }
    fftime pkt_time_offset() const { return m_pktTimeOffset; }
    void setPkt_time_offset(fftime t) { m_pktTimeOffset = t; }
    fftime pkt_display_time() const { return m_pktDisplayTime; }
    void setPkt_display_time(fftime t) { m_pktDisplayTime = t; }

    void set_movie_real_start_time(fftime t) { m_pktDisplayTime -= t; }
    fftime get_pkt_offset_time() const { return m_pktDisplayTime - m_pktTimeOffset; }
    // The packet's place on the movie timeline (packet images only; kLMNoTime otherwise).
    fftime get_image_display_in_movie_time() const;

    // Pixels.
    bool alloc_frame_image_buffer();
    // An RGBA data image over the frame's pixels (no copy; valid while the frame lives).
    std::shared_ptr<LMDataImage> get_rgba_image() const;
    // A packed copy of a YUV 4:2:0 frame: Y plane, then Cb and Cr.
    std::shared_ptr<LMDataImage> get_cached_yuv_image() const;
    // Plane widths, heights and addresses of a packed YUV data image; all addresses nil when
    // the data is too short.
    static void fillYUVData(const LMDataImage& image, int widths[3], int heights[3], const uint8_t* bytes[3]);
    // The frame converted to RGBA through the packed YUV copy.
    QImage get_yuv_ciimage() const;
    void convertFrameTo(AVFrame* destination);
    void convertFrame(const AVFrame* source, AVFrame* destination);
    // Converts a 4-byte-per-pixel data image to RGBA in a copy of its bytes.
    void convertColorSpaceToBitmapContext(LMDataImage& image);

private:
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    bool m_isPacket = false;
    bool m_isOwned = false;
    AVRational m_timeBase{1, 1000000};
    fftime m_pktTimeOffset = 0;
    fftime m_pktDisplayTime = 0;
    SwsContext* m_scaler = nullptr;
};
