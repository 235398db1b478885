/*
 * Runs whole conversions of generated clips into DVD streams and judges the result from outside,
 * with ffprobe, decoded sound and dvdauthor. Each run goes through convert(), which hands over
 * movies, target, format and delegate before starting, and then turns the event loop until the
 * delegate is called. Further tests cover cancelling, failing targets and writes, when frames may
 * be copied unchanged, and when an engine gives its decoder threads back. Expected lengths are
 * compared with a tolerance of one video frame, as streams hold whole frames and packets.
 */
#include "AppExtention/Convert/TQVideoConverter.h"
#include "AppExtention/Convert/TQMovie.h"

#include "AppExtention/Function/FileManagerExtention.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "StandInMovie.h"
#include "DVDOutputFormat.h"
#include "DecodedSound.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>

namespace {

// Record times are whole microseconds; only the trim items below take seconds.
constexpr fftime kSecond = 1000000;
// An NTSC frame lasts 1001 / 30000 s, about 33.4 ms. It converts frame counts to seconds and also
// serves as the tolerance for lengths.
constexpr double kVideoFrame = 1001.0 / 30000.0;

// The DVD title settings: NTSC MPEG-2 at 8 Mbit/s with AC-3 sound.
LMFFMovieFileOutputFormat ntscTitleFormat()
{
    return testsupport::ntscDVDFormat(4.0f / 3.0f, 8000000, 448000);
}

// Small clips: a 10 s one with a 1 kHz tone, a 7 s one without sound.
QString toneClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("converter_tone_10s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=10", "-f", "lavfi", "-i", "sine=f=1000:r=48000:d=10", "-ac",
            "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// This clip has no audio stream at all, so any sound in a title made from it has to be silence
// added by the conversion.
QString silentClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("converter_silent_7s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=7", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// Answers null when the path cannot be opened as a source, so callers assert the result before
// using it.
std::shared_ptr<TQMovie> record(const QString& path)
{
    auto source = LMMediaSource::mediaWithPath(path);
    return source ? TQMovie::movieWithSource(source) : nullptr;
}

std::shared_ptr<MovieTrimItem> trim(double start, double duration)
{
    auto item = std::make_shared<MovieTrimItem>();
    item->setStart(start);
    item->setDuration(duration);
    return item;
}

// Counts the end calls instead of setting a flag, so a test can tell one call from two.
class CountingDelegate : public TQVideoConverterDelegate {
public:
    void converterDidFinished(TQVideoConverter*) override { ++calls; }
    int calls = 0;
};

// Everything belonging to one run, kept together so that converter, delegate and samples are still
// there when the test examines the outcome.
struct ConversionRun {
    std::shared_ptr<TQVideoConverter> converter = std::make_shared<TQVideoConverter>();
    std::shared_ptr<CountingDelegate> delegate = std::make_shared<CountingDelegate>();
    std::vector<double> progress;
};

// Starts a run and turns the event loop until its end step, sampling the progress.
void convert(ConversionRun& run, TQMovie::MovieList movies, const QString& target, bool cancelAtOnce = false)
{
    run.converter->setMovies(std::move(movies));
    run.converter->setPath(target);
    run.converter->setMovieOutputFormat(ntscTitleFormat());
    run.converter->setDelegate(run.delegate);
    // Cancelling directly after the start, before the event loop has turned, reaches the run at
    // its earliest point.
    run.converter->startConvert();
    if (cancelAtOnce)
        run.converter->cancel();
    // A fatal assertion is allowed only in a function returning void, and it leaves this helper,
    // not the calling test. The limit of 120 s keeps a stuck run from hanging the suite.
    ASSERT_TRUE(testsupport::processEventsUntil(
        [&] {
            // Progress is sampled at each poll, before the end check, so the list also holds the
            // value seen at the last poll.
            run.progress.push_back(run.converter->progress());
            return run.delegate->calls > 0;
        },
        std::chrono::seconds(120)));
}

// Duration of a stream in frames read by ffprobe (packets for the sound).
double streamSeconds(const QString& file, const char* stream, double frameSeconds)
{
    // Counting is more exact than the container's duration field. With 1536 samples at 48 kHz a
    // sound packet lasts 32 ms, so 15 s of sound is 469 packets, or 15.008 s.
    QString out;
    const QString entry = QString::fromLatin1(stream) == QLatin1String("v") ? QStringLiteral("stream=nb_read_frames")
                                                                            : QStringLiteral("stream=nb_read_packets");
    testsupport::runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", stream,
            QString::fromLatin1(stream) == QLatin1String("v") ? "-count_frames" : "-count_packets", "-show_entries",
            entry, "-of", "csv=p=0", file },
        &out);
    // The csv output can end in a comma, which would spoil the number. Text that is no number
    // gives 0, so a failed ffprobe shows up as a wrong length.
    return out.trimmed().remove(QLatin1Char(',')).toDouble() * frameSeconds;
}

using testsupport::decodedSound;
using testsupport::rms;

} // namespace

