// Seeks answer the frame that covers the time: each picture is told apart by matching it
// against the ffmpeg program's decode of every frame of the file, from its start. (ffmpeg 5.1's
// own `-ss` seek lands late in these program streams too, so it cannot be the measure.)
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "support/TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace mediafixtures;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every frame of a file's video as ffmpeg decodes it, as grey pictures laid end to end.
struct GreyFrames {
    int width = 0;
    int height = 0;
    QByteArray bytes;

    int count() const { return width > 0 && height > 0 ? int(bytes.size() / (width * height)) : 0; }

    // The frame nearest the picture (mean absolute luma difference).
    int indexOf(const uint8_t* luma, int linesize) const
    {
        int best = -1;
        double bestDifference = std::numeric_limits<double>::max();
        for (int i = 0; i < count(); ++i) {
            const auto* frame = reinterpret_cast<const uint8_t*>(bytes.constData()) + size_t(i) * width * height;
            double sum = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    sum += std::abs(int(frame[y * width + x]) - int(luma[y * linesize + x]));
            if (sum < bestDifference) {
                bestDifference = sum;
                best = i;
            }
        }
        return best;
    }
};

GreyFrames greyFrames(const QString& path, const QString& name, int width, int height)
{
    const QString raw = testsupport::ffmpegFixture(
        name + QStringLiteral(".gray"),
        {"-i", path, "-map", "0:v:0", "-vsync", "passthrough", "-f", "rawvideo", "-pix_fmt", "gray"});
    return {width, height, readAll(raw)};
}

struct SeekCase {
    const char* name;
    QString (*fixture)();
    int width;
    int height;
    AVRational frameRate;
    std::vector<int> frames; // targets: the start of these frames, none of them a keyframe
};

void PrintTo(const SeekCase& c, std::ostream* os)
{
    *os << c.name;
}

class SeekAccuracy : public ::testing::TestWithParam<SeekCase> {};

} // namespace

TEST_P(SeekAccuracy, AnswersTheFrameCoveringTheTime)
{
    const SeekCase& c = GetParam();
    const QString path = c.fixture();
    ASSERT_FALSE(path.isEmpty());
    const GreyFrames all = greyFrames(path, QString::fromLatin1(c.name), c.width, c.height);
    ASSERT_GT(all.count(), 60);

    auto media = mediasOf(path)[0];
    auto vs = media->videoStream();
    ASSERT_TRUE(vs);
    for (int n : c.frames) {
        // The frame's start, rounded up to the microsecond.
        const auto t = fftime(std::ceil(double(n) * 1e6 * c.frameRate.den / c.frameRate.num - 1e-6));
        SCOPED_TRACE(testing::Message() << "frame " << n << " at " << t << " us");
        media->seek(t);
        // The seek leaves a key packet at or before the target at the head of the queue.
        const auto queued = vs->rawPackets();
        ASSERT_FALSE(queued.empty());
        EXPECT_TRUE(queued.front()->isKeyPacket());

        const auto image = media->videoFrameImageAtTime(t);
        ASSERT_TRUE(image && image->getFrame() && image->getFrame()->data[0]);
        const AVFrame* frame = image->getFrame();
        ASSERT_EQ(frame->width, c.width);
        EXPECT_EQ(all.indexOf(frame->data[0], frame->linesize[0]), n);
    }
}

INSTANTIATE_TEST_SUITE_P(
    ProgramStreams, SeekAccuracy,
    ::testing::Values(SeekCase{"gop12", &mpeg2ProgramStream, 176, 144, {25, 1}, {5, 17, 30, 46, 59, 100, 131}},
                      SeekCase{"dvd_like", &dvdLikeVob, 352, 240, {30000, 1001}, {7, 20, 29, 47, 70, 101}}),
    [](const auto& info) { return std::string(info.param.name); });
