// One audio output shared by the whole process that plays the sum of any number of attached
// sources. Whenever the output's queue runs low, every source is asked for the next 2048
// frames of interleaved stereo float (8 bytes a frame); their sum goes to the output as it is,
// unscaled and unclipped.
//
// Sources are asked on the audio render thread and must answer at once; attaching and
// removing may happen on any thread (the list is replaced whole, never changed in place).
#pragma once

#include "Korrafin/Audio/LMOutputAudioGraphDelegate.h"

#include "Core/Object.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class LMAudioDataPlayer;
class LMOutputAudioGraph;

// What a source of the player answers.
class __attribute__((visibility("default"))) LMAudioDataPlayerSource {
public:
    virtual ~LMAudioDataPlayerSource();
    // Writes `frames` interleaved stereo float frames into the buffer, which arrives
    // zero-filled. Called on the audio render thread; the answer is not used.
    virtual bool audioPlayer(LMAudioDataPlayer& player, float* buffer, int frames) = 0;
};

class LMAudioDataPlayer : public pf::Object, public LMOutputAudioGraphDelegate {
    PF_OBJECT_NO_KEYS(LMAudioDataPlayer, pf::Object)

public:
    using Sources = std::vector<std::shared_ptr<LMAudioDataPlayerSource>>;
    static constexpr int kRefillFrames = 2048;

    LMAudioDataPlayer();
    // Pauses, and waits for a refill in progress before the output goes.
    ~LMAudioDataPlayer() override;

    // The process-wide player, made on first use and kept for the life of the process.
    static std::shared_ptr<LMAudioDataPlayer> share();

    std::shared_ptr<LMOutputAudioGraph> audioOutputGraph() const { return m_graph; }
    // The attached sources, in attach order.
    Sources audioSources() const;
    // A counter for callers; the player leaves it alone.
    int64_t frames_played() const { return m_framesPlayed.load(); }
    void setFrames_played(int64_t frames) { m_framesPlayed = frames; }

    void play();
    void pause();
    bool isPlay() const;

    // Appends the source unless it is nil or attached already.
    void attachAudioSource(const std::shared_ptr<LMAudioDataPlayerSource>& source);
    // Takes out every occurrence of the source.
    void removeAudioSource(const std::shared_ptr<LMAudioDataPlayerSource>& source);
    // Pauses when playing with no source attached.
    void pauseIfFree();

    // The output's request for more: one block of 2048 frames while it holds fewer.
    void decodeMoreAudioDataToAudioOutput() override;
    // The mix of every source into `frames` frames of the buffer; answers YES.
    bool readSample(float* buffer, int frames);

private:
    std::shared_ptr<const Sources> sources() const;

    std::shared_ptr<LMOutputAudioGraph> m_graph;
    std::atomic<std::shared_ptr<const Sources>> m_sources;
    std::atomic<int64_t> m_framesPlayed { 0 };
};