// The tests' loudness: where the sound does not reach there is no level, never silence.
TEST(DecodedSound, ASoundThatEndsEarlyIsNoSilence)
{
    // The sound is handled at 8000 samples per second, so 8000 values make one second.
    const std::vector<float> quiet(8000, 0.0f); // 1 s
    const std::vector<float> level(8000, 0.5f);
    EXPECT_DOUBLE_EQ(rms(quiet, 0, 1), 0);
    EXPECT_DOUBLE_EQ(rms(level, 0.5, 1), 0.5);
    EXPECT_DOUBLE_EQ(rms(level, 0.5, 3), 0.5) << "as far as it reaches";
    // Written as a negated comparison on purpose: it also holds for a result that is not a number,
    // for which a check for greater or equal would fail.
    EXPECT_FALSE(rms(quiet, 2, 3) < 0.001) << "past the end";
    EXPECT_FALSE(rms({}, 0, 1) < 0.001) << "no sound at all";
}

// Joins 10 s of tone that fades in with 5 s cut from a clip without sound, and checks length,
// picture format, key frame distance, loudness and authoring of the single title.
TEST(TQVideoConverter, JoinsAFadedToneClipAndATrimmedSilentClipIntoADvdTitle)
{
    const QString tone = toneClip(), silent = silentClip();
    ASSERT_FALSE(tone.isEmpty());
    ASSERT_FALSE(silent.isEmpty());
    auto first = record(tone);
    auto second = record(silent);
    ASSERT_TRUE(first && second);
    first->setTrimStop(10 * kSecond);
    first->setFadeIn(2 * kSecond);
    // The range from 1 s to 6 s leaves 5 s of the 7 s clip, which with the 10 s of tone makes the
    // 15 s expected below.
    second->setTrimStart(1 * kSecond);
    second->setTrimStop(6 * kSecond);

    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("title0.dvd"));
    ConversionRun run;
    convert(run, { first, second }, target);
    EXPECT_EQ(run.converter->duration(), 15 * kSecond);
    EXPECT_TRUE(run.converter->isFinished());
    EXPECT_FALSE(run.converter->isFailed()) << run.converter->failureReason().toStdString();
    ASSERT_TRUE(QFileInfo(target).isFile());

    // Progress never falls and stays at most 0.99.
    for (size_t i = 1; i < run.progress.size(); ++i)
        EXPECT_GE(run.progress[i], run.progress[i - 1]);
    for (double p : run.progress)
        EXPECT_LE(p, 0.99);

    // Picture and sound are measured separately, since a missing stretch of silence would shorten
    // only the sound.
    EXPECT_NEAR(streamSeconds(target, "v", kVideoFrame), 15.0, kVideoFrame);
    EXPECT_NEAR(streamSeconds(target, "a", 1536.0 / 48000.0), 15.0, kVideoFrame);

    QString info;
    testsupport::runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v", "-show_entries", "stream=codec_name,width,height", "-of", "csv=p=0",
            target },
        &info);
    EXPECT_TRUE(info.trimmed().startsWith(QStringLiteral("mpeg2video,720,480"))) << info.toStdString();
    QString types;
    testsupport::runTool(QStringLiteral("ffprobe"),
        { "-v", "error", "-select_streams", "v", "-show_entries", "frame=pict_type", "-of", "csv=p=0", target },
        &types);
    const QStringList pict = types.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int last = -1, longest = 0;
    for (int i = 0; i < pict.size(); ++i)
        if (pict[i].trimmed().startsWith(QLatin1Char('I'))) {
            if (last >= 0)
                longest = std::max(longest, i - last);
            last = i;
        }
    // 18 frames is the longest group of pictures a DVD allows for NTSC. Equality also shows that
    // the encoder uses the full length rather than placing key frames more often.
    EXPECT_EQ(longest, 18);

    // The sound rises over the first 2 s and is silent over the last 5.
    const auto sound = decodedSound(target);
    // At 8000 samples per second this asks for more than 14 s of sound, so the windows measured
    // below lie mostly or wholly within it.
    ASSERT_GT(sound.size(), size_t(14 * 8000));
    // The window from 3 s to 9 s lies clear of both the 2 s fade and the join at 10 s, so it gives
    // the tone's full level.
    const double full = rms(sound, 3, 9);
    EXPECT_GT(full, 0.05);
    double previous = -1;
    // Four half-second windows must each be louder than the one before and below the full level.
    // Starting from -1 lets the first window pass even if it were silent.
    for (double t = 0; t < 2.0; t += 0.5) {
        const double level = rms(sound, t, t + 0.5);
        EXPECT_GT(level, previous) << t;
        EXPECT_LT(level, full) << t;
        previous = level;
    }
    // Starting at 10.2 s leaves room for the tone's last samples to ring out in the lossy codec.
    // Sound that stops early cannot pass as silence here, because rms gives no level where nothing
    // was decoded.
    EXPECT_LT(rms(sound, 10.2, 14.9), 0.001);

    // dvdauthor takes the stream as a title without complaint.
    const QString xml = dir.filePath(QStringLiteral("author.xml"));
    QFile xmlFile(xml);
    ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
    xmlFile.write(QStringLiteral("<dvdauthor><vmgm/><titleset><titles><video format=\"ntsc\" aspect=\"4:3\"/><pgc>"
                                 "<vob file=\"%1\"/></pgc></titles></titleset></dvdauthor>\n")
                      .arg(target)
                      .toUtf8());
    // Closing flushes the buffered text, so dvdauthor reads the complete document.
    xmlFile.close();
    QString authorOut;
    // Sets the TV standard in the test process's own environment, where it stays for the rest of
    // the process.
    qputenv("VIDEO_FORMAT", "NTSC");
    const int code = testsupport::runTool(
        QStringLiteral("dvdauthor"), { "-o", dir.filePath(QStringLiteral("disc")), "-x", xml }, &authorOut);
    EXPECT_EQ(code, 0) << authorOut.toStdString();
    // The output is searched as well as the exit code, since warnings alone do not make dvdauthor
    // fail.
    EXPECT_FALSE(authorOut.contains(QLatin1String("WARN:"))) << authorOut.toStdString();
    EXPECT_FALSE(authorOut.contains(QLatin1String("ERR:"))) << authorOut.toStdString();
}

