/*
 * Fills the device's buffers on demand and holds the queue that feeds them. render() pulls through
 * m_tempo, or straight from pullSource() when the tempo is an identity, and applies the volume
 * last. readSample() first asks the delegate for more and then takes what m_dataBuffer already
 * holds, so work the delegate only queues serves later reads. The delegate pointer has its own
 * lock, apart from the one inside the queue.
 */
#include "Korrafin/Audio/LMOutputAudioGraph.h"

#include "Korrafin/Audio/LMFIFODataBuffer.h"
#include "Korrafin/Audio/LMOutputAudioGraphDelegate.h"

#include <algorithm>
#include <cmath>

namespace {
// One interleaved stereo frame: 2 channels of 4-byte float samples.
constexpr uint32_t kFrameBytes = 8;
}

LMOutputAudioGraph::LMOutputAudioGraph()
    : m_dataBuffer(std::make_shared<LMFIFODataBuffer>())
{
}

LMOutputAudioGraph::~LMOutputAudioGraph()
{
    // The device thread calls render(); it must end before the tempo and queue go.
    stop();
}

void LMOutputAudioGraph::setRate(float rate)
{
    float first = 1.0f;
    float second = 1.0f;
    LMAudioTempo::splitRate(rate, &first, &second);
    m_tempo.setRates(first, second);
}

float LMOutputAudioGraph::rate() const
{
    return m_tempo.firstRate() * m_tempo.secondRate();
}

// Changes one speed unit and passes the other's present rate along; the converter and output nodes
// have no rate, so they are ignored here and read as 0 in rateForNode().
void LMOutputAudioGraph::setRate(float rate, Node node)
{
    if (node == speedNode)
        m_tempo.setRates(rate, m_tempo.secondRate());
    else if (node == speedNode2)
        m_tempo.setRates(m_tempo.firstRate(), rate);
}

float LMOutputAudioGraph::rateForNode(Node node) const
{
    if (node == speedNode)
        return m_tempo.firstRate();
    if (node == speedNode2)
        return m_tempo.secondRate();
    return 0;
}

void LMOutputAudioGraph::setVolume(float volume)
{
    // NaN needs its own test because std::clamp would let it through, and render() would then turn
    // every sample into NaN.
    m_volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float LMOutputAudioGraph::volume() const
{
    return m_volume.load();
}

bool LMOutputAudioGraph::streamReadSample(int, LMAudioBufferList* list, uint32_t frames)
{
    if (!list || list->numberBuffers < 1)
        return false;
    return readSample(list->buffers[0].data, frames);
}

bool LMOutputAudioGraph::streamWriteSample(int, LMAudioBufferList* list, uint32_t frames)
{
    if (!list || list->numberBuffers < 1)
        return false;
    return writeSample(list->buffers[0].data, frames);
}

bool LMOutputAudioGraph::readSample(void* bytes, uint32_t n)
{
    decodeMoreAudioDataToAudioOutput();
    if (!bytes)
        return false;
    const uint64_t wanted = uint64_t(n) * kFrameBytes;
    return m_dataBuffer->readBytes(bytes, wanted) == wanted;
}

bool LMOutputAudioGraph::writeSample(const void* bytes, uint32_t n)
{
    if (bytes && n > 0)
        m_dataBuffer->appendBytes(bytes, uint64_t(n) * kFrameBytes);
    return true;
}

uint32_t LMOutputAudioGraph::bufferFrames() const
{
    // The division drops an incomplete frame: 20 queued bytes count as 2 frames.
    return uint32_t(m_dataBuffer->length() / kFrameBytes);
}

uint64_t LMOutputAudioGraph::clearBuffer()
{
    // Counted and cleared in one step, so frames the output takes meanwhile are not
    // counted as dropped.
    return m_dataBuffer->clear() / kFrameBytes;
}

void LMOutputAudioGraph::decodeMoreAudioDataToAudioOutput()
{
    // The lock stays held during the call, which is what makes setDelegate() wait for it. The
    // mutex is not recursive, so the delegate must not call delegate() or setDelegate() from
    // inside this request.
    std::lock_guard guard(m_delegateLock);
    if (m_delegate)
        m_delegate->decodeMoreAudioDataToAudioOutput();
}

LMOutputAudioGraphDelegate* LMOutputAudioGraph::delegate() const
{
    std::lock_guard guard(m_delegateLock);
    return m_delegate;
}

void LMOutputAudioGraph::setDelegate(LMOutputAudioGraphDelegate* delegate)
{
    std::lock_guard guard(m_delegateLock);
    m_delegate = delegate;
}

void LMOutputAudioGraph::pullSource(void* bytes, int frames)
{
    LMAudioBufferList list;
    list.buffers[0].numberChannels = 2;
    list.buffers[0].dataByteSize = uint32_t(frames) * kFrameBytes;
    list.buffers[0].data = bytes;
    renderCallback(this, 0, uint32_t(frames), &list);
}

void LMOutputAudioGraph::render(void* bytes, int frames)
{
    if (!bytes || frames <= 0)
        return;
    if (m_tempo.isIdentity())
        pullSource(bytes, frames);
    else
        m_tempo.process(bytes, frames, [this](void* b, int n) { pullSource(b, n); });
    // Loaded once, so a volume change during the loop takes effect from the next block and not in
    // the middle of this one.
    const float gain = m_volume.load();
    if (gain != 1.0f) {
        auto* samples = static_cast<float*>(bytes);
        for (size_t i = 0, count = size_t(frames) * 2; i < count; ++i)
            samples[i] *= gain;
    }
}
