/*
 * Builds the clips, subtitle files and damaged files that the media tests read, and offers the
 * measurements they compare with. Each clip function hands ffmpeg arguments to
 * testsupport::ffmpegFixture() and returns a path, while text files and cut files are written here
 * through writeFixtureAtomically(). Pictures and tones come from ffmpeg's own generators, so
 * lengths, rates and frequencies are known exactly. Tests rely on those numbers, and changing an
 * argument means changing what they expect. Functions that start from another clip ask for that
 * one first.
 */
#include "MediaFixtures.h"

#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mediafixtures {

// The process id keeps writers from sharing a partial file, and the rename makes readers see
// either no file, the old one or the whole new one. Failure is recorded in the running test and
// not returned, so callers carry on.
void writeFixtureAtomically(const QString& path, const QByteArray& bytes)
{
    // Test processes run side by side: write a private file, then rename it over the name.
    const QString partial = path + QStringLiteral(".partial-%1").arg(QCoreApplication::applicationPid());
    QFile out(partial);
    // A short write, as on a full disk, counts as failure too, so an incomplete file is never
    // renamed into place.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        ADD_FAILURE() << "cannot write " << partial.toStdString();
        return;
    }
    // Closing flushes QFile's buffer. Renaming before that could put a file in place that still
    // lacks its last bytes.
    out.close();
    // QFile::rename() refuses to replace an existing file, whereas POSIX rename() does so in one
    // step. That matters when another process has placed the same fixture first.
    if (std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) != 0) {
        ADD_FAILURE() << "cannot place " << path.toStdString();
        QFile::remove(partial);
    }
}

namespace {

// The file is written when it is missing or its length differs from the text given. A matching
// file is left alone, so parallel tests do not keep replacing it.
QString writeTextFixture(const QString& name, const QByteArray& text)
{
    const QString path = testsupport::fixtureDirectory() + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.exists() || file.size() != text.size())
        writeFixtureAtomically(path, text);
    return path;
}

} // namespace

QString videoAudioChapters()
{
    // The chapters run from 0 to 1.5 s and from 1.5 to 4 s, in units of 1/1000 s. The second has
    // no title, so a reader has to cope with that as well.
    const QString meta = writeTextFixture(QStringLiteral("chapters.ffmeta"),
                                          ";FFMETADATA1\n"
                                          "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1500\ntitle=Intro\n"
                                          "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1500\nEND=4000\n");
    // The -map order fixes video as stream 0 and sound as stream 1, which the tests on stream
    // selection index directly. The chapter file is the third input, hence -map_chapters 2.
    return testsupport::ffmpegFixture(
        QStringLiteral("va_chapters.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=4", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=4", "-i", meta,
         "-map", "0:v", "-map", "1:a", "-map_chapters", "2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-ac", "2", "-ar", "48000"});
}

QString gopTwoSeconds()
{
    // Setting -g and -keyint_min both to 50 and turning scene cuts off puts a keyframe at exactly
    // every 2 s. An extra one would change where seeks land. B-frames make the decoding order
    // differ from the display order.
    return testsupport::ffmpegFixture(
        QStringLiteral("gop2s.mp4"),
        {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=14", "-c:v", "libx264", "-preset", "veryfast", "-bf", "3",
         "-g", "50", "-keyint_min", "50", "-sc_threshold", "0", "-pix_fmt", "yuv420p"});
}

QString lateAudio()
{
    // -itsoffset acts on the input that follows it, so only the tone is shifted. It sounds from 1
    // s to 3 s beside a video that starts at 0.
    return testsupport::ffmpegFixture(
        QStringLiteral("late_audio.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3", "-itsoffset", "1", "-f", "lavfi", "-i",
         "sine=f=440:r=48000:d=2", "-map", "0:v", "-map", "1:a", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
         "yuv420p", "-c:a", "aac", "-ac", "2"});
}

QString mp3WithCover()
{
    // The attached_pic mark makes the single JPEG frame a cover and not a video track to play.
    return testsupport::ffmpegFixture(
        QStringLiteral("cover.mp3"),
        {"-f", "lavfi", "-i", "sine=d=2", "-f", "lavfi", "-i", "testsrc2=s=64x64:d=1", "-map", "0", "-map", "1",
         "-frames:v", "1", "-c:v", "mjpeg", "-disposition:v:0", "attached_pic"});
}

QString audioOnly()
{
    // The sine source is mono, and -ac 2 puts the same tone in both channels.
    return testsupport::ffmpegFixture(QStringLiteral("audio_only.m4a"),
                                      {"-f", "lavfi", "-i", "sine=f=440:r=48000:d=2", "-c:a", "aac", "-ac", "2"});
}

