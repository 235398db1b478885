/*
 * Connects a graph to an SDL output device, whose audio thread calls render() for each slice.
 * start() and stop() open and close the device under the graph's own lock, while a process-wide
 * helper counts open devices and brings the SDL driver up for the first and down after the last.
 * The base class produces silence; subclasses supply sound by overriding the virtual methods.
 */
#include "Korrafin/Audio/LMAudioGraph.h"

#include "Korrafin/Base/LMLog.h"

#include <SDL.h>

#include <cstring>

namespace {

constexpr int kFrameBytes = 8;

// SDL's audio subsystem is process-wide and not thread-safe to bring up or down: every
// graph opens and closes its device through here, under one lock.
class SdlAudio {
public:
    static SdlAudio& shared()
    {
        // Never deleted, so a graph destroyed during program exit can still close its device here.
        static SdlAudio* audio = new SdlAudio;
        return *audio;
    }

    SDL_AudioDeviceID open(SDL_AudioSpec& want, QString* driver)
    {
        std::lock_guard guard(m_lock);
        if (m_users == 0) {
            m_subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
            if (!m_subsystem)
                qCWarning(lcLMAudio) << "audio init failed:" << SDL_GetError();
        }
        SDL_AudioSpec have;
        SDL_AudioDeviceID device = 0;
        // Allowing no changes (the last 0) makes SDL convert for the hardware, so the callback
        // gets exactly the format in `want`.
        if (m_subsystem || m_dummy)
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        // The fallback needs m_users == 0, because switching drivers would take the device away
        // from graphs already playing.
        if (!device && m_users == 0 && !m_dummy) {
            // No sound card or server: SDL's dummy driver consumes samples at the real pace,
            // so playback and its clock run as they would on a device.
            if (m_subsystem)
                qCWarning(lcLMAudio) << "audio open failed:" << SDL_GetError() << "- using the dummy driver";
            closeDriverLocked();
            m_dummy = SDL_AudioInit("dummy") == 0;
            if (m_dummy)
                device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        if (!device) {
            qCWarning(lcLMAudio) << "no audio device:" << SDL_GetError();
            if (m_users == 0)
                closeDriverLocked();
            return 0;
        }
        ++m_users;
        if (driver)
            *driver = QString::fromUtf8(SDL_GetCurrentAudioDriver());
        return device;
    }

    void close(SDL_AudioDeviceID device)
    {
        std::lock_guard guard(m_lock);
        SDL_CloseAudioDevice(device);
        // After the last close the next open() tries the default driver again, even if this one
        // had fallen back to the dummy.
        if (--m_users == 0)
            closeDriverLocked();
    }

private:
    void closeDriverLocked()
    {
        if (m_dummy)
            SDL_AudioQuit();
        if (m_subsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_dummy = m_subsystem = false;
    }

    std::mutex m_lock;
    int m_users = 0;
    bool m_subsystem = false;
    bool m_dummy = false;
};

} // namespace

LMAudioGraph::LMAudioGraph() = default;

LMAudioGraph::~LMAudioGraph()
{
    stop();
}

void LMAudioGraph::start()
{
    std::lock_guard guard(m_deviceLock);
    if (m_device)
        return;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &LMAudioGraph::deviceCallback;
    want.userdata = this;
    m_device = SdlAudio::shared().open(want, &m_driver);
    if (!m_device) {
        qCWarning(lcLMAudio) << "AUGraphStart(graph)";
        return;
    }
    // SDL opens devices paused, so the flag is already set when unpausing lets the first slice
    // through.
    m_running = true;
    SDL_PauseAudioDevice(m_device, 0);
}

void LMAudioGraph::stop()
{
    std::lock_guard guard(m_deviceLock);
    if (!m_device)
        return;
    // Closing waits for a running callback while both locks are held, so render() must not call
    // start() or stop().
    SdlAudio::shared().close(m_device);
    m_device = 0;
    m_driver.clear();
    m_running = false;
}

QString LMAudioGraph::driverName() const
{
    std::lock_guard guard(m_deviceLock);
    return m_driver;
}

void LMAudioGraph::deviceCallback(void* context, uint8_t* stream, int length)
{
    // Runs on SDL's audio thread. A slice of 8192 bytes is 1024 frames, about 23 ms. SDL does not
    // clear the buffer beforehand, so render() has to fill all of it.
    static_cast<LMAudioGraph*>(context)->render(stream, length / kFrameBytes);
}

void LMAudioGraph::renderCallback(LMAudioGraph* context, int bus, uint32_t frames, LMAudioBufferList* list)
{
    if (!list)
        return;
    if (context && context->streamReadSample(bus, list, frames))
        return;
    // An underrun: the whole slice is silence.
    for (uint32_t i = 0; i < list->numberBuffers && i < 1; ++i) {
        // Silence is sized by dataByteSize, not by `frames`, so the caller must set it; the loop
        // stops at 1 because the list holds a single buffer.
        if (list->buffers[i].data)
            std::memset(list->buffers[i].data, 0, list->buffers[i].dataByteSize);
    }
}

bool LMAudioGraph::streamReadSample(int, LMAudioBufferList*, uint32_t)
{
    return false;
}

bool LMAudioGraph::streamWriteSample(int, LMAudioBufferList*, uint32_t)
{
    return false;
}

void LMAudioGraph::render(void* bytes, int frames)
{
    if (bytes && frames > 0)
        std::memset(bytes, 0, size_t(frames) * kFrameBytes);
}
