#include "KZ/Common/KZLastOperateQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Requests that record their number; the first one can be held running until released.
class Recorder {
public:
    std::function<void()> request(int number)
    {
        return [this, number] { record(number); };
    }

    // A request that reports it started and then waits for release().
    std::function<void()> blockingRequest(int number)
    {
        return [this, number] {
            m_started.set_value();
            m_release.wait();
            record(number);
        };
    }

    void waitUntilStarted() { ASSERT_EQ(m_startedFuture.wait_for(std::chrono::seconds(5)), std::future_status::ready); }
    void release() { m_releasePromise.set_value(); }

    std::vector<int> ran()
    {
        std::lock_guard lock(m_mutex);
        return m_ran;
    }

private:
    void record(int number)
    {
        std::lock_guard lock(m_mutex);
        m_ran.push_back(number);
    }

    std::mutex m_mutex;
    std::vector<int> m_ran;
    std::promise<void> m_started;
    std::future<void> m_startedFuture = m_started.get_future();
    std::promise<void> m_releasePromise;
    std::shared_future<void> m_release = m_releasePromise.get_future().share();
};

} // namespace

TEST(KZLastOperateQueue, OfRequestsAddedWhileOneRunsOnlyTheLastRuns)
{
    Recorder recorder;
    KZLastOperateQueue queue;
    queue.add(recorder.blockingRequest(1));
    recorder.waitUntilStarted();
    for (int n = 2; n <= 5; ++n)
        queue.add(recorder.request(n));
    recorder.release();
    queue.wait();
    EXPECT_EQ(recorder.ran(), (std::vector<int>{1, 5}));

    // An idle queue runs a lone request.
    queue.add(recorder.request(6));
    queue.wait();
    EXPECT_EQ(recorder.ran(), (std::vector<int>{1, 5, 6}));
}

TEST(KZLastOperateQueue, EmptyRequestStopsEveryPendingOne)
{
    Recorder recorder;
    KZLastOperateQueue queue;
    queue.add(recorder.blockingRequest(1));
    recorder.waitUntilStarted();
    queue.add(recorder.request(2));
    queue.add(recorder.request(3));
    const uint64_t before = queue.iTimestamp();
    queue.add(nullptr);
    EXPECT_GT(queue.iTimestamp(), before);
    recorder.release();
    queue.wait();
    EXPECT_EQ(recorder.ran(), std::vector<int>{1});
}

TEST(KZLastOperateQueue, CancelThenWaitLetsTheRunningOneFinish)
{
    Recorder recorder;
    KZLastOperateQueue queue;
    queue.add(recorder.blockingRequest(1));
    recorder.waitUntilStarted();
    queue.add(recorder.request(2)); // the latest: only the cancel stops it
    queue.cancel();
    std::thread releaser([&] { recorder.release(); });
    queue.wait();
    EXPECT_EQ(recorder.ran(), std::vector<int>{1});
    releaser.join();
}

TEST(KZLastOperateQueue, FreedQueueWaitsForTheRunningRequest)
{
    Recorder recorder;
    auto queue = std::make_unique<KZLastOperateQueue>();
    queue->add(recorder.blockingRequest(1));
    recorder.waitUntilStarted();
    std::promise<void> freeing;
    std::promise<std::vector<int>> ranWhenFreed;
    std::thread owner([&] {
        freeing.set_value();
        queue.reset();
        ranWhenFreed.set_value(recorder.ran());
    });
    freeing.get_future().wait();
    // The request is held: freeing must not end while it runs. A destructor that does not
    // wait returns here at once.
    auto freed = ranWhenFreed.get_future();
    EXPECT_EQ(freed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    recorder.release();
    owner.join();
    EXPECT_EQ(freed.get(), std::vector<int>{1});
}

TEST(KZLastOperateQueue, PendingRequestsOfAFreedQueueDoNothing)
{
    Recorder recorder;
    auto queue = std::make_unique<KZLastOperateQueue>();
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> pendingAlive = token;
    // The running request frees its own queue while a newer request is pending.
    queue->add([&, first = recorder.blockingRequest(1)] {
        first();
        queue.reset();
    });
    recorder.waitUntilStarted();
    queue->add([&, token, second = recorder.request(2)] { second(); });
    token.reset();
    recorder.release();
    // The pending request is let go once the queue is done with it.
    for (int i = 0; i < 5000 && !pendingAlive.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(pendingAlive.expired());
    EXPECT_EQ(recorder.ran(), std::vector<int>{1});
}
