#include "KZ/Common/KZMachTime.h"

#include <atomic>
#include <chrono>

namespace {
std::atomic<uint64_t> g_lastTick{0};
constexpr double kSecondsPerTick = 1e-9;
} // namespace

uint64_t KZMachTime::machTime()
{
    const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    uint64_t tick = uint64_t(now.count());
    // Identifiers and the latest-request stamps rely on distinct ticks; a coarse clock or two
    // threads reading the same nanosecond get the next free one.
    uint64_t last = g_lastTick.load(std::memory_order_relaxed);
    for (;;) {
        const uint64_t next = tick > last ? tick : last + 1;
        if (g_lastTick.compare_exchange_weak(last, next, std::memory_order_relaxed))
            return next;
    }
}

QString KZMachTime::machTimeID()
{
    return QString::number(qlonglong(machTime()));
}

double KZMachTime::normalTimeFrom(uint64_t ticks)
{
    return kSecondsPerTick * double(ticks);
}

double KZMachTime::normalTime()
{
    return normalTimeFrom(machTime());
}
