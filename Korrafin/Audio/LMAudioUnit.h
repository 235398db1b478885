// One stand-alone audio unit of an audio line: a converter at either end of the line, or an
// effect of the effect table. An effect stands on libavfilter filters or, where FFmpeg has
// nothing that fits, on its own processing. Parameters start at the table's defaults and are
// kept inside their rows' ranges.
#pragma once

#include "Korrafin/Audio/LMAudioFilterChain.h"
#include "Korrafin/Audio/LMEffectTable.h"

#include "Core/Object.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class LMAudioUnit : public pf::Object {
    PF_OBJECT_NO_KEYS(LMAudioUnit, pf::Object)

public:
    static constexpr uint32_t kEffectType = LMEffectTable::fourCC("aufx");
    static constexpr uint32_t kConverterType = LMEffectTable::fourCC("aufc");
    static constexpr uint32_t kConverterSubType = LMEffectTable::fourCC("conv");
    // A speed unit of the speed line; its parameter 0 is its rate.
    static constexpr uint32_t kTimePitchSubType = LMEffectTable::fourCC("tmpt");

    LMAudioUnit(uint32_t type, uint32_t subType);
    ~LMAudioUnit() override;

    // A new unit of that type and subtype; nil when there is none.
    static std::shared_ptr<LMAudioUnit> unitWithType(uint32_t type, uint32_t subType);

    uint32_t type() const { return m_type; }
    uint32_t subType() const { return m_subType; }

    // False when the unit has no such parameter.
    bool parameter(uint32_t id, float* value) const;
    // Limited to the row's range; false when the unit has no such parameter.
    bool setParameter(uint32_t id, float value);

    // Seconds by which the output trails the input.
    double latency() const;
    // The most frames one render is meant to take.
    int maxFramesPerSlice() const;

    // The libavfilter chain for the current parameters; empty for a unit that passes its input
    // through or processes it itself.
    std::vector<LMAudioFilterChain::Filter> filters() const;
    // Own processing in place (interleaved stereo float), for effects FFmpeg cannot make.
    void process(float* samples, int frames);
    // Forgets what the own processing holds.
    void reset();

    class Processor;

private:
    float value(uint32_t id) const;

    const uint32_t m_type;
    const uint32_t m_subType;
    const LMEffectDescription* m_description = nullptr;
    mutable std::mutex m_lock;
    std::map<uint32_t, float> m_parameters;
    std::unique_ptr<Processor> m_processor;
};
