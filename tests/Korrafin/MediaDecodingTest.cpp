/*
 * Runs LMFFMedia over short generated clips and checks the frames, packets, samples and subtitles
 * that come out against times, counts and tones known from the way the clips were made. Media
 * calls take microseconds, while frame and packet stamps count in the stream's timebase, so the
 * video checks pass through seconds(). Reading moves a media forward, which is why tests seek to a
 * known place before they read and why the order of the calls matters. Sound is read through
 * readAudio(), which clears its buffer before each block because readSample() adds to what is
 * there.
 */
#include "MediaFixtures.h"

#include "Korrafin/Audio/LMFFAudioResample.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMAssFrame.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Media/LMSubtitleSource.h"

#include <QImage>
#include <QTransform>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace mediafixtures;

namespace {

// With a timebase of 1/1000, for instance, t = 10480 gives 10.48. The result is a rounded double,
// hence the comparisons with a margin of 1e-6.
double seconds(const std::shared_ptr<LMFFMediaStream>& stream, int64_t t)
{
    return double(t) * av_q2d(stream->timebase());
}

// Reads the media's audio in blocks until `total` frames; answers the interleaved stereo
// samples.
std::vector<float> readAudio(LMFFMedia& media, int total, int block = 1024)
{
    std::vector<float> all;
    std::vector<float> buffer(size_t(2) * size_t(block));
    for (int done = 0; done < total; done += block) {
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        // ASSERT_TRUE cannot stand here, since it returns without a value and this function has to
        // return a vector. A failed read is recorded and the loop goes on.
        EXPECT_TRUE(media.readSample(buffer.data(), block));
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    return all;
}

} // namespace

TEST(MediaDecoding, SeekOnTwoSecondGopAnswersTheFrameCoveringTheTime)
{
    const auto medias = mediasOf(gopTwoSeconds());
    ASSERT_EQ(medias.size(), 1u);
    auto media = medias[0];
    auto vs = media->videoStream();
    ASSERT_TRUE(vs);

    // The clip has a keyframe every 50 frames at 25 fps, so every 2 s. Decoding towards 10.5 s has
    // to begin at the keyframe before it.
    media->seek(10500000);
    // The queue starts at the keyframe at 10 s.
    const auto queued = vs->rawPackets();
    ASSERT_FALSE(queued.empty());
    EXPECT_TRUE(queued.front()->isKeyPacket());
    EXPECT_NEAR(seconds(vs, queued.front()->getPacket()->pts), 10.0, 1e-6);

    auto image = media->videoFrameImageAtTime(10500000);
    ASSERT_TRUE(image && image->getFrame()->data[0]);
    // Frames last 40 ms: the one from 10.48 s is the first whose span ends after 10.5 s.
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 10.48, 1e-6);

    // Forward in the same GOP decodes on without seeking.
    image = media->videoFrameImageAtTime(11000000);
    // The frame from 10.96 s ends exactly at 11.0 s, which is not after the time asked for, so the
    // next frame is the right answer.
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 11.0, 1e-6);

    // A time before the current frame answers the current frame.
    image = media->videoFrameImageAtTime(10000000);
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 11.0, 1e-6);

    // Going back takes a seek. Without it the request for 10.0 s would still give the frame at
    // 11.0 s, as just shown.
    media->seek(10000000);
    image = media->videoFrameImageAtTime(10000000);
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 10.0, 1e-6);
}

