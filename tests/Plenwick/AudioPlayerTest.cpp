#include "DVDProduction/AudioPlayer.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovie.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr fftime kSecond = 1000000;

// 8 s of a 440 Hz tone; PCM, so seeks land where they are asked to.
QString toneFile()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("audioplayer_tone.wav"), { "-f", "lavfi", "-i", "sine=f=440:r=44100:d=8", "-c:a", "pcm_s16le" });
}

// A record over its own engine movie of the tone, trimmed to [start, stop] seconds.
std::shared_ptr<TQMovie> entry(double start, double stop, double fadeIn = 0, double fadeOut = 0)
{
    const QString path = toneFile();
    if (path.isEmpty())
        return nullptr;
    auto record = LMSegmentMovie::movieWithPath<TQMovie>(path);
    if (!record)
        return nullptr;
    record->setTrimStart(fftime(start * kSecond));
    record->setTrimStop(fftime(stop * kSecond));
    record->setFadeIn(fftime(fadeIn * kSecond));
    record->setFadeOut(fftime(fadeOut * kSecond));
    return record;
}

fftime engineTime(const std::shared_ptr<TQMovie>& record)
{
    return record->movie()->currentTime();
}

// Entries of 4 s (the tone's 1 .. 5 s) and 6 s (its 0.5 .. 6.5 s).
struct TwoEntries {
    std::shared_ptr<AudioPlayer> player = std::make_shared<AudioPlayer>();
    std::shared_ptr<TQMovie> first = entry(1, 5);
    std::shared_ptr<TQMovie> second = entry(0.5, 6.5);

    bool install()
    {
        if (!first || !second)
            return false;
        player->updatePlayMovies({ first, second });
        return true;
    }
};

TEST(AudioPlayer, SeekMakesTheCoveringEntryCurrent)
{
    struct Case {
        const char* name;
        std::function<void(AudioPlayer&)> seek;
        int entry; // -1: none
        fftime engineTime;
        fftime offset;
        fftime currentTime;
    };
    const std::vector<Case> cases {
        { "start", [](AudioPlayer& p) { p.seek(0); }, 0, 1 * kSecond, 0, 0 },
        { "inside the second", [](AudioPlayer& p) { p.seek(5 * kSecond); }, 1, 1500000, 4 * kSecond, 5 * kSecond },
        { "an entry's end belongs to the next", [](AudioPlayer& p) { p.seek(4 * kSecond); }, 1, 500000, 4 * kSecond,
            4 * kSecond },
        { "just before that end", [](AudioPlayer& p) { p.seek(4 * kSecond - 1); }, 0, 5 * kSecond - 1, 0,
            4 * kSecond - 1 },
        { "seconds, truncated", [](AudioPlayer& p) { p.seekPlayTime(2.5000009); }, 0, 3500000, 0, 2500000 },
        { "not a number seeks to the start", [](AudioPlayer& p) { p.seekPlayTime(std::nan("")); }, 0, 1 * kSecond, 0,
            0 },
        { "the list's end", [](AudioPlayer& p) { p.seek(10 * kSecond); }, -1, 0, 10 * kSecond, 10 * kSecond },
        { "past the end", [](AudioPlayer& p) { p.seek(12 * kSecond); }, -1, 0, 10 * kSecond, 10 * kSecond },
    };
    TwoEntries list;
    ASSERT_TRUE(list.install());
    EXPECT_FALSE(list.player->cur_movie()) << "no entry before the first seek";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.seek(*list.player);
        const auto current = list.player->cur_movie();
        if (c.entry < 0) {
            EXPECT_FALSE(current);
        } else {
            ASSERT_EQ(current, c.entry == 0 ? list.first : list.second);
            EXPECT_EQ(engineTime(current), c.engineTime);
        }
        EXPECT_EQ(list.player->cur_movie_offset_time(), c.offset);
        EXPECT_EQ(list.player->currentTime(), c.currentTime);
        EXPECT_DOUBLE_EQ(list.player->playTime(), double(c.currentTime) / kSecond);
    }

    // Past the end there is nothing to play.
    list.player->play();
    EXPECT_FALSE(list.player->isPlay());
    EXPECT_FALSE(list.first->engineMovie()->isPlay());
    EXPECT_FALSE(list.second->engineMovie()->isPlay());
}

