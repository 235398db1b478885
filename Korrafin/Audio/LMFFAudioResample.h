// Converts audio frames of any sample format, layout and rate into one output format and
// queues the converted samples until a reader takes them (libswresample and an AVAudioFifo).
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <mutex>
#include <vector>

struct AVFrame;
struct SwrContext;
struct AVAudioFifo;

class LMFFAudioResample : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFAudioResample, pf::Object)

public:
    LMFFAudioResample();
    ~LMFFAudioResample() override;

    LMFFAudioFormat inFormat() const { return m_inFormat; }
    void setInFormat(LMFFAudioFormat format) { m_inFormat = format; }
    LMFFAudioFormat outFormat() const { return m_outFormat; }
    void setOutFormat(LMFFAudioFormat format) { m_outFormat = format; }
    LMFFAudioFormat outputFormat() const { return m_outFormat; }
    SwrContext* context() const { return m_context; }

    // Reopens for the two formats unless a context is already open for exactly them.
    void convertFormat(LMFFAudioFormat in, LMFFAudioFormat out);
    // Opens the conversion inFormat -> outFormat; on failure no context remains.
    bool open();
    // Frees the conversion and drops every queued sample.
    void clear();
    void close();

    // Queues n interleaved (or, for a planar inFormat, plane after plane) sample frames given
    // in inFormat.
    void writeSample(const void* bytes, int n);
    void writeFrame(const AVFrame* frame);
    // Takes up to n sample frames of outFormat into bytes; always answers 0, ask
    // outputSamples() first. The part of the buffer beyond what was queued is left untouched.
    int readSample(void* bytes, int n);
    // The one conversion step: queue the input (when given), then fill the output (when
    // given) from the queue; out->nb_samples becomes the number delivered.
    void convertFrame(const AVFrame* in, AVFrame* out);
    // Sample frames waiting in the output queue.
    int outputSamples() const;

private:
    mutable std::recursive_mutex m_lock;
    SwrContext* m_context = nullptr;
    AVAudioFifo* m_fifo = nullptr;
    LMFFAudioFormat m_inFormat{};
    LMFFAudioFormat m_outFormat;
    std::vector<uint8_t> m_scratch;
};
