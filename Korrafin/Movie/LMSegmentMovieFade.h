// One linear volume ramp of a segment's audio, on the movie's timeline.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <atomic>
#include <memory>

class LMSegmentMovieFade : public pf::Object {
    PF_OBJECT_NO_KEYS(LMSegmentMovieFade, pf::Object)

public:
    LMSegmentMovieFade() = default;
    LMSegmentMovieFade(fftime fadeStart, fftime fadeStop, double volumeStart, double volumeStop);
    static std::shared_ptr<LMSegmentMovieFade> fadeWith(
        fftime fadeStart, fftime fadeStop, double volumeStart, double volumeStop);

    fftime fadeStart() const { return m_fadeStart; }
    void setFadeStart(fftime time) { m_fadeStart = time; }
    // Exclusive: the ramp no longer applies at this time.
    fftime fadeStop() const { return m_fadeStop; }
    void setFadeStop(fftime time) { m_fadeStop = time; }
    double volumeStart() const { return m_volumeStart; }
    void setVolumeStart(double volume) { m_volumeStart = volume; }
    double volumeStop() const { return m_volumeStop; }
    void setVolumeStop(double volume) { m_volumeStop = volume; }

    // 1 outside [fadeStart, fadeStop), else the linear gain between the two volumes.
    float audioVolumeAtTime(fftime time) const;

private:
    std::atomic<fftime> m_fadeStart { 0 };
    std::atomic<fftime> m_fadeStop { 0 };
    std::atomic<double> m_volumeStart { 1.0 };
    std::atomic<double> m_volumeStop { 1.0 };
};
