// Files as users drop them: cut short, without a container, without a duration.
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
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
