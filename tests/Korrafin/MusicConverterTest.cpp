/*
 * Runs the music converter and its file output on real files and reads the results back with the
 * ffmpeg and ffprobe programs, so the library's own decoder does not judge its own output. A
 * conversion takes a list of segments, switches the movie behind a segment to export reading,
 * pulls blocks of 1024 frames, applies the fade gain and writes them, then puts the movie back. A
 * ramp whose sample value tells the time shows which part of the source landed where. A scripted
 * movie records the calls made on it, for the tests about order, cancelling and failed output.
 * Output goes into temporary folders that disappear with their tests.
 */
#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Extras/LMMusicConverter.h"
#include "Korrafin/Extras/LMMusicFileOutput.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <cmath>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kBlock = 1024;
// The converter's progress grows by this truncated step for each block, so its time falls slightly
// behind the exact frame count; expected values multiply the step instead of converting total
// frames.
constexpr fftime kBlockStep = 23219; // 1024 frames at 44100 Hz, truncated

// 6 s at 44100 Hz whose left channel tells the time: t / 20, the right one -t / 20.
QString rampWav()
{
    // Float PCM keeps the slope exact enough to read a time from a sample. The opposite sign on
    // the right channel reveals swapped or merged channels.
    return testsupport::ffmpegFixture(QStringLiteral("music_ramp.wav"),
                                      {"-f", "lavfi", "-i", "aevalsrc=exprs=t/20|-t/20:s=44100:d=6", "-c:a",
                                       "pcm_f32le"});
}

double rampAt(double seconds)
{
    // The tolerance of 2e-4 used with this ramp equals 4 ms, or about 176 frames. A shift by one
    // block changes the value by about 0.0012 and is therefore noticed.
    return seconds / 20.0;
}

// The file decoded by the ffmpeg program into interleaved float stereo at 44100 Hz.
std::vector<float> decodedStereo(const QString& path)
{
    // The folder lives only as long as this function, so the raw file has to be read into memory
    // before returning.
    QTemporaryDir dir;
    const QString raw = dir.filePath(QStringLiteral("out.f32"));
    QString err;
    const int rc = testsupport::runTool(
        QStringLiteral("ffmpeg"), {"-v", "error", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", raw},
        nullptr, &err);
    EXPECT_EQ(rc, 0) << err.toStdString();
    QFile file(raw);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // The division drops an incomplete sample at the end. An empty file gives an empty vector, and
    // the copy is skipped because its data pointer may be null.
    std::vector<float> samples(size_t(bytes.size()) / sizeof(float));
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.constData(), samples.size() * sizeof(float));
    return samples;
}

// "codec_name=...", "sample_rate=...", "channels=..." and the container's "format_name=...".
QString probe(const QString& path)
{
    QString out;
    // The exit code is not looked at: if the program fails, the text simply lacks the facts that
    // the callers search for.
    testsupport::runTool(QStringLiteral("ffprobe"),
                         {"-v", "error", "-show_entries", "stream=codec_name,sample_rate,channels:format=format_name",
                          "-of", "default=nw=1", path},
                         &out);
    return out;
}

// Times are given in seconds and stored in microseconds. Several segments may share one movie, and
// stop may lie before start, which the tests use for segments that yield nothing.
std::shared_ptr<LMSegmentMovie> segmentOf(const std::shared_ptr<LMFFMovieInterface>& movie, double start,
                                          double stop, double fadeIn = 0, double fadeOut = 0)
{
    auto segment = LMSegmentMovie::movieWithFFmovie(movie);
    segment->setStart(fftime(start * 1e6));
    segment->setStop(fftime(stop * 1e6));
    segment->setFadeIn(fftime(fadeIn * 1e6));
    segment->setFadeOut(fftime(fadeOut * 1e6));
    return segment;
}

