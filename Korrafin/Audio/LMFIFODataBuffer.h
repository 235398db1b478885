// The byte queue between decoding and the audio render thread. Appending never moves stored
// bytes and reading never shifts a buffer: the read and write buffers only swap.
#pragma once

#include "Core/Object.h"

#include <QByteArray>

#include <mutex>

class LMFIFODataBuffer : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFIFODataBuffer, pf::Object)

public:
    bool appendBytes(const void* bytes, uint64_t length);
    // Copies up to length of the oldest bytes out and removes them; answers how many.
    uint64_t readBytes(void* bytes, uint64_t length);
    uint64_t length() const;
    // Empties the buffer; answers how many bytes it dropped, counted under the same lock.
    uint64_t clear();

private:
    uint64_t readStep(char* dest, uint64_t length);

    mutable std::mutex m_lock;
    uint64_t m_readIndex = 0;
    QByteArray m_readData;
    QByteArray m_writeData;
};
