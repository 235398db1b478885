// Speed change without pitch change for the playback format (44100 Hz stereo float), over
// libavfilter's atempo. Two unit rates as the graph and the audio line split a speed; each
// unit becomes as many atempo instances as its rate needs (one instance takes 0.5 to 100).
#pragma once

#include "Korrafin/Audio/LMAudioFilterChain.h"

#include <functional>
#include <mutex>

class LMAudioTempo {
public:
    // Fills n frames at bytes; the input side of the filter.
    using Source = std::function<void(void* bytes, int n)>;

    LMAudioTempo();
    ~LMAudioTempo();
    LMAudioTempo(const LMAudioTempo&) = delete;
    LMAudioTempo& operator=(const LMAudioTempo&) = delete;

    // The speed split shared by the output graph and the audio line.
    static void splitRate(double rate, float* first, float* second);

    void setRates(float first, float second);
    float firstRate() const;
    float secondRate() const;
    // Both units at 1: samples pass untouched.
    bool isIdentity() const;

    // Renders n output frames into bytes, pulling input from the source in slices of at
    // most 1024 frames. Answers false (bytes zeroed) when the filter cannot run.
    bool process(void* bytes, int n, const Source& source);
    // Drops what the filter holds.
    void reset();

private:
    mutable std::mutex m_lock;
    float m_first = 1.0f;
    float m_second = 1.0f;
    LMAudioFilterChain m_chain { true };
};
