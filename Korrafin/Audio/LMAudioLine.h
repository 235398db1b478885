// A processing line rendered offline on demand: either the speed line (two speed units over
// libavfilter's atempo) between an engine movie's mixer and its playback graph, or a line
// around one effect unit. Units [0] and [1] are the converters at the line's ends; the links
// made by connectNode() give the order in which the units between them process.
#pragma once

#include "Korrafin/Audio/LMAudioFilterChain.h"
#include "Korrafin/Audio/LMAudioTempo.h"
#include "Korrafin/Audio/LMAudioUnit.h"

#include "Core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class LMAudioLine : public pf::Object {
    PF_OBJECT_NO_KEYS(LMAudioLine, pf::Object)

public:
    // (bytes, frame count): a source fills that many frames, an output receives them.
    using AudioBlock = std::function<void(void* bytes, int frames)>;

    static std::shared_ptr<LMAudioLine> audioLine();

    // The speed line; nothing when already loaded.
    void load();
    // A line around the unit; nothing when already loaded, and left unloaded without a unit.
    void loadLineWithAudioUnit(const std::shared_ptr<LMAudioUnit>& unit);
    bool isLoaded() const;
    void clear();

    // The speed split of the playback graph; reads back as the product of both units.
    void setRate(float rate);
    float rate() const;
    // The rate of one speed unit (parameter 0 of units [2] and [3] of the speed line).
    void setRate(float rate, const std::shared_ptr<LMAudioUnit>& node);
    float rateForNode(const std::shared_ptr<LMAudioUnit>& node) const;

    // Renders 1024 frames: pulls input from the source, hands the result to the output.
    void processAudioData(const AudioBlock& output, const AudioBlock& source);
    void processAudioData(const AudioBlock& output, int frames, const AudioBlock& source);
    void resetAudioLine();
    int64_t audio_samples() const;

    // Unit [2]: the effect of a line around one.
    std::shared_ptr<LMAudioUnit> effectUnit() const;
    // The effect unit's latency in seconds; 0 (logged) without one.
    double effectLatency() const;
    // The effect unit's largest render; 0 (logged) without one.
    int maxFramesPerSlice() const;

    // A new unit of that type and subtype, nil when there is none.
    std::shared_ptr<LMAudioUnit> createAUNode(uint32_t type, uint32_t subType) const;
    // Links the source's output to the destination's input; false (logged) when it cannot.
    bool connectNode(const std::shared_ptr<LMAudioUnit>& source, const std::shared_ptr<LMAudioUnit>& destination);
    void enumerateUnitsUsingBlock(const std::function<void(const std::shared_ptr<LMAudioUnit>&)>& block) const;

private:
    void readAudioSampleData(void* bytes, int frames);
    bool setupAudioUnitLocked();
    bool connectLocked(const std::shared_ptr<LMAudioUnit>& source, const std::shared_ptr<LMAudioUnit>& destination);
    // The units between the converters, in link order; empty when the links break off.
    std::vector<std::shared_ptr<LMAudioUnit>> processingUnitsLocked() const;
    bool renderEffectLocked(void* bytes, int frames);
    void applySpeedUnitsLocked();

    mutable std::mutex m_lock;
    int m_unitCount = 0;
    bool m_speedLine = false;
    int64_t m_audioSamples = 0;
    AudioBlock m_readAudioBlock;
    LMAudioTempo m_tempo;
    std::vector<std::shared_ptr<LMAudioUnit>> m_units;
    std::vector<std::pair<LMAudioUnit*, LMAudioUnit*>> m_links;
    LMAudioFilterChain m_chain;
    std::vector<uint8_t> m_renderBuffer;
};