TEST(AudioPlayer, FadeVolumesWithTheFadeInWinning)
{
    // 3 s with a 2 s fade-in and a 2 s fade-out: the ramps overlap from 1 s to 2 s.
    struct Case {
        double at;
        double volume;
    };
    const std::vector<Case> cases {
        { 0, 0 },
        { 0.5, 0.25 },
        { 1, 0.5 },
        { 1.2, 0.6 }, // the fade-out alone would give 0.9
        { 1.8, 0.9 }, // the fade-out alone would give 0.6
        { 2.5, 0.25 },
    };
    const auto faded = entry(1, 4, 2, 2);
    ASSERT_TRUE(faded);
    auto player = std::make_shared<AudioPlayer>();
    player->updatePlayMovies({ faded });
    const auto engine = faded->engineMovie();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        player->seek(fftime(c.at * kSecond));
        engine->setPlayVolume(0.123);
        player->updatePlayMovieVolume();
        EXPECT_NEAR(engine->playVolume(), c.volume, 1e-6);
    }

    // No fades: full volume; a clock past the stop without a fade-out clamps to 0, never below.
    const auto plain = entry(1, 4);
    ASSERT_TRUE(plain);
    player->updatePlayMovies({ plain });
    player->seek(kSecond);
    player->updatePlayMovieVolume();
    EXPECT_FLOAT_EQ(plain->engineMovie()->playVolume(), 1.0);
    plain->movie()->setCurrentTime(5 * kSecond);
    player->updatePlayMovieVolume();
    EXPECT_FLOAT_EQ(plain->engineMovie()->playVolume(), 0.0);

    // play sets the fade volume before the sound starts.
    player->updatePlayMovies({ faded });
    player->seek(kSecond / 2);
    engine->setPlayVolume(0.123);
    player->play();
    EXPECT_TRUE(player->isPlay());
    EXPECT_NEAR(engine->playVolume(), 0.25, 0.05);
    player->pause();
    EXPECT_FALSE(engine->isPlay());
}

TEST(AudioPlayer, OvershootCarriesIntoTheNextEntry)
{
    TwoEntries list;
    ASSERT_TRUE(list.install());
    list.player->seek(3500000);
    ASSERT_EQ(list.player->cur_movie(), list.first);

    // Exactly at its stop the entry is still heard.
    list.first->movie()->setCurrentTime(5 * kSecond);
    list.player->updatePlayerPlaySegment();
    EXPECT_EQ(list.player->cur_movie(), list.first);

    // 0.3 s past it: the second entry starts 0.3 s in.
    list.first->movie()->setCurrentTime(5300000);
    list.player->updatePlayerPlaySegment();
    ASSERT_EQ(list.player->cur_movie(), list.second);
    EXPECT_EQ(engineTime(list.second), 800000);
    EXPECT_EQ(list.player->cur_movie_offset_time(), 4 * kSecond);
    EXPECT_EQ(list.player->currentTime(), 4300000);

    // Past the last entry the player falls silent.
    list.second->movie()->setCurrentTime(6700000);
    list.player->updatePlayerPlaySegment();
    EXPECT_FALSE(list.player->cur_movie());
    EXPECT_EQ(list.player->currentTime(), 10 * kSecond);
    EXPECT_FALSE(list.player->isPlay());
}

