/*
 * Exports compositions of media tracks to temporary files and reads the results back with ffprobe,
 * comparing stream lists, packet counts, timestamps and durations with the sources. A test builds
 * an LMMovieComposition, adds tracks by path or as ready-made objects, calls exportToFile and only
 * then reads what the export decided, such as a track's map() or the composition's
 * total_duration(). The exports report no result here, so success and failure are told by whether
 * the output file exists and by those values. Other tests cover track archiving, unreadable input
 * and a cancel raised from inside a read.
 */
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMMovieComposition.h"
#include "Korrafin/Extras/LMMovieCompositionTrack.h"
#include "Korrafin/Extras/LMWavSource.h"
#include "MediaFixtures.h"
#include "StreamCopyTestSupport.h"

#include "Core/KeyedArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using streamcopytest::probePackets;
using streamcopytest::probeStreams;

namespace {

// 2 s of 16-bit PCM in Matroska: its first packet is at exactly 0.
QString pcmTone()
{
    // PCM needs no encoder priming, so a first packet time in an output comes from the track's
    // position alone.
    return testsupport::ffmpegFixture(QStringLiteral("copy_tone2s.mka"),
        { "-f", "lavfi", "-i", "sine=f=440:r=48000:d=2", "-c:a", "pcm_s16le", "-ac", "2" });
}

// 2 s of video without B-frames whose timestamps begin at 1.4 s.
QString lateStartVideo()
{
    // Without B-frames the first packet in the file is also the first one shown, so
    // packets.front().pts is the earliest time. The offset moves every timestamp, which makes a
    // start time that was not taken off easy to see.
    return testsupport::ffmpegFixture(QStringLiteral("copy_start14.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-c:v", "libx264", "-preset", "ultrafast", "-bf", "0",
            "-pix_fmt", "yuv420p", "-output_ts_offset", "1.4" });
}

// Three hours of silence that cancel the composition once the export reads past a point.
class CancellingWavSource : public LMWavSource {
public:
    // Not owned. While it is null the source reads normally and cancels nothing.
    LMMovieComposition* composition = nullptr;
    // A byte offset into the WAV data, not a time.
    int64_t cancelAt = 0;

    using LMWavSource::readData;

    // The cancel comes before the read is passed on, so the read that crosses the limit still
    // returns its data and the export has to notice the cancel by itself.
    int readData(char* buffer, int64_t offset, int size) override
    {
        // Only the start of the read counts: one that begins below the limit and runs past it does
        // not cancel, but the next one does.
        if (composition && offset >= cancelAt)
            composition->cancel();
        return LMWavSource::readData(buffer, offset, size);
    }
};

// Zero means either a stream without packets or a failed ffprobe run, because probePackets returns
// an empty list in both cases.
int countPackets(const QString& path, const QString& stream)
{
    return int(probePackets(path, stream).size());
}

} // namespace

TEST(StreamCopyComposition, TracksOfOneFileEachCopyTheirOwnStream)
{
    const QString source = mediafixtures::videoAudioChapters();
    auto tracks = LMMovieCompositionTrack::tracksWithPath(source);
    ASSERT_EQ(tracks.size(), 2u);
    // Although both tracks read the same file, they must not share one source object.
    EXPECT_NE(tracks[0]->source(), tracks[1]->source());
    EXPECT_TRUE(tracks[0]->isVideo());
    EXPECT_TRUE(tracks[1]->isAudio());
    EXPECT_EQ(tracks[0]->codecID(), int(AV_CODEC_ID_H264));
    EXPECT_EQ(tracks[1]->codecID(), int(AV_CODEC_ID_AAC));

    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("both.mkv"));
    LMMovieComposition composition;
    for (const auto& track : tracks)
        composition.insertTrack(track);
    composition.exportToFile(out);

    ASSERT_TRUE(QFileInfo::exists(out));
    // The output streams follow the order of insertion, which is also what map() reports further
    // down.
    EXPECT_EQ(probeStreams(out, QStringLiteral("stream=codec_name")), QStringList({ "h264", "aac" }));
    // Every packet of each stream arrives once, and only in its own stream.
    EXPECT_EQ(countPackets(out, QStringLiteral("v:0")), countPackets(source, QStringLiteral("v:0")));
    EXPECT_EQ(countPackets(out, QStringLiteral("a:0")), countPackets(source, QStringLiteral("a:0")));
    EXPECT_EQ(mediafixtures::ffprobeFrameCount(out), 100);
    // After an export map() holds the index of the track's stream in the output; a track that was
    // left out has -1.
    EXPECT_EQ(tracks[0]->map(), 0);
    EXPECT_EQ(tracks[1]->map(), 1);
    EXPECT_TRUE(tracks[0]->finished());
    EXPECT_NEAR(composition.total_duration(), 4.0, 0.1);
    // Progress stays at or below 0.99 even when the export is complete, so a caller cannot wait
    // for it to reach 1.
    EXPECT_GT(composition.progress(), 0.5);
    EXPECT_LE(composition.progress(), 0.99);
}

