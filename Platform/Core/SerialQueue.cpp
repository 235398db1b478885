#include "Core/SerialQueue.h"

#include "Core/Log.h"
#include "Core/MainThread.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

Q_LOGGING_CATEGORY(lcQueue, "plenwick.queue")

namespace pf {

namespace {

// Threads that wait for jobs and end after a while without any. A new thread is started
// whenever a job arrives and no thread is idle, so blocked queues never starve the others.
class WorkerPool {
public:
    static WorkerPool& shared()
    {
        // Never destroyed: threads may still be parked in it while the process exits.
        static WorkerPool* pool = new WorkerPool;
        return *pool;
    }

    void run(std::function<void()> job)
    {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // Idle threads that were woken but have not yet taken a job still count as idle, so
        // compare against the jobs waiting, not just against zero.
        if (size_t(m_idle) >= m_jobs.size()) {
            m_condition.notify_one();
            return;
        }
        ++m_threads;
        lock.unlock();
        std::thread([this] { work(); }).detach();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            if (m_jobs.empty()) {
                ++m_idle;
                bool woke = m_condition.wait_for(lock, std::chrono::seconds(20), [this] { return !m_jobs.empty(); });
                --m_idle;
                if (!woke) {
                    --m_threads;
                    return;
                }
            }
            auto job = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_condition;
    std::deque<std::function<void()>> m_jobs;
    int m_idle = 0;
    int m_threads = 0;
};

thread_local const SerialQueue::State* t_currentQueue = nullptr;

} // namespace

struct SerialQueue::State : std::enable_shared_from_this<SerialQueue::State> {
    QString name;
    Target target = Target::Pool;
    mutable std::mutex mutex;
    std::condition_variable idle;
    std::deque<OperationRef> pending;
    OperationRef current;
    bool draining = false;

    // Starts a drain when there is work and none is running. Call with the mutex held.
    void scheduleLocked()
    {
        if (draining || pending.empty())
            return;
        draining = true;
        std::weak_ptr<State> weak = shared_from_this();
        auto drainJob = [weak] {
            if (auto self = weak.lock())
                self->drain();
        };
        if (target == Target::Pool)
            WorkerPool::shared().run(std::move(drainJob));
        else
            MainThread::post(std::move(drainJob));
    }

    void schedule()
    {
        std::lock_guard lock(mutex);
        scheduleLocked();
    }

    void drain()
    {
        const State* previous = t_currentQueue;
        t_currentQueue = this;
        for (;;) {
            OperationRef op;
            {
                std::unique_lock lock(mutex);
                for (auto it = pending.begin(); it != pending.end(); ++it) {
                    if ((*it)->isCancelled() || (*it)->isReady()) {
                        op = *it;
                        pending.erase(it);
                        break;
                    }
                }
                if (!op) {
                    draining = false;
                    idle.notify_all();
                    break;
                }
                current = op;
            }
            op->start();
            {
                std::lock_guard lock(mutex);
                current.reset();
            }
            if (target == Target::MainThread) {
                // Give the event loop a turn between main-thread operations.
                std::lock_guard lock(mutex);
                draining = false;
                scheduleLocked();
                if (!draining)
                    idle.notify_all();
                break;
            }
        }
        t_currentQueue = previous;
    }
};

SerialQueue::SerialQueue(QString name, Target target) : m_state(std::make_shared<State>())
{
    m_state->name = std::move(name);
    m_state->target = target;
}

SerialQueue::~SerialQueue()
{
    cancelAllOperations();
    waitUntilAllOperationsAreFinished();
}

SerialQueue& SerialQueue::mainQueue()
{
    static SerialQueue* queue = new SerialQueue(QStringLiteral("main"), Target::MainThread);
    return *queue;
}

bool SerialQueue::addOperation(const OperationRef& operation)
{
    if (!operation || !operation->claimForQueue())
        return false;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->pending.push_back(operation);
    }
    // A dependency that ends later wakes us again.
    std::weak_ptr<State> weak = m_state;
    for (const auto& dep : operation->dependencies()) {
        if (!dep->isFinished())
            dep->whenFinished([weak] {
                if (auto s = weak.lock())
                    s->schedule();
            });
    }
    m_state->schedule();
    return true;
}

OperationRef SerialQueue::add(std::function<void()> block)
{
    auto op = Operation::make(std::move(block));
    addOperation(op);
    return op;
}

void SerialQueue::addOperationWithDependency(const OperationRef& operation)
{
    if (!operation)
        return;
    if (!operation->isQueued())
        addOperation(operation);
    for (const auto& dep : operation->dependencies())
        addOperationWithDependency(dep);
}

void SerialQueue::sync(const std::function<void()>& block)
{
    if (isCurrent()) {
        block();
        return;
    }
    if (m_state->target == Target::MainThread && MainThread::isMainThread()) {
        block();
        return;
    }
    auto op = add(block);
    op->waitUntilFinished();
}

void SerialQueue::cancelAllOperations()
{
    std::deque<OperationRef> dropped;
    {
        std::lock_guard lock(m_state->mutex);
        for (auto& op : m_state->pending)
            op->cancel();
    }
    (void)dropped;
    // The cancelled operations finish when the drain reaches them, which it does at once.
    m_state->schedule();
}

void SerialQueue::waitUntilAllOperationsAreFinished()
{
    if (isCurrent()) {
        qCDebug(lcQueue) << "wait on" << m_state->name << "from its own queue returns at once";
        return;
    }
    if (m_state->target == Target::MainThread && MainThread::isMainThread()) {
        // Waiting on the main thread for main-thread work would never end; turn the loop instead.
        while (operationCount() > 0)
            MainThread::processEvents();
        return;
    }
    std::unique_lock lock(m_state->mutex);
    m_state->idle.wait(lock, [this] { return m_state->pending.empty() && !m_state->current && !m_state->draining; });
}

bool SerialQueue::isCurrent() const
{
    return t_currentQueue == m_state.get();
}

int SerialQueue::operationCount() const
{
    std::lock_guard lock(m_state->mutex);
    return int(m_state->pending.size()) + (m_state->current ? 1 : 0);
}

QString SerialQueue::name() const
{
    return m_state->name;
}

void runInBackground(std::function<void()> job)
{
    WorkerPool::shared().run(std::move(job));
}

} // namespace pf