TEST(AudioPlayer, PlayingMovesOnToTheNextEntryByItself)
{
    TwoEntries list;
    ASSERT_TRUE(list.install());
    // 0.1 s before the first entry's end.
    list.player->seek(3900000);
    list.player->play();
    ASSERT_TRUE(list.player->isPlay());
    EXPECT_TRUE(testsupport::processEventsUntil(
        [&] { return list.player->cur_movie() == list.second; }, std::chrono::milliseconds(900)));
    EXPECT_TRUE(list.second->engineMovie()->isPlay());
    EXPECT_FALSE(list.first->engineMovie()->isPlay());
    // The second entry starts where the first overshot, within a few loop periods.
    EXPECT_GE(list.player->currentTime(), 4 * kSecond);
    EXPECT_LT(list.player->currentTime(), 4 * kSecond + kSecond / 2);
    EXPECT_GE(engineTime(list.second), list.second->trimStart());
    list.player->pause();
    EXPECT_FALSE(list.player->isPlay());
}

TEST(AudioPlayer, ALoopStartedOnAWorkerRunsOnTheMainThread)
{
    // A 2 s fade-in from 1 s in: 0.5 at the start, rising while it plays.
    const auto faded = entry(1, 7, 2, 0);
    ASSERT_TRUE(faded);
    auto player = std::make_shared<AudioPlayer>();
    player->updatePlayMovies({ faded });
    player->seek(kSecond);
    const auto engine = faded->engineMovie();
    engine->setPlayVolume(0.123);

    std::thread([&] { player->updatePlayerPlayLoop(); }).join();
    EXPECT_FLOAT_EQ(engine->playVolume(), 0.123f) << "nothing ran on the worker";
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return std::fabs(engine->playVolume() - 0.5) < 1e-6; }));

    // Started from a worker, the loop goes on on the main thread's timer and moves the ramp.
    engine->setPlayVolume(0.123);
    std::thread([&] { player->play(); }).join();
    EXPECT_TRUE(player->isPlay());
    EXPECT_TRUE(testsupport::processEventsUntil(
        [&] { return engine->playVolume() > 0.55 && engine->playVolume() < 1; }, std::chrono::milliseconds(900)));
    player->pause();
}

TEST(AudioPlayer, AnEmptyListIsOneLongSilentEntry)
{
    auto player = std::make_shared<AudioPlayer>();
    const auto tone = entry(1, 5);
    ASSERT_TRUE(tone);
    player->updatePlayMovies({ tone });
    player->seek(0);
    player->play();
    ASSERT_TRUE(tone->engineMovie()->isPlay());

    // A new list stops the old one and waits for a seek; a missing record counts as none.
    for (const auto& movies : { AudioPlayer::MovieList {}, AudioPlayer::MovieList { nullptr } }) {
        player->updatePlayMovies(movies);
        EXPECT_FALSE(tone->engineMovie()->isPlay());
        EXPECT_FALSE(player->cur_movie());
        EXPECT_EQ(player->currentTime(), 0);
        ASSERT_EQ(player->play_movies().size(), 1u);
        player->seek(0);
        const auto silent = player->cur_movie();
        ASSERT_TRUE(silent);
        EXPECT_EQ(silent, player->play_movies()[0]);
        EXPECT_EQ(silent->trimStart(), 0);
        EXPECT_EQ(silent->trimDuration(), 360000 * kSecond);
        EXPECT_FALSE(silent->hasAudio());
        EXPECT_EQ(engineTime(silent), 0);
        EXPECT_EQ(player->cur_movie_offset_time(), 0);
        // Something to play and pause.
        player->play();
        EXPECT_TRUE(player->isPlay());
        player->pause();
        EXPECT_FALSE(player->isPlay());
    }

    player->clearPlayer();
    EXPECT_TRUE(player->play_movies().empty());
    EXPECT_FALSE(player->cur_movie());
}

TEST(AudioPlayer, OneSharedPlayer)
{
    const auto shared = AudioPlayer::share();
    ASSERT_TRUE(shared);
    std::shared_ptr<AudioPlayer> fromWorker;
    std::thread([&] { fromWorker = AudioPlayer::share(); }).join();
    EXPECT_EQ(fromWorker, shared);
}

} // namespace