TEST(MediaDecoding, EveryFrameOfABFrameClipComesOut)
{
    const QString path = gopTwoSeconds();
    // ffprobe gives a count that does not depend on the code under test: 14 s at 25 fps is 350. A
    // failed ffprobe run answers -1 and stops the test at the next line.
    const int expected = ffprobeFrameCount(path);
    ASSERT_EQ(expected, 350);
    auto media = mediasOf(path)[0];
    auto vs = media->videoStream();
    // The decoder must hold frames back, through B-frame reordering or threads. Otherwise no
    // frames would be waiting inside it at the end of the file, and the count would not show
    // whether they are fetched.
    ASSERT_TRUE(vs->codecContext()->has_b_frames > 0 || vs->codecContext()->thread_count != 1);
    media->seek(0);
    int frames = 0;
    int64_t previous = AV_NOPTS_VALUE;
    // A step may succeed without giving a frame, as when the decoder wants more packets, so such
    // turns are passed over and not counted. The guard ends the loop after 2000 turns should the
    // end never be told.
    for (int guard = 0; guard < 2000 && media->forwardStream(vs); ++guard) {
        if (!vs->hasFrame())
            continue;
        ++frames;
        // AV_NOPTS_VALUE is the smallest int64_t, so the first frame passes. After that a repeated
        // or misordered frame fails.
        EXPECT_GT(vs->frame()->pts, previous);
        previous = vs->frame()->pts;
    }
    EXPECT_EQ(frames, expected);
    // The last of 350 frames starts at 349 * 0.04 = 13.96 s.
    EXPECT_NEAR(seconds(vs, previous), 13.96, 1e-6);
    // Reading after the end keeps answering NO and keeps the last frame.
    EXPECT_FALSE(media->forwardStream(vs));
    EXPECT_NEAR(seconds(vs, vs->frame()->pts), 13.96, 1e-6);
}

TEST(MediaDecoding, SeekingPastTheEndAnswersTheLastFrame)
{
    auto media = mediasOf(gopTwoSeconds())[0];
    auto vs = media->videoStream();
    // 100 s is far beyond the 14 s clip. The request must still end with a picture instead of an
    // empty image or an endless search.
    media->seek(100000000);
    auto image = media->videoFrameImageAtTime(100000000);
    ASSERT_TRUE(image && image->getFrame()->data[0]);
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 13.96, 1e-6);
    EXPECT_FALSE(media->forwardStream(vs));
}

TEST(MediaDecoding, ReversePlayAnswersTheFrameBeforeTheTime)
{
    auto media = mediasOf(gopTwoSeconds())[0];
    // Reverse play is switched on before anything is read, and the first request comes without a
    // seek. The answer to 6.5 s is then the frame that starts at 6.48 s.
    media->setReversePlay(true);
    auto vs = media->videoStream();
    auto image = media->videoFrameImageAtTime(6500000);
    ASSERT_TRUE(image && image->getFrame());
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 6.48, 1e-6);
    // At the keyframe itself nothing listed is earlier: the oldest listed frame answers.
    media->seek(6000000);
    image = media->videoFrameImageAtTime(6000000);
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 6.0, 1e-6);
    // Playing backwards keeps a list of decoded frames, and this checks that the list stays within
    // the default cache count.
    EXPECT_LE(vs->get_frames().size(), size_t(LMFFMediaStream::cache_video_frame_default_count()));
}

TEST(MediaDecoding, ThumbnailDecodesTheKeyframeAndReturns)
{
    auto media = mediasOf(gopTwoSeconds())[0];
    auto vs = media->videoStream();
    double thumbnailTime = -1;
    QSize size;
    // The lambda writes to locals by reference and the values are checked right after the call, so
    // it has to run before thumbnailAtTime() returns. If it never ran, thumbnailTime would still
    // be -1.
    media->thumbnailAtTime(5000000, 1000000, [&](AVFrame* frame) {
        thumbnailTime = seconds(vs, frame->pts);
        size = QSize(frame->width, frame->height);
    });
    // The last keyframe at or before 5 s is the one at 4 s. Decoding on to the exact time would
    // have given 5.0.
    EXPECT_NEAR(thumbnailTime, 4.0, 1e-6);
    EXPECT_EQ(size, QSize(320, 240));
    // No seek comes between the thumbnail and this request. Had the media stayed at the 4 s
    // keyframe, the answer could not be the earlier frame at 1.0 s.
    auto image = media->videoFrameImageAtTime(1000000);
    EXPECT_NEAR(seconds(vs, image->getFrame()->pts), 1.0, 1e-6);
}