// Rounding at the joins must not add up over many pieces, in the picture or in the sound.
TEST(TQVideoConverter, PiecesAddUpToTheSumOfTheirLengths)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> trims;
        double seconds;
    };
    // One second is 31.25 sound packets. Rounding each of ten pieces up to 32 would give 320
    // packets, or 10.24 s, and rounding down to 31 would give 9.92 s; both are outside the
    // tolerance. In the second case the middle piece has length 0, so 2 + 0 + 2 gives 4 s.
    const std::vector<Case> cases {
        { "ten 1 s pieces",
            { { 0, 1 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 1 }, { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 9, 1 } },
            10 },
        { "a zero-length piece between two", { { 0, 2 }, { 3, 0 }, { 4, 2 } }, 4 },
    };
    const QString tone = toneClip();
    ASSERT_FALSE(tone.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto movie = record(tone);
        ASSERT_TRUE(movie);
        TQMovie::TrimList trims;
        for (const auto& [start, length] : c.trims)
            trims.push_back(trim(start, length));
        movie->setTrimArray(trims);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("title0.dvd"));
        ConversionRun run;
        convert(run, { movie }, target);
        EXPECT_TRUE(run.converter->isFinished());
        EXPECT_FALSE(run.converter->isFailed()) << run.converter->failureReason().toStdString();
        EXPECT_NEAR(streamSeconds(target, "v", kVideoFrame), c.seconds, kVideoFrame);
        EXPECT_NEAR(streamSeconds(target, "a", 1536.0 / 48000.0), c.seconds, kVideoFrame);
    }
}


