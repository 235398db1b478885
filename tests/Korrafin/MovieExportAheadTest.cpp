// Export decodes ahead: frames asked for without waiting are edited and drawn off the decode
// queue, in order, while the decode queue goes on with the next ones.
#include "MediaFixtures.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace mediafixtures;

namespace {

std::shared_ptr<LMFFMovie> exportingMovie()
{
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(mediasOf(videoAudioChapters()));
    movie->setExportMovie(true);
    movie->setCurrentTime(0);
    movie->flushOperation();
    return movie;
}

} // namespace

TEST(MovieExportAhead, DecodesTheNextFrameWhileAnEarlierOneIsDrawn)
{
    const auto movie = exportingMovie();

    std::mutex lock;
    std::vector<int64_t> order;
    bool overlapped = false;
    const auto frameOf = [](const std::shared_ptr<LMMovieImageInterface>& image) {
        const auto frame = std::static_pointer_cast<LMMovieImage>(image)->originFFImage();
        return frame ? frame->getFrame() : nullptr;
    };
    constexpr int kFrames = 4;
    for (int i = 0; i < kFrames; ++i) {
        movie->decodeImageAtTime(
            fftime(i) * 40000,
            [&, i](const std::shared_ptr<LMMovieImageInterface>& image) {
                const AVFrame* mine = frameOf(image);
                {
                    std::lock_guard guard(lock);
                    order.push_back(mine ? mine->pts : -1);
                }
                if (i != 0)
                    return;
                // The first drawing waits for the decoder to have moved on to a later frame.
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                while (std::chrono::steady_clock::now() < until) {
                    const auto current = movie->cached_movie_image()->originFFImage();
                    if (current && mine && current->getFrame()->pts > mine->pts) {
                        overlapped = true;
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            },
            false);
    }
    movie->flushOperation();
    EXPECT_TRUE(overlapped);
    ASSERT_EQ(order.size(), size_t(kFrames));
    for (int i = 1; i < kFrames; ++i)
        EXPECT_LT(order[i - 1], order[i]);

    // A waiting request after them still comes after them.
    order.clear();
    movie->decodeImageAtTime(fftime(kFrames) * 40000,
                             [&](const auto& image) { order.push_back(frameOf(image) ? frameOf(image)->pts : -1); },
                             false);
    movie->decodeImageAtTime(fftime(kFrames + 1) * 40000,
                             [&](const auto& image) { order.push_back(frameOf(image) ? frameOf(image)->pts : -1); });
    ASSERT_EQ(order.size(), 2u);
    EXPECT_LT(order[0], order[1]);
}

// Export reads sound on the caller's thread while the decode queue works on the same medias:
// the two take turns, never reading the shared demuxer at once.
TEST(MovieExportAhead, SoundReadsWaitForWorkOnTheDecodeQueue)
{
    const auto movie = exportingMovie();

    std::mutex lock;
    std::condition_variable changed;
    bool entered = false, release = false;
    movie->decodeImage(
        [&] {
            std::unique_lock guard(lock);
            entered = true;
            changed.notify_all();
            changed.wait(guard, [&] { return release; });
        },
        false);
    {
        std::unique_lock guard(lock);
        ASSERT_TRUE(changed.wait_for(guard, std::chrono::seconds(5), [&] { return entered; }));
    }
    std::atomic<bool> read { false };
    std::thread reader([&] {
        std::vector<float> block(1024 * 2);
        movie->readSample(block.data(), 0, 1024);
        read = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(read.load());
    {
        std::lock_guard guard(lock);
        release = true;
    }
    changed.notify_all();
    reader.join();
    EXPECT_TRUE(read.load());
    movie->flushOperation();
}
