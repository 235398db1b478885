/*
 * Hashes input in stripes of 32 bytes, each split over four 64-bit lanes, while bytes that do not
 * yet fill a stripe wait in m_pending. add() completes a waiting stripe first, then reads whole
 * stripes straight from the caller's memory and stores the rest. value() folds lanes, total length
 * and waiting bytes into a result without changing the object, so it can be read midway and adding
 * can go on.
 */
#include "Core/StreamDigest.h"

#include <bit>
#include <cstring>

namespace pf {

namespace {

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ULL;
constexpr uint64_t kPrime2 = 0xC2B2AE3D27D4EB4FULL;
constexpr uint64_t kPrime3 = 0x165667B19E3779F9ULL;
constexpr uint64_t kPrime4 = 0x85EBCA77C2B2AE63ULL;
constexpr uint64_t kPrime5 = 0x27D4EB2F165667C5ULL;

// Copying through memcpy allows any alignment, and the swap on big-endian machines keeps the
// digest independent of byte order.
uint64_t read64(const unsigned char* at)
{
    uint64_t value;
    std::memcpy(&value, at, 8);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap64(value);
    return value;
}

uint32_t read32(const unsigned char* at)
{
    uint32_t value;
    std::memcpy(&value, at, 4);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}

uint64_t round(uint64_t lane, uint64_t input)
{
    lane += input * kPrime2;
    return std::rotl(lane, 31) * kPrime1;
}

uint64_t merge(uint64_t hash, uint64_t lane)
{
    hash ^= round(0, lane);
    return hash * kPrime1 + kPrime4;
}

} // namespace

StreamDigest::StreamDigest(uint64_t seed)
    : m_lanes { seed + kPrime1 + kPrime2, seed + kPrime2, seed, seed - kPrime1 }
    , m_seed(seed)
{
}

void StreamDigest::add(const void* bytes, size_t size)
{
    auto at = static_cast<const unsigned char*>(bytes);
    m_total += size;
    // Reaching exactly 32 goes on to the stripe code, so m_pendingSize stays within 0 to 31
    // between calls: 20 bytes waiting and 12 new ones are hashed at once and leave nothing
    // waiting.
    if (m_pendingSize + size < 32) {
        if (size)
            std::memcpy(m_pending + m_pendingSize, at, size);
        m_pendingSize += size;
        return;
    }
    if (m_pendingSize) {
        const size_t fill = 32 - m_pendingSize;
        std::memcpy(m_pending + m_pendingSize, at, fill);
        for (int lane = 0; lane < 4; ++lane)
            m_lanes[lane] = round(m_lanes[lane], read64(m_pending + 8 * lane));
        at += fill;
        size -= fill;
        m_pendingSize = 0;
    }
    uint64_t v1 = m_lanes[0], v2 = m_lanes[1], v3 = m_lanes[2], v4 = m_lanes[3];
    for (; size >= 32; at += 32, size -= 32) {
        v1 = round(v1, read64(at));
        v2 = round(v2, read64(at + 8));
        v3 = round(v3, read64(at + 16));
        v4 = round(v4, read64(at + 24));
    }
    m_lanes[0] = v1, m_lanes[1] = v2, m_lanes[2] = v3, m_lanes[3] = v4;
    if (size)
        std::memcpy(m_pending, at, size);
    m_pendingSize = size;
}

uint64_t StreamDigest::value() const
{
    uint64_t hash;
    // From 32 bytes on, a stripe has been hashed; below that the lanes still hold only their
    // starting values, so the seed itself is the start.
    if (m_total >= 32) {
        hash = std::rotl(m_lanes[0], 1) + std::rotl(m_lanes[1], 7) + std::rotl(m_lanes[2], 12)
            + std::rotl(m_lanes[3], 18);
        for (const uint64_t lane : m_lanes)
            hash = merge(hash, lane);
    } else {
        hash = m_seed + kPrime5;
    }
    hash += m_total;
    const unsigned char* at = m_pending;
    size_t left = m_pendingSize;
    // The 0 to 31 waiting bytes go in by falling size: 15 left are taken as one group of 8, one of
    // 4 and three single bytes.
    for (; left >= 8; at += 8, left -= 8) {
        hash ^= round(0, read64(at));
        hash = std::rotl(hash, 27) * kPrime1 + kPrime4;
    }
    if (left >= 4) {
        hash ^= uint64_t(read32(at)) * kPrime1;
        hash = std::rotl(hash, 23) * kPrime2 + kPrime3;
        at += 4;
        left -= 4;
    }
    for (; left > 0; ++at, --left) {
        hash ^= *at * kPrime5;
        hash = std::rotl(hash, 11) * kPrime1;
    }
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

uint64_t StreamDigest::of(const void* bytes, size_t size, uint64_t seed)
{
    StreamDigest digest(seed);
    digest.add(bytes, size);
    return digest.value();
}

} // namespace pf
