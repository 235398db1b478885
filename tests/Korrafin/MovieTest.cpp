/*
 * Drives a movie object over small clips generated with ffmpeg and checks which medias are
 * current, which picture it hands out, what sound it mixes and where its clock stands. The movie
 * does its decoding on a queue: a seek changes the clock at once, while the media seeks and block
 * decodes behind it happen later, so tests call flushOperation before they look at the results.
 * Helpers turn what the movie hands to an action into a plain QImage, and a freshly opened media
 * supplies the reference picture. Sound is checked through constant sample levels, so a mix or a
 * volume shows up as a simple sum or product. Some tests block the decode queue on purpose to fix
 * the order of events that would otherwise race.
 */
#include "MediaFixtures.h"

#include "Korrafin/Audio/LMOutputAudioGraph.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "support/SeekCounter.h"
#include "support/TestSupport.h"

#include <QImage>
#include <QLoggingCategory>
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <thread>

using namespace mediafixtures;

namespace {

// Movie times are whole microseconds.
constexpr fftime kSecond = 1000000;

// The clip has 100 frames, and -g 10 at 10 frames a second puts a key frame at least once a
// second. testsrc2 changes over time, so pictures taken at different seconds can be told apart.
QString tenSecondClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("movie_ten_seconds.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x120:r=10:d=10", "-c:v", "libx264", "-preset", "ultrafast", "-g", "10",
            "-pix_fmt", "yuv420p" });
}

// Three stereo streams holding the constants 0.1, 0.2 and 0.3, already at the playback rate.
QString threeLevelAudio()
{
    // Float PCM stores the constants without coding loss, so the sum of the three streams can be
    // compared with 0.6 under a small tolerance.
    return testsupport::ffmpegFixture(QStringLiteral("movie_three_levels.mkv"),
        { "-f", "lavfi", "-i", "aevalsrc=exprs=0.1|0.1:s=44100:d=2", "-f", "lavfi", "-i",
            "aevalsrc=exprs=0.2|0.2:s=44100:d=2", "-f", "lavfi", "-i", "aevalsrc=exprs=0.3|0.3:s=44100:d=2", "-map",
            "0", "-map", "1", "-map", "2", "-c:a", "pcm_f32le" });
}

// 0.4 s at 5 frames a second gives two frames, at 0 and 200000 microseconds.
QString fullHdClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("movie_1080p.mp4"),
        { "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=5:d=0.4", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
}

// The medias keep the positions they were given before this call, so a test that wants them one
// after the other sets movie_position first.
std::shared_ptr<LMFFMovie> movieOver(const std::vector<std::shared_ptr<LMFFMedia>>& medias)
{
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(medias);
    return movie;
}

// The fixed RGBA8888 format makes pictures from different sources comparable byte for byte. A null
// image gives a null QImage instead of being rendered.
QImage renderWhole(const pf::image::Image& image)
{
    return image.isNull() ? QImage() : image.render(image.extent()).convertToFormat(QImage::Format_RGBA8888);
}

QImage pictureOf(const std::shared_ptr<LMMovieImageInterface>& image)
{
    return image ? renderWhole(image->currentCIImage()) : QImage();
}

// The action writes a local by reference and the local is read right after, so this relies on the
// call having run the action by the time it returns, which is how it behaves without the third
// argument.
QImage decodePicture(LMFFMovie& movie, fftime t)
{
    QImage picture;
    movie.decodeImageAtTime(t, [&](const auto& image) { picture = pictureOf(image); });
    return picture;
}

// The frame a freshly opened media answers for a media time.
QImage directPicture(const QString& path, fftime t)
{
    // Opening the file anew keeps the reference independent of whatever position or cache the
    // movie under test has built up.
    auto media = mediasOf(path).front();
    media->seek(t);
    LMMovieImage image;
    image.cache_frame_image_to_new_rgb_data(media->videoFrameImageAtTime(t));
    return renderWhole(image.currentCIImage());
}

