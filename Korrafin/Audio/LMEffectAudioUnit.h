// Effects come with the effect units; until then no settings make a unit.
#pragma once

#include "Korrafin/Audio/LMRingBuffer.h"

#include "Core/Object.h"
#include "Core/Value.h"

#include <memory>

class LMEffectAudioUnit : public pf::Object {
    PF_OBJECT_NO_KEYS(LMEffectAudioUnit, pf::Object)

public:
    LMEffectAudioUnit();

    // A unit made from settings ("name" and parameter values), or nil.
    static std::shared_ptr<LMEffectAudioUnit> effectAudioWithInfo(const pf::ValueDictionary& info);

    virtual void resetEffectAudioUnit();
    // Queues n input frames.
    virtual void appendAudioChannelSamples(const void* bytes, int frames);
    // Produces n processed frames.
    virtual void readAudioChannelSamples(void* bytes, int frames);

protected:
    std::shared_ptr<LMRingBuffer> m_ringBuffer;
};
