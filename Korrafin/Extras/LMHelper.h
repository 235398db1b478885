// Call statistics of a piece of code: how long it takes on average and how often it runs,
// logged at most every five seconds. Meant for one thread; its counters are process-wide.
#pragma once

#include <functional>

class LMHelper {
public:
    // Runs the block and counts it; when more than 5 s have passed since the last report
    // (always on the first call) logs "mean calls-per-second elapsed count" and starts again.
    static void timeProfileBlock(const std::function<void()>& block);

    // The clock in seconds; null restores the machine's monotonic clock.
    static void setTimeProfileClock(std::function<double()> clock);
    // Forgets the counters and the last report, as at start.
    static void resetTimeProfile();
};