// Every sample of the range near the value.
::testing::AssertionResult allNear(const float* samples, size_t count, float value, float tolerance = 2e-3f)
{
    // count is in floats, not frames: 1024 stereo frames are 2048 values. A tolerance of 0 demands
    // the exact value, which the silence checks use.
    for (size_t i = 0; i < count; ++i) {
        if (std::fabs(samples[i] - value) > tolerance)
            return ::testing::AssertionFailure() << "sample " << i << " is " << samples[i] << ", not " << value;
    }
    return ::testing::AssertionSuccess();
}

// The cast drops the fraction: 1024 frames are 23219.95 microseconds and give 23219. Comparisons
// with the movie's clock are exact, so the clock has to truncate in the same way.
fftime framesToTime(double frames)
{
    return fftime(frames / 44100.0 * 1000000.0);
}

using testsupport::SeekCounter;

} // namespace

TEST(Movie, VideoAndAudioMediasOfOneFileAreCurrentTogether)
{
    auto movie = movieOver(mediasOf(videoAudioChapters()));
    const auto medias = movie->medias();
    ASSERT_EQ(medias.size(), 2u);
    EXPECT_EQ(medias[0]->movie_position(), 0);
    EXPECT_EQ(medias[1]->movie_position(), 0);
    // Both medias start at 0, so they overlap and the longer one sets the duration; adding the two
    // would be wrong here.
    EXPECT_EQ(movie->duration(), std::max(medias[0]->duration(), medias[1]->duration()));
    EXPECT_TRUE(movie->hasVideo());
    EXPECT_TRUE(movie->hasAudio());
    EXPECT_EQ(movie->videoSize(), QSizeF(320, 240));
    EXPECT_EQ(movie->cached_movie_image()->cropRect(), QRectF(0, 0, 320, 240));
    EXPECT_EQ(movie->effector()->outputVideoSize(), QSizeF(320, 240));
    EXPECT_EQ(movie->videoDisplaySize(), QSizeF(320, 240));

    // The seek only sets the target. The decode after it brings both medias to that place, which
    // is why the synced flags are read after the picture.
    movie->seek(kSecond);
    const QImage picture = decodePicture(*movie, kLMCurrentTimeMarker);
    EXPECT_EQ(picture.size(), QSize(320, 240));
    EXPECT_TRUE(medias[0]->isCurrentSynced());
    EXPECT_TRUE(medias[1]->isCurrentSynced());
    EXPECT_EQ(movie->currentVideoMedia(), medias[0]);
    EXPECT_EQ(movie->currentAudioMedia(), medias[1]);

    // Export mode never decodes for the current image.
    movie->setExportMovie(true);
    bool called = false;
    movie->decodeCurrentImageWithAction([&](const auto&) { called = true; });
    EXPECT_FALSE(called);
}

TEST(Movie, MediasPlacedEndToEndAreSoughtInTheirOwnTime)
{
    const QString clip = tenSecondClip();
    auto first = mediasOf(clip).front();
    auto second = mediasOf(clip).front();
    // Positions are set before the movie opens the medias. The second one then covers 10 s to 20 s
    // of the timeline, which makes the duration 20 s.
    second->setMovie_position(10 * kSecond);
    auto movie = movieOver({ first, second });
    EXPECT_EQ(movie->duration(), 20 * kSecond);

    movie->seek(12 * kSecond);
    const QImage picture = decodePicture(*movie, kLMCurrentTimeMarker);
    EXPECT_FALSE(first->isCurrentSynced());
    EXPECT_TRUE(second->isCurrentSynced());
    EXPECT_EQ(movie->currentVideoMediaMaxTime(), 20 * kSecond);
    // 12 s on the timeline less the position of 10 s is 2 s in the second clip's own time. The
    // comparison with 9 s is the counter-check: it shows that the difference measure does tell
    // frames of this clip apart.
    EXPECT_LT(pictureDifference(picture, directPicture(clip, 2 * kSecond)), 1.0);
    EXPECT_GT(pictureDifference(picture, directPicture(clip, 9 * kSecond)), 5.0);

    // At a media's end exactly, only the next one is current (two video medias: no hold).
    movie->seek(10 * kSecond);
    movie->flushOperation();
    EXPECT_FALSE(first->isCurrentSynced());
    EXPECT_TRUE(second->isCurrentSynced());

    // Before the timeline nothing is current; the action still runs.
    movie->seek(-kSecond);
    bool called = false;
    // The image object is handed over even when no media is current, so an action can rely on
    // getting a pointer here but not on finding a picture in it.
    movie->decodeImageAtTime(kLMCurrentTimeMarker, [&](const auto& image) { called = image != nullptr; });
    EXPECT_TRUE(called);
    EXPECT_FALSE(first->isCurrentSynced());
    EXPECT_FALSE(second->isCurrentSynced());
}

