// The sample buffers handed between the audio graph, its render callback and its supplier:
// one interleaved buffer per stream, as the playback format has it.
#pragma once

#include <cstdint>

struct LMAudioBuffer {
    uint32_t numberChannels = 2;
    uint32_t dataByteSize = 0;
    void* data = nullptr;
};

struct LMAudioBufferList {
    uint32_t numberBuffers = 1;
    LMAudioBuffer buffers[1];
};
