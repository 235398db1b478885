/*
 * Keeps the queue in two arrays: appends go to the end of m_writeData while reads advance
 * m_readIndex through m_readData. Once a read uses up the read array, readStep() empties it and
 * swaps the two, so the bytes appended meanwhile are next in line. The public methods take m_lock;
 * readStep() relies on its caller holding it.
 */
#include "Korrafin/Audio/LMFIFODataBuffer.h"

#include <algorithm>
#include <cstring>

bool LMFIFODataBuffer::appendBytes(const void* bytes, uint64_t length)
{
    std::lock_guard guard(m_lock);
    if (bytes && length > 0)
        m_writeData.append(static_cast<const char*>(bytes), qsizetype(length));
    return true;
}

uint64_t LMFIFODataBuffer::readStep(char* dest, uint64_t length)
{
    const uint64_t available = uint64_t(m_readData.size()) - m_readIndex;
    const uint64_t m = std::min(length, available);
    if (m > 0)
        std::memcpy(dest, m_readData.constData() + m_readIndex, m);
    m_readIndex += m;
    if (m_readIndex >= uint64_t(m_readData.size())) {
        m_readIndex = 0;
        // Unlike clear(), resize(0) keeps the allocation, so after the swap it can serve new
        // appends.
        m_readData.resize(0);
        std::swap(m_readData, m_writeData);
    }
    return m;
}

uint64_t LMFIFODataBuffer::readBytes(void* bytes, uint64_t length)
{
    std::lock_guard guard(m_lock);
    if (!bytes || length == 0)
        return 0;
    const uint64_t waiting = uint64_t(m_readData.size()) + uint64_t(m_writeData.size()) - m_readIndex;
    char* dest = static_cast<char*>(bytes);
    uint64_t copied = readStep(dest, length);
    // A second step crosses the swap: with 4 bytes in the read array, 10 in the write array and a
    // length of 8, each step copies 4.
    if (copied < length && copied < waiting)
        copied += readStep(dest + copied, length - copied);
    return copied;
}

uint64_t LMFIFODataBuffer::length() const
{
    std::lock_guard guard(m_lock);
    return uint64_t(m_readData.size()) + uint64_t(m_writeData.size()) - m_readIndex;
}

uint64_t LMFIFODataBuffer::clear()
{
    std::lock_guard guard(m_lock);
    const uint64_t dropped = uint64_t(m_readData.size()) - uint64_t(m_readIndex) + uint64_t(m_writeData.size());
    m_readData.clear();
    m_writeData.clear();
    m_readIndex = 0;
    return dropped;
}
