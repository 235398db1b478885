// One unit of work for a SerialQueue: a block, cancel before it starts, dependencies on
// other operations (on any queue), and a wait for its end.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace pf {

class Operation;
using OperationRef = std::shared_ptr<Operation>;

class Operation : public std::enable_shared_from_this<Operation> {
public:
    explicit Operation(std::function<void()> block = {});
    virtual ~Operation();
    static OperationRef make(std::function<void()> block) { return std::make_shared<Operation>(std::move(block)); }

    // A cancelled operation that has not started never runs its block; it still finishes.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    bool isExecuting() const { return m_state.load() == State::Executing; }
    bool isFinished() const { return m_state.load() == State::Finished; }
    // Every dependency has finished.
    bool isReady() const;

    // Add before the operation is queued.
    void addDependency(const OperationRef& other);
    std::vector<OperationRef> dependencies() const;

    // Blocks until the operation has finished (run, or dropped after a cancel).
    void waitUntilFinished();

    // Called once when the operation finishes, on the finishing thread; at once when it
    // has already finished.
    void whenFinished(std::function<void()> callback);

    // Claimed by the first queue it is added to; a second add is refused.
    bool claimForQueue();
    bool isQueued() const { return m_queued.load(); }

protected:
    virtual void main();

private:
    friend class SerialQueue;
    enum class State { Pending, Executing, Finished };
    // Runs the block unless cancelled, then finishes.
    void start();
    void finish();

    std::function<void()> m_block;
    std::atomic<State> m_state{State::Pending};
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_queued{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_finishedCondition;
    std::vector<OperationRef> m_dependencies;
    std::vector<std::function<void()>> m_finishCallbacks;
};

} // namespace pf
