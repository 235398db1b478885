#include "MediaFixtures.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Extras/LMHelperProgram.h"
#include "Korrafin/Extras/LMNamedPasteboard.h"
#include "Korrafin/Extras/LMSamplePointTask.h"
#include "Korrafin/Extras/MovieAudioTaskExtractWave.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "support/TestSupport.h"

#include "Core/Application.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

constexpr fftime kSecond = 1000000;

std::vector<float> floatsOf(const QByteArray& data)
{
    std::vector<float> values(size_t(data.size()) / sizeof(float));
    std::memcpy(values.data(), data.constData(), values.size() * sizeof(float));
    return values;
}

// 10 s at 44100 Hz: the left channel is a 0.5 sine for 5 s, the right channel -0.25 after.
QString halfAndHalf()
{
    return testsupport::ffmpegFixture(QStringLiteral("points_half_and_half.wav"),
        { "-f", "lavfi", "-i",
            "aevalsrc=exprs=if(lt(t\\,5)\\,0.5*sin(2*PI*441*t)\\,0)|if(lt(t\\,5)\\,0\\,-0.25):s=44100:d=10", "-c:a",
            "pcm_f32le" });
}

// 1 s (44100 frames) of silence but for single samples at frames 441, 442, 882 and 883.
QString clicks()
{
    return testsupport::ffmpegFixture(QStringLiteral("points_clicks_44100.wav"),
        { "-f", "lavfi", "-i",
            "aevalsrc=exprs=0.9*eq(n\\,441)+0.7*eq(n\\,442)+0.3*eq(n\\,882)+0.6*eq(n\\,883):s=44100:d=1:n=4410:c="
            "stereo",
            "-c:a", "pcm_f32le" });
}

// Two audio streams of 1 s: stream 0 holds 0.5, stream 1 holds 0.1.
QString twoLevels()
{
    return testsupport::ffmpegFixture(QStringLiteral("points_two_levels_44100.mkv"),
        { "-f", "lavfi", "-i", "aevalsrc=exprs=0.5|0.5:s=44100:d=1:n=4410", "-f", "lavfi", "-i",
            "aevalsrc=exprs=0.1|0.1:s=44100:d=1:n=4410", "-map", "0", "-map", "1", "-c:a", "pcm_f32le" });
}

std::shared_ptr<LMFFMovie> movieOf(const QString& path)
{
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(mediafixtures::mediasOf(path));
    return movie;
}

} // namespace

TEST(SamplePointTask, TenSecondsGiveOnePointPerHundredthWithTheirPeaks)
{
    LMSamplePointTask task;
    EXPECT_EQ(task.sample_point_per_second(), 100);
    const auto data = task.samplePointsFromPath(halfAndHalf());
    ASSERT_TRUE(data.has_value());
    const auto points = floatsOf(*data);
    ASSERT_EQ(points.size(), 1000u);
    // The last block runs 344 frames past the end.
    EXPECT_DOUBLE_EQ(task.progress(), 441344.0 / 441000.0);
    for (size_t i = 0; i < points.size(); ++i) {
        // The point that holds the 5 s frame still sees the sine; the one after only the right channel.
        const float expected = i <= 499 ? 0.5f : 0.25f;
        ASSERT_NEAR(points[i], expected, 1e-4) << "point " << i;
    }
}

TEST(SamplePointTask, PointsEndAtEvery441stFrame)
{
    LMSamplePointTask task;
    const auto data = task.samplePointsFromPath(clicks());
    ASSERT_TRUE(data.has_value());
    const auto points = floatsOf(*data);
    // One second reads 44 blocks (45056 frames): the audio read past the end still makes points.
    ASSERT_EQ(points.size(), 102u);
    EXPECT_NEAR(points[0], 0.9f, 1e-6); // frames 0 ... 441
    EXPECT_NEAR(points[1], 0.7f, 1e-6); // frames 442 ... 882
    EXPECT_NEAR(points[2], 0.6f, 1e-6);
    EXPECT_EQ(points[3], 0.0f);

    // Ten points a second: 4410 frames each.
    LMSamplePointTask coarse;
    coarse.setSample_point_per_second(10);
    const auto few = coarse.samplePointsFromPath(clicks());
    ASSERT_TRUE(few.has_value());
    const auto tenths = floatsOf(*few);
    ASSERT_EQ(tenths.size(), 10u);
    EXPECT_NEAR(tenths[0], 0.9f, 1e-6);
    EXPECT_EQ(tenths[1], 0.0f);
}

