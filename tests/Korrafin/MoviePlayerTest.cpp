#include "HeldAudioDevice.h"
#include "MediaFixtures.h"

#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Movie/LMCImagePool.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Movie/LMMoviePlayer.h"
#include "Korrafin/Movie/LMMoviePlayerDelegate.h"
#include "Korrafin/Movie/LMSegmentMovie.h"
#include "support/TestSupport.h"

#include "Core/MainThread.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr fftime kSecond = 1000000;

// 22 s of small video with a tone.
QString longClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("player_22s.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=5:d=22", "-f", "lavfi", "-i", "sine=d=22", "-c:v", "libx264",
            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest" });
}

// Records which bound hook fired, then does what the base does.
class RecordingPlayer : public LMMoviePlayer {
public:
    enum class Hook { None, End, After, Before };
    Hook last = Hook::None;
    void playerTimeIsToEnd() override
    {
        last = Hook::End;
        LMMoviePlayer::playerTimeIsToEnd();
    }
    void playerIsAfterPreviewTime() override
    {
        last = Hook::After;
        LMMoviePlayer::playerIsAfterPreviewTime();
    }
    void playerIsBeforePreviewTime() override
    {
        last = Hook::Before;
        LMMoviePlayer::playerIsBeforePreviewTime();
    }
};

class CountingDelegate : public LMMoviePlayerDelegate {
public:
    std::atomic<int> calls { 0 };
    std::atomic<bool> offMainThread { false };
    LMMoviePlayer* lastPlayer = nullptr;
    void imageDidFlushInPlayer(LMMoviePlayer* player) override
    {
        if (!pf::MainThread::isMainThread())
            offMainThread = true;
        lastPlayer = player;
        ++calls;
    }
};

// Lets the movie's decode queue finish, then turns the main loop until everything posted so
// far has run: every frame note on its way has then arrived.
void settle(const std::shared_ptr<LMSegmentMovie>& segment)
{
    if (const auto movie = segment->engineMovie())
        movie->flushOperation();
    auto done = std::make_shared<std::atomic<bool>>(false);
    pf::MainThread::post([done] { *done = true; });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return done->load(); }));
}

// 10-20 s of the long clip.
std::shared_ptr<LMSegmentMovie> middleSegment()
{
    auto segment = LMSegmentMovie::movieWithPath(longClip());
    if (segment) {
        segment->setStart(10 * kSecond);
        segment->setStop(20 * kSecond);
    }
    return segment;
}

// A player over the segment whose ticks the test drives.
std::shared_ptr<RecordingPlayer> playerOver(const std::shared_ptr<LMSegmentMovie>& segment, bool preview)
{
    auto player = std::make_shared<RecordingPlayer>();
    player->timer()->stop();
    player->setSegmentMovie(segment);
    player->setIsApplyEffect(preview);
    return player;
}

} // namespace

TEST(MoviePlayer, IdsCountUpAndTheTimerTicksEveryFiftyMilliseconds)
{
    LMMoviePlayer first;
    LMMoviePlayer second;
    EXPECT_EQ(second.player_id(), first.player_id() + 1);
    EXPECT_GE(first.player_id(), 1);
    ASSERT_TRUE(first.timer());
    EXPECT_TRUE(first.timer()->isActive());
    EXPECT_EQ(first.timer()->interval(), 50);
}

// The playing tests hold the device and move the clock themselves, through the playback
// graph's render as the device does; the movie tests keep one run on the real device.
TEST(MoviePlayer, PreviewKeepsPlaybackInsideTheSegment)
{
    const auto segment = middleSegment();
    ASSERT_TRUE(segment);
    const auto movie = segment->engineMovie();
    const auto player = playerOver(segment, true);
    std::optional<heldaudio::HeldAudioDevices> held;
    ASSERT_TRUE(heldaudio::playOnHeldDevice(*player, held));

    struct Case {
        fftime at;
        RecordingPlayer::Hook hook;
    };
    const Case cases[] = {
        { 20'040'000, RecordingPlayer::Hook::After },
        { 9'950'000, RecordingPlayer::Hook::None },
        { 9'850'000, RecordingPlayer::Hook::Before },
        { 15 * kSecond, RecordingPlayer::Hook::None },
    };
    for (const Case& c : cases) {
        player->setCurrentTime(c.at);
        player->last = RecordingPlayer::Hook::None;
        player->timerUpdateImageMethod();
        EXPECT_EQ(player->last, c.hook) << "at " << c.at;
        const fftime expected = c.hook == RecordingPlayer::Hook::None ? c.at : 10 * kSecond;
        EXPECT_EQ(player->currentTime(), expected) << "at " << c.at;
        EXPECT_TRUE(player->isPlay()) << "playback goes on";
    }

    // Played past the segment's end, the next tick takes it back to the start.
    player->setCurrentTime(19'950'000);
    heldaudio::renderSlices(*movie, 4);
    EXPECT_GT(player->currentTime(), 20 * kSecond);
    player->last = RecordingPlayer::Hook::None;
    player->timerUpdateImageMethod();
    EXPECT_EQ(player->last, RecordingPlayer::Hook::After);
    EXPECT_EQ(player->currentTime(), 10 * kSecond);
    player->pause();
    EXPECT_FALSE(player->isPlay());
}