// A movie that delivers a constant level and writes down how it is driven; a hook runs at
// every read.
class ScriptedMovie : public LMFFMovieInterface {
public:
    // An hour is far longer than the segments used, so the end of the movie never cuts a
    // conversion short.
    fftime duration() const override { return 3600 * 1000000LL; }
    fftime currentTime() const override { return current; }
    void setCurrentTime(fftime time) override
    {
        current = time;
        // Only calls that change how the movie is read go into the log; queries and the stream
        // copy switches stay out, so the expected lists hold just the order that matters.
        log.push_back("seek " + std::to_string(time));
    }
    bool hasVideo() const override { return false; }
    bool hasAudio() const override { return true; }
    void flushOperation() override { log.push_back("flush"); }
    void setExportMovie(bool on) override { log.push_back(on ? "export on" : "export off"); }
    void setDisableVideo(bool on) override { log.push_back(on ? "video off" : "video on"); }
    void setCopy_audio_stream(bool) override { }
    void setCopy_video_stream(bool) override { }
    void configOutputFormat(LMFFAudioFormat) override { }
    bool readSample(float* buffer, int, int frames) override
    {
        // The count goes up before the hook runs, so the hook sees 1 at the first read and can act
        // during an exact block.
        ++reads;
        // frames counts stereo frames, hence twice as many floats.
        std::fill(buffer, buffer + 2 * frames, 0.5f);
        if (onRead)
            onRead(reads);
        return true;
    }
    fftime currentVideoMediaMaxTime() const override { return 0; }
    void decodeImageAtTime(fftime, const LMMovieImageAction&, bool) override { }
    void decodeCurrentImageWithAction(const LMMovieImageAction&) override { }
    void setPlayVolume(double) override { }

    fftime current = 0;
    int reads = 0;
    std::vector<std::string> log;
    std::function<void(int)> onRead;
};

} // namespace

TEST(MusicConverter, TrimmedRangeIsWrittenInWholeBlocks)
{
    const auto source = LMSegmentMovie::movieWithPath(rampWav());
    ASSERT_TRUE(source);
    const auto movie = source->engineMovie();
    ASSERT_TRUE(movie);
    QTemporaryDir dir;
    // The folder is made on the way.
    const QString out = dir.filePath(QStringLiteral("deeper/music/out.wav"));

    auto converter = std::make_shared<LMMusicConverter>();
    EXPECT_EQ(converter->movieFormat(), LMMusicConverter::defaultFormat());
    converter->startConverterMusic(movie, 1.0f, 3.5f, 0.0f, 0.0f, out);

    EXPECT_EQ(converter->total_time(), 2500000);
    // 2.5 s at 44100 Hz is 110250 frames: 108 blocks.
    EXPECT_EQ(converter->converting_time(), 108 * kBlockStep);
    // The converted time of 108 * 23219 = 2507652 exceeds the total of 2500000, so the plain
    // quotient would be above 1. The value is held at 0.999.
    EXPECT_DOUBLE_EQ(converter->progress(), 0.999);
    EXPECT_NEAR(converter->convertingTime(), 108 * kBlockStep / 1e6, 1e-9);
    EXPECT_FALSE(movie->isExportMovie());

    EXPECT_TRUE(probe(out).contains(QStringLiteral("sample_rate=44100")));
    const auto samples = decodedStereo(out);
    ASSERT_EQ(samples.size(), size_t(108 * kBlock * 2));
    // 110249 is the last frame inside the range and 110591 the last of the final block. The latter
    // lies at about 3.508 s, past the stop, and still follows the ramp: the block is filled from
    // the source, not padded with silence.
    for (const size_t i : {size_t(0), size_t(1000), size_t(44100), size_t(110249), size_t(110591)}) {
        const double t = 1.0 + double(i) / 44100.0;
        EXPECT_NEAR(samples[2 * i], rampAt(t), 2e-4) << "frame " << i;
        EXPECT_NEAR(samples[2 * i + 1], -rampAt(t), 2e-4) << "frame " << i;
    }
}

