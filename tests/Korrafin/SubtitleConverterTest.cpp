/*
 * Runs LMSubtitleConverter over movie segments and checks the subtitle files it writes with
 * ffprobe and, for text formats, by their content. One ASS script with known event times feeds all
 * the subtitle fixtures, so the expected results can be worked out from its five Dialogue lines.
 * Segment limits and the converter's counters are in microseconds, while the times from ffprobe
 * are in seconds. The tests cover the choice of encoder, the range of events kept, a movie made of
 * a subtitle file alone, and the cases that must leave no file.
 */
#include "MediaFixtures.h"
#include "support/TestSupport.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Extras/LMSubtitleConverter.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMSubtitleSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Five events: at 0.5, 1, 2, 3 and 4 s.
QString fiveEventsAss()
{
    // The script is written once and then reused from the fixture directory, so a change to the
    // text below has no effect while an older copy is there.
    const QString path = testsupport::fixtureDirectory() + QStringLiteral("/subconv_events.ass");
    if (!QFileInfo::exists(path))
        mediafixtures::writeFixtureAtomically(
            path,
            "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n"
            "[V4+ Styles]\n"
            "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
            "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, "
            "MarginL, MarginR, MarginV, Encoding\n"
            "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
            "[Events]\n"
            "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
            "Dialogue: 0,0:00:00.50,0:00:00.90,Default,,0,0,0,,Before the start\n"
            "Dialogue: 0,0:00:01.00,0:00:01.80,Default,,0,0,0,,At the start, with a comma\n"
            "Dialogue: 0,0:00:02.00,0:00:02.50,Default,,0,0,0,,In the middle\n"
            "Dialogue: 0,0:00:03.00,0:00:03.50,Default,,0,0,0,,At the stop\n"
            "Dialogue: 0,0:00:04.00,0:00:04.50,Default,,0,0,0,,After the stop\n");
    return path;
}

// Video, sound and the events as ASS: the subtitles sit in the sound's media, last. (PCM sound: an
// encoder with priming would shift every time in the file.)
QString videoAudioAss()
{
    // The -map order fixes the stream order as video, sound, subtitles, which the check on
    // medias().back() relies on.
    return testsupport::ffmpegFixture(
        QStringLiteral("subconv_video_audio_ass.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=5", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=5", "-i",
         fiveEventsAss(), "-map", "0:v", "-map", "1:a", "-map", "2:s", "-c:v", "libx264", "-preset", "ultrafast",
         "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-c:s", "ass"});
}

// Sound and the events as SubRip.
QString audioSrt()
{
    // ffmpeg converts the ASS events to SubRip here, so the same times and texts reach the
    // converter through another input codec.
    return testsupport::ffmpegFixture(QStringLiteral("subconv_audio_srt.mkv"),
                                      {"-f", "lavfi", "-i", "sine=f=440:r=44100:d=5", "-i", fiveEventsAss(), "-map",
                                       "0:a", "-map", "1:s", "-c:a", "pcm_s16le", "-c:s", "srt"});
}

// Takes seconds and sets microseconds, so 1.0 becomes 1000000. The result is null if the movie
// cannot be opened; EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::shared_ptr<LMSegmentMovie> segmentOf(const QString& path, double start, double stop)
{
    auto segment = LMSegmentMovie::movieWithPath(path);
    EXPECT_TRUE(segment) << path.toStdString();
    if (segment) {
        segment->setStart(fftime(start * 1e6));
        segment->setStop(fftime(stop * 1e6));
    }
    return segment;
}

// Returns the bare values without keys or section wrappers. The exit status is not looked at; a
// failed run shows up as a mismatch in the caller.
QString probe(const QString& path, const QString& entries)
{
    QString out;
    testsupport::runTool(QStringLiteral("ffprobe"), {"-v", "error", "-show_entries", entries, "-of", "default=nw=1:nk=1", path},
                         &out);
    return out.trimmed();
}

struct Event {
    double time = 0;
    double duration = 0;
};

// The packets that carry text: timed text fills the gaps between events with empty samples.
std::vector<Event> events(const QString& path)
{
    QString out;
    testsupport::runTool(QStringLiteral("ffprobe"),
                         {"-v", "error", "-show_entries", "packet=pts_time,duration_time,size", "-of", "csv=p=0", path},
                         &out);
    std::vector<Event> list;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // ffprobe prints the fields in its own order: time, duration, size.
        const QStringList fields = line.split(QLatin1Char(','));
        // A timed text sample begins with a two-byte text length, so a sample of two bytes has no
        // text. A line that lacks one of the three fields is skipped.
        if (fields.size() == 3 && fields[2].toInt() > 2)
            list.push_back({fields[0].toDouble(), fields[1].toDouble()});
    }
    return list;
}

