/*
 * Checks the order, cancelling, dependencies and waiting of the serial queues, and the ways work
 * reaches the main thread. Operations run on other threads and write to locals of the test, so
 * each test waits for them before it reads the results or returns. Where the moment matters, a
 * Latch holds an operation in place. Work for the main thread needs the test to process events, so
 * those tests poll with processEventsUntil and do not block.
 */
#include "Core/MainThread.h"
#include "Core/SerialQueue.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Holds a queue's worker until released, so tests decide what is pending.
struct Latch {
    // Must be declared before the future: members are initialised in this order, and the future is
    // taken from the promise.
    std::promise<void> promise;
    // Shared, so that many operations on different threads can wait on the same latch.
    std::shared_future<void> future = promise.get_future().share();
    // Works once per latch, because a second set_value throws.
    void release() { promise.set_value(); }
    void wait() const { future.wait(); }
};

} // namespace

TEST(SerialQueue, RunsInOrderOneAtATime)
{
    pf::SerialQueue queue(QStringLiteral("order"));
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    for (int i = 0; i < 50; ++i) {
        queue.add([&, i] {
            // The count includes this operation, so if two ever overlapped, one of them would see
            // 2 and maxRunning would keep it.
            int now = ++running;
            maxRunning = std::max(maxRunning.load(), now);
            {
                // Keeps the vector sound even if operations did overlap, so such a failure shows
                // in the checks and not as a crash.
                std::lock_guard lock(mutex);
                order.push_back(i);
            }
            --running;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(maxRunning.load(), 1);
}

TEST(SerialQueue, SyncAndWaitFromTheQueueItselfDoNotDeadlock)
{
    pf::SerialQueue queue(QStringLiteral("inline"));
    bool ranInline = false;
    bool waited = false;
    queue.sync([&] {
        EXPECT_TRUE(queue.isCurrent());
        // The queue is busy with the outer block, so the inner one has to run at once in place.
        // Waiting for a turn would mean waiting for itself.
        queue.sync([&] { ranInline = true; });
        queue.add([] {}); // still pending behind us
        // The empty operation cannot get its turn before the outer block returns, so a wait that
        // simply blocked here would never end.
        queue.waitUntilAllOperationsAreFinished();
        waited = true;
    });
    EXPECT_TRUE(ranInline);
    EXPECT_TRUE(waited);
    EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueue, CancelledOperationsNeverRun)
{
    pf::SerialQueue queue(QStringLiteral("cancel"));
    Latch latch, started;
    std::atomic<bool> firstRan{false}, laterRan{false};
    // Signals that it has begun and then holds the queue. This way the cancel meets one operation
    // that is already running and one that is still pending.
    queue.add([&] {
        started.release();
        latch.wait();
        firstRan = true;
    });
    auto later = queue.add([&] { laterRan = true; });
    // Without this the cancel might come before the first operation has started, and firstRan
    // could stay false.
    started.wait();
    queue.cancelAllOperations();
    latch.release();
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(firstRan);
    EXPECT_FALSE(laterRan);
    // A cancelled operation counts as finished too, so whoever waits for it is let go.
    EXPECT_TRUE(later->isFinished());
    EXPECT_TRUE(later->isCancelled());
}

TEST(SerialQueue, DependenciesAcrossQueues)
{
    pf::SerialQueue a(QStringLiteral("a")), b(QStringLiteral("b"));
    Latch latch;
    std::atomic<int> step{0};
    auto first = pf::Operation::make([&] {
        latch.wait();
        step = 1;
    });
    auto second = pf::Operation::make([&] { EXPECT_EQ(step.load(), 1); step = 2; });
    second->addDependency(first);
    // The dependent operation is queued first, on another queue, while its dependency is not
    // queued anywhere yet. Queue b has to hold it back until a has run the other.
    b.addOperation(second);
    a.addOperation(first);
    // Gives b time to start the second operation too early, if it were going to. The first is
    // still held by the latch, so the second cannot be finished.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(second->isFinished());
    latch.release();
    second->waitUntilFinished();
    EXPECT_EQ(step.load(), 2);
}

TEST(SerialQueue, AddWithDependencyQueuesEachOnce)
{
    pf::SerialQueue queue(QStringLiteral("deps"));
    std::atomic<int> runs{0};
    auto shared = pf::Operation::make([&] { ++runs; });
    auto x = pf::Operation::make([&] { ++runs; });
    auto y = pf::Operation::make([&] { ++runs; });
    x->addDependency(shared);
    y->addDependency(shared);
    // Queues the dependency along with the operation. Both x and y depend on the same one, so a
    // total of 3 runs, not 4, shows that it was queued only once.
    queue.addOperationWithDependency(x);
    queue.addOperationWithDependency(y);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(runs.load(), 3);
}

TEST(SerialQueue, ManyBlockedQueuesDoNotStarveEachOther)
{
    // More blocked queues than cores: the pool must grow or the releasing queue never runs.
    const int blocked = QThread::idealThreadCount() * 2 + 2;
    std::vector<std::unique_ptr<pf::SerialQueue>> queues;
    Latch latch;
    for (int i = 0; i < blocked; ++i) {
        queues.push_back(std::make_unique<pf::SerialQueue>());
        queues.back()->add([&] { latch.wait(); });
    }
    pf::SerialQueue releaser;
    releaser.add([&] { latch.release(); });
    releaser.waitUntilAllOperationsAreFinished();
    // The latch is declared after the queues and so is destroyed before them. Every operation that
    // waits on it must have ended by then.
    for (auto& q : queues)
        q->waitUntilAllOperationsAreFinished();
}

TEST(MainThread, PostRunsOnALaterTurnAndPerformWaitsFromBackground)
{
    ASSERT_TRUE(pf::MainThread::isMainThread());
    bool ran = false;
    pf::MainThread::post([&] { ran = true; });
    EXPECT_FALSE(ran); // not inline, even on the main thread
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return ran; }));

    bool inlineRan = false;
    // The last argument asks to wait. On the main thread the block must run in place, as a posted
    // one could not run while this thread waits for it.
    pf::MainThread::perform([&] { inlineRan = true; }, true);
    EXPECT_TRUE(inlineRan);

    std::atomic<bool> onMain{false}, done{false};
    std::thread worker([&] {
        pf::MainThread::perform([&] { onMain = pf::MainThread::isMainThread(); }, true);
        done = true;
    });
    // The worker is stuck in perform until this thread handles events, so joining it first would
    // block both for good.
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST(MainThread, PostWithAGoneContextIsDropped)
{
    bool ran = false;
    auto* context = new QObject;
    pf::MainThread::post(context, [&] { ran = true; });
    // The context goes before any event is handled, so the posted block is still pending when it
    // loses its context.
    delete context;
    testsupport::processEventsFor(30ms);
    EXPECT_FALSE(ran);
}

TEST(MainQueue, RunsOperationsOnTheMainThread)
{
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // The operation runs only while the main thread handles events, so the wait for it has to
        // be on another thread.
        auto op = pf::SerialQueue::mainQueue().add([&] { onMain = pf::MainThread::isMainThread(); });
        op->waitUntilFinished();
        done = true;
    });
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}
