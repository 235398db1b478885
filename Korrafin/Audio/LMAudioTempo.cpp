/*
 * Turns two unit rates into a list of atempo filters and renders through the filter chain that
 * runs them. setRates() rebuilds the list when a rate changes, and process() pulls source samples
 * through whatever list is set. m_lock guards the two rates alone and is not held while rendering.
 */
#include "Korrafin/Audio/LMAudioTempo.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// What one atempo instance accepts.
constexpr double kInstanceMin = 0.5;
constexpr double kInstanceMax = 100.0;

// Whether a unit rate needs any atempo instance; asked on every audio block, so it builds
// nothing.
bool changesTempo(float unitRate)
{
    const double u = unitRate;
    // Rates within a millionth of 1 count as 1. Zero, negative and non-finite rates also count as
    // no change, which keeps them away from the logarithms below.
    return std::isfinite(u) && u > 0 && std::fabs(u - 1.0) >= 1e-6;
}

// The atempo instances one unit rate needs.
std::vector<double> instancesFor(float unitRate)
{
    const double u = unitRate;
    if (!changesTempo(unitRate))
        return {};
    // Finds the fewest equal instances that stay in range: 0.2 needs log(0.2)/log(0.5) = 2.32, so
    // 3 instances of about 0.585. The 1e-9 keeps rounding from adding one at exact powers, so 0.25
    // gives 2, not 3.
    int count = 1;
    if (u < kInstanceMin)
        count = int(std::ceil(std::log(u) / std::log(kInstanceMin) - 1e-9));
    else if (u > kInstanceMax)
        count = int(std::ceil(std::log(u) / std::log(kInstanceMax) - 1e-9));
    // The clamp catches a root that rounding has pushed just outside the range.
    const double each = std::clamp(std::pow(u, 1.0 / count), kInstanceMin, kInstanceMax);
    return std::vector<double>(size_t(count), each);
}
} // namespace

LMAudioTempo::LMAudioTempo() = default;

LMAudioTempo::~LMAudioTempo() = default;

// Rates from 0.25 up to but not including 4.5 go to the first unit alone; others are shared as
// square roots, so 0.16 gives 0.4 and 0.4. Anything below 0.01 is raised to it, giving 0.1 twice.
void LMAudioTempo::splitRate(double rate, float* first, float* second)
{
    double r = rate;
    if (r < 0.01)
        r = 0.01;
    if (r >= 0.25 && r < 4.5) {
        *first = float(r);
        *second = 1.0f;
    } else {
        *first = *second = float(std::sqrt(r));
    }
}

void LMAudioTempo::setRates(float first, float second)
{
    std::lock_guard guard(m_lock);
    // Repeating the same rates leaves the chain, and the sound it holds, untouched.
    if (first == m_first && second == m_second)
        return;
    m_first = first;
    m_second = second;
    std::vector<LMAudioFilterChain::Filter> filters;
    std::vector<double> chain = instancesFor(m_first);
    const std::vector<double> more = instancesFor(m_second);
    chain.insert(chain.end(), more.begin(), more.end());
    // Rates of 2 and 1 give one filter, while 0.4 and 0.4 give four of about 0.632, whose product
    // is 0.16.
    for (double tempo : chain)
        filters.push_back({ "atempo", "tempo=" + QByteArray::number(tempo, 'g', 9) });
    m_chain.setFilters(filters);
}

float LMAudioTempo::firstRate() const
{
    std::lock_guard guard(m_lock);
    return m_first;
}

float LMAudioTempo::secondRate() const
{
    std::lock_guard guard(m_lock);
    return m_second;
}

// Uses the same test as the filter list, so it answers true exactly when the rates call for no
// filters.
bool LMAudioTempo::isIdentity() const
{
    std::lock_guard guard(m_lock);
    return !changesTempo(m_first) && !changesTempo(m_second);
}

// The rates and the filter list stay set.
void LMAudioTempo::reset()
{
    m_chain.reset();
}

bool LMAudioTempo::process(void* bytes, int n, const Source& source)
{
    // Both units at 1 give no filters: the chain hands the source's samples straight through.
    return m_chain.process(bytes, n, source);
}