QString rotatedClip()
{
    const QString plain = testsupport::ffmpegFixture(
        QStringLiteral("rotate_src.mp4"), {"-f", "lavfi", "-i", "testsrc2=s=160x96:r=25:d=1", "-c:v", "libx264",
                                           "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
    // Copying the stream leaves the coded picture at 160x96 and stores the turn beside it.
    // Encoding again would turn the pixels themselves and leave nothing to test.
    return testsupport::ffmpegFixture(QStringLiteral("rotate_90.mp4"),
                                      {"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90"});
}

QString rotatedClipUprightPng()
{
    // ffmpeg applies a stored rotation when it decodes for a new encoding, so this frame comes out
    // upright at 96x160 and serves as the reference.
    return testsupport::ffmpegFixture(QStringLiteral("rotate_90_upright.png"),
                                      {"-i", rotatedClip(), "-frames:v", "1"});
}

QString palClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("pal25.mp4"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=1", "-c:v", "libx264", "-preset",
                                       "ultrafast", "-pix_fmt", "yuv420p"});
}

QString ntscClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("ntsc2997.mp4"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30000/1001:d=1", "-c:v", "libx264",
                                       "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
}

QString mpeg2ProgramStream()
{
    // Twelve frames at 25 fps make a GOP of 0.48 s, so the 6 s clip holds many places to seek to.
    return testsupport::ffmpegFixture(QStringLiteral("gop12.mpg"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=176x144:r=25:d=6", "-f", "lavfi", "-i",
                                       "sine=r=48000:d=6", "-c:v", "mpeg2video", "-g", "12", "-bf", "2", "-q:v", "4",
                                       "-c:a", "mp2", "-f", "mpeg"});
}

QString dvdLikeVob()
{
    // -target sets the DVD codecs, container and rates. The size and bitrate given after it
    // replace its own, which keeps the file small.
    return testsupport::ffmpegFixture(
        QStringLiteral("dvd_like.vob"),
        {"-f", "lavfi", "-i", "testsrc2=s=352x240:r=30000/1001:d=4", "-f", "lavfi", "-i", "sine=r=48000:d=4", "-target",
         "ntsc-dvd", "-s", "352x240", "-b:v", "1500k", "-bf", "2", "-ac", "2"});
}

