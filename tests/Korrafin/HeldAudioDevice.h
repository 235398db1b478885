// Keeps a playing movie's clock still until the test moves it.
#pragma once

#include "Korrafin/Audio/LMOutputAudioGraph.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace heldaudio {

// Pauses every open playback device, so that no slice is pulled at the device's own pace; the
// graphs stay started, so their movies still play. The devices are let go when this ends.
class HeldAudioDevices {
public:
    HeldAudioDevices()
    {
        // SDL numbers the devices it opens from 2; a slot that is not open answers "stopped".
        for (SDL_AudioDeviceID id = 2; id < 64; ++id) {
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
                SDL_PauseAudioDevice(id, 1);
                m_held.push_back(id);
            }
        }
    }
    ~HeldAudioDevices()
    {
        for (SDL_AudioDeviceID id : m_held) {
            if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PAUSED)
                SDL_PauseAudioDevice(id, 0);
        }
    }
    HeldAudioDevices(const HeldAudioDevices&) = delete;
    HeldAudioDevices& operator=(const HeldAudioDevices&) = delete;

    size_t count() const { return m_held.size(); }

private:
    std::vector<SDL_AudioDeviceID> m_held;
};

// Pulls slices through the movie's playback graph as the device would, letting the movie's
// decode queue answer each request before the next slice.
inline void renderSlices(LMFFMovie& movie, int slices, int frames = 1024)
{
    const auto graph = movie.audioOutputGraph();
    if (!graph)
        return;
    std::vector<float> slice(size_t(2) * size_t(frames));
    for (int i = 0; i < slices; ++i) {
        graph->render(slice.data(), frames);
        movie.flushOperation();
    }
}

// Starts the player and holds the one playback device it opened, for as long as `held` lives.
template <class Player> testing::AssertionResult playOnHeldDevice(Player& player, std::optional<HeldAudioDevices>& held)
{
    player.play();
    if (!player.isPlay())
        return testing::AssertionFailure() << "the player does not play";
    held.emplace();
    if (held->count() != 1)
        return testing::AssertionFailure() << held->count() << " playback devices held, not one";
    return testing::AssertionSuccess();
}

} // namespace heldaudio
