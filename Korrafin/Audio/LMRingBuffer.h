// A fixed-size byte ring used by the audio effect units.
#pragma once

#include "Core/Object.h"

#include <QByteArray>

#include <memory>
#include <mutex>

class LMRingBuffer : public pf::Object {
    PF_OBJECT_NO_KEYS(LMRingBuffer, pf::Object)

public:
    explicit LMRingBuffer(int capacity = 0);
    static std::shared_ptr<LMRingBuffer> bufferWithSize(int capacity);

    // Stores length bytes, or only as many as fit.
    void appendData(const void* bytes, int length);
    // Moves up to length of the oldest bytes out; the destination beyond them is untouched.
    void fillData(void* bytes, int length);
    int dataCount() const;
    // Not locked: only while nothing else touches the ring.
    void clearData();

    int readIndex() const { return m_readIndex; }

private:
    mutable std::mutex m_lock;
    QByteArray m_data;
    int m_readIndex = 0;
    int m_dataCount = 0;
};
