#pragma once

// A 64-bit digest of a byte stream (the XXH64 algorithm), the same however the stream is cut
// into pieces. Fast enough to check a freshly written file against what was written without
// keeping a copy of it; not a cryptographic hash.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace pf {

class StreamDigest {
public:
    explicit StreamDigest(uint64_t seed = 0);

    void add(const void* bytes, size_t size);
    uint64_t value() const;

    static uint64_t of(const void* bytes, size_t size, uint64_t seed = 0);

private:
    uint64_t m_lanes[4];
    uint64_t m_seed;
    uint64_t m_total = 0;
    unsigned char m_pending[32];
    size_t m_pendingSize = 0;
};

// A hasher for unordered containers of text. An archive looks up tens of thousands of short
// keys and strings; this costs a fraction of Qt's seeded hash on them.
struct DigestHash {
    size_t operator()(const QByteArray& bytes) const { return StreamDigest::of(bytes.constData(), size_t(bytes.size())); }
    size_t operator()(const QString& text) const
    {
        return StreamDigest::of(text.constData(), size_t(text.size()) * sizeof(QChar));
    }
};

} // namespace pf
