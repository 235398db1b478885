// A processing line rendered offline on demand; here the speed line (two speed units over
// libavfilter's atempo) between an engine movie's mixer and its playback graph. Lines around an
// effect unit come with the effect units.
#pragma once

#include "Korrafin/Audio/LMAudioTempo.h"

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
    bool isLoaded() const;
    void clear();

    // The speed split of the playback graph; reads back as the product of both units.
    void setRate(float rate);
    float rate() const;

    // Renders 1024 frames: pulls input from the source, hands the result to the output.
    void processAudioData(const AudioBlock& output, const AudioBlock& source);
    void processAudioData(const AudioBlock& output, int frames, const AudioBlock& source);
    void resetAudioLine();
    int64_t audio_samples() const;

private:
    void readAudioSampleData(void* bytes, int frames);

    mutable std::mutex m_lock;
    int m_unitCount = 0;
    int64_t m_audioSamples = 0;
    AudioBlock m_readAudioBlock;
    LMAudioTempo m_tempo;
    std::vector<uint8_t> m_renderBuffer;
};
