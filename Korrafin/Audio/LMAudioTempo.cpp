#include "Korrafin/Audio/LMAudioTempo.h"

#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMLog.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
constexpr int kSampleRate = 44100;
constexpr int kFrameBytes = 8;
constexpr int kSlice = 1024;
// What one atempo instance accepts.
constexpr double kInstanceMin = 0.5;
constexpr double kInstanceMax = 100.0;

// Whether a unit rate needs any atempo instance; asked on every audio block, so it builds
// nothing.
bool changesTempo(float unitRate)
{
    const double u = unitRate;
    return std::isfinite(u) && u > 0 && std::fabs(u - 1.0) >= 1e-6;
}

// The atempo instances one unit rate needs.
std::vector<double> instancesFor(float unitRate)
{
    const double u = unitRate;
    if (!changesTempo(unitRate))
        return {};
    int count = 1;
    if (u < kInstanceMin)
        count = int(std::ceil(std::log(u) / std::log(kInstanceMin) - 1e-9));
    else if (u > kInstanceMax)
        count = int(std::ceil(std::log(u) / std::log(kInstanceMax) - 1e-9));
    const double each = std::clamp(std::pow(u, 1.0 / count), kInstanceMin, kInstanceMax);
    return std::vector<double>(size_t(count), each);
}
} // namespace

LMAudioTempo::LMAudioTempo() = default;

LMAudioTempo::~LMAudioTempo()
{
    std::lock_guard guard(m_lock);
    freeLocked();
}

void LMAudioTempo::splitRate(double rate, float* first, float* second)
{
    double r = rate;
    if (r < 0.01)
        r = 0.01;
    if (r >= 0.25 && r < 4.5) {
        *first = float(r);
        *second = 1.0f;
    } else {
        *first = *second = float(std::sqrt(r));
    }
}

void LMAudioTempo::setRates(float first, float second)
{
    std::lock_guard guard(m_lock);
    if (first == m_first && second == m_second)
        return;
    m_first = first;
    m_second = second;
    freeLocked();
}

float LMAudioTempo::firstRate() const
{
    std::lock_guard guard(m_lock);
    return m_first;
}

float LMAudioTempo::secondRate() const
{
    std::lock_guard guard(m_lock);
    return m_second;
}

bool LMAudioTempo::isIdentity() const
{
    std::lock_guard guard(m_lock);
    return !changesTempo(m_first) && !changesTempo(m_second);
}

void LMAudioTempo::reset()
{
    std::lock_guard guard(m_lock);
    freeLocked();
}

void LMAudioTempo::freeLocked()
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

bool LMAudioTempo::buildLocked()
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
        = avfilter_graph_create_filter(&m_source, avfilter_get_by_name("abuffer"), "in", args, nullptr, m_graph) >= 0
        && avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr, m_graph)
            >= 0;
    AVFilterContext* last = m_source;
    std::vector<double> chain = instancesFor(m_first);
    const std::vector<double> second = instancesFor(m_second);
    chain.insert(chain.end(), second.begin(), second.end());
    for (size_t i = 0; ok && i < chain.size(); ++i) {
        AVFilterContext* tempo = nullptr;
        const QByteArray option = "tempo=" + QByteArray::number(chain[i], 'g', 9);
        const QByteArray name = "atempo" + QByteArray::number(qulonglong(i));
        ok = avfilter_graph_create_filter(
                 &tempo, avfilter_get_by_name("atempo"), name.constData(), option.constData(), nullptr, m_graph)
                >= 0
            && avfilter_link(last, 0, tempo, 0) >= 0;
        last = tempo;
    }
    ok = ok && avfilter_link(last, 0, m_sink, 0) >= 0 && avfilter_graph_config(m_graph, nullptr) >= 0;
    if (!ok) {
        qCWarning(lcLMAudio) << "atempo graph failed";
        freeLocked();
    }
    return ok;
}

bool LMAudioTempo::process(void* bytes, int n, const Source& source)
{
    if (!bytes || n <= 0)
        return false;
    auto* out = static_cast<uint8_t*>(bytes);
    std::unique_lock guard(m_lock);
    if (!changesTempo(m_first) && !changesTempo(m_second)) {
        guard.unlock();
        for (int done = 0; done < n; done += kSlice)
            source(out + size_t(done) * kFrameBytes, std::min(kSlice, n - done));
        return true;
    }
    if (!buildLocked()) {
        std::memset(bytes, 0, size_t(n) * kFrameBytes);
        return false;
    }
    // Fast rates eat many slices per output block; the cap only guards against a filter that
    // stops answering.
    for (int pulls = 0; av_audio_fifo_size(m_output) < n && pulls < 1000; ++pulls) {
        m_inFrame->nb_samples = kSlice;
        m_inFrame->format = AV_SAMPLE_FMT_FLT;
        m_inFrame->sample_rate = kSampleRate;
        av_channel_layout_default(&m_inFrame->ch_layout, 2);
        if (av_frame_get_buffer(m_inFrame, 0) < 0)
            break;
        std::memset(m_inFrame->data[0], 0, size_t(kSlice) * kFrameBytes);
        source(m_inFrame->data[0], kSlice);
        m_inFrame->pts = m_pts;
        m_pts += kSlice;
        if (av_buffersrc_add_frame(m_source, m_inFrame) < 0) {
            av_frame_unref(m_inFrame);
            break;
        }
        while (av_buffersink_get_frame(m_sink, m_outFrame) >= 0) {
            if (m_outFrame->format == AV_SAMPLE_FMT_FLT)
                av_audio_fifo_write(m_output, reinterpret_cast<void**>(m_outFrame->data), m_outFrame->nb_samples);
            av_frame_unref(m_outFrame);
        }
    }
    const int got = std::max(0, av_audio_fifo_read(m_output, reinterpret_cast<void**>(&out), n));
    if (got < n)
        std::memset(out + size_t(got) * kFrameBytes, 0, size_t(n - got) * kFrameBytes);
    return got == n;
}