TEST(MediaDecoding, StreamCopyAnswersPacketsInDemuxOrderOnTheTimeline)
{
    const QString path = gopTwoSeconds();
    auto media = mediasOf(path)[0];
    media->setCopy_video_stream(true);
    // Placing the media 5 s into the movie makes a timeline time differ from a time within the
    // file, so mixing up the two would show below.
    media->setMovie_position(5000000);
    media->seek(0);
    int packets = 0;
    int64_t previousDts = AV_NOPTS_VALUE;
    std::shared_ptr<LMFFImage> first;
    while (auto packet = media->readNextVideoPacket()) {
        if (!first)
            first = packet;
        EXPECT_TRUE(packet->isPacket());
        EXPECT_EQ(packet->pkt_display_time(), 5000000);
        // Packets come in decoding order, where dts must rise. With B-frames pts jumps back and
        // forth, so it could not be tested this way.
        EXPECT_GT(packet->getPacket()->dts, previousDts);
        previousDts = packet->getPacket()->dts;
        ++packets;
        // Stops the test if the reader never answers null at the end.
        ASSERT_LT(packets, 1000);
    }
    EXPECT_EQ(packets, 350);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isKeyPacket());
    // Timeline time is the movie position, less the media's start, plus the packet's pts in
    // microseconds. A first pts of 40000 µs in a media starting at 40000 µs would land exactly on
    // 5000000.
    EXPECT_EQ(first->get_image_display_in_movie_time(),
              5000000 - media->start_time()
                  + av_rescale_q(first->getPacket()->pts, first->time_base(), AVRational{1, 1000000}));
    EXPECT_FALSE(media->readNextVideoPacket());
}

TEST(MediaDecoding, PlanarAudioComesOutAs44kInterleavedFloat)
{
    const auto medias = mediasOf(videoAudioChapters());
    // createMedias() splits this file in two, with the video first and the sound second.
    ASSERT_EQ(medias.size(), 2u);
    auto audio = medias[1];
    auto as = audio->audioStream();
    const LMFFAudioFormat in = as->audioFormat();
    EXPECT_EQ(in.sample_fmt, AV_SAMPLE_FMT_FLTP);
    EXPECT_EQ(in.sample_rate, 48000);
    EXPECT_EQ(in.channel_layout, uint64_t(AV_CH_LAYOUT_STEREO));
    const LMFFAudioFormat out = as->audioOutputFormat();
    EXPECT_EQ(out.sample_fmt, AV_SAMPLE_FMT_FLT);
    EXPECT_EQ(out.sample_rate, 44100);
    EXPECT_EQ(out.channel_layout, uint64_t(AV_CH_LAYOUT_STEREO));

    audio->seek(0);
    // The clock counts output frames at 44100 a second. It is read before the samples so that its
    // advance can be compared with what was delivered.
    const int64_t clock = as->audio_sync_frame();
    const std::vector<float> samples = readAudio(*audio, 44100 * 2);
    // Skip the encoder's fade-in; one second of a 440 Hz tone at 44.1 kHz.
    int crossings = 0;
    float peak = 0;
    // The index counts stereo frames, so a sample sits at 2 * i, with the right channel after it.
    // The window runs from 0.5 s to 1.5 s.
    for (size_t i = 44100 / 2; i < 44100 / 2 + 44100; ++i) {
        // The tone is made in mono and spread over two channels, so left and right must agree.
        // Planar data wrongly taken as interleaved would break this.
        EXPECT_NEAR(samples[2 * i], samples[2 * i + 1], 1e-3);
        peak = std::max(peak, std::fabs(samples[2 * i]));
        if ((samples[2 * i] >= 0) != (samples[2 * (i - 1)] >= 0))
            ++crossings;
    }
    // A 440 Hz tone changes sign twice a period, 880 times a second. If 48 kHz samples were passed
    // on without resampling, 44100 of them would hold only about 808 changes.
    EXPECT_NEAR(crossings, 880, 4);
    EXPECT_GT(peak, 0.05f);
    EXPECT_EQ(as->audio_sync_frame(), clock + int64_t(samples.size() / 2));
}

