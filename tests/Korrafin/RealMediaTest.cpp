// Files as users drop them: cut short, without a container, without a duration.
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace mediafixtures;

namespace {

double frameSeconds(const std::shared_ptr<LMFFMediaStream>& stream, const AVFrame* frame)
{
    return double(frame->pts) * av_q2d(stream->timebase());
}

struct FileCase {
    const char* name;
    QString (*fixture)();
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class BrokenSeeking : public ::testing::TestWithParam<FileCase> {};

} // namespace

// Seeking where the demuxer cannot (no index, no container) fails and leaves it at the end
// of the file; the media goes back to where it can decode.
TEST_P(BrokenSeeking, SeekingBackDecodesAgain)
{
    auto media = mediasOf(GetParam().fixture())[0];
    auto vs = media->videoStream();
    ASSERT_TRUE(vs);
    const fftime start = media->start_time();
    // Seek past the data (the cut file's header still promises 4 s), then back.
    media->seek(3500000);
    media->videoFrameImageAtTime(3500000);
    for (fftime t : {fftime(0), fftime(400000), fftime(0)}) {
        SCOPED_TRACE(t);
        media->seek(t);
        auto image = media->videoFrameImageAtTime(t);
        ASSERT_TRUE(image && image->getFrame()->data[0]);
        EXPECT_NEAR(frameSeconds(vs, image->getFrame()) - double(start) / 1e6, double(t) / 1e6, 0.041);
        // And decoding goes on from there.
        EXPECT_TRUE(media->forwardStream(vs));
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenSeeking,
                         ::testing::Values(FileCase{"cut_matroska", &cutMatroska}, FileCase{"raw_h264", &rawH264}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

struct DurationCase {
    const char* name;
    QString (*fixture)();
    const char* kind; // the media's kind, "v" or "a"
};

void PrintTo(const DurationCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrueDuration : public ::testing::TestWithParam<DurationCase> {};

} // namespace

// Files whose container gives no duration, or a wrong one, last as long as their packets.
TEST_P(TrueDuration, IsWhereThePacketsEnd)
{
    const DurationCase& c = GetParam();
    const QString path = c.fixture();
    const bool video = QLatin1String(c.kind) == QLatin1String("v");
    double expected = ffprobeStreamEnd(path, QString::fromLatin1(c.kind));
    if (expected < 0) // packets without times: count the frames
        expected = ffprobeFrameCount(path) / 25.0;
    ASSERT_GT(expected, 0.3);
    for (const auto& media : mediasOf(path)) {
        if (media->hasVideo() != video)
            continue;
        EXPECT_NEAR(double(media->duration()) / 1e6, expected, 0.08);
        return;
    }
    ADD_FAILURE() << "no media of that kind";
}

INSTANTIATE_TEST_SUITE_P(Files, TrueDuration,
                         ::testing::Values(DurationCase{"cut_matroska_video", &cutMatroska, "v"},
                                           DurationCase{"cut_matroska_audio", &cutMatroska, "a"},
                                           DurationCase{"elementary_mpeg2", &elementaryMpeg2, "v"},
                                           DurationCase{"raw_h264", &rawH264, "v"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A WAV that holds no sample has no duration to give, and says 0 rather than a negative one.
TEST(RealMedia, SampleLessWavHasNoNegativeDuration)
{
    auto media = LMFFMedia::mediaWithSource(LMMediaSource::mediaWithPath(sampleLessWav()));
    media->open();
    EXPECT_GE(media->duration(), 0);
    EXPECT_GE(media->source()->duration(), 0);
}

// A transport stream's sound plays to the end of its last packet, not to FFmpeg's estimate
// of the stream's length (which leaves out the last PES packet's frames).
TEST(RealMedia, TransportStreamSoundPlaysToItsLastPacket)
{
    const QString path = transportStream();
    const auto medias = mediasOf(path);
    ASSERT_EQ(medias.size(), 2u);
    // Where the sound ends on the timeline (which starts with the video).
    const double audioStart = double(medias[1]->source()->formatContext()->streams[1]->start_time) / 90000.0;
    const double end = audioStart - double(medias[1]->start_time()) / 1e6 + ffprobeStreamEnd(path, QStringLiteral("a"));
    ASSERT_GT(end, 1.9);

    // Blocks of the playback size, and of a size that leaves a short last block.
    for (const int block : {2048, 4000}) {
        SCOPED_TRACE(block);
        auto movie = std::make_shared<LMFFMovie>();
        movie->openMedias(mediasOf(path));
        movie->setExportMovie(true);
        movie->setCurrentTime(0);
        movie->flushOperation();
        std::vector<float> buffer(size_t(2 * block));
        int64_t lastSound = -1;
        for (int64_t done = 0; done < int64_t((end + 0.5) * 44100); done += block) {
            movie->readSample(buffer.data(), 0, block);
            for (int i = 0; i < block; ++i)
                if (std::abs(buffer[size_t(2 * i)]) > 1e-3)
                    lastSound = done + i;
        }
        EXPECT_NEAR(double(lastSound) / 44100.0, end, 0.015);
    }
}

// With a time base of one frame (AVI at 25 fps) a time answers the frame that covers it,
// also in the second half of that frame.
TEST(RealMedia, CoarseTimeBaseAnswersTheFrameCoveringTheTime)
{
    auto media = mediasOf(aviClip())[0];
    auto vs = media->videoStream();
    ASSERT_EQ(vs->timebase().den / vs->timebase().num, 25);
    const struct {
        fftime time;
        int64_t frame;
    } cases[] = {{30000, 0}, {39999, 0}, {40000, 1}, {79000, 1}, {1030000, 25}, {1079000, 26}, {1999000, 49}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        media->seek(c.time);
        auto image = media->videoFrameImageAtTime(c.time);
        ASSERT_TRUE(image && image->getFrame()->data[0]);
        EXPECT_EQ(image->getFrame()->pts, c.frame);
    }
    // Decoding on without a seek as well.
    media->seek(0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(media->videoFrameImageAtTime(c.time)->getFrame()->pts, c.frame);
    }
}

// A single picture is a video of one frame that answers its picture at any time.
TEST(RealMedia, SingleJpegIsAStillPicture)
{
    const auto medias = mediasOf(singleJpeg());
    ASSERT_EQ(medias.size(), 1u);
    auto media = medias[0];
    ASSERT_TRUE(media->hasVideo());
    EXPECT_EQ(media->videoFormat().width, 320);
    for (fftime t : {fftime(0), fftime(2000000), fftime(0), fftime(500000)}) {
        SCOPED_TRACE(t);
        media->seek(t);
        auto image = media->videoFrameImageAtTime(t);
        ASSERT_TRUE(image && image->getFrame()->data[0]);
        EXPECT_EQ(image->getFrame()->width, 320);
    }
}

// Streams that yield no picture or no sample make no medium.
TEST(RealMedia, StreamsWithoutFramesOrSamplesMakeNoMedia)
{
    for (const QString& path : {truncatedJpeg(), sampleLessWav()}) {
        SCOPED_TRACE(path.toStdString());
        auto source = LMMediaSource::mediaWithPath(path);
        EXPECT_TRUE(source->createMedias().empty());
    }
}

// A refused input says why.
TEST(RealMedia, RefusalsSayWhy)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("notes.mp4"));
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("This is a text file, not a movie.\n").repeated(40));
    }
    // An AVI whose video codec tag no decoder knows.
    const QString plain = testsupport::ffmpegFixture(QStringLiteral("tagged_zzzz_src.avi"),
                                                     {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=1", "-c:v", "mpeg4"});
    const QString unknown = dir.filePath(QStringLiteral("zzzz.avi"));
    {
        QFile in(plain);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QFile out(unknown);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(in.readAll().replace("FMP4", "ZZZZ"));
    }
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.mkv")), "No such file or directory"},
        {text, "Invalid data found"},
        {srtSubtitles(), "no audio or video stream"},
        {unknown, "no picture decoder for ZZZZ"},
        {truncatedJpeg(), "gives no picture"},
        {sampleLessWav(), "gives no sound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        auto source = LMMediaSource::mediaWithPath(c.path);
        EXPECT_TRUE(source->createMedias().empty());
        EXPECT_TRUE(source->lastError().contains(QLatin1String(c.reason))) << source->lastError().toStdString();
    }
    // A source that opens says nothing.
    auto good = LMMediaSource::mediaWithPath(singleJpeg());
    EXPECT_FALSE(good->createMedias().empty());
    EXPECT_TRUE(good->lastError().isEmpty());
}
