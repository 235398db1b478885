// The host's monotonic clock as raw ticks (nanoseconds of the steady clock), as seconds, and
// as a decimal text used as a unique identifier.
#pragma once

#include <QString>

#include <cstdint>

class KZMachTime {
public:
    KZMachTime() = delete;

    // Strictly increasing across the process: two calls never answer the same tick.
    static uint64_t machTime();
    // The current ticks as decimal text; never the same text twice.
    static QString machTimeID();
    static double normalTimeFrom(uint64_t ticks);
    static double normalTime();
};
