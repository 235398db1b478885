// One named effect of the effect table applied to an engine movie's mixed sound, with its
// parameters from a settings dictionary ("name" and a number under each parameter's display
// name). Also describes the effects and their parameters for a user interface that edits them.
#pragma once

#include "Korrafin/Audio/LMAudioLine.h"
#include "Korrafin/Audio/LMRingBuffer.h"

#include "Core/Object.h"
#include "Core/Value.h"

#include <QStringList>

#include <memory>
#include <vector>

class LMEffectAudioUnit : public pf::Object {
    PF_OBJECT_NO_KEYS(LMEffectAudioUnit, pf::Object)

public:
    LMEffectAudioUnit();

    // The effect names in table order.
    static QStringList getAllEffects();
    // One dictionary per parameter ("name", "min", "max", "value", "unit"); a graphic equaliser
    // gives its bands.
    static std::vector<pf::ValueDictionary> getEffectSettingsByName(const QString& name);
    // Empty for a name not in the table or an effect without parameters.
    static std::vector<pf::ValueDictionary> getEffectSettingsHelperByName(const QString& name);
    // Bands other than 3, 10 or 31 give the 10 bands.
    static std::vector<pf::ValueDictionary> getGraphicEQEffectSettingsByBands(int bands);
    static bool useGraphicEQArray(const QString& name);

    // A unit (a cascade for a graphic equaliser) made from settings, or nil.
    static std::shared_ptr<LMEffectAudioUnit> effectAudioWithInfo(const pf::ValueDictionary& info);

    void loadEffect(const pf::ValueDictionary& info);
    bool isValid() const;
    std::shared_ptr<LMAudioLine> audioLine() const { return m_audioLine; }
    // The input frames waiting for the effect.
    std::shared_ptr<LMRingBuffer> ringBuffer() const { return m_ringBuffer; }

    // Must run before the first processing: it makes the input ring.
    virtual void resetEffectAudioUnit();
    void fillAudioEffectLatency();
    // Queues n input frames.
    virtual void appendAudioChannelSamples(const void* bytes, int frames);
    // Produces n processed frames.
    virtual void readAudioChannelSamples(void* bytes, int frames);
    // Renders one slice of at most 1024 frames into output.
    void processAudioChannelSliceSamplesFrames(int frames, void* output);

    // A unit parameter in global scope; 0 (logged) when it cannot be read.
    float effectNodeValueForKey(uint32_t key, const std::shared_ptr<LMAudioUnit>& node) const;
    void setEffectNodeValue(float value, uint32_t key, const std::shared_ptr<LMAudioUnit>& node);

protected:
    std::shared_ptr<LMRingBuffer> m_ringBuffer;
    std::shared_ptr<LMAudioLine> m_audioLine;
};
