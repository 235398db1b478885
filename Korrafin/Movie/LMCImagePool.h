// Reusable drawing surfaces handed between a producer and a consumer: free ones to draw into,
// buffered ones holding a finished picture. Each queue has its own lock; both give their
// entries back in the order they were put in.
#pragma once

#include "Core/Object.h"

#include <deque>
#include <memory>
#include <mutex>

class LMBitmapImage;

class LMCImagePool : public pf::Object {
    PF_OBJECT_NO_KEYS(LMCImagePool, pf::Object)

public:
    using Context = std::shared_ptr<LMBitmapImage>;

    // The oldest free context, taken out of the queue (every entry of it); nil when empty.
    Context getFreeImageContext();
    // Nil is ignored.
    void appendFreeImageContext(Context context);
    Context getBufferedImageContext();
    void appendBufferedImageContext(Context context);
    void clearPool();

    size_t freeCount() const;
    size_t bufferedCount() const;

private:
    struct Queue {
        mutable std::mutex lock;
        std::deque<Context> entries;
    };
    static Context take(Queue& queue);
    static void append(Queue& queue, Context context);

    Queue m_free;
    Queue m_buffered;
};
