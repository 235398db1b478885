/*
 * Converts audio between sample formats, channel layouts and rates, with a queue between writer
 * and reader. Written samples are converted at once and their output goes into a FIFO, from which
 * reads take as much as they ask for or as there is. Writing and reading both go through one
 * routine, which also reopens the converter when a frame arrives in another format. The converter
 * and the FIFO are made and freed together under one lock. That lock is taken again in nested
 * calls, so it has to be recursive.
 */
#include "Korrafin/Audio/LMFFAudioResample.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"

#include <algorithm>
#include <cstring>

namespace {

AVChannelLayout layoutFromMask(uint64_t mask)
{
    AVChannelLayout layout{};
    // A mask that FFmpeg rejects is treated as plain stereo.
    if (av_channel_layout_from_mask(&layout, mask) < 0)
        av_channel_layout_default(&layout, 2);
    return layout;
}

uint64_t frameLayoutMask(const AVFrame* frame)
{
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_NATIVE)
        return frame->ch_layout.u.mask;
    // Layouts without a native mask, such as those that give only a channel count, are mapped to
    // the default mask for that count, so formats can be compared by mask.
    return lm_get_default_channel_layout(frame->ch_layout.nb_channels);
}

} // namespace

// Only the output side is chosen here; the input side can come from the first frame written.
LMFFAudioResample::LMFFAudioResample() : m_outFormat(lm_get_default_audio_format()) {}

LMFFAudioResample::~LMFFAudioResample()
{
    clear();
}

void LMFFAudioResample::convertFormat(LMFFAudioFormat in, LMFFAudioFormat out)
{
    // Equal formats are not enough to skip the work: without a context the conversion still has to
    // be opened.
    if (m_context && isFFAudioFormatEqual(in, m_inFormat) && isFFAudioFormatEqual(out, m_outFormat))
        return;
    m_inFormat = in;
    m_outFormat = out;
    open();
}

bool LMFFAudioResample::open()
{
    std::lock_guard guard(m_lock);
    // The replaced conversion and whatever it queued belong to the old format.
    clear();
    uint64_t inMask = m_inFormat.channel_layout;
    // A lone left or right channel is opened as centre mono, so that a stereo output gets it on
    // both sides instead of one. Only the local copy changes; m_inFormat keeps the original mask,
    // so later frames still compare equal and do not force a reopen.
    if (inMask == AV_CH_FRONT_LEFT || inMask == AV_CH_FRONT_RIGHT)
        inMask = AV_CH_FRONT_CENTER;
    if (inMask == 0 || m_outFormat.channel_layout == 0 || m_inFormat.sample_rate <= 0 || m_outFormat.sample_rate <= 0
        || m_inFormat.sample_fmt < 0 || m_outFormat.sample_fmt < 0)
        return false;
    AVChannelLayout inLayout = layoutFromMask(inMask);
    AVChannelLayout outLayout = layoutFromMask(m_outFormat.channel_layout);
    SwrContext* swr = nullptr;
    int rc = swr_alloc_set_opts2(&swr, &outLayout, AVSampleFormat(m_outFormat.sample_fmt), m_outFormat.sample_rate,
                                 &inLayout, AVSampleFormat(m_inFormat.sample_fmt), m_inFormat.sample_rate, 0, nullptr);
    if (rc >= 0)
        rc = swr_init(swr);
    if (rc >= 0) {
        // The 4096 samples per channel are only a starting size, as a write that needs more makes
        // the FIFO grow.
        m_fifo = av_audio_fifo_alloc(AVSampleFormat(m_outFormat.sample_fmt), outLayout.nb_channels, 4096);
        if (!m_fifo)
            rc = AVERROR(ENOMEM);
    }
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0) {
        swr_free(&swr);
        clear();
        qCDebug(lcLMAudio) << "cannot open resampler" << rc;
        return false;
    }
    // The context is stored only once the FIFO exists as well, so a non-null m_context implies a
    // usable m_fifo.
    m_context = swr;
    return true;
}

void LMFFAudioResample::clear()
{
    std::lock_guard guard(m_lock);
    swr_free(&m_context);
    if (m_fifo) {
        av_audio_fifo_free(m_fifo);
        m_fifo = nullptr;
    }
}

void LMFFAudioResample::close()
{
    clear();
}

