// A graphic equaliser: a cascade of parametric equaliser effects, one per band that is not
// flat, processed in order.
#pragma once

#include "Korrafin/Audio/LMEffectAudioUnit.h"

#include <memory>
#include <vector>

class LMEffectAudioArrayUnit : public LMEffectAudioUnit {
    PF_OBJECT_NO_KEYS(LMEffectAudioArrayUnit, LMEffectAudioUnit)

public:
    LMEffectAudioArrayUnit();

    // Keys are band names ("80 Hz"), values their gains; nil when no band has a gain of at
    // least 0.001 in magnitude.
    static std::shared_ptr<LMEffectAudioArrayUnit> effectAudioWithInfo(const pf::ValueDictionary& info);

    const std::vector<std::shared_ptr<LMEffectAudioUnit>>& effects() const { return m_effects; }

    void resetEffectAudioUnit() override;
    // Into the first effect only.
    void appendAudioChannelSamples(const void* bytes, int frames) override;
    void readAudioChannelSamples(void* bytes, int frames) override;

private:
    std::vector<std::shared_ptr<LMEffectAudioUnit>> m_effects;
};
