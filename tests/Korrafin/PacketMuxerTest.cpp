/*
 * Tests stream copying: encoded packets are read from a fixture, passed through
 * LMFFMovieStreamOutput without re-encoding, and found again by probing the written file. The
 * working order is copyOutputStream for the streams wanted, startOutput for the header,
 * writeRawPacket for the packets, then stopOutput, and only after that a probe. Between writes the
 * tests watch write_pts, which each output stream keeps for itself in its own time base. From it
 * they tell whether a packet was written, shifted or dropped, and the probe then confirms this
 * from the file.
 */
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMFFMovieStreamOutput.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "MediaFixtures.h"
#include "StreamCopyTestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

using streamcopytest::probePackets;
using streamcopytest::probeStreams;

namespace {

// A packet image holding a copy of the source packet with the given times (its own time base).
std::shared_ptr<LMFFImage> packetAt(const AVPacket* model, AVRational timeBase, int64_t dts, int64_t pts)
{
    // Both times are counted in timeBase, so the image must carry that base too: 48000 means one
    // second only together with 1/48000.
    auto image = LMFFImage::imageWithPacket(model);
    image->getPacket()->dts = dts;
    image->getPacket()->pts = pts;
    image->setTime_base(timeBase);
    return image;
}

// The first packet of the kind from the source, with its stream.
lmff::PacketPtr firstPacketOf(LMMediaSource& source, AVMediaType type, AVStream** stream)
{
    // Reading goes on from wherever the demuxer stands, and packets of other kinds on the way are
    // lost to later callers. At the end of the file the result is null and *stream is left
    // untouched.
    lmff::PacketPtr packet = lmff::makePacket();
    while (av_read_frame(source.formatContext(), packet.get()) >= 0) {
        AVStream* s = source.formatContext()->streams[packet->stream_index];
        if (s->codecpar->codec_type == type) {
            *stream = s;
            return packet;
        }
        // av_read_frame does not release what the packet held before, so each skipped packet would
        // leak without this.
        av_packet_unref(packet.get());
    }
    return nullptr;
}

} // namespace

TEST(PacketMuxer, CopiesAWholeFilePacketByPacket)
{
    const QString sourcePath = mediafixtures::videoAudioChapters();
    auto source = LMMediaSource::mediaWithPath(sourcePath);
    ASSERT_TRUE(source->open());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("copy.mp4"));
    auto output = LMFFMovieStreamOutput::outputWithPath(out);
    EXPECT_FALSE(output->isMovieOpen());

    // Keyed by the source's stream index, so that a packet's stream_index finds its output stream
    // directly.
    std::map<int, std::shared_ptr<LMFFMovieStream>> streams;
    for (unsigned i = 0; i < source->formatContext()->nb_streams; ++i)
        streams[int(i)] = output->copyOutputStream(source->formatContext()->streams[i]);
    // Nothing opened the movie explicitly: copying the first stream does it.
    EXPECT_TRUE(output->isMovieOpen());
    ASSERT_TRUE(streams[0] && streams[1]);
    EXPECT_TRUE(streams[0]->isVideo());
    EXPECT_FALSE(streams[1]->isVideo());
    ASSERT_TRUE(output->startOutput());
    // Streams cannot join once the header is out.
    EXPECT_EQ(output->copyOutputStream(source->formatContext()->streams[0]), nullptr);

    int written = 0;
    while (auto image = source->av_read_frame_image()) {
        // An image with no packet, or with an empty one, ends the reading.
        if (!image->getPacket() || !image->getPacket()->size)
            break;
        const int index = image->getPacket()->stream_index;
        // The packet's times are still in the source stream's units, and the output needs this
        // base to convert them to its own.
        image->setTime_base(source->formatContext()->streams[index]->time_base);
        const int size = image->getPacket()->size;
        output->writeRawPacket(image, streams[index]);
        // The image keeps its own packet.
        ASSERT_EQ(image->getPacket()->size, size);
        ++written;
    }
    EXPECT_TRUE(output->video_write_started());
    // An MP4's index is normally written when the file is finished, so probing has to wait for
    // this call.
    output->stopOutput();
    EXPECT_FALSE(output->isMovieOpen());

    // The video alone makes 100 packets, so a higher count shows that sound was written as well.
    ASSERT_GT(written, 100);
    EXPECT_EQ(probeStreams(out, QStringLiteral("stream=codec_name")), QStringList({ "h264", "aac" }));
    EXPECT_EQ(mediafixtures::ffprobeFrameCount(out), 100);
    const auto video = probePackets(out, QStringLiteral("v:0"));
    ASSERT_EQ(video.size(), 100u);
    EXPECT_EQ(video.front().pts, 0.0);
    EXPECT_EQ(video.front().dts, 0.0);
    // Decode times must rise strictly; presentation times may step back where frames are
    // reordered, so they are not compared here.
    for (size_t i = 1; i < video.size(); ++i)
        ASSERT_GT(video[i].dts, video[i - 1].dts) << i;
    EXPECT_EQ(probePackets(out, QStringLiteral("a:0")).size(), probePackets(sourcePath, QStringLiteral("a:0")).size());
}

