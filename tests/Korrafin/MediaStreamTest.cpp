/*
 * Builds streams by hand, without a file, to check how a media stream picks its frame rate and
 * limits its packet queue. Each test makes a format context just to own one AVStream, sets the
 * fields that matter and wraps the stream. The last checks cover the images that carry packets.
 */
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMediaStream.h"

#include <gtest/gtest.h>

namespace {

// Frees the streams along with their context, so the context has to outlive the wrappers around
// them.
struct FormatContextDeleter {
    void operator()(AVFormatContext* c) const { avformat_free_context(c); }
};

} // namespace

TEST(MediaStream, FrameRateRule)
{
    std::unique_ptr<AVFormatContext, FormatContextDeleter> context(avformat_alloc_context());
    AVStream* stream = avformat_new_stream(context.get(), nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    // 30000/1001 gives 29.97, yet the nearly equal 2997/100 gives 29. At 60000/1001 the average
    // decides: 24 stays 24, 60 becomes 30. With neither rate set the result is 30.
    struct Case {
        AVRational real;
        AVRational average;
        float expected;
    } cases[] = {
        {{25, 1}, {0, 0}, 25.0f},           {{30000, 1001}, {0, 0}, 29.97f}, {{24000, 1001}, {0, 0}, 23.97f},
        {{2997, 100}, {0, 0}, 29.0f},       {{60000, 1001}, {24, 1}, 24.0f}, {{60000, 1001}, {60, 1}, 30.0f},
        {{0, 0}, {0, 0}, 30.0f},
    };
    for (const Case& c : cases) {
        stream->r_frame_rate = c.real;
        stream->avg_frame_rate = c.average;
        LMFFMediaStream s(nullptr, stream);
        EXPECT_FLOAT_EQ(s.framerate(), c.expected) << c.real.num << "/" << c.real.den;
        EXPECT_TRUE(s.isVideo());
        EXPECT_EQ(s.audioFormat().sample_fmt, -1);
        EXPECT_FALSE(s.isOpen());
    }
}

TEST(MediaStream, PacketQueueDropsItsOldestHundredPastAThousand)
{
    std::unique_ptr<AVFormatContext, FormatContextDeleter> context(avformat_alloc_context());
    AVStream* stream = avformat_new_stream(context.get(), nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->time_base = AVRational{1, 48000};
    LMFFMediaStream s(nullptr, stream);
    lmff::PacketPtr packet = lmff::makePacket();
    ASSERT_EQ(av_new_packet(packet.get(), 4), 0);
    for (int i = 0; i < 1001; ++i) {
        packet->pts = i;
        s.cache_raw_packet(packet.get());
    }
    const auto queued = s.rawPackets();
    // The 1001st packet costs the queue its oldest 100: 1001 - 100 = 901, and pts 0 to 99 are
    // gone. Since one packet is reused for all, this also shows that entries keep their own pts.
    ASSERT_EQ(queued.size(), 901u);
    EXPECT_EQ(queued.front()->getPacket()->pts, 100);
    EXPECT_EQ(queued.front()->time_base().den, 48000);
    EXPECT_EQ(s.popFirstRawPacket()->getPacket()->pts, 100);
    s.removeAllCachePackets();
    EXPECT_FALSE(s.hasPacket());
    // Popping an empty queue gives null.
    EXPECT_FALSE(s.popFirstRawPacket());

    // Packet images own a reference of their own.
    auto image = LMFFImage::imageWithPacket(packet.get());
    av_packet_unref(packet.get());
    EXPECT_EQ(image->getPacket()->size, 4);
    EXPECT_TRUE(LMFFImage::imageWithPacket(nullptr)->isPacket());
    EXPECT_FALSE(LMFFImage::imageWithPacket(nullptr)->isKeyPacket());
    EXPECT_FALSE(LMFFImage::imageWithEmptyFrame()->isPacket());
}
