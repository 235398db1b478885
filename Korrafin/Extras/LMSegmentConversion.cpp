/*
 * Does the time arithmetic behind a conversion's progress, on atomics that the converting and the
 * polling thread share.
 */
#include "Korrafin/Extras/LMSegmentConversion.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <algorithm>

double LMSegmentConversion::progress() const
{
    // An empty total divides by 1 instead of 0; 45 of 60 gives 0.75, 60 of 60 gives 0.999.
    const double done = double(m_convertingTime.load()) / double(std::max<fftime>(1, m_totalTime.load()));
    return std::min(done, 0.999);
}

double LMSegmentConversion::convertingTime() const
{
    return lm_ff_time_to_double(m_convertingTime.load());
}

void LMSegmentConversion::startConversion(const std::vector<std::shared_ptr<LMSegmentMovie>>& segments)
{
    fftime total = 0;
    for (const auto& segment : segments)
        if (segment)
            total += segment->duration();
    m_totalTime = total;
    m_convertingTime = 0;
    m_isCancelled = false;
}