TEST(Movie, ASingleVideoMediaStaysCurrentPastItsEnd)
{
    auto video = mediasOf(tenSecondClip()).front();
    auto audio = mediasOf(threeLevelAudio()).front();
    audio->setMovie_position(0);
    auto movie = movieOver({ video, audio });
    // 11 s is past the end of both the 10 s video and the 2 s audio. With only one video media its
    // last picture is held, unlike the case of two video medias, where the first is dropped
    // exactly at its end.
    movie->seek(11 * kSecond);
    const QImage picture = decodePicture(*movie, kLMCurrentTimeMarker);
    EXPECT_TRUE(video->isCurrentSynced());
    EXPECT_FALSE(picture.isNull());
}

TEST(Movie, QuickSeeksCostOneMediaSeek)
{
    auto movie = movieOver(mediasOf(tenSecondClip()));
    SeekCounter seeks;
    // Hold the decode queue so the three seeks are all waiting when it runs again.
    std::promise<void> gate;
    // A shared_future can be copied into the queued action, so the wait does not depend on this
    // local staying alive.
    std::shared_future<void> open = gate.get_future().share();
    // With false as the last argument the call returns without waiting for the action. With true
    // this thread would wait for a gate that only it can open.
    movie->decodeImage([open] { open.wait(); }, false);
    for (fftime t : { 1 * kSecond, 2 * kSecond, 3 * kSecond }) {
        movie->seek(t);
        // The clock answers the new target although the queue is still blocked, so it cannot be
        // waiting for the media to be sought.
        EXPECT_EQ(movie->currentTime(), t);
    }
    gate.set_value();
    movie->flushOperation();
    // Three seeks were waiting and only the last, to 3 s, may reach the media. The count is read
    // before the comparison below, because directPicture seeks a media of its own.
    EXPECT_EQ(seeks.count(), 1);
    EXPECT_TRUE(movie->medias().front()->isCurrentSynced());
    EXPECT_LT(
        pictureDifference(decodePicture(*movie, kLMCurrentTimeMarker), directPicture(tenSecondClip(), 3 * kSecond)),
        1.0);
}

TEST(Movie, DecodeFromAnActionOnTheDecodeQueueRunsInline)
{
    auto movie = movieOver(mediasOf(tenSecondClip()));
    QImage inner;
    // The nested decode runs on another thread so that this one can give up after 20 seconds if
    // the queue ends up waiting for itself.
    auto done = std::async(std::launch::async, [&] {
        movie->decodeImageAtTime(kSecond, [&](const auto&) {
            movie->decodeImageAtTime(
                2 * kSecond, [&](const auto& image) { inner = pictureOf(image); }, true);
            // Waiting for the queue from inside it returns at once too.
            movie->flushOperation();
        });
    });
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "decode from the decode queue deadlocked";
        // Leaving the test normally would hang as well: the destructor of a future from std::async
        // waits for its task. Aborting is the only way to end a deadlocked run.
        std::abort();
    }
    EXPECT_EQ(inner.size(), QSize(160, 120));
}