TEST(PacketMuxer, KeepsDecodeTimesIncreasing)
{
    auto source = LMMediaSource::mediaWithPath(mediafixtures::videoAudioChapters());
    ASSERT_TRUE(source->open());
    AVStream* videoSource = nullptr;
    AVStream* audioSource = nullptr;
    // Both calls share one demuxer position, so the audio packet is the first one after the video
    // packet. Its real time does not matter, because packetAt replaces it.
    const auto videoPacket = firstPacketOf(*source, AVMEDIA_TYPE_VIDEO, &videoSource);
    const auto audioPacket = firstPacketOf(*source, AVMEDIA_TYPE_AUDIO, &audioSource);
    ASSERT_TRUE(videoPacket && audioPacket);

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("times.mkv"));
    auto output = LMFFMovieStreamOutput::outputWithPath(out);
    auto video = output->copyOutputStream(videoSource);
    auto audio = output->copyOutputStream(audioSource);
    ASSERT_TRUE(video && audio);
    ASSERT_TRUE(output->startOutput());
    // Matroska counts in milliseconds; so do these packets.
    ASSERT_EQ(av_cmp_q(video->stream()->time_base, AVRational { 1, 1000 }), 0);
    const AVRational ms { 1, 1000 };

    struct Step {
        bool isVideo;
        int64_t dts;
        // The stream's write_pts after this step; an unchanged value means the packet was dropped.
        int64_t expectedWritePts;
    };
    // The two kinds follow different rules. Video is never dropped: 520 after 540 becomes 541, and
    // a packet without a time becomes 542. Audio that goes back (150 after 200) or has no time is
    // dropped, while an equal time moves on to 201. Audio at 100 is accepted after video at 542,
    // since each stream is compared only with itself. That leaves four video packets and three
    // audio packets in the file.
    const Step steps[] = {
        { true, 500, 500 }, // the first video packet (written at 0 all the same)
        { true, 540, 540 }, { true, 520, 541 }, // video going back: one tick after the last
        { true, AV_NOPTS_VALUE, 542 }, { false, 100, 100 }, { false, 200, 200 },
        { false, 150, 200 }, // audio going back: dropped
        { false, AV_NOPTS_VALUE, 200 }, { false, 200, 201 }, // the same time again: one tick later
    };
    for (const auto& step : steps) {
        auto image = packetAt(step.isVideo ? videoPacket.get() : audioPacket.get(), ms, step.dts, step.dts);
        const auto& stream = step.isVideo ? video : audio;
        output->writeRawPacket(image, stream);
        EXPECT_EQ(stream->write_pts(), step.expectedWritePts) << step.dts;
    }
    output->stopOutput();

    const auto videoPackets = probePackets(out, QStringLiteral("v:0"));
    // Matroska keeps presentation times only: each packet's is at least its decode time.
    ASSERT_EQ(videoPackets.size(), 4u);
    // The first packet is stored at 0 although its write_pts was 500; the next ones keep their own
    // times and are not shifted by 500.
    EXPECT_EQ(videoPackets[0].pts, 0.0);
    EXPECT_NEAR(videoPackets[1].pts, 0.540, 1e-6);
    EXPECT_NEAR(videoPackets[2].pts, 0.541, 1e-6);
    const auto audioPackets = probePackets(out, QStringLiteral("a:0"));
    ASSERT_EQ(audioPackets.size(), 3u);
    EXPECT_NEAR(audioPackets[0].pts, 0.100, 1e-6);
    EXPECT_NEAR(audioPackets[1].pts, 0.200, 1e-6);
    EXPECT_NEAR(audioPackets[2].pts, 0.201, 1e-6);
}

TEST(PacketMuxer, PacketTimesMoveByTheImageOffset)
{
    auto source = LMMediaSource::mediaWithPath(mediafixtures::videoAudioChapters());
    ASSERT_TRUE(source->open());
    AVStream* audioSource = nullptr;
    const auto audioPacket = firstPacketOf(*source, AVMEDIA_TYPE_AUDIO, &audioSource);
    ASSERT_TRUE(audioPacket);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("offset.mka"));
    auto output = LMFFMovieStreamOutput::outputWithPath(out);
    auto audio = output->copyOutputStream(audioSource);
    ASSERT_TRUE(audio && output->startOutput());

    // Half a second (microseconds) of a time base of 1/48000 becomes 500 ms; negative times
    // stop at 0.
    auto image = packetAt(audioPacket.get(), AVRational { 1, 48000 }, 48000, 48000);
    // 48000 ticks are 1000 ms and the display time adds 500 ms, which gives 1500.
    image->setPkt_display_time(500000);
    output->writeRawPacket(image, audio);
    EXPECT_EQ(audio->write_pts(), 1500);
    auto early = packetAt(audioPacket.get(), AVRational { 1, 48000 }, 96000, 96000);
    // This offset is subtracted: 2000 ms less 10000 ms is negative and stops at 0. That lies
    // before 1500, so the audio packet is dropped and write_pts stays.
    early->setPkt_time_offset(10000000);
    output->writeRawPacket(early, audio);
    EXPECT_EQ(audio->write_pts(), 1500);
    output->stopOutput();
    const auto packets = probePackets(out, QStringLiteral("a:0"));
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_NEAR(packets[0].pts, 1.5, 1e-6);
}

