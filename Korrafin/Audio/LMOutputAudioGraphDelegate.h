// What a playback graph asks of the object that supplies its samples (an engine movie).
#pragma once

class __attribute__((visibility("default"))) LMOutputAudioGraphDelegate {
public:
    virtual ~LMOutputAudioGraphDelegate();
    // Sent on the audio thread before every read; must only queue work and return at once.
    virtual void decodeMoreAudioDataToAudioOutput() = 0;
};
