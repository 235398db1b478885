// An engine movie's playback graph: the render callback pulls interleaved float stereo at
// 44100 Hz from a byte queue that the movie keeps filled, through two speed units (atempo)
// and the output volume, to the device.
#pragma once

#include "Korrafin/Audio/LMAudioGraph.h"
#include "Korrafin/Audio/LMAudioTempo.h"

#include <memory>

class LMFIFODataBuffer;
class LMOutputAudioGraphDelegate;

class LMOutputAudioGraph : public LMAudioGraph {
    PF_OBJECT_NO_KEYS(LMOutputAudioGraph, LMAudioGraph)

public:
    // The parts of the pull chain, in the order they are made.
    enum Node { outputConverterNode = 0, outputNode = 1, speedNode = 2, speedNode2 = 3 };

    LMOutputAudioGraph();
    ~LMOutputAudioGraph() override;

    // Playback speed split over the two speed units; reads back as their product.
    void setRate(float rate);
    float rate() const;
    void setRate(float rate, Node node);
    float rateForNode(Node node) const;

    // Output volume, 0 to 1.
    void setVolume(float volume);
    float volume() const;

    bool streamReadSample(int bus, LMAudioBufferList* list, uint32_t frames) override;
    bool streamWriteSample(int bus, LMAudioBufferList* list, uint32_t frames) override;
    // Asks the delegate for more, then takes n frames; true only when all were there (the
    // frames that were there are taken in any case).
    bool readSample(void* bytes, uint32_t n);
    bool writeSample(const void* bytes, uint32_t n);
    uint32_t bufferFrames() const;
    // Empties the queue; answers the frames dropped.
    uint64_t clearBuffer();
    std::shared_ptr<LMFIFODataBuffer> dataBuffer() const { return m_dataBuffer; }

    void decodeMoreAudioDataToAudioOutput();

    // Not owned. The supplier clears it before it goes away; clearing waits for a request
    // in progress on the audio thread, so none reaches a supplier being destroyed.
    LMOutputAudioGraphDelegate* delegate() const;
    void setDelegate(LMOutputAudioGraphDelegate* delegate);

    void render(void* bytes, int frames) override;

private:
    void pullSource(void* bytes, int frames);

    std::shared_ptr<LMFIFODataBuffer> m_dataBuffer;
    mutable std::mutex m_delegateLock;
    LMOutputAudioGraphDelegate* m_delegate = nullptr;
    LMAudioTempo m_tempo;
    std::atomic<float> m_volume { 1.0f };
};