TEST(TQVideoConverter, CopiesFramesOnlyForUneditedFiles)
{
    const QString silent = silentClip();
    ASSERT_FALSE(silent.isEmpty());
    auto plain = record(silent);
    auto cropped = record(silent);
    ASSERT_TRUE(plain && cropped);
    // The crop is set on this record's own engine movie. The other record was opened separately
    // from the same file and stays unedited.
    cropped->movie()->effector()->setCropRect(QRectF(10, 10, 100, 80));
    auto standIn = LMSegmentMovie::movieWithFFmovie<TQMovie>(std::make_shared<StandInMovie>());

    EXPECT_TRUE(TQVideoConverter::isCanCopyImageForMovie(plain));
    EXPECT_FALSE(TQVideoConverter::isCanCopyImageForMovie(cropped));
    EXPECT_FALSE(TQVideoConverter::isCanCopyImageForMovie(standIn));

    // The 4:3 clip fills a 4:3 disc's frame; on a 16:9 disc it stands between bars, so its
    // frames cannot be spread over the frame as they are.
    const std::pair<LMOutputFrame, bool> frames[] = {
        { { QSize(720, 480), 4.0 / 3.0 }, true },
        { { QSize(720, 576), 4.0 / 3.0 }, true },
        { { QSize(720, 480), 16.0 / 9.0 }, false },
        { { QSize(720, 576), 16.0 / 9.0 }, false },
        { { QSize(720, 480), 0 }, true },
    };
    // The picture is 160x120, so its 4:3 shape matches the first two frames at either line count.
    // A display aspect of 0 gives no shape to compare with, and copying stays allowed.
    for (const auto& [frame, copies] : frames) {
        SCOPED_TRACE(frame.displayAspect);
        EXPECT_EQ(TQVideoConverter::isCanCopyImageForMovie(plain, frame), copies);
        // A crop rules out copying whatever the frame's shape is.
        EXPECT_FALSE(TQVideoConverter::isCanCopyImageForMovie(cropped, frame));
    }
}

TEST(TQVideoConverter, CancelInTheFirstPieceLeavesNoFile)
{
    const QString tone = toneClip();
    ASSERT_FALSE(tone.isEmpty());
    auto movie = record(tone);
    ASSERT_TRUE(movie);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("canceled.mpg"));
    // The converter's working folder for unfinished streams, looked at after the run for anything
    // left behind.
    const QDir temp(FileManagerExtention::tempFileDirectory(QStringLiteral("tq-quenlith-temp")));
    ConversionRun run;
    convert(run, { movie }, target, true);
    EXPECT_TRUE(run.converter->isCanceled());
    // A cancelled run still reports its end, and does so once; without that call convert() would
    // wait until its time limit.
    EXPECT_EQ(run.delegate->calls, 1);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_TRUE(temp.entryList({ QStringLiteral("*.mpg") }, QDir::Files).isEmpty());
}

TEST(TQVideoConverter, ATargetThatIsAFolderEndsFinishedAndFailed)
{
    const QString silent = silentClip();
    ASSERT_FALSE(silent.isEmpty());
    auto movie = record(silent);
    ASSERT_TRUE(movie);
    // One second is enough here and keeps the encoding short.
    movie->setTrimStop(1 * kSecond);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("folder.dvd"));
    ASSERT_TRUE(QDir().mkpath(target));
    ConversionRun run;
    convert(run, { movie }, target);
    // Finished means that the run has ended, not that it succeeded, so both flags are true after a
    // failure.
    EXPECT_TRUE(run.converter->isFinished());
    EXPECT_TRUE(run.converter->isFailed());
    EXPECT_FALSE(run.converter->failureReason().isEmpty());
    // The folder must survive as it was: neither replaced by the stream nor given a partial file
    // inside.
    EXPECT_TRUE(QFileInfo(target).isDir());
    EXPECT_TRUE(QDir(target).isEmpty());
}

