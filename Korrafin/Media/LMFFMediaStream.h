// The decoder of one container stream: codec open and close under the codec lock, the
// stream's packet queue, its current frame, recent frames for reverse play, audio conversion
// on a sample clock, and picture and text subtitles.
#pragma once

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Base/LMPlacedImage.h"

#include "Core/Object.h"

#include <QString>

#include <deque>
#include <memory>
#include <vector>

class LMAssFrame;
class LMFFAudioResample;
class LMFFImage;
class LMFFMedia;

class LMFFMediaStream : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFMediaStream, pf::Object)

public:
    LMFFMediaStream(const std::shared_ptr<LMFFMedia>& media, AVStream* stream);
    ~LMFFMediaStream() override;

    std::shared_ptr<LMFFMedia> media() const { return m_media.lock(); }
    AVStream* stream() const { return m_stream; }
    // The same stream in a demuxer opened afresh over the same input.
    void setStream(AVStream* stream) { m_stream = stream; }
    bool enable() const { return m_enable; }
    void setEnable(bool enable) { m_enable = enable; }
    bool hasFrame() const { return m_hasFrame; }
    void setHasFrame(bool v) { m_hasFrame = v; }

    AVCodecContext* codecContext() const { return m_codecContext.get(); }
    int mediaType() const;
    bool isVideo() const;
    bool isAudio() const;
    bool isSubtitle() const;
    // A subtitle stream of pictures (DVD subpictures, PGS, DVB), not of text.
    bool isPictureSubtitle() const;
    bool isOpen() const;
    AVRational timebase() const;
    AVRational framebase() const;
    AVRational audioOutputTimebase() const;
    LMFFAudioFormat audioFormat() const;
    LMFFAudioFormat audioOutputFormat() const;
    int channels() const;
    int outputSamples() const;
    LMFFVideoFormat videoFormat() const;
    double sample_aspect_ratio() const;
    int64_t bitrate() const;
    int get_codec_id() const;
    QString codecName() const;
    QString language() const;
    QString getMetadataValueForKey(const QString& key) const;
    // Clockwise degrees the picture is turned for display, from the display matrix.
    int getMetadataRotate() const;
    int64_t duration() const;
    float framerate() const;
    AVFrame* frame() const { return m_frame.get(); }
    std::vector<std::shared_ptr<LMFFImage>> get_frames() const { return m_cachedFrames; }
    fftime last_audio_frame_end_time() const { return m_lastAudioFrameTime; }
    static int cache_video_frame_default_count() { return 50; }
    bool isValidAudio() const { return false; }
    LMFFAudioResample* resample() const { return m_resample.get(); }
    int64_t audio_sync_frame() const { return m_audioSyncFrame; }
    void setAudio_sync_frame(int64_t v) { m_audioSyncFrame = v; }
    const LMPlacedImage& subtitle() const { return m_subtitle; }
    std::shared_ptr<LMAssFrame> assFrame() const { return m_assFrame; }
    void setAssFrame(std::shared_ptr<LMAssFrame> frame) { m_assFrame = std::move(frame); }

    bool open();
    void close();
    // A video decoder opens on one thread and takes its threads when it first decodes; this
    // gives them back (the decoder is reopened on one thread and must be sought before use).
    void releaseDecoderThreads();
    bool holdsDecoderThreads() const { return isOpen() && isVideo() && !m_waitsForThreads; }
    void fillPalette(const uint32_t* palette);

    // Positions the stream for a target in its time base.
    void seek(int64_t time);

    // Packet queue.
    void cache_raw_packet(const AVPacket* packet);
    void cache_raw_packet_image(const std::shared_ptr<LMFFImage>& image);
    std::shared_ptr<LMFFImage> popFirstRawPacket();
    std::shared_ptr<LMFFImage> firstRawPacket() const { return m_rawPackets.empty() ? nullptr : m_rawPackets.front(); }
    bool hasPacket() const { return !m_rawPackets.empty(); }
    std::vector<std::shared_ptr<LMFFImage>> rawPackets() const { return {m_rawPackets.begin(), m_rawPackets.end()}; }
    void removeAllCachePackets();
    void auto_skip_cached_packet();
    // The place in the queue of the newest key packet shown at or before the time (stream
    // time base), -1 when none is known to be.
    qsizetype keyPacketShownBy(int64_t time) const;

    // Sends the whole packet and takes what it yields; answers whether a frame came out.
    bool decodePacket(const AVPacket* packet);
    // One decoder call: sends the packet (when given) and takes one frame.
    bool decodePacket(const AVPacket* packet, AVFrame* frame);
    // Takes a frame the decoder still holds from earlier input; answers whether one came.
    bool receivePendingFrame();
    // At the end of the input: lets the decoder give out what it still holds. Answers whether
    // a frame came out.
    bool drainDecoder();

    void cache_video_frame_to_list(AVFrame* frame);
    void copyFrameAttrsToCurrentFrame(const AVFrame* frame);
    // The picture decoded before the current one becomes current again, and the current one
    // waits for the next forwarding (a time between two pictures shows the earlier one).
    // Answers NO, changing nothing, when there is no earlier picture since the last seek.
    bool stepBack();
    // Makes the picture kept by stepBack current; answers whether there was one.
    bool takeAheadFrame();
    // The packets carry times the media made up in decode order: pictures are timed by
    // counting them from the key packet where decoding started.
    void setCountsFrameTimes() { m_countsFrameTimes = true; }

    // Takes n output sample frames from the resampler into the buffer.
    int readSample(void* buffer, int n);
    void setAudioResampleChannels(int channels);

    // A frame's span in the stream time base, for the frame-for-a-time test.
    int64_t frameDuration(const AVFrame* frame) const;

private:
    enum class ReceiveMode { One, All };
    bool receiveFrames(ReceiveMode mode, int64_t packetTime);
    void handleAudioFrame(AVFrame* frame, int64_t& packetTime, int64_t& sampleOffset);
    bool decodeSubtitlePacket(const AVPacket* packet);
    void resetCurrentFrame(int64_t time);
    bool openDecoder(bool threaded);
    void takeDecoderThreads();

    std::weak_ptr<LMFFMedia> m_media;
    AVStream* m_stream = nullptr;
    lmff::CodecContextPtr m_codecContext;
    bool m_enable = false;
    bool m_hasFrame = false;
    bool m_outputPending = false;
    bool m_draining = false;
    bool m_waitsForThreads = false;
    lmff::FramePtr m_frame;
    lmff::FramePtr m_previousFrame;
    lmff::FramePtr m_aheadFrame;
    bool m_countsFrameTimes = false;
    // The made-up time of the first packet decoded since the last seek, its duration, and the
    // pictures counted since.
    int64_t m_countStart = AV_NOPTS_VALUE;
    int64_t m_countStep = 0;
    int64_t m_countedFrames = 0;
    std::deque<std::shared_ptr<LMFFImage>> m_rawPackets;
    std::vector<std::shared_ptr<LMFFImage>> m_cachedFrames;
    std::shared_ptr<LMFFAudioResample> m_resample;
    int64_t m_audioSyncFrame = 0;
    fftime m_lastAudioFrameTime = 0;
    LMPlacedImage m_subtitle;
    std::shared_ptr<LMAssFrame> m_assFrame;
    std::vector<uint8_t> m_paletteExtradata;
};
