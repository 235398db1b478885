/*
 * Keeps drawing surfaces in two queues that share the same take() and append(). The pool moves
 * nothing by itself: a surface taken from one queue belongs to the caller until it is appended
 * again.
 */
#include "Korrafin/Movie/LMCImagePool.h"

#include "Korrafin/Image/LMBitmapImage.h"

#include <algorithm>

LMCImagePool::Context LMCImagePool::take(Queue& queue)
{
    std::lock_guard guard(queue.lock);
    if (queue.entries.empty())
        return nullptr;
    Context context = queue.entries.front();
    // Removes every equal pointer, so a surface that was queued twice is not handed to two users.
    std::erase(queue.entries, context);
    return context;
}

void LMCImagePool::append(Queue& queue, Context context)
{
    if (!context)
        return;
    std::lock_guard guard(queue.lock);
    queue.entries.push_back(std::move(context));
}

LMCImagePool::Context LMCImagePool::getFreeImageContext()
{
    return take(m_free);
}

void LMCImagePool::appendFreeImageContext(Context context)
{
    append(m_free, std::move(context));
}

LMCImagePool::Context LMCImagePool::getBufferedImageContext()
{
    return take(m_buffered);
}

void LMCImagePool::appendBufferedImageContext(Context context)
{
    append(m_buffered, std::move(context));
}

void LMCImagePool::clearPool()
{
    {
        std::lock_guard guard(m_buffered.lock);
        m_buffered.entries.clear();
    }
    // The first lock is already released here; the two are not held together, so they cannot
    // deadlock.
    std::lock_guard guard(m_free.lock);
    m_free.entries.clear();
}

size_t LMCImagePool::freeCount() const
{
    std::lock_guard guard(m_free.lock);
    return m_free.entries.size();
}

size_t LMCImagePool::bufferedCount() const
{
    std::lock_guard guard(m_buffered.lock);
    return m_buffered.entries.size();
}
