/*
 * Stores bytes in a fixed array where m_readIndex marks the oldest byte and m_dataCount tells how
 * many are held; the write position follows from the two. A transfer that crosses the end of the
 * array is split into two copies.
 */
#include "Korrafin/Audio/LMRingBuffer.h"

#include <algorithm>
#include <cstring>

LMRingBuffer::LMRingBuffer(int capacity) : m_data(std::max(capacity, 0), '\0') {}

std::shared_ptr<LMRingBuffer> LMRingBuffer::bufferWithSize(int capacity)
{
    return std::make_shared<LMRingBuffer>(capacity);
}

void LMRingBuffer::appendData(const void* bytes, int length)
{
    std::lock_guard guard(m_lock);
    const int capacity = int(m_data.size());
    const int n = std::min(length, capacity - m_dataCount);
    if (!bytes || n <= 0)
        return;
    // With capacity 10, read index 7 and 2 bytes held, the write position is 9; appending 4 bytes
    // puts 1 there and 3 at the start. The sum stays below twice the capacity, so one subtraction
    // is enough.
    int w = m_readIndex + m_dataCount;
    if (w >= capacity)
        w -= capacity;
    const int first = std::min(n, capacity - w);
    char* data = m_data.data();
    std::memcpy(data + w, bytes, size_t(first));
    std::memcpy(data, static_cast<const char*>(bytes) + first, size_t(n - first));
    m_dataCount += n;
}

void LMRingBuffer::fillData(void* bytes, int length)
{
    std::lock_guard guard(m_lock);
    const int capacity = int(m_data.size());
    const int n = std::min(length, m_dataCount);
    if (!bytes || n <= 0)
        return;
    const int first = std::min(n, capacity - m_readIndex);
    std::memcpy(bytes, m_data.constData() + m_readIndex, size_t(first));
    std::memcpy(static_cast<char*>(bytes) + first, m_data.constData(), size_t(n - first));
    m_readIndex += n;
    if (m_readIndex >= capacity)
        m_readIndex -= capacity;
    m_dataCount -= n;
}

int LMRingBuffer::dataCount() const
{
    std::lock_guard guard(m_lock);
    return m_dataCount;
}

void LMRingBuffer::clearData()
{
    m_readIndex = 0;
    m_dataCount = 0;
}
