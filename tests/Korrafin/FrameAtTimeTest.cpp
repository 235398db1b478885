// A movie answers the frame shown at a time, in files as users have them: elementary MPEG-2
// video with open GOPs, raw H.264 without container times, a transport stream whose picture
// size changes, and a Matroska file cut short. The reference is the ffmpeg program decoding the
// whole file from its start: every frame's checksum, in display order. The engine's frame must
// be that very frame, bit for bit (the same decoders, started at a keyframe).
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/md5.h>
}

#include <cmath>
#include <vector>

using namespace mediafixtures;

namespace {

constexpr int kRate = 25;

QString fixturePath(const QString& name)
{
    return testsupport::fixtureDirectory() + QLatin1Char('/') + name;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// 4 s of MPEG-2 video without a container, GOPs of 15 frames that open onto the GOP before.
QString elementaryOpenGops()
{
    return testsupport::ffmpegFixture(QStringLiteral("frame_at_time.m2v"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=176x144:r=25:d=4", "-c:v", "mpeg2video", "-g",
                                       "15", "-bf", "2", "-q:v", "4"});
}

// 4 s of raw H.264 with B-frames and a keyframe every 2 s: no times at all.
QString rawH264WithBFrames()
{
    return testsupport::ffmpegFixture(QStringLiteral("frame_at_time.h264"),
                                      {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-c:v", "libx264", "-preset",
                                       "veryfast", "-g", "50", "-pix_fmt", "yuv420p"});
}

// A recording whose picture size changes: 2 s at 320x240, then 2 s at 160x120, each with its
// sound, joined as a recorder joins them. The times run on from the end of the first part's
// longer stream, its sound, so the new size starts a moment after the last old picture ends.
QString transportStreamSizeChange(const QString& name, const QStringList& codecs)
{
    const QString path = fixturePath(name);
    if (QFile::exists(path))
        return path;
    QStringList parts;
    for (const char* size : {"320x240", "160x120"}) {
        parts << testsupport::ffmpegFixture(
            QStringLiteral("%1_part_%2.ts").arg(QFileInfo(name).completeBaseName(), QLatin1String(size)),
            QStringList{"-f", "lavfi", "-i", QStringLiteral("testsrc2=s=%1:r=25:d=2").arg(QLatin1String(size)), "-f",
                        "lavfi", "-i", "sine=r=48000:d=2"}
                + codecs);
    }
    const QString list = fixturePath(QFileInfo(name).completeBaseName() + QStringLiteral("_parts.txt"));
    writeFixtureAtomically(list, QStringLiteral("file '%1'\nfile '%2'\n").arg(parts[0], parts[1]).toUtf8());
    return testsupport::ffmpegFixture(name, {"-f", "concat", "-safe", "0", "-i", list, "-c", "copy"});
}

// As broadcast: MPEG-2 video with MPEG audio.
QString broadcastSizeChange()
{
    return transportStreamSizeChange(QStringLiteral("frame_at_time_size_change_mpeg2.ts"),
                                     {"-c:v", "mpeg2video", "-g", "15", "-bf", "2", "-c:a", "mp2"});
}

// As a camera or a phone records: H.264 with B-frames and AC-3 sound.
QString h264SizeChange()
{
    return transportStreamSizeChange(QStringLiteral("frame_at_time_size_change_h264.ts"),
                                     {"-c:v", "libx264", "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p",
                                      "-c:a", "ac3"});
}

// 4 s of H.264 with B-frames and AAC sound in Matroska, cut short at a share of its bytes: no
// index, a header that says 4 s, the last pictures lost (B-frames that come after the pictures
// they refer to).
QString matroskaCutAt(int percent)
{
    const QString whole = testsupport::ffmpegFixture(
        QStringLiteral("frame_at_time_whole.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=320x240:r=25:d=4", "-f", "lavfi", "-i", "sine=r=48000:d=4", "-c:v", "libx264",
         "-preset", "veryfast", "-g", "50", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    const QString path = fixturePath(QStringLiteral("frame_at_time_cut%1.mkv").arg(percent));
    if (!QFile::exists(path)) {
        const QByteArray bytes = readAll(whole);
        writeFixtureAtomically(path, bytes.left(bytes.size() * percent / 100));
    }
    return path;
}

QString matroskaCutInHalf()
{
    return matroskaCutAt(50);
}

QString matroskaCutPastHalf()
{
    return matroskaCutAt(53);
}

// The checksum of a frame's pixels as ffmpeg's framemd5 writes it (planes packed, no padding).
QByteArray frameChecksum(const AVFrame* frame)
{
    const auto format = AVPixelFormat(frame->format);
    const int size = av_image_get_buffer_size(format, frame->width, frame->height, 1);
    if (size <= 0)
        return {};
    QByteArray bytes(size, Qt::Uninitialized);
    av_image_copy_to_buffer(reinterpret_cast<uint8_t*>(bytes.data()), size, frame->data, frame->linesize, format,
                            frame->width, frame->height, 1);
    uint8_t digest[16];
    av_md5_sum(digest, reinterpret_cast<const uint8_t*>(bytes.constData()), size);
    return QByteArray(reinterpret_cast<const char*>(digest), 16).toHex();
}

// Every frame ffmpeg decodes from the file's start, in display order: its checksum and the time
// it is shown from, in seconds after the first frame.
struct Reference {
    QList<QByteArray> sums;
    std::vector<double> times;

    int count() const { return int(sums.size()); }
    int indexOf(const QByteArray& sum) const { return int(sums.indexOf(sum)); }
    // The frame on screen at a time: the last one shown by then (the first before them all).
    int frameShownAt(double seconds) const
    {
        int shown = 0;
        for (int i = 0; i < count(); ++i)
            if (times[size_t(i)] <= seconds + 1e-3)
                shown = i;
        return shown;
    }
};

Reference referenceFrames(const QString& path)
{
    QString out;
    testsupport::runTool(QStringLiteral("ffmpeg"),
                         {"-nostdin", "-v", "error", "-i", path, "-map", "0:v:0", "-autoscale", "0", "-vsync",
                          "passthrough", "-enc_time_base", "-1", "-f", "framemd5", "-"},
                         &out);
    Reference reference;
    AVRational timebase{0, 1};
    int64_t first = 0;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1String("#tb 0:"))) {
            const QStringList ratio = line.mid(6).trimmed().split(QLatin1Char('/'));
            timebase = AVRational{ratio.value(0).toInt(), ratio.value(1).toInt()};
            continue;
        }
        const QStringList fields = line.split(QLatin1Char(','));
        if (line.startsWith(QLatin1Char('#')) || fields.size() < 6 || timebase.den <= 0)
            continue;
        const int64_t pts = fields[2].trimmed().toLongLong();
        if (reference.sums.isEmpty())
            first = pts;
        reference.sums << fields[5].trimmed().toLatin1();
        reference.times.push_back(double(pts - first) * av_q2d(timebase));
    }
    return reference;
}

struct FileCase {
    const char* name;
    QString (*fixture)();
    // Seek targets in seconds, in this order: forward, backward, to 0, to GOP starts.
    std::vector<double> seeks;
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

// The case's file with ffmpeg's frames of it, opened as the export road opens a movie.
class FrameAtTime : public ::testing::TestWithParam<FileCase> {
protected:
    void SetUp() override
    {
        const QString path = GetParam().fixture();
        ASSERT_FALSE(path.isEmpty());
        reference = referenceFrames(path);
        ASSERT_GE(reference.count(), 50);
        movie = std::make_shared<LMFFMovie>();
        movie->openMedias(mediasOf(path));
        movie->setExportMovie(true);
    }