TEST(MediaDecoding, LateAudioAnswersSilenceFirst)
{
    const auto medias = mediasOf(lateAudio());
    ASSERT_EQ(medias.size(), 2u);
    auto audio = medias[1];
    audio->seek(0);
    const std::vector<float> samples = readAudio(*audio, 44100 * 2);
    // The size serves as "not found": it lies far above the upper limit below, so a wholly silent
    // read fails there.
    size_t firstSound = samples.size();
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0.0f) {
            firstSound = i / 2;
            break;
        }
    }
    // The tone starts 1 s in, give or take a block and the encoder's priming.
    EXPECT_GT(firstSound, size_t(44100 - 2048));
    EXPECT_LT(firstSound, size_t(44100 + 2048));
    float peak = 0;
    // Listening starts 4096 frames after the onset, which shows that the tone goes on and was not
    // a single click at the start.
    for (size_t i = 2 * (44100 + 4096); i < samples.size(); ++i)
        peak = std::max(peak, std::fabs(samples[i]));
    EXPECT_GT(peak, 0.05f);
}

TEST(MediaDecoding, ReadingAudioAfterTheEndIsSilentAndTheClockRuns)
{
    auto audio = mediasOf(audioOnly())[0];
    auto as = audio->audioStream();
    // The clip lasts 2 s, so 10 s lies past its end. The clock must still go there: 10 * 44100 =
    // 441000.
    audio->seek(10000000);
    const int64_t start = as->audio_sync_frame();
    EXPECT_EQ(start, 441000);
    // readAudio() also expects each read to answer true, so the end of the sound counts as silence
    // and not as a failure.
    const std::vector<float> samples = readAudio(*audio, 4096);
    for (float v : samples)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(as->audio_sync_frame(), start + 4096);
    EXPECT_FALSE(audio->readNextAudioPacket());
}

TEST(MediaDecoding, MixingAddsToTheCallersBuffer)
{
    auto audio = mediasOf(audioOnly())[0];
    audio->seek(0);
    std::vector<float> plain(2 * 1024, 0.0f);
    // Twenty blocks are 20480 frames, about 0.46 s, which gets past the quiet start of the encoded
    // tone. Only the last block is kept for comparison.
    for (int i = 0; i < 20; ++i) {
        std::fill(plain.begin(), plain.end(), 0.0f);
        audio->readSample(plain.data(), 1024);
    }
    auto again = mediasOf(audioOnly())[0];
    again->seek(0);
    // The same twentieth block is read onto a buffer of ones. Overwriting would leave the plain
    // values, whereas adding leaves them raised by one.
    std::vector<float> offset(2 * 1024, 1.0f);
    for (int i = 0; i < 20; ++i) {
        std::fill(offset.begin(), offset.end(), 1.0f);
        again->readSample(offset.data(), 1024);
    }
    for (size_t i = 0; i < plain.size(); ++i)
        ASSERT_FLOAT_EQ(offset[i], plain[i] + 1.0f);

    // Separate blocks per stream: one stream here, so the first block holds what the plain
    // read gives at the same place and the second is left as it was.
    auto third = mediasOf(audioOnly())[0];
    third->seek(0);
    // This brings the third media to the place where the second one stands. What gathers in the
    // plain buffer here is not used again.
    for (int i = 0; i < 20; ++i)
        third->readSample(plain.data(), 1024);
    std::vector<float> expected(2 * 256, 0.0f);
    third->readSample(expected.data(), 256);
    // If the expected block were silent, the comparison below would pass even when nothing had
    // been written.
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](float v) { return v != 0.0f; }));
    // Two blocks of 256 stereo frames make 1024 floats. The first 512 are cleared because reading
    // adds to them, and the rest hold 5 so that any write there shows.
    std::vector<float> blocks(2 * 2 * 256, 5.0f);
    std::fill(blocks.begin(), blocks.begin() + 512, 0.0f);
    EXPECT_TRUE(again->readSample(blocks.data(), 2, 256));
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_FLOAT_EQ(blocks[i], expected[i]) << "sample " << i;
    for (size_t i = expected.size(); i < blocks.size(); ++i)
        ASSERT_FLOAT_EQ(blocks[i], 5.0f) << "sample " << i;
}

