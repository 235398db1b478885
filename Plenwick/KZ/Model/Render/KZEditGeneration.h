// Edits that the frame renderers must draw again are stamped from one count for the whole
// process. A renderer keeps the count it had reached when it last drew, so an edit stays new to
// every renderer that has not drawn since, whichever of them happens to draw first; a flag that
// the first renderer cleared would hide the edit from the others.
#pragma once

#include <atomic>
#include <cstdint>

namespace KZEditGeneration {

inline std::atomic<uint64_t>& counter()
{
    static std::atomic<uint64_t> count { 0 };
    return count;
}

// A stamp later than every stamp given before.
inline uint64_t next()
{
    return counter().fetch_add(1) + 1;
}

// The latest stamp given; 0 before any.
inline uint64_t current()
{
    return counter().load();
}

} // namespace KZEditGeneration
