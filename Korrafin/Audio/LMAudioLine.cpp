#include "Korrafin/Audio/LMAudioLine.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kFrameBytes = 8;
constexpr int kSlice = 1024;
} // namespace

std::shared_ptr<LMAudioLine> LMAudioLine::audioLine()
{
    return std::make_shared<LMAudioLine>();
}

void LMAudioLine::load()
{
    std::lock_guard guard(m_lock);
    if (m_unitCount > 0)
        return;
    // Input converter, output converter and the two speed units.
    m_unitCount = 4;
    m_tempo.setRates(1.0f, 1.0f);
    m_tempo.reset();
}

bool LMAudioLine::isLoaded() const
{
    std::lock_guard guard(m_lock);
    return m_unitCount > 0;
}

void LMAudioLine::clear()
{
    std::lock_guard guard(m_lock);
    m_readAudioBlock = nullptr;
    m_tempo.reset();
    m_unitCount = 0;
}

void LMAudioLine::setRate(float rate)
{
    float first = 1.0f;
    float second = 1.0f;
    LMAudioTempo::splitRate(rate, &first, &second);
    m_tempo.setRates(first, second);
}

float LMAudioLine::rate() const
{
    return m_tempo.firstRate() * m_tempo.secondRate();
}

void LMAudioLine::processAudioData(const AudioBlock& output, const AudioBlock& source)
{
    processAudioData(output, kSlice, source);
}

void LMAudioLine::processAudioData(const AudioBlock& output, int frames, const AudioBlock& source)
{
    std::unique_lock guard(m_lock);
    if (m_unitCount == 0 || frames <= 0) {
        guard.unlock();
        if (output)
            output(nullptr, 0);
        return;
    }
    m_readAudioBlock = source;
    m_renderBuffer.assign(size_t(frames) * kFrameBytes, 0);
    m_audioSamples += frames;
    const bool rendered
        = m_tempo.process(m_renderBuffer.data(), frames, [this](void* bytes, int n) { readAudioSampleData(bytes, n); });
    m_readAudioBlock = nullptr;
    if (!output)
        return;
    // An exception from the output block is dropped; the lock is released either way.
    try {
        if (rendered)
            output(m_renderBuffer.data(), frames);
        else
            output(nullptr, 0);
    } catch (...) {
    }
}

void LMAudioLine::readAudioSampleData(void* bytes, int frames)
{
    auto* out = static_cast<uint8_t*>(bytes);
    if (!m_readAudioBlock) {
        std::memset(out, 0, size_t(frames) * kFrameBytes);
        return;
    }
    for (int done = 0; done < frames; done += kSlice)
        m_readAudioBlock(out + size_t(done) * kFrameBytes, std::min(kSlice, frames - done));
}

void LMAudioLine::resetAudioLine()
{
    std::lock_guard guard(m_lock);
    m_tempo.reset();
    m_audioSamples = 0;
}

int64_t LMAudioLine::audio_samples() const
{
    std::lock_guard guard(m_lock);
    return m_audioSamples;
}
