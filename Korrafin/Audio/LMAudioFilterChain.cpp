/*
 * Streams audio through a chain of libavfilter filters. A render builds the graph if none exists,
 * pulls input from the caller's source, pushes it through the filters and collects their output in
 * a FIFO, from which the request is served. Output beyond the request stays there for the next
 * render. One mutex covers the filter list, graph, FIFO and timestamps; methods ending in Locked
 * expect it to be held.
 */
#include "Korrafin/Audio/LMAudioFilterChain.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace {
constexpr int kSampleRate = 44100;
// Two channels of 4-byte float.
constexpr int kFrameBytes = 8;
constexpr int kSlice = 1024;
// Filters that hold input back eat several slices before their first output; the cap only
// guards against a filter that stops answering.
constexpr int kMaxPulls = 1000;
} // namespace

LMAudioFilterChain::LMAudioFilterChain(bool wholeSlices)
    : m_wholeSlices(wholeSlices)
{
}

LMAudioFilterChain::~LMAudioFilterChain()
{
    std::lock_guard guard(m_lock);
    freeLocked();
}

// An equal list keeps the graph and the audio inside it; a different one also discards output
// already queued.
void LMAudioFilterChain::setFilters(const std::vector<Filter>& filters)
{
    std::lock_guard guard(m_lock);
    if (filters == m_filters)
        return;
    m_filters = filters;
    freeLocked();
}

std::vector<LMAudioFilterChain::Filter> LMAudioFilterChain::filters() const
{
    std::lock_guard guard(m_lock);
    return m_filters;
}

void LMAudioFilterChain::reset()
{
    std::lock_guard guard(m_lock);
    freeLocked();
}

// Also cleans up after a partial build. Freeing the graph frees its filter contexts, so m_source
// and m_sink are merely cleared. The null m_graph makes buildLocked() start afresh, with
// timestamps from 0.
void LMAudioFilterChain::freeLocked()
{
    avfilter_graph_free(&m_graph);
    m_source = m_sink = nullptr;
    if (m_output) {
        av_audio_fifo_free(m_output);
        m_output = nullptr;
    }
    av_frame_free(&m_inFrame);
    av_frame_free(&m_outFrame);
    m_pts = 0;
}

bool LMAudioFilterChain::buildLocked()
{
    if (m_graph)
        return true;
    m_graph = avfilter_graph_alloc();
    m_output = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLT, 2, kSlice * 4);
    m_inFrame = av_frame_alloc();
    m_outFrame = av_frame_alloc();
    if (!m_graph || !m_output || !m_inFrame || !m_outFrame) {
        freeLocked();
        return false;
    }
    const char* args = "sample_rate=44100:sample_fmt=flt:channel_layout=stereo:time_base=1/44100";
    bool ok
        = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in", args, nullptr, m_graph) >= 0;
    // Filters such as the biquads work planar; the sink converts back to the playback format.
    m_sink = ok ? avfilter_graph_alloc_filter(m_graph, avfilter_get_by_name("abuffersink"), "out") : nullptr;
    // The sink is allocated but not yet initialised, because its format options must be set before
    // avfilter_init_str().
    if (m_sink) {
        const AVSampleFormat formats[] = { AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_NONE };
        const int rates[] = { kSampleRate, -1 };
        ok = av_opt_set_int_list(m_sink, "sample_fmts", formats, AV_SAMPLE_FMT_NONE, AV_OPT_SEARCH_CHILDREN) >= 0
            && av_opt_set_int_list(m_sink, "sample_rates", rates, -1, AV_OPT_SEARCH_CHILDREN) >= 0
            && av_opt_set(m_sink, "ch_layouts", "stereo", AV_OPT_SEARCH_CHILDREN) >= 0
            && avfilter_init_str(m_sink, nullptr) >= 0;
    } else {
        ok = false;
    }
    AVFilterContext* last = m_source;
    for (size_t i = 0; ok && i < m_filters.size(); ++i) {
        AVFilterContext* filter = nullptr;
        // The index keeps instance names distinct when a filter occurs twice: two "atempo" entries
        // become atempo0 and atempo1.
        const QByteArray name = m_filters[i].name + QByteArray::number(qulonglong(i));
        const AVFilter* kind = avfilter_get_by_name(m_filters[i].name.constData());
        ok = kind
            && avfilter_graph_create_filter(
                   &filter, kind, name.constData(), m_filters[i].args.constData(), nullptr, m_graph)
                >= 0
            && avfilter_link(last, 0, filter, 0) >= 0;
        if (!ok)
            qCWarning(lcLMAudio) << "audio filter failed" << m_filters[i].name << m_filters[i].args;
        last = filter;
    }
    ok = ok && avfilter_link(last, 0, m_sink, 0) >= 0 && avfilter_graph_config(m_graph, nullptr) >= 0;
    if (!ok) {
        qCWarning(lcLMAudio) << "audio filter graph failed";
        freeLocked();
    }
    return ok;
}

bool LMAudioFilterChain::process(void* bytes, int n, const Source& source)
{
    if (!bytes || n <= 0)
        return false;
    auto* out = static_cast<uint8_t*>(bytes);
    std::unique_lock guard(m_lock);
    if (m_filters.empty()) {
        // The source runs unlocked here, in slices: n = 2500 gives 1024, 1024 and 452. On the
        // filtered path it runs with the lock held, so there it must not call back into this
        // chain.
        guard.unlock();
        for (int done = 0; done < n; done += kSlice)
            source(out + size_t(done) * kFrameBytes, std::min(kSlice, n - done));
        return true;
    }
    if (!buildLocked()) {
        std::memset(bytes, 0, size_t(n) * kFrameBytes);
        return false;
    }
    for (int pulls = 0; av_audio_fifo_size(m_output) < n && pulls < kMaxPulls; ++pulls) {
        // Without whole slices, n = 1500 and an empty FIFO pull 1024 frames, then 476 if the
        // filters returned all 1024.
        const int slice = m_wholeSlices ? kSlice : std::min(kSlice, n - av_audio_fifo_size(m_output));
        m_inFrame->nb_samples = slice;
        m_inFrame->format = AV_SAMPLE_FMT_FLT;
        m_inFrame->sample_rate = kSampleRate;
        av_channel_layout_default(&m_inFrame->ch_layout, 2);
        if (av_frame_get_buffer(m_inFrame, 0) < 0)
            break;
        std::memset(m_inFrame->data[0], 0, size_t(slice) * kFrameBytes);
        source(m_inFrame->data[0], slice);
        m_inFrame->pts = m_pts;
        m_pts += slice;
        // On success the graph takes over the buffer and leaves m_inFrame blank for the next pull;
        // on failure it is still ours to release.
        if (av_buffersrc_add_frame(m_source, m_inFrame) < 0) {
            av_frame_unref(m_inFrame);
            break;
        }
        // One slice may yield no output frame or several, so the sink is drained until it has none
        // ready.
        while (av_buffersink_get_frame(m_sink, m_outFrame) >= 0) {
            if (m_outFrame->format == AV_SAMPLE_FMT_FLT)
                av_audio_fifo_write(m_output, reinterpret_cast<void**>(m_outFrame->data), m_outFrame->nb_samples);
            av_frame_unref(m_outFrame);
        }
    }
    const int got = std::max(0, av_audio_fifo_read(m_output, reinterpret_cast<void**>(&out), n));
    if (got < n)
        std::memset(out + size_t(got) * kFrameBytes, 0, size_t(n - got) * kFrameBytes);
    // False also marks a short render: the first `got` frames are real audio, the rest silence.
    return got == n;
}