TEST(Movie, ThumbnailFitsTheFrameIntoTheBox)
{
    auto movie = movieOver(mediasOf(fullHdClip()));
    movie->seek(200000);
    // A thumbnail is taken for another time than the current one, and the clock must come out of
    // it unchanged.
    const fftime before = movie->currentTime();
    const QImage thumbnail = movie->thumbnailAtTime(0, QSizeF(160, 160));
    // The width limits the scale: 160 / 1920 is 1/12, and 1080 / 12 is 90. The result has the size
    // of the fitted picture, not of the box, so there are no bars.
    EXPECT_EQ(thumbnail.size(), QSize(160, 90));
    EXPECT_EQ(movie->currentTime(), before);
    // No video at that time: no thumbnail.
    EXPECT_TRUE(movie->thumbnailAtTime(10 * kSecond, QSizeF(160, 160)).isNull());

    struct Case {
        QRectF inner, outer, expected;
    };
    // The smaller of the two ratios is the scale and the rest is split evenly. In the second case
    // min(720 / 1920, 480 / 1080) is 0.375, which gives 720 x 405 and a top margin of (480 - 405)
    // / 2 = 37.5. The third case shows that the outer origin is added: 10 + (100 - 50) / 2 = 35.
    const Case cases[] = {
        { { 0, 0, 1920, 1080 }, { 0, 0, 160, 160 }, { 0, 35, 160, 90 } },
        { { 0, 0, 1920, 1080 }, { 0, 0, 720, 480 }, { 0, 37.5, 720, 405 } },
        { { 0, 0, 100, 200 }, { 10, 10, 100, 100 }, { 35, 10, 50, 100 } },
        // Tiny pictures grow at most a hundredfold.
        { { 0, 0, 1, 1 }, { 0, 0, 1000, 1000 }, { 450, 450, 100, 100 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(LMFFMovie::scaleRect(c.inner, c.outer), c.expected);
}

TEST(Movie, MediasThatFailToOpenGiveAnEmptySilentMovie)
{
    auto bad = LMFFMedia::mediaWithSource(LMMediaSource::mediaWithPath(QStringLiteral("/nonexistent/clip.mp4")));
    auto movie = movieOver({ bad });
    EXPECT_EQ(movie->duration(), 0);
    EXPECT_FALSE(movie->hasVideo());
    EXPECT_FALSE(movie->hasAudio());

    std::shared_ptr<LMMovieImageInterface> handed;
    movie->decodeImageAtTime(0, [&](const auto& image) { handed = image; });
    // The pointer is asserted first because the next line goes through it. A movie without video
    // still hands over an image object, only with no picture inside.
    ASSERT_TRUE(handed);
    EXPECT_TRUE(handed->currentCIImage().isNull());
    EXPECT_TRUE(movie->thumbnailAtTime(0, QSizeF(100, 100)).isNull());

    // Filled with ones so that the zero check proves the movie wrote the silence rather than left
    // the buffer alone.
    std::vector<float> block(2048, 1.0f);
    EXPECT_TRUE(movie->readSample(block.data(), 0, 1024));
    EXPECT_TRUE(allNear(block.data(), block.size(), 0.0f, 0.0f));
    // Silence counts as time passing: the clock moves by the 1024 frames asked for although no
    // media supplied them.
    EXPECT_EQ(movie->currentTime(), framesToTime(1024));

    // Playing silence and then going away while playing, once the device has pulled.
    movie->play();
    EXPECT_TRUE(movie->isPlay());
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return movie->currentTime() > framesToTime(1024); }));
    movie.reset();
}

TEST(Movie, FreedWithWorkQueuedOrWhilePlaying)
{
    for (int round = 0; round < 3; ++round) {
        // The three rounds free the movie with work queued only, then just after play, then after
        // the device has taken sound.
        auto movie = movieOver(mediasOf(videoAudioChapters()));
        std::weak_ptr<LMFFMovie> weak = movie;
        // The counter is shared with the actions by value, so it outlives the test's own
        // references. The actions must not capture the movie itself, or they would keep it alive
        // and the weak pointer could not expire.
        auto ran = std::make_shared<std::atomic<int>>(0);
        for (int i = 0; i < 10; ++i) {
            movie->seek(i * 300000);
            movie->decodeImageAtTime(
                i * 300000, [ran](const auto&) { ++*ran; }, false);
        }
        if (round > 0)
            movie->play();
        if (round == 2) {
            // Freed after the device has pulled sound, not only opened.
            ASSERT_TRUE(testsupport::processEventsUntil([&] { return movie->currentTime() > 9 * 300000; }));
        }
        movie.reset();
        // A decode in progress may finish first; the movie then goes on the decode queue
        // and what is still queued is dropped.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return weak.expired(); }));
        // Once the movie is gone the count must stand still. The short sleep gives an action that
        // was wrongly kept a chance to run and change it.
        const int settled = ran->load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_EQ(ran->load(), settled);
        EXPECT_LE(settled, 10);
    }
}

