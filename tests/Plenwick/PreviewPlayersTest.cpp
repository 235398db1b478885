#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/MultiMoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/VideoEditPlayer.h"

#include "Korrafin/HeldAudioDevice.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr fftime kSecond = 1000000;
constexpr fftime kMilli = 1000;

// 12 s of small video with a tone: the tone gives playback a clock the test can move.
QString clip()
{
    return testsupport::ffmpegFixture(QStringLiteral("players_12s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=5:d=12", "-f", "lavfi", "-i", "sine=d=12", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
}

std::shared_ptr<TQMovie> record(fftime start, fftime stop)
{
    auto movie = LMSegmentMovie::movieWithPath<TQMovie>(clip());
    if (movie) {
        movie->setTrimStart(start);
        movie->setTrimStop(stop);
    }
    return movie;
}

std::shared_ptr<MovieTrimItem> trim(double start, double duration)
{
    auto item = std::make_shared<MovieTrimItem>();
    item->setStart(start);
    item->setDuration(duration);
    return item;
}

// The clip is 1-11 s of the engine movie; it keeps 0-2 s and 5-7 s of itself.
std::shared_ptr<TQMovie> twoTrimClip()
{
    auto movie = record(1 * kSecond, 11 * kSecond);
    if (movie)
        movie->setTrimArray({ trim(0, 2), trim(5, 2) });
    return movie;
}

// The ticks are driven by the tests.
template <class Player> std::shared_ptr<Player> stoppedPlayer()
{
    auto player = std::make_shared<Player>();
    player->timer()->stop();
    return player;
}

// The edit sheet's player on a record, with its timer stopped.
std::shared_ptr<VideoEditPlayer> editPlayer(const std::shared_ptr<TQMovie>& movie, bool preview)
{
    auto player = stoppedPlayer<VideoEditPlayer>();
    player->setOldMovieTrimStart(movie->trimStart());
    player->setOldMovieTrimStop(movie->trimStop());
    player->setTqMovie(movie);
    player->setIsPreview(preview);
    return player;
}

// Entries of 4 s (1-5 s of one engine movie) and 6 s (the one kept piece, 2-8 s, of another).
struct TwoEntries {
    std::shared_ptr<MultiMoviePlayer> player = stoppedPlayer<MultiMoviePlayer>();
    MultiMoviePlayer::MovieList entries;

    bool load()
    {
        const auto first = record(1 * kSecond, 5 * kSecond);
        const auto second = record(0, 12 * kSecond);
        if (!first || !second)
            return false;
        second->setTrimArray({ trim(2, 6) });
        player->playMovies({ first, second });
        entries = player->movies();
        return entries.size() == 2;
    }
};

} // namespace

TEST(MultiMoviePlayer, SeeksOnTheJoinedTimeline)
{
    TwoEntries two;
    ASSERT_TRUE(two.load());
    EXPECT_EQ(two.player->duration(), 10 * kSecond);
    EXPECT_NE(two.entries[0]->ff_movie(), two.entries[1]->ff_movie());

    struct Case {
        fftime seek;
        size_t entry;
        fftime engineTime;
        fftime joinedTime;
    };
    const Case cases[] = {
        { 4 * kSecond, 0, 5 * kSecond, 4 * kSecond }, // a boundary belongs to the earlier entry
        { 5 * kSecond, 1, 3 * kSecond, 5 * kSecond },
        { 11 * kSecond, 0, 1 * kSecond, 0 }, // past the end: back to 0
        { 10 * kSecond, 1, 8 * kSecond, 10 * kSecond },
        { 0, 0, 1 * kSecond, 0 },
    };
    for (const Case& c : cases) {
        two.player->seek(c.seek);
        const auto current = two.player->tqMovie();
        ASSERT_EQ(current, two.entries[c.entry]) << "seek " << c.seek;
        EXPECT_EQ(current->ff_movie()->currentTime(), c.engineTime) << "seek " << c.seek;
        EXPECT_EQ(two.player->currentTime(), c.joinedTime) << "seek " << c.seek;
    }

    // Cleared as any engine player is, the list goes too.
    std::static_pointer_cast<LMMoviePlayer>(two.player)->clearPlayer();
    EXPECT_TRUE(two.player->movies().empty());
    EXPECT_FALSE(two.player->tqMovie());
    two.player->seek(kSecond);
    EXPECT_FALSE(two.player->tqMovie());
}

TEST(MultiMoviePlayer, SwitchingEntriesKeepsThePlayState)
{
    TwoEntries two;
    ASSERT_TRUE(two.load());
    const auto& player = two.player;

    player->seek(kSecond);
    player->seek(5 * kSecond);
    EXPECT_EQ(player->tqMovie(), two.entries[1]);
    EXPECT_FALSE(player->isPlay());

    player->play();
    ASSERT_TRUE(player->isPlay());
    player->seek(2 * kSecond);
    EXPECT_EQ(player->tqMovie(), two.entries[0]);
    EXPECT_TRUE(player->isPlay());
    EXPECT_FALSE(two.entries[1]->ff_movie()->isPlay());
    player->pause();
}

TEST(MultiMoviePlayer, PreviewPlaysIntoTheNextEntry)
{
    TwoEntries two;
    ASSERT_TRUE(two.load());
    const auto& player = two.player;
    player->setIsPreview(true);
    player->seek(3950 * kMilli);
    player->play();
    ASSERT_TRUE(player->isPlay());
    const auto firstEngine = two.entries[0]->engineMovie();
    {
        heldaudio::HeldAudioDevices held;
        ASSERT_GE(held.count(), 1u);
        heldaudio::renderSlices(*firstEngine, 4);
        ASSERT_GT(firstEngine->currentTime(), 5 * kSecond);
        player->timerUpdateImageMethod();
    }
    // The second entry has taken over, just past its start.
    EXPECT_EQ(player->tqMovie(), two.entries[1]);
    EXPECT_TRUE(player->isPlay());
    EXPECT_EQ(player->movieTimeOffset(), 4 * kSecond);
    EXPECT_GT(player->currentTime(), 4 * kSecond);
    EXPECT_LT(player->currentTime(), 4500 * kMilli);
    player->pause();
}

TEST(VideoEditPlayer, PreviewPlaysOnlyTheKeptPieces)
{
    const auto movie = twoTrimClip();
    ASSERT_TRUE(movie);
    const auto player = editPlayer(movie, true);
    EXPECT_EQ(player->duration(), 10 * kSecond);
    std::optional<heldaudio::HeldAudioDevices> held;
    ASSERT_TRUE(heldaudio::playOnHeldDevice(*player, held));

    struct Case {
        fftime at;
        fftime after;
        size_t trim;
    };
    const Case cases[] = {
        { 1 * kSecond, 1 * kSecond, 0 }, { 2 * kSecond, 2 * kSecond, 0 },
        { 2050 * kMilli, 5 * kSecond, 1 }, // over the cut
        { 4980 * kMilli, 5 * kSecond, 1 }, { 4995 * kMilli, 4995 * kMilli, 1 }, // just short of a piece: left alone
        { 6 * kSecond, 6 * kSecond, 1 }, { 7050 * kMilli, 0, 1 }, // past the last piece: back to the first
    };
    const auto trims = movie->trimArray();
    for (const Case& c : cases) {
        player->seek(c.at);
        EXPECT_EQ(movie->engineMovie()->currentTime(), c.at + kSecond) << "at " << c.at;
        player->timerUpdateImageMethod();
        EXPECT_EQ(player->currentTime(), c.after) << "at " << c.at;
        EXPECT_EQ(player->currentTrim(), trims[c.trim]) << "at " << c.at;
        EXPECT_TRUE(player->isPlay()) << "at " << c.at;
    }

    // Played past the first piece's end, the next tick jumps over the cut.
    player->seek(1950 * kMilli);
    heldaudio::renderSlices(*movie->engineMovie(), 4);
    ASSERT_GT(player->currentTime(), 2 * kSecond);
    player->timerUpdateImageMethod();
    EXPECT_EQ(player->currentTime(), 5 * kSecond);
    player->pause();
}

TEST(VideoEditPlayer, OutsidePreviewPlaysTheWholeClipRange)
{
    const auto movie = twoTrimClip();
    ASSERT_TRUE(movie);
    const auto player = editPlayer(movie, false);
    std::optional<heldaudio::HeldAudioDevices> held;
    ASSERT_TRUE(heldaudio::playOnHeldDevice(*player, held));

    struct Case {
        fftime at;
        fftime after;
    };
    const Case cases[] = {
        { 3 * kSecond, 3 * kSecond }, // a cut part plays
        { 9 * kSecond, 9 * kSecond }, // so does the time after the last piece
        { 10 * kSecond, 10 * kSecond }, { 10050 * kMilli, 0 }, // past the clip range: back to its start
    };
    for (const Case& c : cases) {
        player->seek(c.at);
        player->timerUpdateImageMethod();
        EXPECT_EQ(player->currentTime(), c.after) << "at " << c.at;
        EXPECT_EQ(movie->engineMovie()->currentTime(), c.after + kSecond) << "at " << c.at;
    }
    player->pause();
}

TEST(VideoEditPlayer, PreviewWithoutTrimsPlaysTheClipRange)
{
    // The clip starts 1 s into the engine movie; with no trim list the one piece is the clip.
    const auto movie = record(1 * kSecond, 11 * kSecond);
    ASSERT_TRUE(movie);
    const auto player = editPlayer(movie, true);
    std::optional<heldaudio::HeldAudioDevices> held;
    ASSERT_TRUE(heldaudio::playOnHeldDevice(*player, held));

    const struct {
        fftime at;
        fftime after;
    } cases[] = {
        { 500 * kMilli, 500 * kMilli },
        { 10 * kSecond, 10 * kSecond },
        { 10050 * kMilli, 0 },
    };
    for (const auto& c : cases) {
        player->seek(c.at);
        player->timerUpdateImageMethod();
        EXPECT_EQ(player->currentTime(), c.after) << "at " << c.at;
    }
    player->pause();
}
