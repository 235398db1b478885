#include "Korrafin/Audio/LMEffectAudioUnit.h"

#include <cstring>

namespace {
constexpr int kFrameBytes = 8;
constexpr int kRingCapacity = 0x100000;
} // namespace

LMEffectAudioUnit::LMEffectAudioUnit() = default;

std::shared_ptr<LMEffectAudioUnit> LMEffectAudioUnit::effectAudioWithInfo(const pf::ValueDictionary&)
{
    return nullptr;
}

void LMEffectAudioUnit::resetEffectAudioUnit()
{
    if (m_ringBuffer)
        m_ringBuffer->clearData();
    else
        m_ringBuffer = LMRingBuffer::bufferWithSize(kRingCapacity);
}

void LMEffectAudioUnit::appendAudioChannelSamples(const void* bytes, int frames)
{
    if (m_ringBuffer && bytes && frames > 0)
        m_ringBuffer->appendData(bytes, frames * kFrameBytes);
}

void LMEffectAudioUnit::readAudioChannelSamples(void* bytes, int frames)
{
    if (!bytes || frames <= 0)
        return;
    std::memset(bytes, 0, size_t(frames) * kFrameBytes);
    if (m_ringBuffer)
        m_ringBuffer->fillData(bytes, frames * kFrameBytes);
}