TEST(MoviePlayer, PlainPlaybackLoopsAtTheMoviesEnd)
{
    const auto segment = middleSegment();
    ASSERT_TRUE(segment);
    const auto movie = segment->engineMovie();
    const auto player = playerOver(segment, false);
    std::optional<heldaudio::HeldAudioDevices> held;
    ASSERT_TRUE(heldaudio::playOnHeldDevice(*player, held));

    // Outside the segment but inside the movie: nothing happens without preview mode.
    player->setCurrentTime(21 * kSecond);
    player->timerUpdateImageMethod();
    EXPECT_EQ(player->last, RecordingPlayer::Hook::None);
    EXPECT_EQ(player->currentTime(), 21 * kSecond);

    // Played past the movie's end, the next tick starts it again.
    player->setCurrentTime(player->duration() - kSecond / 20);
    heldaudio::renderSlices(*movie, 4);
    EXPECT_GT(player->currentTime(), player->duration());
    player->timerUpdateImageMethod();
    EXPECT_EQ(player->last, RecordingPlayer::Hook::End);
    EXPECT_EQ(player->currentTime(), 0);
    EXPECT_TRUE(player->isPlay());
    player->pause();
}

TEST(MoviePlayer, VolumeFollowsTheFadesOnlyInPreview)
{
    const auto segment = middleSegment();
    ASSERT_TRUE(segment);
    segment->setFadeIn(2 * kSecond);
    const auto engine = segment->engineMovie();
    const auto player = playerOver(segment, true);
    player->play();
    heldaudio::HeldAudioDevices held;
    player->setCurrentTime(11 * kSecond);
    player->timerUpdateImageMethod();
    EXPECT_NEAR(engine->playVolume(), 0.5, 1e-6);
    // About half a second of sound later (a slice that finds the queue empty plays silence and
    // moves nothing), the fade has gone on with the clock.
    heldaudio::renderSlices(*engine, 23, 1002);
    const fftime now = engine->currentTime();
    ASSERT_GT(now, 11'450'000);
    ASSERT_LT(now, 11'550'000);
    player->timerUpdateImageMethod();
    EXPECT_NEAR(engine->playVolume(), (double(now) / kSecond - 10.0) / 2.0, 1e-5);

    player->setIsApplyEffect(false);
    player->timerUpdateImageMethod();
    EXPECT_DOUBLE_EQ(engine->playVolume(), 1.0);
    player->pause();
}

TEST(MoviePlayer, TheLastPlayerToStartOwnsASharedMovie)
{
    const auto segment = middleSegment();
    ASSERT_TRUE(segment);
    const auto first = playerOver(segment, true);
    const auto second = playerOver(segment, true);

    first->play();
    EXPECT_TRUE(first->isPlay());
    EXPECT_EQ(segment->player_id(), first->player_id());
    second->play();
    EXPECT_EQ(segment->player_id(), second->player_id());
    EXPECT_FALSE(first->isPlay());
    EXPECT_TRUE(second->isPlay());

    // Only the owner keeps playback inside the segment.
    segment->ffmovie()->setCurrentTime(20'500'000);
    first->timerUpdateImageMethod();
    EXPECT_EQ(first->last, RecordingPlayer::Hook::None);
    second->timerUpdateImageMethod();
    EXPECT_EQ(second->last, RecordingPlayer::Hook::After);

    // And it goes back when the first one starts again.
    first->play();
    EXPECT_TRUE(first->isPlay());
    EXPECT_FALSE(second->isPlay());
    second->pause();
}

TEST(MoviePlayer, TellsItsDelegateOnTheMainThread)
{
    const auto segment = LMSegmentMovie::movieWithPath(longClip());
    ASSERT_TRUE(segment);
    const auto player = playerOver(segment, false);
    const auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);

    // Idle: a tick does nothing.
    player->timerUpdateImageMethod();
    settle(segment);
    EXPECT_EQ(delegate->calls, 0);
    EXPECT_FALSE(player->currentMovieImage());

    // A seek on a paused player: told at once, and again when the decoded frame's note arrives.
    player->setCurrentTime(5 * kSecond);
    player->timerUpdateImageMethod();
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_EQ(delegate->lastPlayer, player.get());
    settle(segment);
    EXPECT_EQ(delegate->calls, 2);
    EXPECT_FALSE(delegate->offMainThread);
    EXPECT_FALSE(player->need_update());

    const auto image = player->currentMovieImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->originSize(), QSizeF(64, 48));
    EXPECT_NE(image, player->currentMovieImage()) << "a new frame object each time";

    // The kept object is refilled, not replaced.
    const auto kept = player->movie_image();
    player->need_update_image();
    player->timerUpdateImageMethod();
    EXPECT_EQ(player->movie_image(), kept);

    // Notes from the decode queue are thinned to one per pending cycle.
    const int before = delegate->calls;
    std::thread other([&] {
        for (int i = 0; i < 5; ++i)
            player->imageDidFlushInPlayerInDecodeQueue();
    });
    other.join();
    settle(segment);
    EXPECT_EQ(delegate->calls, before + 2); // the refill's note and one of the five

    player->clearPlayer();
    EXPECT_FALSE(player->segmentMovie());
    EXPECT_FALSE(player->currentMovieImage());
}