TEST(SamplePointTask, ChosenStreamsAreTheOnlyOnesRead)
{
    LMSamplePointTask task;
    struct Case {
        std::vector<int64_t> streams;
        float level;
    };
    for (const Case& c : { Case { {}, 0.6f }, Case { { 1 }, 0.1f }, Case { { 0 }, 0.5f } }) {
        const auto data = task.samplePointsFromPath(twoLevels(), c.streams);
        ASSERT_TRUE(data.has_value());
        const auto points = floatsOf(*data);
        ASSERT_EQ(points.size(), 102u);
        EXPECT_NEAR(points[50], c.level, 1e-5) << c.streams.size();
    }
}

TEST(SamplePointTask, RefusesWhatItCannotSample)
{
    LMSamplePointTask task;
    // No audio, and a file that is no media.
    EXPECT_FALSE(task.samplePointsFromPath(mediafixtures::gopTwoSeconds()).has_value());
    EXPECT_FALSE(task.samplePointsFromPath(QStringLiteral("/nonexistent/sound.wav")).has_value());
    // More than ten hours, without reading anything.
    auto movie = movieOf(clicks());
    EXPECT_FALSE(task.samplePointsFromMovie(movie, 0, 36000 * kSecond + 1).has_value());
    EXPECT_EQ(task.progress(), 0.0);
    // Less than one frame: empty, not nil.
    const auto empty = task.samplePointsFromMovie(movie, 0, 10);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
}

TEST(SamplePointTask, TenHoursAreAcceptedAndCancelStopsForGood)
{
    LMSamplePointTask task;
    auto movie = movieOf(clicks());
    std::optional<QByteArray> result = QByteArray("not yet");
    std::thread worker([&] { result = task.samplePointsFromMovie(movie, 0, 36000 * kSecond); });
    // Reading has begun (past the silence the clicks' second leaves, it goes on).
    EXPECT_TRUE(testsupport::waitUntil([&] { return task.progress() > 0; }));
    task.cancel();
    worker.join();
    EXPECT_FALSE(result.has_value());
    EXPECT_LT(task.progress(), 0.01);
    // Cancelled for good.
    EXPECT_FALSE(task.samplePointsFromPath(clicks()).has_value());
}

// A tone of 441 Hz at 44100 Hz stereo, lossless: 0.8 loud for 1 s, then 0.2 for 1 s.
QString toneFalling()
{
    return testsupport::ffmpegFixture(QStringLiteral("points_tone_falling.flac"),
        { "-f", "lavfi", "-i", "aevalsrc=exprs=if(lt(t\\,1)\\,0.8\\,0.2)*sin(2*PI*441*t):s=44100:d=2:c=stereo", "-c:a",
            "flac" });
}

// Independent of the engine: the file decoded by the ffmpeg program, the peak of every 441
// frames (the first point takes frame 441 too, as the sampler's boundaries do).
std::vector<float> referencePeaks(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { "-v", "error", "-i", path, "-f", "f32le", "-ac", "2", "-ar", "44100", "-" });
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        return {};
    const std::vector<float> samples = floatsOf(ffmpeg.readAllStandardOutput());
    std::vector<float> peaks;
    float peak = 0;
    int64_t next = 441;
    for (size_t frame = 0; frame * 2 + 1 < samples.size(); ++frame) {
        peak = std::max({ peak, std::fabs(samples[frame * 2]), std::fabs(samples[frame * 2 + 1]) });
        if (int64_t(frame) == next) {
            peaks.push_back(peak);
            peak = 0;
            next += 441;
        }
    }
    return peaks;
}

// The outside program: the one built beside the application, or a stand-in that fails on purpose.
class ExtractWave : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_programs.isValid());
        ASSERT_TRUE(m_boards.isValid());
        qputenv(LMNamedPasteboard::kFolderVariable, QFile::encodeName(m_boards.path()));
        LMHelperProgram::setExecutableFolder(m_programs.path());
    }
    void TearDown() override
    {
        LMHelperProgram::setExecutableFolder({});
        qunsetenv("PLENWICK_STANDIN_MODE");
        qunsetenv(LMNamedPasteboard::kFolderVariable);
        // The result files are gone however the request ended.
        const QStringList left = QDir(pf::Application::workFolderPath())
                                     .entryList({ QStringLiteral("MovieAudioExtract-SamplePointsTask-*") });
        EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
    }
    void useBuiltProgram() { LMHelperProgram::setExecutableFolder(QStringLiteral(PLENWICK_PROGRAM_DIR)); }
    void installStandIn()
    {
        ASSERT_TRUE(QFile::link(QStringLiteral(PLENWICK_STANDIN_DIR "/sample_points_standin"),
            m_programs.filePath(QString::fromLatin1(MovieAudioTaskExtractWave::kProgramName))));
    }

    QTemporaryDir m_programs;
    QTemporaryDir m_boards;
};