TEST(Movie, MixesCurrentAudioMediasWithVolume)
{
    // One media with three streams (0.1, 0.2, 0.3); the first 3 blocks hold the decoder's
    // start, so look at the last.
    auto movie = movieOver(mediasOf(threeLevelAudio()));
    const int n = 1024;
    std::vector<float> mixed(size_t(2) * n);
    // With 0 as the second argument the streams are summed into one stereo block: 0.1 + 0.2 + 0.3
    // = 0.6.
    for (int i = 0; i < 3; ++i)
        movie->readSample(mixed.data(), 0, n);
    EXPECT_TRUE(allNear(mixed.data(), mixed.size(), 0.6f));
    // The clock is worked out from the total number of frames: 3072 frames give 69659
    // microseconds, whereas adding three truncated blocks of 23219 would give 69657.
    EXPECT_EQ(movie->currentTime(), framesToTime(3 * n));

    movie->setVolume(0.5);
    movie->readSample(mixed.data(), 0, n);
    EXPECT_TRUE(allNear(mixed.data(), mixed.size(), 0.3f));

    // Two blocks for two streams: the first two streams, unmixed.
    std::vector<float> separate(size_t(2) * 2 * n);
    movie->setVolume(1.0);
    movie->readSample(separate.data(), 2, n);
    EXPECT_TRUE(allNear(separate.data(), size_t(2) * n, 0.1f));
    EXPECT_TRUE(allNear(separate.data() + size_t(2) * n, size_t(2) * n, 0.2f));

    // Two audio medias current at once are added.
    auto both = movieOver({ mediasOf(threeLevelAudio()).front(), mediasOf(threeLevelAudio()).front() });
    for (int i = 0; i < 3; ++i)
        both->readSample(mixed.data(), 0, n);
    // The sum of 1.2 lies above full scale, so the mix must not be clipped to 1.0.
    EXPECT_TRUE(allNear(mixed.data(), mixed.size(), 1.2f));

    // Reverse play: silence, and the clock runs back by the frames taken.
    both->seek(kSecond);
    // The seek has to be finished before the direct read, since work still queued could touch the
    // medias or the clock afterwards.
    both->flushOperation();
    both->setReversePlay(true);
    both->readSample(mixed.data(), 0, n);
    EXPECT_TRUE(allNear(mixed.data(), mixed.size(), 0.0f, 0.0f));
    EXPECT_EQ(both->currentTime(), kSecond - framesToTime(n));
}

// Holds the movie's decode queue, so that what a render asks for waits until release().
class QueueHold {
public:
    // The movie is kept by reference, so a hold has to end before the movie does. The constructor
    // returns at once; the action it queued blocks everything behind it.
    explicit QueueHold(LMFFMovie& movie)
        : m_movie(movie)
    {
        std::shared_future<void> open = m_gate.get_future().share();
        m_movie.decodeImage([open] { open.wait(); }, false);
    }
    ~QueueHold() { release(); }
    // Opens the gate and then waits for the queue to run dry, so the caller sees the finished
    // state. The flag makes a second call harmless, which matters because the destructor calls
    // this too and setting a promise twice throws.
    void release()
    {
        if (m_released)
            return;
        m_released = true;
        m_gate.set_value();
        m_movie.flushOperation();
    }

private:
    LMFFMovie& m_movie;
    std::promise<void> m_gate;
    bool m_released = false;
};

