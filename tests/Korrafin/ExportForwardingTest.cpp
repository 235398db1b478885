// Export mode: forwarding a non-video stream of a media that has video reads nothing, and
// says so, so that the loops built on forwarding end.
#include "MediaFixtures.h"

#include "Korrafin/Media/LMAssFrame.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace mediafixtures;

namespace {

// 4 s of video with the text subtitles of assSubtitles() in one file.
QString videoWithTextSubtitles()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("video_ass.mkv"),
        {"-f", "lavfi", "-i", "testsrc2=s=160x120:r=25:d=4", "-i", assSubtitles(), "-map", "0:v", "-map", "1:s",
         "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:s", "ass"});
}

} // namespace

TEST(ExportForwarding, SubtitleReadingOfAMediaWithVideoEndsInExportMode)
{
    auto media = LMFFMedia::mediaWithSource(LMMediaSource::mediaWithPath(videoWithTextSubtitles()));
    ASSERT_TRUE(media->open());
    ASSERT_TRUE(media->hasVideo());
    const auto ss = media->subtitleStream();
    ASSERT_TRUE(ss);

    media->setDisableCacheVideo(true);
    media->seek(0);
    // Nothing read, nothing decoded: no progress to report. (Asserted first: with a YES the
    // calls below would never return.)
    ASSERT_FALSE(media->forwardStream(ss));
    EXPECT_FALSE(ss->hasFrame());
    EXPECT_FALSE(media->readNextSubtitle());
    EXPECT_TRUE(media->subtitleStringAtTime(1500000).isNull());

    // Out of export mode the same media reads its subtitles.
    media->setDisableCacheVideo(false);
    media->seek(0);
    const auto first = media->readNextSubtitle();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dialogString(), QStringLiteral("Hello, world, again"));
}
