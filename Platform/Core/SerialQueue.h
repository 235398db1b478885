// A serial operation queue. Worker queues run on a shared pool of threads that grows when
// every thread is busy (one thread per queue would mean one thread per clip); the main
// queue runs its operations on the Qt main thread.
//
// A queue knows whether the caller is running on it: sync() from inside runs inline, and
// waitUntilAllOperationsAreFinished() from inside returns at once instead of waiting for itself.
#pragma once

#include "Core/Operation.h"

#include <QString>

#include <functional>
#include <memory>

namespace pf {

class SerialQueue {
public:
    enum class Target { Pool, MainThread };

    explicit SerialQueue(QString name = {}, Target target = Target::Pool);
    // Cancels what has not started and waits for the running operation.
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    // The queue whose operations run on the main thread.
    static SerialQueue& mainQueue();

    // Adds an operation; answers false when it is already on a queue.
    bool addOperation(const OperationRef& operation);
    OperationRef add(std::function<void()> block);
    // Adds the operation, then each of its dependencies the same way, depth first, skipping
    // those already queued.
    void addOperationWithDependency(const OperationRef& operation);

    // Runs the block on the queue and waits for it; inline when already on the queue.
    void sync(const std::function<void()>& block);

    // Cancels every operation that has not started.
    void cancelAllOperations();
    // Blocks until nothing is queued or running. Called from the queue itself it returns at once.
    void waitUntilAllOperationsAreFinished();

    bool isCurrent() const;
    int operationCount() const;
    QString name() const;

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// The worker pool behind the queues, also usable for one-off background work.
void runInBackground(std::function<void()> job);

} // namespace pf
