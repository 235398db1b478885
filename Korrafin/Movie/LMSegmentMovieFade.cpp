#include "Korrafin/Movie/LMSegmentMovieFade.h"

LMSegmentMovieFade::LMSegmentMovieFade(fftime fadeStart, fftime fadeStop, double volumeStart, double volumeStop)
    : m_fadeStart(fadeStart)
    , m_fadeStop(fadeStop)
    , m_volumeStart(volumeStart)
    , m_volumeStop(volumeStop)
{
}

std::shared_ptr<LMSegmentMovieFade> LMSegmentMovieFade::fadeWith(
    fftime fadeStart, fftime fadeStop, double volumeStart, double volumeStop)
{
    return std::make_shared<LMSegmentMovieFade>(fadeStart, fadeStop, volumeStart, volumeStop);
}

float LMSegmentMovieFade::audioVolumeAtTime(fftime time) const
{
    const fftime start = m_fadeStart;
    const fftime stop = m_fadeStop;
    if (time < start || time >= stop)
        return 1.0f;
    const float f = float(time - start) / float(stop - start);
    const double from = m_volumeStart;
    const double to = m_volumeStop;
    return float(from + f * (to - from));
}