TEST(StreamCopyComposition, TracksArePlacedAtTheirPositions)
{
    // The expected first time is the source's first time, less its start, plus the position. For
    // the late video at position 2.0 that is 1.4 - 1.4 + 2.0 = 2.0; with the start left in it
    // would be 3.4.
    struct Case {
        QString source;
        QString stream;
        double position;
        double firstTime;
    };
    const Case cases[] = {
        { pcmTone(), QStringLiteral("a:0"), 5.0, 5.0 },
        { pcmTone(), QStringLiteral("a:0"), 0.0, 0.0 },
        // The source's own start time is taken off.
        { lateStartVideo(), QStringLiteral("v:0"), 0.0, 0.0 },
        { lateStartVideo(), QStringLiteral("v:0"), 2.0, 2.0 },
    };
    QTemporaryDir dir;
    int n = 0;
    for (const auto& c : cases) {
        // A new number for each case keeps one export from being read in place of another.
        const QString out = dir.filePath(QStringLiteral("placed%1.mkv").arg(n++));
        LMMovieComposition composition;
        auto track = composition.insert(c.source, c.position, 1.0);
        // insert picks the first stream of the file unless setTrack chooses another.
        EXPECT_EQ(track->track(), 0);
        composition.exportToFile(out);
        const auto packets = probePackets(out, c.stream);
        // front() on an empty vector is undefined, so the test has to stop here if nothing was
        // read.
        ASSERT_FALSE(packets.empty()) << out.toStdString();
        // Matroska times are kept in whole milliseconds by default, hence the 2 ms of tolerance.
        EXPECT_NEAR(packets.front().pts, c.firstTime, 0.002) << c.source.toStdString() << " at " << c.position;
        EXPECT_EQ(int(packets.size()), countPackets(c.source, c.stream));
        // The composition ends where its track ends, gap included: the two-second tone at 5.0
        // gives about 7.0.
        EXPECT_NEAR(composition.total_duration(), c.position + track->duration(), 1e-9);
    }
}

TEST(StreamCopyComposition, TracksFromSeveralFilesShareOneTimeline)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("mixed.mkv"));
    LMMovieComposition composition;
    // One insert adds one stream, here the video. The sound of this file is not copied, so the
    // audio stream found below is the tone.
    auto video = composition.insert(mediafixtures::videoAudioChapters(), 0.0, 1.0);
    auto audio = composition.insert(pcmTone(), 1.0, 1.0);
    audio->setLanguageCode(QStringLiteral("fra"));
    composition.exportToFile(out);

    ASSERT_TRUE(QFileInfo::exists(out));
    EXPECT_EQ(probeStreams(out, QStringLiteral("stream=codec_type")), QStringList({ "video", "audio" }));
    // ffprobe prints the stream index and then the tag, so this is the language of the second
    // stream.
    EXPECT_TRUE(
        probeStreams(out, QStringLiteral("stream=index:stream_tags=language")).contains(QLatin1String("1,fra")));
    EXPECT_NEAR(probePackets(out, QStringLiteral("a:0")).front().pts, 1.0, 0.002);
    EXPECT_EQ(mediafixtures::ffprobeFrameCount(out), 100);
    // The total is the latest end of the tracks, not their sum: the tone ends at 1.0 + 2.0 = 3.0,
    // before the video does.
    EXPECT_NEAR(composition.total_duration(), 4.0, 0.1);
}

TEST(StreamCopyComposition, SubtitlesKeepTheirDisplayLengths)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("subs.mkv"));
    LMMovieComposition composition;
    auto track = composition.insert(mediafixtures::srtSubtitles(), 0.5, 1.0);
    ASSERT_TRUE(track->isSubtitle());
    composition.exportToFile(out);
    const auto packets = probePackets(out, QStringLiteral("s:0"));
    // The events are at 1 s and 3 s of the file; the source's start lands at the position.
    const double shift = 0.5 - track->startTime();
    // Both events move by the same shift. With a source start of 1.0 the shift is -0.5 and they
    // land at 0.5 and 2.5; their durations must not change.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_NEAR(packets[0].pts, 1.0 + shift, 0.002);
    EXPECT_NEAR(packets[0].duration, 1.5, 0.002);
    EXPECT_NEAR(packets[1].pts, 3.0 + shift, 0.002);
    EXPECT_NEAR(packets[1].duration, 1.0, 0.002);
}

