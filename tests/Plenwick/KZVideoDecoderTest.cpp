/*
 * Checks how the decoder turns a requested time in seconds into a frame: when it reads on, when it
 * seeks, and how it clamps times outside the clip. Seeks are counted from outside while
 * dLastTime() and the movie's clock show where each request ended up. Sources it cannot use must
 * give no decoder at all.
 */
#include "KZ/Common/KZVideoDecoder.h"
#include "KZ/Common/KZRanger.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "support/SeekCounter.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// 10 s of small video with a keyframe every second.
QString tenSecondClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("grabber_ten_seconds.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=10", "-c:v", "libx264", "-preset", "ultrafast", "-g", "10",
            "-pix_fmt", "yuv420p" });
}

using testsupport::SeekCounter;

// Brings frames to one pixel format so that they can be compared with ==. A null image stays null,
// and two nulls are equal, so callers first assert that a reference frame is not null.
QImage pixels(const pf::image::Image& image)
{
    return image.isNull() ? QImage() : image.render(image.extent()).convertToFormat(QImage::Format_RGB888);
}

} // namespace

TEST(KZVideoDecoder, SeeksOnlyWhenARequestStepsBackOrJumps)
{
    const auto decoder = KZVideoDecoder::videoDecoderOf(tenSecondClip());
    ASSERT_TRUE(decoder);
    const auto movie = decoder->oMovie();
    ASSERT_TRUE(movie);
    EXPECT_NEAR(decoder->dDuration(), 10.0f, 0.05f);
    EXPECT_EQ(decoder->dLastTime(), 0.0f);

    SeekCounter seeks;
    struct Step {
        float at;
        // A running total, not the seeks of this step alone.
        int seeksAfter;
        fftime clock; // the movie's time after a seek; -1 when not checked
    };
    // Each step is measured from the request before it: 0.9 to 5.0 is 4.1 s ahead and seeks, 4.5
    // to 5.49 is 0.99 s and reads on. 5.49f and 6.49f share the same float spacing, so their
    // difference is exactly 1.
    const Step steps[] = {
        { 0.0f, 0, -1 }, { 0.04f, 0, -1 }, { 0.08f, 0, -1 }, { 0.9f, 0, -1 }, // still less than a second ahead
        { 5.0f, 1, 5000000 }, // a jump
        { 4.0f, 2, 4000000 }, // back
        { 4.5f, 2, -1 }, { 5.49f, 2, -1 }, { 6.49f, 3, 6490000 }, // exactly one second ahead counts as a jump
    };
    for (const Step& s : steps) {
        const pf::image::Image frame = decoder->videoFrameAt(s.at);
        EXPECT_FALSE(frame.isNull()) << s.at;
        EXPECT_EQ(seeks.count(), s.seeksAfter) << "at " << s.at;
        EXPECT_EQ(decoder->dLastTime(), s.at);
        if (s.clock >= 0) {
            // 6.49 has no exact float form, so the clock may be a microsecond off.
            EXPECT_NEAR(movie->currentTime(), s.clock, 1) << "at " << s.at;
        }
    }

    // After videoSeek any request seeks, and seconds become engine microseconds.
    decoder->videoSeek();
    // Measured from -1, even a request for 0 is a full second ahead and so counts as a jump.
    EXPECT_EQ(decoder->dLastTime(), -1.0f);
    decoder->videoFrameAt(1.5f);
    EXPECT_EQ(seeks.count(), 4);
    EXPECT_EQ(movie->currentTime(), 1500000);
    decoder->videoSeek();
    decoder->videoFrameAt(0.5f);
    EXPECT_EQ(seeks.count(), 5);
    EXPECT_EQ(movie->currentTime(), 500000);
}

TEST(KZVideoDecoder, ClampsRequestsIntoTheClip)
{
    const auto decoder = KZVideoDecoder::videoDecoderOf(tenSecondClip());
    ASSERT_TRUE(decoder);
    // About 9.9 s. The subtraction is done in double and then narrowed, because the checks below
    // compare for exact equality.
    const float limit = float(double(decoder->dDuration()) - 0.1);

    // Past the end: the frame a tenth of a second before it.
    const QImage late = pixels(decoder->videoFrameAt(12.0f));
    ASSERT_FALSE(late.isNull());
    EXPECT_EQ(late.size(), QSize(64, 48));
    EXPECT_EQ(decoder->dLastTime(), limit);
    EXPECT_EQ(decoder->oMovie()->currentTime(), fftime(limit * 1000000.0f));
    // Forgetting the last time forces a new seek, so the frame is fetched again rather than read
    // on from the clamped request.
    decoder->videoSeek();
    EXPECT_EQ(pixels(decoder->videoFrameAt(limit)), late);

    // Below the start or not a number: the first frame (a step back, so a seek to 0).
    const auto fresh = KZVideoDecoder::videoDecoderOf(tenSecondClip());
    const QImage first = pixels(fresh->videoFrameAt(0.0f));
    ASSERT_FALSE(first.isNull());
    EXPECT_NE(first, late);
    for (float odd : { -3.0f, std::numeric_limits<float>::quiet_NaN() }) {
        // Moves away from the start first, so that the clamped request is a step back on both
        // passes.
        decoder->videoFrameAt(5.0f);
        EXPECT_EQ(pixels(decoder->videoFrameAt(odd)), first) << odd;
        EXPECT_EQ(decoder->dLastTime(), 0.0f);
        EXPECT_EQ(decoder->oMovie()->currentTime(), 0);
    }
}

TEST(KZVideoDecoder, RefusedSourcesGiveNoDecoder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString vob = dir.filePath(QStringLiteral("clip.vob"));
    // The content is a playable clip, so only the file name can be the reason for the refusal.
    ASSERT_TRUE(QFile::copy(tenSecondClip(), vob));
    EXPECT_FALSE(KZVideoDecoder::videoDecoderOf(vob));

    const QString junk = dir.filePath(QStringLiteral("junk.mp4"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("no video here");
    file.close();
    EXPECT_FALSE(KZVideoDecoder::videoDecoderOf(junk));
    EXPECT_FALSE(KZVideoDecoder::videoDecoderOf(dir.filePath(QStringLiteral("missing.mp4"))));
}

TEST(KZRanger, HoldsTwoEnds)
{
    KZRanger range;
    range.setDMin(1.5f);
    range.setDMax(4.25f);
    EXPECT_EQ(range.dMin(), 1.5f);
    EXPECT_EQ(range.dMax(), 4.25f);
}
