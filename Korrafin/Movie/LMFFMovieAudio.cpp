// The engine movie's sound: mixing the current medias into blocks, raw audio packets for
// stream copy, and feeding the playback graph from the decode queue.
#include "Korrafin/Movie/LMFFMovie.h"

#include "Korrafin/Audio/LMAudioLine.h"
#include "Korrafin/Audio/LMEffectAudioUnit.h"
#include "Korrafin/Audio/LMOutputAudioGraph.h"
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Media/LMFFMedia.h"

#include "Core/SerialQueue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int kPlaybackBlockFrames = 2048;
constexpr AVRational kFFTimeBase { 1, 1000000 };
// Without a packet the clock steps 20 ms per request.
constexpr fftime kPacketStep = 20000;
} // namespace

// A stream count of 0 asks for a single stereo mix, the only mode that also runs the effect unit.
bool LMFFMovie::readSample(float* buffer, int frames)
{
    return readSample(buffer, 0, frames);
}

// The buffer must hold max(nbStream, 1) * 2 * frames floats. A null buffer or a frame count of
// zero or less returns true without moving the clock.
bool LMFFMovie::readSample(float* buffer, int nbStream, int frames)
{
    if (!buffer || frames <= 0)
        return true;
    // Export reads on the caller's thread while the decode queue decodes frames ahead.
    std::lock_guard mediaGuard(m_mediaLock);
    // Comes before the count below, so the medias are chosen for the block's start and not its
    // end. Counting 44100 frames moves the clock on by one second.
    updateCurrentMedias(false);
    m_decodedSamples += double(frames);
    mixSamples(buffer, nbStream, frames);
    return true;
}

// Sums every current media that has sound into the buffer, which is cleared first, so gaps and
// reverse play come out as silence. With nbStream 3 and 1024 frames, count is 3 * 2 * 1024 = 6144
// floats; 0 and 1 both give one stereo block.
void LMFFMovie::mixSamples(float* buffer, int nbStream, int frames)
{
    const int blocks = nbStream >= 1 ? nbStream : 1;
    const size_t count = size_t(blocks) * 2 * size_t(frames);
    std::fill(buffer, buffer + count, 0.0f);
    if (m_reversePlay)
        return;
    const float gain = float(m_volume.load());
    std::lock_guard guard(m_mixLock);
    if (m_mixScratch.size() < count)
        m_mixScratch.resize(count);
    float* scratch = m_mixScratch.data();
    for (const auto& m : medias()) {
        if (!m->hasAudio() || !m->isCurrentSynced())
            continue;
        // The scratch is shared by all medias, so without clearing it a media that fills only part
        // of the block would repeat the previous one's samples.
        std::fill(scratch, scratch + count, 0.0f);
        m->readSample(scratch, nbStream, frames);
        for (size_t i = 0; i < count; ++i)
            buffer[i] += gain * scratch[i];
    }
    std::shared_ptr<LMEffectAudioUnit> effect;
    {
        // Holding a reference lets the block finish with this unit even if
        // updateEffectAudioWithInfo swaps it meanwhile.
        std::lock_guard lock(m_lock);
        effect = m_effectAudio;
    }
    if (nbStream == 0 && effect) {
        effect->appendAudioChannelSamples(buffer, frames);
        effect->readAudioChannelSamples(buffer, frames);
    }
}

// Moves the clock without mixing anything: 22050 frames advance it by half a second.
void LMFFMovie::forwardAudioDecodeTime(double frames)
{
    m_decodedSamples += frames;
}

std::shared_ptr<LMFFImage> LMFFMovie::readNextAudioPacket()
{
    std::lock_guard mediaGuard(m_mediaLock);
    updateCurrentMedias(false);
    const auto media = currentAudioMedia();
    auto packet = media ? media->readNextAudioPacket() : nullptr;
    updateAudioPacketTime(packet);
    return packet;
}

// Restarts the clock at the packet's time on the movie timeline. A stamp of 96000 in a 1/48000
// time base becomes 2000000, to which the packet's offset is added. A null packet still moves the
// clock, so repeated reads get across a stretch without sound.
void LMFFMovie::updateAudioPacketTime(const std::shared_ptr<LMFFImage>& packet)
{
    std::lock_guard clock(m_clockLock);
    const fftime current = currentTime();
    fftime next = current + kPacketStep;
    if (packet && packet->getPacket()) {
        const AVPacket* p = packet->getPacket();
        int64_t stamp = p->pts != AV_NOPTS_VALUE ? p->pts : p->dts;
        if (stamp == AV_NOPTS_VALUE) {
            qCWarning(lcLMAudio) << "error pkt time";
            stamp = 0;
        }
        const fftime movieTime = av_rescale_q(stamp, packet->time_base(), kFFTimeBase) + packet->get_pkt_offset_time();
        // A packet stamped earlier than the present time must not turn the clock back.
        next = std::max(movieTime, current);
    }
    m_seekPoint = next;
    // The new seek point already includes the samples counted so far; keeping them would add them
    // twice.
    m_decodedSamples = 0;
}

