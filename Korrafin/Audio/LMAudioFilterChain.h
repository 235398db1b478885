// A chain of libavfilter filters run offline on the playback format (44100 Hz stereo float):
// abuffer -> the filters -> abuffersink held to interleaved float stereo 44100 Hz. Every render
// gives exactly the frames asked for, pulling input in slices of at most 1024 frames. The
// speed units and the effect units both stand on it.
#pragma once

#include <QByteArray>

#include <functional>
#include <mutex>
#include <vector>

struct AVAudioFifo;
struct AVFilterContext;
struct AVFilterGraph;
struct AVFrame;

class LMAudioFilterChain {
public:
    // One filter: its libavfilter name and its option string.
    struct Filter {
        QByteArray name;
        QByteArray args;
        bool operator==(const Filter&) const = default;
    };
    // Fills n frames at bytes; the input side of the chain.
    using Source = std::function<void(void* bytes, int n)>;

    // Whole slices suit filters that change the speed (their output has no fixed tie to their
    // input); otherwise a render pulls only the frames it still lacks, so that a caller who
    // queued exactly its input never gets silence from a pull beyond it.
    explicit LMAudioFilterChain(bool wholeSlices = false);
    ~LMAudioFilterChain();
    LMAudioFilterChain(const LMAudioFilterChain&) = delete;
    LMAudioFilterChain& operator=(const LMAudioFilterChain&) = delete;

    // A different chain drops the built graph; the next render builds it anew.
    void setFilters(const std::vector<Filter>& filters);
    std::vector<Filter> filters() const;

    // Renders n frames into bytes. Without filters the source fills them directly. Answers
    // false (bytes zeroed) when the graph cannot be built.
    bool process(void* bytes, int n, const Source& source);
    // Drops what the filters hold (libavfilter has no reset: the graph is rebuilt).
    void reset();

private:
    bool buildLocked();
    void freeLocked();

    mutable std::mutex m_lock;
    std::vector<Filter> m_filters;
    AVFilterGraph* m_graph = nullptr;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    AVAudioFifo* m_output = nullptr;
    AVFrame* m_inFrame = nullptr;
    AVFrame* m_outFrame = nullptr;
    int64_t m_pts = 0;
    const bool m_wholeSlices;
};