TEST(MusicConverter, FadesScaleWholeBlocksByTheGainAtTheirFirstFrame)
{
    const auto source = LMSegmentMovie::movieWithPath(rampWav());
    ASSERT_TRUE(source);
    const auto segment = segmentOf(source->ffmovie(), 1.0, 3.0, 0.5, 0.5);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("fade.wav"));
    LMMusicConverter converter;
    converter.convertAudios({segment}, out);

    const auto samples = decodedStereo(out);
    // 2 s: 86.13 blocks, so 87.
    ASSERT_EQ(samples.size(), size_t(87 * kBlock * 2));
    // The fades last 22050 frames, about 21.5 blocks. Blocks 0 to 21 start inside the fade-in, 40
    // lies in the middle, and 66 to 86 start in the fade-out, which begins 1.5 s into the segment,
    // during block 64.
    for (const int b : {0, 1, 10, 21, 40, 66, 80, 86}) {
        // Source time, not output time: the segment starts at 1 s, so block 0 asks for the gain at
        // 1000000.
        const fftime blockStart = 1000000 + fftime(double(b) * kBlock / 44100.0 * 1e6);
        float gain = segment->audioVolumeAtTime(blockStart);
        // A gain within 0.01 of 1 leaves the block unscaled, so the expectation has to do the
        // same.
        if (std::fabs(gain - 1.0f) <= 0.01f)
            gain = 1.0f;
        // The first and the last frame of the block carry the same gain.
        for (const int j : {0, kBlock - 1}) {
            const int i = b * kBlock + j;
            const double expected = rampAt(1.0 + i / 44100.0) * gain;
            EXPECT_NEAR(samples[size_t(2 * i)], expected, 2e-4) << "block " << b << " frame " << j;
        }
    }
    // The fade-in starts from silence and the middle is untouched.
    EXPECT_EQ(samples[0], 0.0f);
    // The gain at the first frame is 0 and holds for the whole block, so even frame 1023, already
    // 23 ms into the fade, is silent.
    EXPECT_EQ(samples[2 * (kBlock - 1)], 0.0f);
}

TEST(MusicConverter, SegmentsFollowEachOtherAndEmptyOnesAddNothing)
{
    const auto source = LMSegmentMovie::movieWithPath(rampWav());
    ASSERT_TRUE(source);
    const auto movie = source->ffmovie();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("joined.wav"));
    LMMusicConverter converter;
    // The second segment has no length and the third stops before it starts. Neither may add
    // blocks or take anything off the total time.
    converter.convertAudios({segmentOf(movie, 0.0, 1.0), segmentOf(movie, 2.0, 2.0), segmentOf(movie, 3.5, 2.0),
                             segmentOf(movie, 4.0, 5.0)},
                            out);
    EXPECT_EQ(converter.total_time(), 2000000);
    // One second is 43.07 blocks, so each of the two remaining segments takes 44. Rounding up
    // happens per segment, not once over the joined length.
    EXPECT_EQ(converter.converting_time(), 2 * 44 * kBlockStep);
    EXPECT_FALSE(source->engineMovie()->isExportMovie());

    const auto samples = decodedStereo(out);
    ASSERT_EQ(samples.size(), size_t(2 * 44 * kBlock * 2));
    // The second segment starts at frame 44 * 1024 = 45056, not 44100, because the first one fills
    // its last block. The frame just before still belongs to the first segment's ramp.
    const size_t second = 44 * kBlock;
    EXPECT_NEAR(samples[0], rampAt(0.0), 2e-4);
    EXPECT_NEAR(samples[2 * (second - 1)], rampAt((second - 1) / 44100.0), 2e-4);
    EXPECT_NEAR(samples[2 * second], rampAt(4.0), 2e-4);
    EXPECT_NEAR(samples[2 * (second + 22050)], rampAt(4.5), 2e-4);
}

TEST(MusicConverter, EverySegmentMovieIsPutIntoExportReadingAndBack)
{
    auto movie = std::make_shared<ScriptedMovie>();
    QTemporaryDir dir;
    LMMusicConverter converter;
    converter.convertAudios({segmentOf(movie, 2.0, 2.0), segmentOf(movie, 1.0, 1.05)},
                            dir.filePath(QStringLiteral("a.wav")));
    // 0.05 s is 2205 frames: 3 blocks, none for the empty segment.
    EXPECT_EQ(movie->reads, 3);
    // The empty segment goes through the same sequence as the one with sound. Export reading is on
    // before the seek to the start, and it is off again before the movie goes back to 0. Each seek
    // is followed by a flush, so no queued work overlaps the reading.
    const std::vector<std::string> expected = {
        "video off", "export on", "seek 2000000", "flush", "video on", "export off", "seek 0", "flush",
        "video off", "export on", "seek 1000000", "flush", "video on", "export off", "seek 0", "flush"};
    EXPECT_EQ(movie->log, expected);
}