TEST(StreamCopyComposition, UnusableTracksAreLeftOut)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("partial.mkv"));
    LMMovieComposition composition;
    // A path that cannot be opened still yields a track object; the loss shows only in its map()
    // and avstream().
    auto missing = composition.insert(dir.filePath(QStringLiteral("nothing-here.mkv")), 0.0, 1.0);
    auto outOfRange = composition.insert(pcmTone(), 0.0, 1.0);
    // The file has a single stream, so index 7 points at nothing.
    outOfRange->setTrack(7);
    auto good = composition.insert(pcmTone(), 0.0, 1.0);
    composition.exportToFile(out);

    EXPECT_EQ(missing->map(), -1);
    EXPECT_EQ(outOfRange->map(), -1);
    // Tracks that are left out use up no output index, so the third one inserted becomes stream 0.
    EXPECT_EQ(good->map(), 0);
    EXPECT_EQ(missing->avstream(), nullptr);
    EXPECT_EQ(outOfRange->codecID(), 0);
    EXPECT_EQ(probeStreams(out, QStringLiteral("stream=codec_type")), QStringList({ "audio" }));
    // Only the good track counts toward the length.
    EXPECT_NEAR(composition.total_duration(), 2.0, 0.05);
}

TEST(StreamCopyComposition, FailedExportsLeaveNoFileAndSpareOthers)
{
    QTemporaryDir dir;
    struct Case {
        QString name;
        QString trackPath;
    };
    const Case cases[] = {
        // Nothing to copy: the header cannot be written.
        { QStringLiteral("empty.mkv"), dir.filePath(QStringLiteral("missing.mkv")) },
        // No muxer for the extension.
        { QStringLiteral("movie.nosuchcontainer"), pcmTone() },
        // A folder that does not exist.
        { QStringLiteral("no/such/folder/out.mkv"), pcmTone() },
    };
    for (const auto& c : cases) {
        const QString out = dir.filePath(c.name);
        LMMovieComposition composition;
        composition.insert(c.trackPath, 0.0, 1.0);
        composition.exportToFile(out);
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name.toStdString();
    }

    // A container that writes no file of its own (pictures) fails without touching the file
    // already at the path.
    const QString picture = testsupport::writeFile(dir, QStringLiteral("keep.png"), QByteArray("not ours"));
    LMMovieComposition composition;
    composition.insert(lateStartVideo(), 0.0, 1.0);
    composition.exportToFile(picture);
    // Existence alone would not show an overwritten file, so the content is compared.
    QFile kept(picture);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("not ours"));
}

TEST(StreamCopyComposition, TrackArchiveKeepsPathPositionAndRate)
{
    auto track = LMMovieCompositionTrack::makeTrack();
    // The defaults differ from the values set below, so a field missing from the archive would
    // show up as its default.
    EXPECT_EQ(track->position(), 0.0);
    EXPECT_EQ(track->rate(), 1.0);
    track->setPath(pcmTone());
    track->setPosition(2.5);
    track->setRate(0.5);
    track->setTrack(3);
    track->setLanguageCode(QStringLiteral("deu"));

    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(track), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    auto decoded = pf::KeyedUnarchiver::unarchivedObject<LMMovieCompositionTrack>(data, &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(decoded->path(), pcmTone());
    EXPECT_EQ(decoded->position(), 2.5);
    EXPECT_EQ(decoded->rate(), 0.5);
    // The stream index and language are not archived: a decoded track begins again at stream 0
    // with no language and no output stream.
    EXPECT_EQ(decoded->track(), 0);
    EXPECT_EQ(decoded->map(), -1);
    EXPECT_TRUE(decoded->languageCode().isEmpty());
    EXPECT_NE(decoded->source(), track->source());
}

TEST(StreamCopyComposition, TracksOfAnUnreadableFileAreNone)
{
    QTemporaryDir dir;
    EXPECT_TRUE(LMMovieCompositionTrack::tracksWithPath(dir.filePath(QStringLiteral("none.mkv"))).empty());
    // The extension promises Matroska but the bytes are no container, so the content has to
    // decide.
    const QString junk = testsupport::writeFile(dir, QStringLiteral("junk.mkv"), QByteArray(4096, 'x'));
    EXPECT_TRUE(LMMovieCompositionTrack::tracksWithPath(junk).empty());
}

TEST(StreamCopyComposition, CancelStopsTheCopyAndDeletesTheFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("cancelled.wav"));
    LMMovieComposition composition;
    auto source = std::make_shared<CancellingWavSource>();
    // The source calls back into the composition during the export, so the composition must stay
    // alive until exportToFile returns.
    source->composition = &composition;
    // The limit is byte 3528056, which the export should reach at about ten seconds of the three
    // hours.
    source->cancelAt = 56 + 352800LL * 10;
    auto track = LMMovieCompositionTrack::makeTrack();
    track->setSource(source);
    composition.insertTrack(track);
    composition.exportToFile(out);

    EXPECT_TRUE(composition.is_cancelled());
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_FALSE(track->finished());
    // The total is still the whole 3 * 3600 s, though only a small part was copied.
    EXPECT_NEAR(composition.total_duration(), 10800.0, 0.1);
    // The range is wide because the copy need not stop at the exact byte where the cancel was
    // raised.
    EXPECT_GE(composition.export_duration(), 8.0);
    EXPECT_LE(composition.export_duration(), 12.0);
    // Even 12 s of 10800 s is only about 0.0011.
    EXPECT_LT(composition.progress(), 0.01);
    // No temporary or partly written file may remain under another name either.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList());
}
