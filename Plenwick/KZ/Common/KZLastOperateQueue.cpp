/*
 * Runs only the latest of the blocks handed to it. Each add writes a fresh tick into a shared
 * stamp and queues a wrapper that remembers that tick. When the wrapper starts, it runs its block
 * only if the stamp still holds the same tick.
 */
#include "KZ/Common/KZLastOperateQueue.h"

#include "KZ/Common/KZMachTime.h"

KZLastOperateQueue::KZLastOperateQueue()
    : m_stamp(std::make_shared<Stamp>()),
      m_oQueue(std::make_unique<pf::SerialQueue>(QStringLiteral("KZLastOperateQueue")))
{
}

KZLastOperateQueue::~KZLastOperateQueue()
{
    m_oQueue->cancelAllOperations();
    // A request that slipped past the cancel finds no stamp and does nothing.
    m_stamp.reset();
    m_oQueue->waitUntilAllOperationsAreFinished();
}

void KZLastOperateQueue::add(std::function<void()> block)
{
    // Ticks are never repeated, so two adds in quick succession still get different stamps.
    const uint64_t stamp = KZMachTime::machTime();
    m_stamp->value.store(stamp);
    if (!block)
        return;
    std::weak_ptr<Stamp> weak = m_stamp;
    m_oQueue->add([weak, stamp, block = std::move(block)] {
        const auto current = weak.lock();
        if (current && current->value.load() == stamp)
            block();
    });
}

void KZLastOperateQueue::wait()
{
    m_oQueue->waitUntilAllOperationsAreFinished();
}

void KZLastOperateQueue::cancel()
{
    m_oQueue->cancelAllOperations();
}

uint64_t KZLastOperateQueue::iTimestamp() const
{
    return m_stamp->value.load();
}