TEST(PacketMuxer, RefusesWhatItCannotWrite)
{
    auto source = LMMediaSource::mediaWithPath(mediafixtures::videoAudioChapters());
    ASSERT_TRUE(source->open());
    AVStream* audioSource = source->formatContext()->streams[1];
    QTemporaryDir dir;

    // No muxer for the name, and a container that needs no file.
    auto unknown = LMFFMovieStreamOutput::outputWithPath(dir.filePath(QStringLiteral("a.nosuchcontainer")));
    EXPECT_EQ(unknown->copyOutputStream(audioSource), nullptr);
    EXPECT_FALSE(unknown->isMovieOpen());
    EXPECT_FALSE(unknown->startOutput());
    // Stopping an output that never opened has to be harmless.
    unknown->stopOutput();
    auto pictures = LMFFMovieStreamOutput::outputWithPath(dir.filePath(QStringLiteral("p%03d.png")));
    // Here the muxer is found and the output is created; it is only the start that fails.
    EXPECT_TRUE(pictures->createMovieOutput());
    EXPECT_FALSE(pictures->startOutput());
    EXPECT_EQ(pictures->copyOutputStream(nullptr), nullptr);

    // Packets before the header, and streams of another output, are left alone.
    const QString out = dir.filePath(QStringLiteral("early.mka"));
    auto output = LMFFMovieStreamOutput::outputWithPath(out);
    auto other = LMFFMovieStreamOutput::outputWithPath(dir.filePath(QStringLiteral("other.mka")));
    auto audio = output->copyOutputStream(audioSource);
    auto foreign = other->copyOutputStream(audioSource);
    ASSERT_TRUE(audio && foreign);
    auto packet = source->av_read_frame_image();
    ASSERT_TRUE(packet && packet->getPacket());
    packet->setTime_base(AVRational { 1, 1000 });
    // A time other than 0 makes a wrongly accepted packet visible, as write_pts would then leave
    // 0. The packet may be of either kind, since it must never reach the file.
    packet->getPacket()->dts = packet->getPacket()->pts = 100;
    output->writeRawPacket(packet, audio);
    EXPECT_EQ(audio->write_pts(), 0);
    ASSERT_TRUE(output->startOutput());
    output->writeRawPacket(packet, foreign);
    EXPECT_EQ(foreign->write_pts(), 0);
    output->writeRawPacket(LMFFImage::imageWithEmptyFrame(), audio);
    output->writeRawPacket(packet, nullptr);
    EXPECT_EQ(audio->write_pts(), 0);
    output->stopOutput();
    // A second stop must do nothing.
    output->stopOutput();
    // The header alone creates the file, even though no packet follows.
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(probePackets(out, QStringLiteral("a:0")).empty());
}

TEST(PacketMuxer, RingtoneNamesAreWrittenAsM4a)
{
    auto source = LMMediaSource::mediaWithPath(mediafixtures::audioOnly());
    ASSERT_TRUE(source->open());
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("tone.m4r"));
    auto output = LMFFMovieStreamOutput::outputWithPath(out);
    auto audio = output->copyOutputStream(source->formatContext()->streams[0]);
    ASSERT_TRUE(audio);
    // "ipod" is FFmpeg's name for its M4A muxer. It is already chosen once a stream has been
    // copied, before the header is written.
    EXPECT_STREQ(output->formatContext()->oformat->name, "ipod");
    ASSERT_TRUE(output->startOutput());
    // Packets clamped to the same time as the one before are left out.
    int written = 0;
    while (auto image = source->av_read_frame_image()) {
        image->setTime_base(source->formatContext()->streams[0]->time_base);
        const int64_t before = audio->write_pts();
        output->writeRawPacket(image, audio);
        // A changed write_pts is the sign that the packet was written, and the probe below must
        // find exactly as many.
        written += audio->write_pts() != before ? 1 : 0;
    }
    EXPECT_GT(written, 90);
    output->stopOutput();
    EXPECT_EQ(int(probePackets(out, QStringLiteral("a:0")).size()), written);
    EXPECT_EQ(probeStreams(out, QStringLiteral("stream=codec_name")), QStringList({ "aac" }));
}