TEST(MediaDecoding, TextSubtitlesWithCommasComeThroughWhole)
{
    struct Case {
        QString path;
        fftime at;
        QString text;
    };
    // Both files show text from 1.0 to 2.5 s and from 3.0 to 4.0 s. The times below fall before,
    // inside, between and after these spans.
    const QString ass = assSubtitles();
    const QString srt = srtSubtitles();
    const Case cases[] = {
        {ass, 500000, QString()},
        {ass, 1500000, QStringLiteral("Hello, world, again")},
        {ass, 2700000, QString()},
        {ass, 3500000, QStringLiteral("Second\nline, with comma")},
        {srt, 1200000, QStringLiteral("One, two, three")},
        {srt, 3900000, QStringLiteral("Four, five")},
        {srt, 4500000, QString()},
    };
    for (const Case& c : cases) {
        // A fresh media for each case keeps the answers from depending on what an earlier case had
        // already read.
        auto media = LMFFMedia::mediaWithSource(std::make_shared<LMSubtitleSource>(c.path));
        ASSERT_TRUE(media->open());
        ASSERT_TRUE(media->hasSubtitle());
        media->seek(0);
        EXPECT_EQ(media->subtitleStringAtTime(c.at), c.text) << c.path.toStdString() << " at " << c.at;
        EXPECT_TRUE(media->subtitleAtTime(c.at).isNull());
    }

    auto media = LMFFMedia::mediaWithSource(std::make_shared<LMSubtitleSource>(ass));
    ASSERT_TRUE(media->open());
    media->seek(0);
    auto first = media->readNextSubtitle();
    ASSERT_TRUE(first);
    // The pts is in microseconds and the display times in milliseconds, hence the factor of 1000.
    // The first line starts at 1 s and lasts 1500 ms.
    EXPECT_EQ(first->pts + first->start_display_time * 1000, 1000000);
    EXPECT_EQ(first->end_display_time - first->start_display_time, 1500u);
    auto second = media->readNextSubtitle();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dialogString(), QStringLiteral("Second\nline, with comma"));
    EXPECT_FALSE(media->readNextSubtitle());
}

TEST(MediaDecoding, DisplayMatrixRotationTurnsThePictureUpright)
{
    auto media = mediasOf(rotatedClip())[0];
    auto vs = media->videoStream();
    const int rotate = vs->getMetadataRotate();
    // Either quarter turn passes here. Whether the direction is right is settled by comparing
    // pictures further down.
    EXPECT_TRUE(rotate == 90 || rotate == 270) << rotate;

    media->seek(0);
    auto image = media->videoFrameImageAtTime(0);
    const QImage decoded = image->get_yuv_ciimage();
    // Decoding leaves the picture lying as stored. Turning it is left to whoever shows it.
    ASSERT_EQ(decoded.size(), QSize(160, 96));
    const QImage upright(rotatedClipUprightPng());
    ASSERT_EQ(upright.size(), QSize(96, 160));

    // Turning the decoded picture clockwise by the rotate value gives what a player shows.
    const QImage turned = decoded.transformed(QTransform().rotate(rotate));
    // The opposite turn also measures 96x160, so size alone cannot tell the two apart and the
    // content has to.
    const QImage wrong = decoded.transformed(QTransform().rotate(360 - rotate));
    const double right = pictureDifference(turned, upright);
    EXPECT_LT(right, 25.0);
    EXPECT_GT(pictureDifference(wrong, upright), 2 * right);

    // A clip without a matrix does not turn.
    EXPECT_EQ(mediasOf(palClip())[0]->videoStream()->getMetadataRotate(), 0);
}

TEST(MediaDecoding, FrameRatesOfPalAndNtscClips)
{
    EXPECT_FLOAT_EQ(mediasOf(palClip())[0]->framerate(), 25.0f);
    // 30000/1001 is 29.97003, too far from 29.97 for EXPECT_FLOAT_EQ, which allows 4 steps of a
    // float. The answer therefore has to be the rounded rate.
    EXPECT_FLOAT_EQ(mediasOf(ntscClip())[0]->framerate(), 29.97f);
    auto media = mediasOf(palClip())[0];
    EXPECT_EQ(media->videoFormat().width, 160);
    EXPECT_EQ(media->videoFormat().pix_fmt, int(AV_PIX_FMT_YUV420P));
    EXPECT_NEAR(double(media->duration()), 1e6, 1e5);
    EXPECT_DOUBLE_EQ(media->sample_aspect_ratio(), 1.0);
}