// Run only as the child of the next test: under a small file size limit every write of the
// stream past it fails.
TEST(TQVideoConverter, DISABLED_WritesUnderAFileSizeLimit)
{
    // The clip is made and opened before the limit is set, so that the limit does not affect
    // creating the fixture.
    auto movie = record(toneClip());
    ASSERT_TRUE(movie);
    // By default this signal ends the process. When it is ignored, a write past the limit fails
    // with an error instead, which the converter can then report.
    std::signal(SIGXFSZ, SIG_IGN);
    // Both the soft and the hard limit become 256 KiB. An ordinary process cannot raise its hard
    // limit again, which is why this runs in a child process.
    const rlimit limit { 256 * 1024, 256 * 1024 };
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("title0.dvd"));
    ConversionRun run;
    convert(run, { movie }, target);
    EXPECT_TRUE(run.converter->isFinished());
    EXPECT_TRUE(run.converter->isFailed());
    EXPECT_FALSE(run.converter->failureReason().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(TQVideoConverter, AFailedWriteEndsFinishedAndFailedWithNothingAtTheTarget)
{
    // Builds the clip in the parent, where no size limit applies, so the child finds it ready.
    ASSERT_FALSE(toneClip().isEmpty());
    QString out, err;
    // The test program starts itself with a filter for the one disabled test, which would be
    // skipped without the first flag.
    const int code = testsupport::runTool(QCoreApplication::applicationFilePath(),
        { "--gtest_also_run_disabled_tests", "--gtest_filter=TQVideoConverter.DISABLED_WritesUnderAFileSizeLimit" },
        &out, &err);
    EXPECT_EQ(code, 0) << out.toStdString() << err.toStdString();
    // A filter that matches no test also exits with 0, so the summary line has to confirm that one
    // test ran and passed.
    EXPECT_TRUE(out.contains(QLatin1String("[  PASSED  ] 1 test"))) << out.toStdString();
}

// A clip's engine holds a threaded decoder (and its frames) only while it decodes: not after
// the picture shown when the clip was added, nor once its title is encoded. Decoding again takes
// the threads back and answers the same frames as a fresh engine.
TEST(TQVideoConverter, AClipHoldsNoDecoderThreadsAfterItsPictureOrItsConversion)
{
    const QString tone = toneClip();
    ASSERT_FALSE(tone.isEmpty());
    auto movie = record(tone);
    ASSERT_TRUE(movie);
    const auto engine = std::dynamic_pointer_cast<LMFFMovie>(movie->movie());
    ASSERT_TRUE(engine);
    // Counts the streams holding decoder threads over all media of the engine, so one decoding
    // video stream gives 1.
    const auto threaded = [](const LMFFMovie& m) {
        int count = 0;
        for (const auto& media : m.medias())
            for (const auto& stream : media->streams())
                count += stream->holdsDecoderThreads() ? 1 : 0;
        return count;
    };
    // Copies the first plane of the frame at the given time into a flat buffer, or answers an
    // empty one if any step from the handed image to its pixel data yields nothing.
    const auto lumaAt = [](LMFFMovie& m, fftime t) {
        std::vector<uint8_t> luma;
        m.decodeImageAtTime(t, [&](const std::shared_ptr<LMMovieImageInterface>& handed) {
            const auto image = std::dynamic_pointer_cast<LMMovieImage>(handed);
            const auto frame = image ? image->originFFImage() : nullptr;
            const AVFrame* f = frame ? frame->getFrame() : nullptr;
            if (!f || !f->data[0])
                return;
            // The own buffer is RGBA or the decoder's YUV: its first plane either way.
            const int rowBytes = f->format == AV_PIX_FMT_RGBA ? 4 * f->width : f->width;
            // Copies row by row because linesize may be larger than the visible row. The padding
            // bytes are not part of the picture and could make equal frames compare as different.
            for (int y = 0; y < f->height; ++y)
                luma.insert(luma.end(), f->data[0] + size_t(y) * f->linesize[0],
                    f->data[0] + size_t(y) * f->linesize[0] + rowBytes);
        }, true);
        return luma;
    };

    // The size asked for is smaller than the clip, as for a preview; the threads must be given
    // back once this single picture is done.
    EXPECT_FALSE(engine->thumbnailAtTime(2 * kSecond, QSizeF(80, 60)).isNull());
    EXPECT_EQ(threaded(*engine), 0) << "after the added clip's picture";
    engine->setCurrentTime(3 * kSecond);
    EXPECT_FALSE(lumaAt(*engine, 3 * kSecond).empty());
    // Only the video stream counts here, as no sound has been decoded.
    EXPECT_EQ(threaded(*engine), 1) << "while it decodes";

    QTemporaryDir dir;
    ConversionRun run;
    convert(run, { movie }, dir.filePath(QStringLiteral("title0.dvd")));
    ASSERT_TRUE(run.converter->isFinished());
    EXPECT_FALSE(run.converter->isFailed());
    EXPECT_EQ(threaded(*engine), 0) << "after its conversion";

    auto fresh = record(tone);
    const auto freshEngine = std::dynamic_pointer_cast<LMFFMovie>(fresh->movie());
    ASSERT_TRUE(freshEngine);
    // Times away from the positions decoded earlier, so the used engine has to seek and decode
    // anew, just like the fresh one.
    for (const double seconds : { 4.5, 6.0 }) {
        SCOPED_TRACE(seconds);
        const auto t = fftime(seconds * double(kSecond));
        engine->setCurrentTime(t);
        freshEngine->setCurrentTime(t);
        const auto again = lumaAt(*engine, t);
        // Without this check two engines that both deliver no picture would compare as equal.
        EXPECT_FALSE(again.empty());
        EXPECT_EQ(again, lumaAt(*freshEngine, t));
    }
    // The engine decodes frame by frame again, so it holds the threads of its one video stream
    // once more.
    EXPECT_EQ(threaded(*engine), 1);
}
