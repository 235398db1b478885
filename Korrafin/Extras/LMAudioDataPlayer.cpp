/*
 * Mixes the attached sources into one stereo output. The graph calls back when it wants audio,
 * readSample() collects the answers of the sources, and the finished block is written back to the
 * graph. The source list is an immutable snapshot behind an atomic pointer: a reader keeps the
 * snapshot it loaded, while attaching and removing publish a changed copy.
 */
#include "Korrafin/Extras/LMAudioDataPlayer.h"

#include "Korrafin/Audio/LMOutputAudioGraph.h"

#include <algorithm>
#include <array>

LMAudioDataPlayerSource::~LMAudioDataPlayerSource() = default;

LMAudioDataPlayer::LMAudioDataPlayer()
    : m_graph(std::make_shared<LMOutputAudioGraph>())
    , m_sources(std::make_shared<const Sources>())
{
    m_graph->setDelegate(this);
}

LMAudioDataPlayer::~LMAudioDataPlayer()
{
    // The graph is shared through audioOutputGraph() and may outlive the player, so it must not
    // keep the player as its delegate.
    if (isPlay())
        pause();
    // Waits for a request in progress on the audio thread.
    m_graph->setDelegate(nullptr);
}

std::shared_ptr<LMAudioDataPlayer> LMAudioDataPlayer::share()
{
    // Never destroyed: the process's exit must not race its audio thread.
    static auto* const player = new std::shared_ptr<LMAudioDataPlayer>(std::make_shared<LMAudioDataPlayer>());
    return *player;
}

std::shared_ptr<const LMAudioDataPlayer::Sources> LMAudioDataPlayer::sources() const
{
    return m_sources.load();
}

LMAudioDataPlayer::Sources LMAudioDataPlayer::audioSources() const
{
    return *sources();
}

void LMAudioDataPlayer::play()
{
    m_graph->start();
}

void LMAudioDataPlayer::pause()
{
    m_graph->stop();
}

bool LMAudioDataPlayer::isPlay() const
{
    return m_graph->isStart();
}

void LMAudioDataPlayer::attachAudioSource(const std::shared_ptr<LMAudioDataPlayerSource>& source)
{
    if (!source)
        return;
    auto current = m_sources.load();
    for (;;) {
        if (std::find(current->begin(), current->end(), source) != current->end())
            return;
        auto next = std::make_shared<Sources>(*current);
        next->push_back(source);
        // When another thread has published a list first, the exchange fails and loads that list
        // into current; the loop then repeats the duplicate check and the copy on it, so neither
        // change is lost.
        if (m_sources.compare_exchange_weak(current, std::shared_ptr<const Sources>(std::move(next))))
            return;
    }
}

void LMAudioDataPlayer::removeAudioSource(const std::shared_ptr<LMAudioDataPlayerSource>& source)
{
    auto current = m_sources.load();
    for (;;) {
        if (std::find(current->begin(), current->end(), source) == current->end())
            return;
        auto next = std::make_shared<Sources>(*current);
        next->erase(std::remove(next->begin(), next->end(), source), next->end());
        if (m_sources.compare_exchange_weak(current, std::shared_ptr<const Sources>(std::move(next))))
            return;
    }
}

void LMAudioDataPlayer::pauseIfFree()
{
    // Removing the last source does not stop the output by itself; this is the separate step that
    // does.
    if (sources()->empty() && isPlay())
        pause();
}

void LMAudioDataPlayer::decodeMoreAudioDataToAudioOutput()
{
    // With 2047 frames queued a block is added, with 2048 none.
    if (m_graph->bufferFrames() > kRefillFrames - 1)
        return;
    // Zeroed because readSample() adds to the buffer when it mixes, and leaves it untouched, hence
    // silent, without sources.
    std::array<float, size_t(kRefillFrames) * 2> block {};
    readSample(block.data(), kRefillFrames);
    LMAudioBufferList list;
    list.buffers[0].numberChannels = 2;
    list.buffers[0].dataByteSize = uint32_t(sizeof(block));
    list.buffers[0].data = block.data();
    m_graph->streamWriteSample(0, &list, kRefillFrames);
}

bool LMAudioDataPlayer::readSample(float* buffer, int frames)
{
    if (!buffer || frames <= 0)
        return true;
    // Held for the whole mix: a source removed meanwhile lives until it has answered.
    const auto all = sources();
    if (all->size() < 2) {
        // A lone source writes straight into the caller's buffer, which saves the second buffer
        // and the addition.
        if (!all->empty())
            all->back()->audioPlayer(*this, buffer, frames);
        return true;
    }
    const size_t samples = size_t(frames) * 2;
    // Enough for a refill of 2048 frames, or 4096 floats; a request for 4096 frames needs 8192 and
    // goes to the heap.
    std::array<float, size_t(kRefillFrames) * 2> onStack;
    std::vector<float> onHeap;
    float* own = onStack.data();
    if (samples > onStack.size()) {
        onHeap.resize(samples);
        own = onHeap.data();
    }
    for (const auto& source : *all) {
        // Cleared before each source, or the previous one's samples would be added again.
        std::fill(own, own + samples, 0.0f);
        source->audioPlayer(*this, own, frames);
        for (size_t i = 0; i < samples; ++i)
            buffer[i] += own[i];
    }
    return true;
}