TEST(Movie, PlaybackPullAppendsWholeBlocksAndDrivesTheClock)
{
    auto movie = movieOver(mediasOf(threeLevelAudio()));
    const auto graph = movie->audioOutputGraph();
    ASSERT_TRUE(graph);
    EXPECT_EQ(graph->delegate(), movie.get());
    std::vector<float> slice(2 * 512, 1.0f);

    struct Step {
        uint32_t afterRender, afterDecode;
    };
    // Empty at first: the slice is silence and a block is asked for; later a block is added
    // only while fewer than 2048 frames wait.
    const Step steps[] = { { 0, 2048 }, { 1536, 3584 }, { 3072, 3072 } };
    // Starting with nothing queued, the first render leaves 0 and gets a block of 2048. The second
    // takes 512, leaving 1536, which is below 2048, so another block makes 3584. The third leaves
    // 3072 and asks for nothing.
    for (const Step& step : steps) {
        QueueHold hold(*movie);
        // The queue is held around the render, otherwise the requested block could arrive before
        // the count is read and afterRender would depend on timing.
        graph->render(slice.data(), 512);
        EXPECT_EQ(graph->bufferFrames(), step.afterRender);
        if (step.afterRender == 0)
            EXPECT_TRUE(allNear(slice.data(), slice.size(), 0.0f, 0.0f));
        else
            EXPECT_TRUE(allNear(slice.data() + 2 * 256, 2 * 256, 0.6f));
        hold.release();
        EXPECT_EQ(graph->bufferFrames(), step.afterDecode);
    }
    // Of the three slices of 512 frames the first was silence for lack of data and does not count,
    // so the clock shows 1024 frames. It follows what was played, not what was decoded.
    EXPECT_EQ(movie->currentTime(), framesToTime(1024));

    // The play volume lowers the output, not the mix.
    movie->setPlayVolume(0.5);
    {
        // The inner scope ends the hold, and with it flushes the queue, before the clock is read
        // below.
        QueueHold hold(*movie);
        graph->render(slice.data(), 512);
        EXPECT_TRUE(allNear(slice.data() + 2 * 256, 2 * 256, 0.3f));
    }
    EXPECT_EQ(movie->currentTime(), framesToTime(1536));

    // A seek answers its target at once and drops what was queued for the old place.
    movie->seek(kSecond);
    EXPECT_EQ(movie->currentTime(), kSecond);
    movie->flushOperation();
    // 2560 frames were still waiting before the seek. They belong to the old place and would be
    // heard, and counted by the clock, if they stayed.
    EXPECT_EQ(graph->bufferFrames(), 0u);
    EXPECT_EQ(movie->currentTime(), kSecond);
}