TEST(MoviePlayer, MovieWithoutVideoNotifiesOnEveryPlayingTick)
{
    const auto segment = LMSegmentMovie::movieWithPath(mediafixtures::audioOnly());
    ASSERT_TRUE(segment);
    const auto player = playerOver(segment, false);
    const auto delegate = std::make_shared<CountingDelegate>();
    player->setDelegate(delegate);
    player->setMovie_image(segment->engineMovie()->cached_movie_image());
    player->play();
    for (int i = 0; i < 3; ++i)
        player->timerUpdateImageMethod();
    EXPECT_EQ(delegate->calls, 3);
    EXPECT_FALSE(player->movie_image());
    player->pause();
}

TEST(MoviePlayer, GoneAnswerersAreNeverCalled)
{
    const auto segment = LMSegmentMovie::movieWithPath(longClip());
    ASSERT_TRUE(segment);
    const auto delegate = std::make_shared<CountingDelegate>();

    // A player destroyed while its frame note is queued: the note is dropped.
    {
        auto player = playerOver(segment, false);
        player->setDelegate(delegate);
        player->setCurrentTime(2 * kSecond);
        player->timerUpdateImageMethod();
        EXPECT_EQ(delegate->calls, 1);
    }
    settle(segment);
    EXPECT_EQ(delegate->calls, 1);

    // A delegate gone before the note arrives is not called.
    auto player = playerOver(segment, false);
    {
        auto shortLived = std::make_shared<CountingDelegate>();
        player->setDelegate(shortLived);
    }
    player->setCurrentTime(3 * kSecond);
    player->timerUpdateImageMethod();
    settle(segment);
    EXPECT_FALSE(player->delegate());

    // A player made and dropped with the real timer running leaves nothing behind.
    {
        auto ticking = std::make_shared<LMMoviePlayer>();
        ticking->setSegmentMovie(segment);
        ticking->setDelegate(delegate);
        ticking->need_update_image();
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return delegate->calls >= 2; }));
    }
    const int calls = delegate->calls;
    testsupport::processEventsFor(std::chrono::milliseconds(120));
    EXPECT_EQ(delegate->calls, calls);
}

TEST(CImagePool, GivesContextsBackInOrder)
{
    LMCImagePool pool;
    EXPECT_FALSE(pool.getFreeImageContext());
    EXPECT_FALSE(pool.getBufferedImageContext());

    std::vector<std::shared_ptr<LMBitmapImage>> contexts;
    for (int i = 0; i < 3; ++i)
        contexts.push_back(LMBitmapImage::imageWithSize(QSizeF(8, 8)));
    for (const auto& c : contexts)
        pool.appendFreeImageContext(c);
    pool.appendFreeImageContext(nullptr);
    EXPECT_EQ(pool.freeCount(), 3u);
    for (const auto& c : contexts)
        EXPECT_EQ(pool.getFreeImageContext(), c);
    EXPECT_FALSE(pool.getFreeImageContext());

    // Taking a context removes every entry of it.
    pool.appendBufferedImageContext(contexts[1]);
    pool.appendBufferedImageContext(contexts[0]);
    pool.appendBufferedImageContext(contexts[1]);
    EXPECT_EQ(pool.getBufferedImageContext(), contexts[1]);
    EXPECT_EQ(pool.getBufferedImageContext(), contexts[0]);
    EXPECT_FALSE(pool.getBufferedImageContext());

    pool.appendFreeImageContext(contexts[2]);
    pool.appendBufferedImageContext(contexts[2]);
    pool.clearPool();
    EXPECT_EQ(pool.freeCount(), 0u);
    EXPECT_EQ(pool.bufferedCount(), 0u);
}

TEST(CImagePool, ProducerAndConsumerOnTwoThreads)
{
    LMCImagePool pool;
    constexpr int kContexts = 4;
    constexpr int kFrames = 200;
    for (int i = 0; i < kContexts; ++i)
        pool.appendFreeImageContext(LMBitmapImage::imageWithSize(QSizeF(4, 4)));
    std::thread producer([&] {
        for (int frame = 0; frame < kFrames;) {
            if (auto c = pool.getFreeImageContext()) {
                c->setImage_size(QSizeF(frame + 1, 1));
                pool.appendBufferedImageContext(c);
                ++frame;
            } else {
                std::this_thread::yield();
            }
        }
    });
    std::vector<int> seen;
    while (int(seen.size()) < kFrames) {
        if (auto c = pool.getBufferedImageContext()) {
            seen.push_back(int(c->image_size().width()) - 1);
            pool.appendFreeImageContext(c);
        } else {
            std::this_thread::yield();
        }
    }
    producer.join();
    for (int i = 0; i < kFrames; ++i)
        ASSERT_EQ(seen[i], i);
    EXPECT_EQ(pool.freeCount(), size_t(kContexts));
}
