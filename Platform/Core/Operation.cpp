/*
 * Carries a block from pending to finished: start() calls main() unless cancelled, then finish()
 * wakes waiters and runs the stored callbacks. One mutex guards the dependency and callback lists
 * and the step to Finished; the flags are atomics, readable without it. A cancelled or throwing
 * operation finishes too, so its dependents still become ready.
 */
#include "Core/Operation.h"

#include "Core/Log.h"

#include <exception>

namespace pf {

Operation::Operation(std::function<void()> block) : m_block(std::move(block)) {}
Operation::~Operation() = default;

void Operation::cancel()
{
    m_cancelled.store(true);
}

bool Operation::isReady() const
{
    std::lock_guard lock(m_mutex);
    // Reads only the atomic state of each dependency and takes none of their mutexes, so no lock
    // order arises between operations.
    for (const auto& dep : m_dependencies)
        if (!dep->isFinished())
            return false;
    return true;
}

void Operation::addDependency(const OperationRef& other)
{
    if (!other || other.get() == this)
        return;
    std::lock_guard lock(m_mutex);
    m_dependencies.push_back(other);
}

std::vector<OperationRef> Operation::dependencies() const
{
    std::lock_guard lock(m_mutex);
    return m_dependencies;
}

void Operation::waitUntilFinished()
{
    std::unique_lock lock(m_mutex);
    m_finishedCondition.wait(lock, [this] { return m_state.load() == State::Finished; });
}

void Operation::whenFinished(std::function<void()> callback)
{
    {
        // The check and the push share the lock with finish(), so a callback is either in the list
        // before the swap or run below, not lost.
        std::lock_guard lock(m_mutex);
        if (m_state.load() != State::Finished) {
            m_finishCallbacks.push_back(std::move(callback));
            return;
        }
    }
    callback();
}

bool Operation::claimForQueue()
{
    bool expected = false;
    return m_queued.compare_exchange_strong(expected, true);
}

void Operation::main()
{
    if (m_block)
        m_block();
}

void Operation::start()
{
    if (!m_cancelled.load()) {
        m_state.store(State::Executing);
        try {
            main();
        } catch (const std::exception& e) {
            qCCritical(lcQueue) << "an operation threw:" << e.what();
        } catch (...) {
            // Whatever else a block throws must not end the worker thread, and the process.
            qCCritical(lcQueue) << "an operation threw something that is not an exception";
        }
    }
    finish();
}

void Operation::finish()
{
    std::vector<std::function<void()>> callbacks;
    std::function<void()> block;
    {
        // Storing the state under the lock keeps a waiter from missing the wake-up between its
        // check and its sleep.
        std::lock_guard lock(m_mutex);
        m_state.store(State::Finished);
        callbacks.swap(m_finishCallbacks);
        block.swap(m_block); // let go of what the block captured, outside the lock
    }
    m_finishedCondition.notify_all();
    for (auto& cb : callbacks)
        cb();
}

} // namespace pf