QString cutMatroska()
{
    const QString whole = testsupport::ffmpegFixture(
        QStringLiteral("uncut.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-f", "lavfi", "-i", "sine=r=48000:d=4", "-c:v", "libx264",
         "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    const QString path = testsupport::fixtureDirectory() + QStringLiteral("/cut20.mkv");
    // Existence is enough of a check, since the file only gets this name once it is fully written.
    if (!QFile::exists(path)) {
        QFile in(whole);
        if (!in.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = in.readAll();
        // A fifth of the bytes keeps the header, which still tells the full length, but loses the
        // later clusters and the index that ffmpeg writes at the end. A file of 500000 bytes would
        // be cut to 100000.
        writeFixtureAtomically(path, bytes.left(bytes.size() / 5));
    }
    return path;
}

QString rawH264()
{
    // A bare H.264 stream has no container, so it carries no index, no duration and no packet
    // times.
    return testsupport::ffmpegFixture(QStringLiteral("raw.h264"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=3", "-c:v", "libx264",
                                       "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p"});
}

QString elementaryMpeg2()
{
    // MPEG-2 video without a program stream around it, so there are no packet times from a
    // container here either.
    return testsupport::ffmpegFixture(QStringLiteral("elementary.m2v"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=176x144:r=25:d=3", "-c:v", "mpeg2video", "-g",
                                       "12", "-bf", "2", "-q:v", "4"});
}

QString aviClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("coarse.avi"), {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2",
                                                                     "-c:v", "mpeg4", "-q:v", "5", "-g", "10"});
}

QString singleJpeg()
{
    // The generator has no length set and would run forever. -frames:v 1 is what ends it.
    return testsupport::ffmpegFixture(QStringLiteral("still.jpg"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=320x240", "-frames:v", "1"});
}

QString truncatedJpeg()
{
    const QString path = testsupport::fixtureDirectory() + QStringLiteral("/still_cut.jpg");
    if (!QFile::exists(path)) {
        QFile in(singleJpeg());
        if (!in.open(QIODevice::ReadOnly))
            return {};
        // 150 bytes are far too few for a 320x240 picture: the file starts like a JPEG and then
        // breaks off.
        writeFixtureAtomically(path, in.readAll().left(150));
    }
    return path;
}

QString sampleLessWav()
{
    // No audio frames are written, which leaves a WAV header with its format but without samples.
    return testsupport::ffmpegFixture(QStringLiteral("no_samples.wav"), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo",
                                                                         "-frames:a", "0", "-c:a", "pcm_s16le"});
}

QString transportStream()
{
    return testsupport::ffmpegFixture(QStringLiteral("av.ts"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=2", "-f", "lavfi", "-i",
                                       "sine=f=440:r=48000:d=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                       "yuv420p", "-c:a", "ac3", "-ac", "2"});
}

// Gives the span from the earliest packet start to the latest packet end, not the end time itself.
// Packets from 1.40 s up to one at 3.36 s lasting 0.04 s give 2.0. The kind is an ffprobe stream
// letter such as "v" or "a", and -1 means that no packet had a time.
double ffprobeStreamEnd(const QString& path, const QString& kind)
{
    QString out;
    testsupport::runTool(QStringLiteral("ffprobe"),
                         {"-v", "error", "-select_streams", kind + QStringLiteral(":0"), "-show_entries",
                          "packet=pts_time,dts_time,duration_time", "-of", "csv=p=0", path},
                         &out);
    double first = -1;
    double end = 0;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char(','));
        bool ok = false;
        double t = f.value(0).toDouble(&ok);
        // A packet without a pts prints text that is no number, so its dts stands in. With
        // neither, the packet is skipped.
        if (!ok)
            t = f.value(1).toDouble(&ok);
        if (!ok)
            continue;
        // Packets are listed in decoding order, so with B-frames the first line need not hold the
        // earliest time, nor the last line the latest.
        if (first < 0 || t < first)
            first = t;
        end = std::max(end, t + f.value(2).toDouble());
    }
    return first < 0 ? -1 : end - first;
}

QString assSubtitles()
{
    // Text is the last field of a Dialogue line, so commas after the ninth belong to the text. The
    // second line adds italic tags, which must vanish, and \N, which must become a line break.
    return writeTextFixture(
        QStringLiteral("commas.ass"),
        "[Script Info]\nScriptType: v4.00+\nPlayResX: 384\nPlayResY: 288\n\n"
        "[V4+ Styles]\n"
        "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, Italic, "
        "Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, Shadow, Alignment, MarginL, "
        "MarginR, MarginV, Encoding\n"
        "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,10,10,10,0\n\n"
        "[Events]\n"
        "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
        "Dialogue: 0,0:00:01.00,0:00:02.50,Default,,0,0,0,,Hello, world, again\n"
        "Dialogue: 0,0:00:03.00,0:00:04.00,Default,,0,0,0,,{\\i1}Second{\\i0}\\Nline, with comma\n");
}

QString srtSubtitles()
{
    // SRT writes a comma before the milliseconds and also allows commas in the text. The times
    // match those of the ASS file.
    return writeTextFixture(QStringLiteral("commas.srt"),
                            "1\n00:00:01,000 --> 00:00:02,500\nOne, two, three\n\n"
                            "2\n00:00:03,000 --> 00:00:04,000\nFour, five\n\n");
}

int ffprobeFrameCount(const QString& path)
{
    QString out;
    // -count_frames decodes the whole stream and counts what comes out, where a frame count stored
    // in the container might be missing or wrong.
    const int rc = testsupport::runTool(QStringLiteral("ffprobe"),
                                        {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                                         "stream=nb_read_frames", "-of", "default=nw=1:nk=1", path},
                                        &out);
    return rc == 0 ? out.trimmed().toInt() : -1;
}

std::vector<std::shared_ptr<LMFFMedia>> mediasOf(const QString& path)
{
    auto source = LMMediaSource::mediaWithPath(path);
    auto medias = source->createMedias();
    // An empty list is reported with the path but still returned, because this function has a
    // result and cannot use ASSERT.
    EXPECT_FALSE(medias.empty()) << "no medias in " << path.toStdString();
    return medias;
}

// Mean absolute difference over all colour bytes, from 0 for equal pictures to 255. Pictures of
// different sizes count as entirely different.
double pictureDifference(const QImage& a, const QImage& b)
{
    // NaN makes every ordered comparison false, so a picture that failed to load can pass neither
    // as alike nor as different. The check also rules out a division by zero, since a QImage
    // without pixels is null.
    if (a.isNull() || b.isNull())
        return NAN;
    if (a.size() != b.size())
        return 255;
    // RGB888 has exactly three bytes a pixel, so alpha or filler bytes of the source format do not
    // enter the sum.
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        // Rows are fetched one at a time because QImage pads them to a multiple of 4 bytes. A row
        // 10 pixels wide uses 30 of its 32 bytes.
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    // For an 8x6 picture whose red differs by 10 throughout, the sum is 480 over 144 bytes, which
    // gives 3.33.
    return sum / (double(x.width()) * x.height() * 3);
}

} // namespace mediafixtures
