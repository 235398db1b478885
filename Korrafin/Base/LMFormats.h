// The engine's time and the small format records that cross between the engine, its file
// writer and the application.
#pragma once

#include <cstdint>
#include <optional>
#include <set>

// Microseconds; INT64_MIN (FFmpeg's no-timestamp value) means no time.
using fftime = int64_t;
inline constexpr fftime kLMNoTime = INT64_MIN;

// Settings with which a file is encoded. Field order is part of the interface.
struct LMFFMovieFileOutputFormat {
    int32_t width = 0;
    int32_t height = 0;
    int32_t video_codec = 0;
    int32_t video_bitrate = 0;
    int32_t framerate = 0;
    int32_t frameTime = 0;
    float aspect = 0;
    uint64_t channel_layout = 0;
    int32_t sample_rate = 0;
    int32_t audio_codec = 0;
    int32_t audio_bitrate = 0;

    bool operator==(const LMFFMovieFileOutputFormat&) const = default;
};

struct LMFFAudioFormat {
    int32_t sample_fmt = 0;
    uint64_t channel_layout = 0;
    int32_t sample_rate = 0;
};

struct LMFFVideoFormat {
    int32_t pix_fmt = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A set of stream indexes; nil (no value) means "all" where a selection is asked for.
using LMIndexSet = std::optional<std::set<int64_t>>;