TEST_F(ExtractWave, ProgramDrawsTheWaveformOfAGeneratedTone)
{
    useBuiltProgram();
    MovieAudioTaskExtractWave wave;
    const auto points = floatsOf(wave.samplePointsFromPath(toneFalling()).toData());
    const auto reference = referencePeaks(toneFalling());
    // Two seconds read 87 blocks (89088 frames): the two points past the end are silent.
    ASSERT_EQ(points.size(), 202u);
    EXPECT_EQ(points[200], 0.0f);
    EXPECT_EQ(points[201], 0.0f);
    ASSERT_EQ(reference.size(), 199u);
    // The peaks the ffmpeg program's decoding gives, and the tone's own loudness.
    for (size_t i = 0; i < 199; ++i)
        ASSERT_NEAR(points[i], reference[i], 1e-6) << "point " << i;
    for (size_t i : { size_t(0), size_t(50), size_t(98) })
        EXPECT_NEAR(points[i], 0.8f, 1e-3) << "point " << i;
    for (size_t i : { size_t(101), size_t(150), size_t(199) })
        EXPECT_NEAR(points[i], 0.2f, 1e-3) << "point " << i;
    EXPECT_EQ(wave.progress(), 1.0);
    EXPECT_TRUE(wave.isFinished());
}

TEST_F(ExtractWave, ProgramComputesTheSamePointsAndReportsProgress)
{
    useBuiltProgram();
    MovieAudioTaskExtractWave wave;
    EXPECT_TRUE(wave.isFinished());
    for (const std::vector<int64_t>& streams : { std::vector<int64_t> {}, std::vector<int64_t> { 1 } }) {
        const pf::Value result = wave.samplePointsFromPath(twoLevels(), streams);
        LMSamplePointTask local;
        const auto expected = local.samplePointsFromPath(twoLevels(), streams);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(result.toData(), *expected) << streams.size();
        EXPECT_EQ(wave.progress(), 1.0);
        EXPECT_TRUE(wave.isFinished());
    }
}

TEST_F(ExtractWave, ProgressIsThePasteboardsText)
{
    MovieAudioTaskExtractWave wave;
    wave.setProgress(0.375);
    EXPECT_EQ(wave.progress(), 0.375);
    const auto board = LMNamedPasteboard::pasteboardWithName(QStringLiteral("SamplePointsTask"));
    EXPECT_EQ(board->stringForType(QStringLiteral("SamplePointsTask")), QStringLiteral("0.375000"));
    board->clearContents();
    EXPECT_EQ(wave.progress(), 0.0);
}

TEST_F(ExtractWave, MissingOrDyingProgramGivesNil)
{
    MovieAudioTaskExtractWave wave;
    EXPECT_TRUE(wave.samplePointsFromPath(twoLevels()).isNil());
    EXPECT_TRUE(wave.isFinished());

    installStandIn();
    qputenv("PLENWICK_STANDIN_MODE", "die");
    EXPECT_TRUE(wave.samplePointsFromPath(twoLevels()).isNil());
    EXPECT_EQ(wave.progress(), 0.25);
    EXPECT_TRUE(wave.isFinished());
}

TEST_F(ExtractWave, CancelEndsTheProgram)
{
    installStandIn();
    qputenv("PLENWICK_STANDIN_MODE", "hang");
    MovieAudioTaskExtractWave wave;
    pf::Value result = QStringLiteral("not yet");
    std::thread worker([&] { result = wave.samplePointsFromPath(twoLevels()); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return wave.progress() == 0.25 && !wave.isFinished(); }));
    wave.cancel();
    worker.join();
    EXPECT_TRUE(result.isNil());
    EXPECT_TRUE(wave.isFinished());
}

TEST_F(ExtractWave, NewRequestEndsTheOneBefore)
{
    installStandIn();
    qputenv("PLENWICK_STANDIN_MODE", "hang");
    MovieAudioTaskExtractWave wave;
    pf::Value first = QStringLiteral("not yet");
    std::thread worker([&] { first = wave.samplePointsFromPath(twoLevels()); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return wave.progress() == 0.25 && !wave.isFinished(); }));
    qunsetenv("PLENWICK_STANDIN_MODE");
    const pf::Value second = wave.samplePointsFromPath(twoLevels());
    worker.join();
    EXPECT_TRUE(first.isNil());
    EXPECT_FALSE(second.toData().isEmpty());
    EXPECT_TRUE(wave.isFinished());
}
