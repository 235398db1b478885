/*
 * Accumulates run times in one process-wide Profile and logs them from within the timed call
 * itself, so nothing is reported while no calls arrive.
 */
#include "Korrafin/Extras/LMHelper.h"

#include "Korrafin/Extras/LMExtrasLog.h"

#include <algorithm>
#include <chrono>

namespace {

struct Profile {
    int count = 0;
    double total = 0;
    double lastReport = 0;
    std::function<double()> clock;
};

Profile& profile()
{
    static Profile value;
    return value;
}

double now()
{
    const Profile& p = profile();
    if (p.clock)
        return p.clock();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

void LMHelper::timeProfileBlock(const std::function<void()>& block)
{
    const double start = now();
    // A null block is still counted, with next to no time.
    if (block)
        block();
    const double end = now();
    Profile& p = profile();
    p.count += 1;
    p.total += end - start;
    const double elapsed = end - p.lastReport;
    // The last report starts at 0, so the first call always reports.
    if (p.lastReport == 0 || elapsed > 5) {
        // Three calls taking 0.6 s in total over 6 s log a mean of 0.2 and a rate of 0.5.
        qCInfo(lcLMExtras, "%f %f %f %d", p.total / std::max(1, p.count), elapsed > 0 ? p.count / elapsed : 0.0,
            elapsed, p.count);
        p.count = 0;
        p.total = 0;
        p.lastReport = end;
    }
}

void LMHelper::setTimeProfileClock(std::function<double()> clock)
{
    profile().clock = std::move(clock);
}

// The clock set by setTimeProfileClock is kept; only the statistics are cleared.
void LMHelper::resetTimeProfile()
{
    Profile& p = profile();
    p.count = 0;
    p.total = 0;
    p.lastReport = 0;
}