void LMFFAudioResample::writeSample(const void* bytes, int n)
{
    if (!bytes || n <= 0)
        return;
    lmff::FramePtr frame = lmff::makeFrame();
    const uint64_t mask = m_inFormat.channel_layout;
    const int channels = lm_get_channel_layout_nb_channels(mask);
    if (channels <= 0 || m_inFormat.sample_fmt < 0)
        return;
    frame->nb_samples = n;
    frame->format = m_inFormat.sample_fmt;
    frame->sample_rate = m_inFormat.sample_rate;
    av_channel_layout_from_mask(&frame->ch_layout, mask);
    // Alignment 1 means no padding: 1024 frames of 16-bit stereo are 1024 * 2 * 2 = 4096 bytes.
    // The bytes have to be in the current input format, since nothing else describes them.
    const int size = av_samples_get_buffer_size(nullptr, channels, n, AVSampleFormat(m_inFormat.sample_fmt), 1);
    if (avcodec_fill_audio_frame(frame.get(), channels, AVSampleFormat(m_inFormat.sample_fmt),
                                 static_cast<const uint8_t*>(bytes), size, 1)
        < 0)
        return;
    writeFrame(frame.get());
}

void LMFFAudioResample::writeFrame(const AVFrame* frame)
{
    convertFrame(frame, nullptr);
}

int LMFFAudioResample::readSample(void* bytes, int n)
{
    if (!bytes || n <= 0)
        return 0;
    lmff::FramePtr out = lmff::makeFrame();
    // The frame only borrows the caller's buffer. Just the first plane is set, so this way of
    // reading suits interleaved output formats.
    out->data[0] = static_cast<uint8_t*>(bytes);
    out->extended_data = out->data;
    out->nb_samples = n;
    convertFrame(nullptr, out.get());
    out->data[0] = nullptr;
    return 0;
}

void LMFFAudioResample::convertFrame(const AVFrame* in, AVFrame* out)
{
    std::lock_guard guard(m_lock);
    const bool hasInput = in && in->data[0] && in->nb_samples > 0;
    if (hasInput) {
        const LMFFAudioFormat frameFormat{in->format, frameLayoutMask(in), in->sample_rate};
        if (!isFFAudioFormatEqual(frameFormat, m_inFormat)) {
            // The resampler follows whatever format the frames arrive in.
            close();
            convertFormat(frameFormat, m_outFormat);
        }
    }
    const bool hasOutput = out && out->data[0];
    const int capacity = hasOutput ? out->nb_samples : 0;
    // Covers a matching format with no open conversion, as after clear().
    if (hasInput && !m_context)
        open();
    int delivered = 0;
    if (m_context) {
        if (hasInput) {
            // This is an upper bound that includes samples the resampler still holds back from
            // earlier calls, so the scratch buffer cannot be too small for the result.
            const int room = swr_get_out_samples(m_context, in->nb_samples);
            const int channels = lm_get_channel_layout_nb_channels(m_outFormat.channel_layout);
            const int bytes = av_samples_get_buffer_size(nullptr, channels, std::max(room, 1),
                                                         AVSampleFormat(m_outFormat.sample_fmt), 1);
            if (room > 0 && bytes > 0) {
                if (m_scratch.size() < size_t(bytes))
                    m_scratch.resize(size_t(bytes));
                uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
                av_samples_fill_arrays(planes, nullptr, m_scratch.data(), channels, room,
                                       AVSampleFormat(m_outFormat.sample_fmt), 1);
                const int converted = swr_convert(m_context, planes, room,
                                                  const_cast<const uint8_t**>(in->extended_data), in->nb_samples);
                if (converted > 0)
                    av_audio_fifo_write(m_fifo, reinterpret_cast<void**>(planes), converted);
            }
        }
        if (hasOutput && capacity > 0) {
            const int available = av_audio_fifo_size(m_fifo);
            // With 3000 samples queued and room for 1024, 1024 are taken and 1976 wait for the
            // next read.
            const int take = std::min(available, capacity);
            if (take > 0) {
                delivered = av_audio_fifo_read(m_fifo, reinterpret_cast<void**>(out->extended_data), take);
                if (delivered < 0)
                    delivered = 0;
            }
        }
    }
    if (out)
        out->nb_samples = delivered;
}

int LMFFAudioResample::outputSamples() const
{
    std::lock_guard guard(m_lock);
    // Counts samples per channel that are ready to read; what the resampler holds internally is
    // not included.
    return m_context && m_fifo ? av_audio_fifo_size(m_fifo) : 0;
}