TEST(MusicConverter, AnEmptyListGivesAValidFileWithoutSound)
{
    struct Case {
        const char* name;
        const char* fact;
    } cases[] = {
        {"empty.wav", "channels=2"},
        // An MP4 track without samples is not even listed; the container still reads.
        {"empty.m4a", "format_name=mov,mp4,m4a"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        const QString out = dir.filePath(QString::fromLatin1(c.name));
        LMMusicConverter converter;
        converter.convertAudios({}, out);
        // The total time is 0 here, so progress has to give 0 rather than divide by it.
        EXPECT_EQ(converter.progress(), 0.0) << c.name;
        ASSERT_TRUE(QFileInfo::exists(out)) << c.name;
        const QString facts = probe(out);
        EXPECT_TRUE(facts.contains(QString::fromLatin1(c.fact))) << c.name << ": " << facts.toStdString();
    }
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("silent.wav"));
    LMMusicConverter converter;
    converter.convertAudios({}, out);
    EXPECT_TRUE(decodedStereo(out).empty());
}

TEST(MusicConverter, CancelStopsAfterTheBlockAndRemovesTheFile)
{
    auto movie = std::make_shared<ScriptedMovie>();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("cancelled.m4a"));
    auto converter = std::make_shared<LMMusicConverter>();
    // Sent before the conversion starts: no effect.
    converter->cancel();
    movie->onRead = [&](int reads) {
        if (reads == 10)
            converter->cancel();
    };
    converter->convertAudios({segmentOf(movie, 0.0, 5.0)}, out);
    // The cancel arrives during read 10. That block is still counted, which gives 232190 of
    // 5000000 microseconds, and no further one is read.
    EXPECT_EQ(movie->reads, 10);
    EXPECT_EQ(converter->converting_time(), 10 * kBlockStep);
    EXPECT_LT(converter->progress(), 0.1);
    EXPECT_FALSE(QFileInfo::exists(out));
    // The movie still leaves export reading.
    EXPECT_EQ(movie->log.back(), "flush");
    // The log ends with export off, seek 0, flush, the same leaving sequence as after a full
    // conversion.
    EXPECT_EQ(movie->log[movie->log.size() - 3], "export off");

    // The next conversion clears the flag and runs through.
    movie->onRead = nullptr;
    movie->reads = 0;
    converter->convertAudios({segmentOf(movie, 0.0, 0.5)}, out);
    // 0.5 s is 22050 frames or 21.5 blocks, so 22 reads show that the earlier cancel no longer
    // counts.
    EXPECT_EQ(movie->reads, 22);
    EXPECT_TRUE(QFileInfo::exists(out));
}

TEST(MusicConverter, AnOutputThatCannotBeMadeReadsNothing)
{
    QTemporaryDir dir;
    // A regular file standing where a folder is needed makes creating the output folder fail.
    const QString plainFile = testsupport::writeFile(dir, QStringLiteral("plain.txt"), "text");
    const QString stale = testsupport::writeFile(dir, QStringLiteral("stale.notaformat"), "old");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.wav")));
    const QString folder = dir.filePath(QStringLiteral("folder.wav"));
    struct Case {
        QString path;
        bool leftInPlace;
    } cases[] = {
        {stale, false},                                    // no container: the old file is gone
        {plainFile + QStringLiteral("/out.wav"), false},  // its folder cannot be made
        {folder, true},                                    // a folder is never removed
        {QString(), false},
    };
    for (const Case& c : cases) {
        auto movie = std::make_shared<ScriptedMovie>();
        LMMusicConverter converter;
        converter.convertAudios({segmentOf(movie, 0.0, 1.0)}, c.path);
        EXPECT_EQ(movie->reads, 0) << c.path.toStdString();
        // The output is made before the movie is touched, so a failure here leaves no export state
        // to undo.
        EXPECT_TRUE(movie->log.empty()) << c.path.toStdString();
        // An empty path names no file, so there is nothing to look for afterwards.
        if (!c.path.isEmpty()) {
            EXPECT_EQ(QFileInfo::exists(c.path), c.leftInPlace) << c.path.toStdString();
        }
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(QFileInfo(plainFile).isFile());
}

// Run only as the child of the next test: under a small file size limit every write past it
// fails instead of killing the process.
TEST(MusicConverter, DISABLED_WritesUnderAFileSizeLimit)
{
    auto movie = std::make_shared<ScriptedMovie>();
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("big.wav"));
    // The default action of this signal ends the process. It is ignored before the limit is set,
    // so an oversized write returns an error that the converter can act on.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit { 64 * 1024, 64 * 1024 };
    // The limit covers the whole process, and lowering the hard limit cannot be taken back without
    // privileges. That is why this runs in a child of its own.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    LMMusicConverter converter;
    converter.convertAudios({segmentOf(movie, 0.0, 10.0)}, out);
    EXPECT_FALSE(QFileInfo::exists(out));
    // It stopped soon after the disk refused, not at the end of the ten seconds (431 blocks).
    EXPECT_GT(movie->reads, 0);
    EXPECT_LT(movie->reads, 200);
}