// Does nothing when a graph exists, and does not start the new one; play() does that.
void LMFFMovie::openAudioOutput()
{
    std::lock_guard guard(m_lock);
    if (m_audioOutputGraph)
        return;
    m_audioOutputGraph = std::make_shared<LMOutputAudioGraph>();
    m_audioOutputGraph->setDelegate(this);
}

std::shared_ptr<LMOutputAudioGraph> LMFFMovie::audioOutputGraph() const
{
    std::lock_guard guard(m_lock);
    return m_audioOutputGraph;
}

void LMFFMovie::play()
{
    if (const auto graph = audioOutputGraph())
        graph->start();
}

void LMFFMovie::pause()
{
    if (const auto graph = audioOutputGraph())
        graph->stop();
}

void LMFFMovie::stop()
{
    pause();
}

bool LMFFMovie::isPlay() const
{
    const auto graph = audioOutputGraph();
    return graph && graph->isStart();
}

double LMFFMovie::playVolume() const
{
    const auto graph = audioOutputGraph();
    return graph ? graph->volume() : 1.0;
}

// Sets the graph's own volume, so it affects playback only and does nothing before
// openAudioOutput(). The gain in m_volume is applied while mixing and reaches exported sound too.
void LMFFMovie::setPlayVolume(double volume)
{
    if (const auto graph = audioOutputGraph())
        graph->setVolume(float(volume));
}

void LMFFMovie::setRate(float rate)
{
    std::shared_ptr<LMAudioLine> line;
    {
        std::lock_guard guard(m_lock);
        // A rate such as 1.005 counts as normal speed and creates no line, but an existing line
        // still receives it below, so going back to 1 takes effect.
        if (std::fabs(rate - 1.0f) > 0.01f) {
            m_audioLine = LMAudioLine::audioLine();
            m_audioLine->load();
        }
        line = m_audioLine;
    }
    if (line)
        line->setRate(rate);
}

float LMFFMovie::rate() const
{
    const auto line = audioLine();
    return line ? line->rate() : 1.0f;
}

std::shared_ptr<LMAudioLine> LMFFMovie::audioLine() const
{
    std::lock_guard guard(m_lock);
    return m_audioLine;
}

std::optional<pf::ValueDictionary> LMFFMovie::effectAudioInfo() const
{
    std::lock_guard guard(m_lock);
    return m_effectAudioDict;
}

// The unit is built and reset before the lock is taken, so other users of the lock don't wait for
// that. Empty info removes the effect.
void LMFFMovie::updateEffectAudioWithInfo(const std::optional<pf::ValueDictionary>& info)
{
    std::shared_ptr<LMEffectAudioUnit> unit;
    if (info) {
        unit = LMEffectAudioUnit::effectAudioWithInfo(*info);
        if (unit)
            unit->resetEffectAudioUnit();
    }
    std::lock_guard guard(m_lock);
    m_effectAudio = unit;
    m_effectAudioDict = info;
}

void LMFFMovie::decodeMoreAudioDataToAudioOutput()
{
    // On the audio thread: queue one request at a time and return at once.
    if (m_audioRequestPending.exchange(true))
        return;
    decodeImage(
        [this] {
            // Cleared before decoding, so a request that arrives during the decode queues another
            // round and is not lost.
            m_audioRequestPending = false;
            decodeMoreAudioDataToAudioOutputHelper();
        },
        false);
}

void LMFFMovie::decodeMoreAudioDataToAudioOutputHelper()
{
    const auto graph = audioOutputGraph();
    // Without an audio line, a round adds one block at most: 2047 waiting frames grow to 4095,
    // while 2048 add nothing.
    if (graph && graph->bufferFrames() < uint32_t(kPlaybackBlockFrames))
        decodeAudioToAudioOutput();
}

bool LMFFMovie::decodeAudioToAudioOutput()
{
    if (m_exportMovie)
        return true;
    const auto graph = audioOutputGraph();
    if (!graph)
        return true;
    const int nbStream = onlyPlayOneAudioStream() ? 1 : 0;
    std::lock_guard mediaGuard(m_mediaLock);
    // A block is counted when it is mixed and queued just after: both under the clock lock.
    std::lock_guard clock(m_clockLock);
    if (const auto line = audioLine()) {
        line->processAudioData(
            [&graph](void* bytes, int frames) {
                if (bytes && frames > 0)
                    graph->writeSample(bytes, uint32_t(frames));
            },
            [this, nbStream](void* bytes, int frames) { readSample(static_cast<float*>(bytes), nbStream, frames); });
        return true;
    }
    // Sized once; mixing clears it.
    m_playbackBlock.resize(size_t(kPlaybackBlockFrames) * 2);
    readSample(m_playbackBlock.data(), nbStream, kPlaybackBlockFrames);
    LMAudioBufferList list;
    // Both channels share one buffer: 2048 frames * 2 channels * 4 bytes = 16384 bytes.
    list.buffers[0].numberChannels = 2;
    list.buffers[0].dataByteSize = uint32_t(m_playbackBlock.size() * sizeof(float));
    list.buffers[0].data = m_playbackBlock.data();
    graph->streamWriteSample(0, &list, uint32_t(kPlaybackBlockFrames));
    return true;
}
