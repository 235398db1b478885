#include "DVDProduction/SegmentsMovie.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "support/TestSupport.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr fftime kMs = 1000;

// 5 s of 32 x 32 grey at 10 frames a second, lossless, whose frame N has the luma 16 + 4 N:
// a picture tells which frame it is.
QString numberedClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("segments_numbered.mp4"),
        { "-f", "lavfi", "-i", "nullsrc=s=32x32:r=10:d=5,format=yuv420p,geq=lum=16+4*N:cb=128:cr=128", "-c:v",
            "libx264", "-preset", "ultrafast", "-qp", "0", "-g", "10", "-pix_fmt", "yuv420p" });
}

// The frame number a picture shows; -1 for none.
int frameNumber(const pf::image::Image& image)
{
    if (image.isNull())
        return -1;
    const QImage pixels = image.render(image.extent()).convertToFormat(QImage::Format_RGB888);
    const double grey = qGray(pixels.pixel(pixels.width() / 2, pixels.height() / 2));
    // Limited-range luma 16 + 4 N comes out as 4 N x 255 / 219.
    return int(std::lround(grey * 219.0 / 255.0 / 4.0));
}

std::shared_ptr<TQMovie> segment(const std::shared_ptr<LMFFMovieInterface>& movie, fftime start, fftime stop)
{
    auto record = LMSegmentMovie::movieWithFFmovie<TQMovie>(movie);
    record->setTrimStart(start);
    record->setTrimStop(stop);
    return record;
}

// Two pieces of one clip, as a title's kept pieces share its engine movie: 0.25 .. 2.25 s
// (2 s) and 1.05 .. 4.05 s (3 s). Times fall inside frames, away from their edges.
struct TwoPieces {
    std::shared_ptr<TQMovie> first, second;
    std::shared_ptr<SegmentsMovie> joined;
};

TwoPieces twoPieces()
{
    const auto record = LMSegmentMovie::movieWithPath<TQMovie>(numberedClip());
    if (!record)
        return {};
    TwoPieces p;
    p.first = segment(record->movie(), 250 * kMs, 2250 * kMs);
    p.second = segment(record->movie(), 1050 * kMs, 4050 * kMs);
    p.joined = SegmentsMovie::movieWithMovies({ p.first, p.second });
    return p;
}

} // namespace

TEST(SegmentsMovie, FindsTheSegmentThatCoversATime)
{
    const auto p = twoPieces();
    ASSERT_TRUE(p.joined);
    EXPECT_EQ(p.joined->duration(), 5000 * kMs);
    struct Case {
        fftime at;
        std::shared_ptr<TQMovie> movie;
        fftime base;
    };
    const std::vector<Case> cases = {
        { 0, p.first, 0 },
        { 1999999, p.first, 0 },
        { 2000000, p.second, 2000000 },
        { 4999999, p.second, 2000000 },
        { 5000000, nullptr, 5000000 },
        { 6000000, nullptr, 5000000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        fftime base = -1;
        EXPECT_EQ(p.joined->get_cur_movie_at_time(c.at, &base), c.movie);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(p.joined->get_cur_movie_at_time(c.at, nullptr), c.movie);
    }
}

TEST(SegmentsMovie, DecodesEachRequestInItsSegmentAndKeepsTheLastFrameBeyondTheEnd)
{
    const auto p = twoPieces();
    ASSERT_TRUE(p.joined);
    const auto engine = p.first->movie();
    struct Step {
        fftime at;
        int frame; // the frame shown
        fftime engineAt; // where a lookup put the engine movie; -1 when it is left alone
        std::shared_ptr<TQMovie> segment;
        fftime base;
    };
    const std::vector<Step> steps = {
        // The second piece at its trimStart + 0.5 s.
        { 2500 * kMs, 15, 1550 * kMs, p.second, 2000 * kMs },
        // A step back: the first piece at its trimStart + 1.0 s.
        { 1000 * kMs, 12, 1250 * kMs, p.first, 0 },
        // Forward inside the piece: no lookup, no seek.
        { 1100 * kMs, 13, -1, p.first, 0 },
        { 1500 * kMs, 17, -1, p.first, 0 },
        // Back inside the same piece: looked up again, with a seek.
        { 1100 * kMs, 13, 1350 * kMs, p.first, 0 },
        // On into the next piece, then to its end.
        { 2100 * kMs, 11, 1150 * kMs, p.second, 2000 * kMs },
        { 4900 * kMs, 39, -1, p.second, 2000 * kMs },
        // Past the end (5 s in all): nothing decoded, the last frame again.
        { 6000 * kMs, 39, -1, nullptr, 6000 * kMs },
        // The wrap back to the start.
        { 200 * kMs, 4, 450 * kMs, p.first, 0 },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.at);
        const fftime before = engine->currentTime();
        EXPECT_EQ(frameNumber(p.joined->ciImageAtTime(s.at)), s.frame);
        EXPECT_EQ(engine->currentTime(), s.engineAt >= 0 ? s.engineAt : before);
        EXPECT_EQ(p.joined->cur_movie(), s.segment);
        EXPECT_EQ(p.joined->movie_base_time(), s.base);
        EXPECT_EQ(p.joined->last_time(), s.at);
    }
}

TEST(SegmentsMovie, HasNoPictureBeforeAFrameIsDecoded)
{
    const auto empty = SegmentsMovie::movieWithMovies({});
    EXPECT_EQ(empty->duration(), 0);
    EXPECT_TRUE(empty->ciImageAtTime(0).isNull());
    EXPECT_TRUE(empty->ciImageAtTime(1000 * kMs).isNull());
    EXPECT_FALSE(empty->cur_movie());

    // Past the end of a list before any frame was decoded.
    const auto p = twoPieces();
    ASSERT_TRUE(p.joined);
    EXPECT_TRUE(p.joined->ciImageAtTime(6000 * kMs).isNull());
    EXPECT_FALSE(p.joined->frame_image());
    EXPECT_EQ(frameNumber(p.joined->ciImageAtTime(0)), 2);
    EXPECT_TRUE(p.joined->frame_image());
}
