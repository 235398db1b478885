// Our own small pull graph in place of the platform's audio graph: a render pull that the
// output device calls for every slice, and the device itself (SDL2 audio). The device is
// opened by start() and closed by stop(), so a graph that never plays holds no device.
#pragma once

#include "Korrafin/Audio/LMAudioBufferList.h"

#include "Core/Object.h"

#include <atomic>
#include <cstdint>
#include <mutex>

class LMAudioGraph : public pf::Object {
    PF_OBJECT_NO_KEYS(LMAudioGraph, pf::Object)

public:
    LMAudioGraph();
    // Subclasses stop the device in their own destructor, before their render parts go.
    ~LMAudioGraph() override;

    // Opens the output device (the default one, or SDL's "dummy" driver when that cannot be
    // opened) and starts pulling. Failures are logged and leave the graph silent.
    void start();
    // Stops pulling and closes the device; waits for a slice in progress.
    void stop();
    bool isStart() const { return m_running.load(); }
    // The driver the open device runs on; empty while stopped.
    QString driverName() const;

    // The render callback: asks the context for the slice and answers silence for the
    // whole slice when not all of it was there.
    static void renderCallback(LMAudioGraph* context, int bus, uint32_t frames, LMAudioBufferList* list);

    // The sample exchange the render callback uses; the base has no samples.
    virtual bool streamReadSample(int bus, LMAudioBufferList* list, uint32_t frames);
    virtual bool streamWriteSample(int bus, LMAudioBufferList* list, uint32_t frames);

    // One slice for the device: n frames of the playback format into bytes. The base
    // answers silence.
    virtual void render(void* bytes, int frames);

private:
    static void deviceCallback(void* context, uint8_t* stream, int length);

    mutable std::mutex m_deviceLock;
    uint32_t m_device = 0;
    QString m_driver;
    std::atomic<bool> m_running { false };
};