TEST(MediaDecoding, SelectionsEnableAndCloseStreams)
{
    // Opened directly from the source, one media holds both streams, unlike the separate ones from
    // createMedias(). Stream 0 is video and stream 1 is sound.
    auto source = LMMediaSource::mediaWithPath(videoAudioChapters());
    auto media = LMFFMedia::mediaWithSource(source);
    ASSERT_TRUE(media->open());
    EXPECT_TRUE(media->hasVideo());
    EXPECT_TRUE(media->hasAudio());
    EXPECT_EQ(media->audioNames().size(), 1);

    // The set does not match the one audio track, although that track is stream 1.
    media->setSelectAudios(std::set<int64_t>{1});
    media->updateSelectStreams();
    EXPECT_FALSE(media->hasAudio());
    EXPECT_TRUE(media->streams()[1]->isOpen()); // deselected by key: the decoder stays open

    // The audio selection is lifted first, so that what follows depends on the stream selection
    // alone. That one goes by index, and leaving out stream 1 closes it.
    media->setSelectAudios(std::nullopt);
    media->setSelectStreams(std::set<int64_t>{0});
    media->updateSelectStreams();
    EXPECT_FALSE(media->streams()[1]->isOpen());
    // This takes effect at once, without updateSelectStreams().
    media->setDisableVideo(true);
    EXPECT_FALSE(media->hasVideo());
}

TEST(MediaDecoding, AudioOnlyExportReadingDecodesTheAudioOfAMediaWithVideo)
{
    // One media holding both streams, as a DVD title's cell runs are.
    auto media = LMFFMedia::mediaWithSource(LMMediaSource::mediaWithPath(videoAudioChapters()));
    ASSERT_TRUE(media->open());
    ASSERT_TRUE(media->hasVideo() && media->hasAudio());
    auto peakOf = [](const std::vector<float>& samples) {
        float peak = 0;
        for (float v : samples)
            peak = std::max(peak, std::fabs(v));
        return peak;
    };

    // Export mode: a media that has video forwards nothing but its video.
    media->setDisableCacheVideo(true);
    media->seek(1000000);
    EXPECT_EQ(peakOf(readAudio(*media, 8192)), 0.0f);

    // Audio-only export reading: with its video off the media has no video, so its audio
    // decodes.
    media->setDisableVideo(true);
    // The first read moved the media on by 8192 frames, so seeking again makes both reads cover
    // the same stretch of sound. Only the video switch differs.
    media->seek(1000000);
    EXPECT_GT(peakOf(readAudio(*media, 8192)), 0.05f);
}

// The tests' picture comparison: a missing picture is neither alike nor unlike any other.
TEST(PictureDifference, AMissingPictureComparesWithNothing)
{
    QImage grey(8, 6, QImage::Format_RGB32);
    grey.fill(QColor(100, 100, 100));
    QImage lighter = grey;
    lighter.fill(QColor(110, 100, 100));
    EXPECT_DOUBLE_EQ(pictureDifference(grey, grey), 0);
    EXPECT_NEAR(pictureDifference(grey, lighter), 10.0 / 3, 1e-9);
    EXPECT_EQ(pictureDifference(grey, grey.scaled(4, 3)), 255);
    for (const auto& [a, b] : { std::pair { QImage(), grey }, { grey, QImage() }, { QImage(), QImage() } }) {
        // The result is NaN, for which both comparisons are false. EXPECT_GE and EXPECT_LE would
        // fail on it, so the checks are written as negated comparisons.
        const double difference = pictureDifference(a, b);
        EXPECT_FALSE(difference < 25) << "not alike";
        EXPECT_FALSE(difference > 2) << "not unlike";
    }
}