TEST(MusicConverter, AFileAWriteFailedInIsRemoved)
{
    QString out, err;
    const int code = testsupport::runTool(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=MusicConverter.DISABLED_WritesUnderAFileSizeLimit"}, &out,
        &err);
    EXPECT_EQ(code, 0) << out.toStdString() << err.toStdString();
    // The exit code alone is not enough, because a filter that matches nothing also ends with 0.
    // The summary line proves that the one test did run.
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

TEST(MusicFileOutput, WritesTheFormatAskedForAndFinishesOnRelease)
{
    QTemporaryDir dir;
    const QString mono = dir.filePath(QStringLiteral("mono.wav"));
    auto output = LMMusicFileOutput::output(mono, 1, 22050);
    ASSERT_TRUE(output);
    EXPECT_EQ(output->outputPath(), mono);
    // The input side is 44100 Hz stereo although the file is mono at 22050 Hz: callers hand over
    // one fixed format and the output converts it.
    const LMFFAudioFormat input = output->audioInputFormat();
    EXPECT_EQ(input.sample_rate, 44100);
    EXPECT_EQ(lm_get_channel_layout_nb_channels(input.channel_layout), 2);
    // One second of input.
    const QByteArray second(44100 * 2 * int(sizeof(float)), '\0');
    output->writeAudioData(second);
    EXPECT_TRUE(output->close());
    // Closing twice is allowed and still reports success. Afterwards the input format is empty,
    // with a sample rate of 0.
    EXPECT_TRUE(output->close());
    EXPECT_EQ(output->audioInputFormat().sample_rate, 0);
    output->writeAudioData(second); // closed: nothing happens
    const QString facts = probe(mono);
    EXPECT_TRUE(facts.contains(QStringLiteral("sample_rate=22050"))) << facts.toStdString();
    EXPECT_TRUE(facts.contains(QStringLiteral("channels=1"))) << facts.toStdString();
    // The writer keeps back less than one encoder frame (1024 samples) at the end.
    EXPECT_NEAR(double(decodedStereo(mono).size()) / 2 / 44100, 1.0, 0.05);

    // A ringtone is an m4a file; released without close, it is still finished.
    const QString tone = dir.filePath(QStringLiteral("tone.m4r"));
    {
        auto m4r = LMMusicFileOutput::output(tone, LMMusicConverter::defaultFormat());
        ASSERT_TRUE(m4r);
        m4r->writeAudioData(second);
    }
    const QString toneFacts = probe(tone);
    EXPECT_TRUE(toneFacts.contains(QStringLiteral("codec_name=aac"))) << toneFacts.toStdString();
    EXPECT_TRUE(toneFacts.contains(QStringLiteral("m4a"))) << toneFacts.toStdString();
    EXPECT_NEAR(double(decodedStereo(tone).size()) / 2 / 44100, 1.0, 0.05);

    // An extension without a known container gives a null output, and no empty file is left
    // behind.
    EXPECT_FALSE(LMMusicFileOutput::output(dir.filePath(QStringLiteral("x.notaformat")), 2, 44100));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x.notaformat"))));
}