TEST(Movie, PlaysThroughTheDummyDeviceOnlyWhilePlaying)
{
    auto movie = movieOver(mediasOf(videoAudioChapters()));
    const auto graph = movie->audioOutputGraph();
    ASSERT_TRUE(graph);
    // Making the graph opened no device.
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);

    movie->play();
    ASSERT_TRUE(movie->isPlay());
    EXPECT_EQ(graph->driverName(), QStringLiteral("dummy"));
    uint32_t most = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // 150000 microseconds are 6615 frames, more than three blocks, so the refill has to work
    // repeatedly. The deadline turns a stalled device into a failure instead of an endless loop.
    while (movie->currentTime() < 150000 && std::chrono::steady_clock::now() < deadline) {
        most = std::max(most, graph->bufferFrames());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(movie->currentTime(), 150000);
    // A block is added only below 2048 waiting frames, so the queue can reach at most 2047 + 2048
    // = 4095.
    EXPECT_LT(most, 4096u);
    // Frames come in whole blocks: taken + queued is a multiple of 2048.
    movie->pause();
    EXPECT_FALSE(movie->isPlay());
    EXPECT_EQ(SDL_GetCurrentAudioDriver(), nullptr);
    // A decode asked for just before the pause may still be under way. Without the flush it could
    // add a block between the reading of the clock and of the queue.
    movie->flushOperation();
    const fftime paused = movie->currentTime();
    const double taken = double(paused) * 44100.0 / 1000000.0;
    // Rounding undoes the truncation of the clock: 7680 frames played read as 174149 microseconds,
    // which convert back to 7679.97. With 2560 frames queued the sum would be 10240, or five
    // blocks.
    EXPECT_EQ(std::lround(taken + graph->bufferFrames()) % 2048, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(movie->currentTime(), paused);

    // The picture follows the clock.
    const QImage picture = decodePicture(*movie, kLMCurrentTimeMarker);
    EXPECT_FALSE(picture.isNull());
}

TEST(Movie, ExternalSubtitleTextReachesTheFrame)
{
    auto movie = movieOver(mediasOf(videoAudioChapters()));
    ASSERT_TRUE(movie->openSubtitle(srtSubtitles()));
    EXPECT_TRUE(movie->hasSubtitle());
    QString text;
    // The subtitle text is read through the same decode that delivers the picture, so the seek has
    // to come before it.
    movie->seek(1500000);
    movie->decodeImageAtTime(kLMCurrentTimeMarker,
        [&](const auto& image) { text = std::dynamic_pointer_cast<LMMovieImage>(image)->subtitleCurrentString(); });
    EXPECT_EQ(text, QStringLiteral("One, two, three"));

    // A file without subtitles drops the one before.
    EXPECT_FALSE(movie->openSubtitle(videoAudioChapters()));
    EXPECT_FALSE(movie->openSubtitle(QStringLiteral("/nonexistent/subtitles.srt")));
    // A failed open does not keep the earlier subtitle: after it the movie has none.
    EXPECT_EQ(movie->subtitle(), nullptr);
}

TEST(Movie, AudioPacketsMoveTheClockForward)
{
    auto movie = movieOver(mediasOf(videoAudioChapters()));
    // Copy mode is switched on before the first packet is read, since the packet is taken as
    // stored and not decoded into samples.
    movie->setCopy_audio_stream(true);
    const auto packet = movie->readNextAudioPacket();
    ASSERT_TRUE(packet && packet->getPacket());
    EXPECT_GE(movie->currentTime(), 0);
    EXPECT_LT(movie->currentTime(), 100000);

    // A packet earlier than the clock leaves it; no packet steps 20 ms.
    movie->update_current_time_to(2 * kSecond);
    // The packet came from the first 0.1 s and the clock stands at 2 s. Packet times may only push
    // the clock forward, so nothing changes.
    movie->updateAudioPacketTime(packet);
    EXPECT_EQ(movie->currentTime(), 2 * kSecond);
    movie->updateAudioPacketTime(nullptr);
    EXPECT_EQ(movie->currentTime(), 2 * kSecond + 20000);
}

TEST(Movie, RateLineFeedsThePlaybackGraph)
{
    auto movie = movieOver(mediasOf(threeLevelAudio()));
    EXPECT_FLOAT_EQ(movie->rate(), 1.0f);
    EXPECT_EQ(movie->audioLine(), nullptr);
    // At rate 1 there is no rate line; changing the rate creates it.
    movie->setRate(2.0f);
    ASSERT_NE(movie->audioLine(), nullptr);
    EXPECT_FLOAT_EQ(movie->rate(), 2.0f);

    const auto graph = movie->audioOutputGraph();
    for (int i = 0; i < 8; ++i) {
        movie->decodeAudioToAudioOutput();
        // The graph receives 1024 frames per call whatever the rate. Nothing is playing, so
        // nothing drains the queue and the count simply adds up.
        EXPECT_EQ(graph->bufferFrames(), uint32_t(1024 * (i + 1)));
    }
    // Twice the frames were taken from the movie as reached the graph (give or take the
    // filter's window).
    const double taken = double(movie->currentTime() + framesToTime(graph->bufferFrames())) * 44100.0 / 1e6;
    EXPECT_NEAR(taken, 2 * 8 * 1024, 4096);
    std::vector<float> slice(2 * 1024);
    graph->readSample(slice.data(), 1024);
    graph->readSample(slice.data(), 1024);
    // Each read overwrites the slice, so only frames 2048 to 3071 are judged, past the start of
    // the decoder and the filter.
    graph->readSample(slice.data(), 1024);
    EXPECT_TRUE(allNear(slice.data(), slice.size(), 0.6f, 0.05f));
}
