// A serial queue on which only the most recently added request runs: requests that have not
// started when a newer one arrives are skipped. A running request is never interrupted.
#pragma once

#include "Core/SerialQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class KZLastOperateQueue {
public:
    KZLastOperateQueue();
    // Cancels the queued requests and waits for the running one.
    ~KZLastOperateQueue();
    KZLastOperateQueue(const KZLastOperateQueue&) = delete;
    KZLastOperateQueue& operator=(const KZLastOperateQueue&) = delete;

    // Stamps the queue and queues the block (when there is one) to run only if no newer add
    // has come by the time it starts. An empty block just stops every pending request.
    void add(std::function<void()> block);
    // Blocks until every queued request has finished; not from a request on this queue.
    void wait();
    // Cancels every request that has not started.
    void cancel();

    uint64_t iTimestamp() const;

private:
    // What a queued request looks at when it starts; it holds this weakly.
    struct Stamp {
        std::atomic<uint64_t> value{0};
    };
    std::shared_ptr<Stamp> m_stamp;
    std::unique_ptr<pf::SerialQueue> m_oQueue;
};