    Reference reference;
    std::shared_ptr<LMFFMovie> movie;
};

// The index of the frame the movie answers at t: -1 for a picture ffmpeg never shows, -2 for
// none at all.
int answeredFrame(LMFFMovie& movie, fftime t, const Reference& reference)
{
    QByteArray sum;
    movie.decodeImageAtTime(t, [&](const std::shared_ptr<LMMovieImageInterface>& image) {
        const auto movieImage = std::dynamic_pointer_cast<LMMovieImage>(image);
        const auto frame = movieImage ? movieImage->originFFImage() : nullptr;
        if (frame && frame->getFrame() && frame->getFrame()->data[0])
            sum = frameChecksum(frame->getFrame());
    });
    return sum.isEmpty() ? -2 : reference.indexOf(sum);
}

} // namespace

// Seeking, as the preview does when the user moves the playhead.
TEST_P(FrameAtTime, AfterASeek)
{
    for (double seconds : GetParam().seeks) {
        SCOPED_TRACE(testing::Message() << "seek to " << seconds << " s");
        const auto t = fftime(std::llround(seconds * 1e6));
        movie->setCurrentTime(t);
        EXPECT_EQ(answeredFrame(*movie, t, reference), reference.frameShownAt(seconds));
    }
}

// Playing on from the start, frame after frame, without a seek.
TEST_P(FrameAtTime, PlayingOn)
{
    movie->setCurrentTime(0);
    for (int n = 0; n < reference.count(); ++n) {
        SCOPED_TRACE(testing::Message() << "frame " << n);
        // Halfway into the frame.
        const auto t = fftime(std::llround((reference.times[size_t(n)] + 0.5 / kRate) * 1e6));
        EXPECT_EQ(answeredFrame(*movie, t, reference), n);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FrameAtTime,
    ::testing::Values(
        // GOP starts every 0.6 s; the first pictures shown of an open GOP are B-frames.
        FileCase{"elementary_mpeg2", &elementaryOpenGops,
                 {0.0, 0.6, 1.2, 1.8, 2.4, 3.0, 3.6, 0.64, 0.52, 0.56, 1.16, 2.0, 1.24, 0.6, 0.0, 3.0, 0.04}},
        // A keyframe every 2 s.
        FileCase{"raw_h264", &rawH264WithBFrames, {0.0, 2.0, 1.0, 2.04, 1.96, 3.0, 0.0, 0.08, 2.0, 3.96, 0.5}},
        // The size changes at 2 s.
        FileCase{"size_change_mpeg2_ts", &broadcastSizeChange,
                 {0.0, 1.94, 1.96, 2.0, 2.04, 1.0, 1.92, 3.0, 1.96, 0.0, 2.5, 1.94, 2.0}},
        FileCase{"size_change_h264_ts", &h264SizeChange,
                 {0.0, 1.94, 1.96, 2.0, 2.04, 1.0, 1.92, 3.0, 1.96, 0.0, 2.5, 1.94, 2.0}},
        // Near the cut and past it: the last picture stays.
        FileCase{"matroska_cut_in_half", &matroskaCutInHalf, {0.0, 1.0, 1.9, 2.0, 1.5, 2.1, 0.5, 2.0, 0.0, 2.5}},
        FileCase{"matroska_cut_past_half", &matroskaCutPastHalf,
                 {0.0, 1.0, 2.0, 2.1, 1.5, 2.12, 2.2, 0.5, 2.08, 2.16, 2.0, 0.0, 2.5}}),
    [](const auto& info) { return std::string(info.param.name); });