// A file that cannot be opened gives a null string, which contains none of the searched texts.
QString contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(SubtitleConverter, TheExtensionChoosesTheEncoder)
{
    // Only the path text matters, so these files need not exist. Case is ignored, and a name that
    // is not SubRip, ASS or SSA falls back to timed text, even with no extension.
    struct Case {
        const char* path;
        int codec;
    } cases[] = {
        {"/x/a.srt", AV_CODEC_ID_SUBRIP}, {"/x/a.SRT", AV_CODEC_ID_SUBRIP}, {"/x/a.ass", AV_CODEC_ID_ASS},
        {"/x/a.Ssa", AV_CODEC_ID_SSA},    {"/x/a.mp4", AV_CODEC_ID_MOV_TEXT}, {"/x/a", AV_CODEC_ID_MOV_TEXT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LMSubtitleConverter::subtitleCodecForPath(QString::fromLatin1(c.path)), c.codec) << c.path;
}

TEST(SubtitleConverter, EventsFromStartToStopAreWrittenAtTheirMovieTimes)
{
    // An .ssa output is expected to read back as "ass", although the converter picks
    // AV_CODEC_ID_SSA for it, because FFmpeg's reader reports one codec for both kinds of script.
    struct Case {
        QString source;
        const char* name;
        const char* codec;
    } cases[] = {
        {videoAudioAss(), "out.srt", "subrip"},
        {videoAudioAss(), "OUT.SRT", "subrip"},
        {videoAudioAss(), "out.ass", "ass"},
        {videoAudioAss(), "out.ssa", "ass"},
        {videoAudioAss(), "out.mp4", "mov_text"},
        {audioSrt(), "from_srt.srt", "subrip"},
        {audioSrt(), "from_srt.m4v", "mov_text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        // The folder "sub" does not exist yet, so the converter has to create it.
        const QString out = dir.filePath(QStringLiteral("sub/") + QString::fromLatin1(c.name));
        const auto segment = segmentOf(c.source, 1.0, 3.0);
        ASSERT_TRUE(segment);
        LMSubtitleConverter converter;
        // Only the first segment gives events; the second counts toward the total.
        converter.convertSubtitles({segment, segmentOf(c.source, 0.0, 5.0)}, out);
        // The two ranges add up to 2 s + 5 s = 7 s, of which the first segment's 2 s are
        // converted, hence a progress of 2/7.
        EXPECT_EQ(converter.total_time(), 7000000);
        EXPECT_EQ(converter.converting_time(), 2000000);
        EXPECT_NEAR(converter.progress(), 2.0 / 7.0, 1e-9);

        ASSERT_TRUE(QFileInfo::exists(out));
        EXPECT_EQ(probe(out, QStringLiteral("stream=codec_name")), QString::fromLatin1(c.codec));
        const auto written = events(out);
        // Both limits are inclusive: the events at exactly 1.0 and 3.0 are kept, those at 0.5 and
        // 4.0 are not.
        ASSERT_EQ(written.size(), 3u);
        // Times stay those of the movie and are not counted from the segment's start, which would
        // put the first event at 0.
        EXPECT_DOUBLE_EQ(written[0].time, 1.0);
        EXPECT_DOUBLE_EQ(written[1].time, 2.0);
        EXPECT_DOUBLE_EQ(written[2].time, 3.0);
        // The lengths come from the script: 1.80 - 1.00 and 2.50 - 2.00. The third event runs past
        // the stop, and its length is not checked.
        EXPECT_NEAR(written[0].duration, 0.8, 1e-3);
        EXPECT_NEAR(written[1].duration, 0.5, 1e-3);

        // The text formats can be searched as they are; timed text sits inside a binary container.
        if (QString::fromLatin1(c.codec) != QLatin1String("mov_text")) {
            const QString text = contents(out);
            EXPECT_TRUE(text.contains(QStringLiteral("At the start, with a comma"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("At the stop")));
            EXPECT_FALSE(text.contains(QStringLiteral("Before the start")));
            EXPECT_FALSE(text.contains(QStringLiteral("After the stop")));
        }
        // The movie decodes its streams as before.
        const auto medias = segment->engineMovie()->medias();
        // The last media holds both the sound and the subtitles, so subtitle decoding left on by
        // the conversion would show here.
        EXPECT_FALSE(medias.back()->hasSubtitle());
    }
}

TEST(SubtitleConverter, AMovieOfASubtitleFileAloneConverts)
{
    // A caller that wants an outside subtitle file makes a movie of it.
    auto movie = std::make_shared<LMFFMovie>();
    // The only media is the script, so there is no video or sound to take the timing from.
    movie->openMedias({LMFFMedia::mediaWithSource(std::make_shared<LMSubtitleSource>(fiveEventsAss()))});
    auto segment = LMSegmentMovie::movieWithFFmovie(movie);
    segment->setStart(2000000);
    // The stop lies beyond the last event, so the conversion has to end with the input and not at
    // the limit.
    segment->setStop(10000000);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("alone.srt"));
    LMSubtitleConverter converter;
    converter.convertSubtitles({segment}, out);
    const auto written = events(out);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_DOUBLE_EQ(written[0].time, 2.0);
    EXPECT_DOUBLE_EQ(written[2].time, 4.0);
    // This is the last event's time less the segment's start, 4.0 - 2.0 = 2 s, and not the 8 s
    // between start and stop.
    EXPECT_EQ(converter.converting_time(), 2000000);
    EXPECT_TRUE(contents(out).contains(QStringLiteral("After the stop")));
}

TEST(SubtitleConverter, WithoutTextSubtitlesOrAFittingContainerNoFileIsLeft)
{
    // The failures come at different points: no segment at all, a movie without subtitles, a
    // container that refuses the codec, and an extension without a muxer.
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<LMSegmentMovie>> segments;
    } cases[] = {
        {"no_segment.srt", {}},
        {"no_subtitles.srt", {segmentOf(mediafixtures::audioOnly(), 0.0, 1.0)}},
        // Matroska takes no timed text.
        {"wrong_container.mkv", {segmentOf(videoAudioAss(), 0.0, 5.0)}},
        {"no_muxer.notaformat", {segmentOf(videoAudioAss(), 0.0, 5.0)}},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        // An earlier file at the path goes in any case.
        const QString out = testsupport::writeFile(dir, QString::fromLatin1(c.name), "earlier");
        LMSubtitleConverter converter;
        converter.convertSubtitles(c.segments, out);
        EXPECT_FALSE(QFileInfo::exists(out)) << c.name;
        // Nothing may be counted as converted, even where the segment does have events and only
        // the output fails.
        EXPECT_EQ(converter.converting_time(), 0) << c.name;
    }
}
