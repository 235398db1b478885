// What every benchmark needs: running the ffmpeg program, a cache folder for inputs that are
// slow to make, and the inputs themselves.
#pragma once

#include "Korrafin/Base/LMFunctions.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/frame.h>
}

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

using Clock = std::chrono::steady_clock;

// Runs a program found on PATH with an argument list; answers its exit code, or -1.
inline int run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// $XDG_CACHE_HOME/plenwick-bench, or the temporary folder's.
inline std::filesystem::path cacheFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg) : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / "plenwick-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

// CPU time of this process, in seconds.
inline double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// <prefix>001.jpg, <prefix>002.jpg, ...
inline std::string testPhotoName(const char* prefix, int index)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%03d.jpg", prefix, index);
    return name;
}

// count JPEGs of ffmpeg's test pattern at the size, made once into the cache folder.
inline std::filesystem::path testPhotos(
    const std::string& folderName, const char* prefix, int count, int width, int height)
{
    const std::filesystem::path folder = cacheFolder() / folderName;
    bool complete = true;
    for (int i = 1; i <= count; ++i)
        complete = complete && std::filesystem::exists(folder / testPhotoName(prefix, i));
    if (complete)
        return folder;
    std::filesystem::create_directories(folder);
    std::printf("making %d photos in %s ...\n", count, folder.c_str());
    const int rc = run({ "ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
        "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=1", "-frames:v",
        std::to_string(count), "-q:v", "3", (folder / (std::string(prefix) + "%03d.jpg")).string() });
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg could not make the photos (%d)\n", rc);
        std::exit(1);
    }
    return folder;
}

// A cached input made by ffmpeg with the given arguments (output path appended); empty when
// ffmpeg fails. `valid` may reject a cached file (a wrong size, say).
inline std::string cachedInput(
    const std::string& name, std::vector<std::string> ffmpegArgs, bool (*valid)(const std::filesystem::path&) = nullptr)
{
    const std::filesystem::path path = cacheFolder() / name;
    if (std::filesystem::exists(path) && (!valid || valid(path)))
        return path.string();
    const std::filesystem::path partial = cacheFolder() / (".partial-" + name);
    std::printf("making %s ...\n", path.c_str());
    std::vector<std::string> args { "ffmpeg", "-y", "-nostdin", "-loglevel", "error" };
    args.insert(args.end(), ffmpegArgs.begin(), ffmpegArgs.end());
    args.push_back(partial.string());
    const int rc = run(args);
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg could not make %s (%d)\n", name.c_str(), rc);
        return {};
    }
    std::filesystem::rename(partial, path);
    return path.string();
}

// A 1280x720 H.264 title of the given length at 30 fps with AAC stereo, as the production benchmarks use.
inline std::string titleClip720p(int seconds)
{
    const std::string d = std::to_string(seconds);
    return cachedInput("title_720p_" + d + "s.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=" + d, "-f", "lavfi", "-i", "sine=f=440:r=48000:d=" + d,
            "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
            "128k", "-ac", "2", "-f", "mp4" });
}

// 15 s of 1280x720 H.264 for a menu's background video.
inline std::string backgroundVideo720p()
{
    return cachedInput("production_background_720p_15s.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=15", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=15", "-c:v",
            "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac",
            "2", "-f", "mp4" });
}

// 60 s of 1280x720 H.264 at 30 fps with AAC stereo, shared by the decode and encode benchmarks.
inline std::string h264Clip720p60s()
{
    return cachedInput("decode_720p_60s.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=60", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=60", "-c:v",
            "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac",
            "2", "-f", "mp4" });
}

constexpr int kRawWidth = 1920, kRawHeight = 1080, kRawFrames = 120;

// 120 decoded 1920x1080 YUV 4:2:0 frames, as a decoder hands them out, for the image
// benchmarks (nothing to decode on either side).
inline std::string yuvFrames1080p()
{
    const std::string source = "testsrc2=s=" + std::to_string(kRawWidth) + "x" + std::to_string(kRawHeight) + ":r=30";
    const std::string path = cachedInput("frames_1080p_yuv420p.raw",
        { "-f", "lavfi", "-i", source, "-frames:v", std::to_string(kRawFrames), "-pix_fmt", "yuv420p", "-f",
            "rawvideo" },
        [](const std::filesystem::path& p) {
            return std::filesystem::file_size(p) == uintmax_t(kRawWidth) * kRawHeight * 3 / 2 * kRawFrames;
        });
    if (path.empty())
        std::exit(1);
    return path;
}

// A whole file in memory, read before any timing starts.
inline std::vector<unsigned char> readWhole(const std::filesystem::path& path)
{
    std::vector<unsigned char> bytes(std::filesystem::file_size(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    const size_t got = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    if (f)
        std::fclose(f);
    if (got != bytes.size())
        std::exit(1);
    return bytes;
}

// Frame `index` of the raw YUV frames in memory, as a decoder's reference-counted frame
// (sharing the bytes, so a reference of it copies nothing).
inline AVFrame* yuvFrameOver(std::vector<unsigned char>& bytes, int index)
{
    const size_t frameBytes = size_t(kRawWidth) * kRawHeight * 3 / 2;
    unsigned char* base = bytes.data() + frameBytes * size_t(index);
    AVFrame* frame = av_frame_alloc();
    frame->width = kRawWidth;
    frame->height = kRawHeight;
    frame->format = 0; // AV_PIX_FMT_YUV420P
    frame->buf[0] = av_buffer_create(
        base, int(frameBytes), [](void*, uint8_t*) {}, nullptr, AV_BUFFER_FLAG_READONLY);
    frame->data[0] = base;
    frame->data[1] = base + kRawWidth * kRawHeight;
    frame->data[2] = frame->data[1] + kRawWidth * kRawHeight / 4;
    frame->linesize[0] = kRawWidth;
    frame->linesize[1] = frame->linesize[2] = kRawWidth / 2;
    return frame;
}

// The NTSC DVD title the encode and title benchmarks write: 720x480 16:9 MPEG-2 at 8 Mbit/s,
// AC-3 448 kb/s at 48 kHz.
inline LMFFMovieFileOutputFormat ntscTitleFormat()
{
    LMFFMovieFileOutputFormat f = lm_get_default_movie_file_ouput_format();
    f.width = 720;
    f.height = 480;
    f.video_codec = lm_get_codec_id_by_name(QStringLiteral("mpeg2"));
    f.video_bitrate = 8000000;
    f.framerate = 30000;
    f.frameTime = 1001;
    f.aspect = 16.0f / 9.0f;
    f.sample_rate = 48000;
    f.audio_codec = lm_get_codec_id_by_name(QStringLiteral("ac3"));
    f.audio_bitrate = 448000;
    return f;
}

// An output frame of the benchmarks' size in YUV 4:2:0, what the writer's encoder takes.
inline AVFrame* outputFrame()
{
    AVFrame* frame = av_frame_alloc();
    frame->width = 720;
    frame->height = 480;
    frame->format = 0; // AV_PIX_FMT_YUV420P
    if (av_frame_get_buffer(frame, 32) < 0)
        std::exit(1);
    return frame;
}

// The image benchmarks' edit: a crop of 1728x972 at (96, 54) fitted into 720x480 (720x405
// between black bars) with saturation 1.3, brightness +0.05 and contrast 1.2; without edits
// the whole frame is fitted alone.
constexpr int kOutWidth = 720, kOutHeight = 480;

// Seconds per frame of `render(frame, out)` over every raw frame in memory, each drawn into one
// output frame (whose middle pixels are summed, so that the work cannot be left out).
template <class Render> double secondsPerRawFrame(std::vector<unsigned char>& frames, Render render)
{
    AVFrame* out = outputFrame();
    uint64_t check = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kRawFrames; ++i) {
        AVFrame* frame = yuvFrameOver(frames, i);
        render(frame, out);
        av_frame_free(&frame);
        check += out->data[0][out->linesize[0] * kOutHeight / 2 + kOutWidth / 2];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    av_frame_free(&out);
    if (check == 0)
        std::printf("(all-black middle pixels)\n");
    return seconds / kRawFrames;
}

struct FFmpegCost {
    double perFrame = 0; // seconds of the edit alone
    double fixed = 0; // seconds of a one-frame run: start-up, set-up, one frame
};

// The peer side of the image benchmarks: ffmpeg, one thread, over the raw YUV frames (read
// five times over) into the null muxer, its result in the pixel format given. Reading the frames and starting up cost the same with a
// null filter, so the edit's own cost per frame is (filtered run - null-filter run) / frames,
// each run the best of three; the fixed cost is measured apart, with one frame.
inline FFmpegCost ffmpegEditCost(const std::filesystem::path& raw, bool edits, const char* pixelFormat = "yuv420p")
{
    constexpr int kLoops = 5;
    const std::string size = std::to_string(kRawWidth) + "x" + std::to_string(kRawHeight);
    const std::string filters = edits
        ? "crop=1728:972:96:54,scale=720:405,eq=contrast=1.2:brightness=0.05:saturation=1.3,pad=720:480:0:37"
        : "scale=720:405,pad=720:480:0:37";
    auto seconds = [&](const std::string& vf, int frames) {
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            const auto start = Clock::now();
            const int rc = run({ "ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-stream_loop",
                std::to_string(kLoops - 1), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-r", "30", "-i",
                raw.string(), "-filter_threads", "1", "-vf", vf, "-frames:v", std::to_string(frames), "-pix_fmt",
                pixelFormat, "-f", "null", "-" });
            if (rc != 0) {
                std::fprintf(stderr, "ffmpeg failed (%d)\n", rc);
                return 0.0;
            }
            best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
        }
        return best;
    };
    FFmpegCost cost;
    const int frames = kRawFrames * kLoops;
    // The null filter's run keeps YUV: an RGBA frame's conversion counts as part of the edit.
    const std::string null = "null,format=yuv420p";
    cost.perFrame = std::max(0.0, seconds(filters + ",format=" + pixelFormat, frames) - seconds(null, frames)) / frames;
    cost.fixed = seconds(filters, 1);
    return cost;
}

// A child run to its end: its own wall time, CPU time and peak memory.
struct Usage {
    double wall = 0, cpu = 0;
    long peakKiB = 0;
    bool ok = false;
};

inline Usage measure(const std::vector<std::string>& args)
{
    Usage u;
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return u;
    int status = 0;
    rusage ru {};
    if (wait4(pid, &status, 0, &ru) < 0)
        return u;
    u.wall = std::chrono::duration<double>(Clock::now() - start).count();
    u.cpu = double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    u.peakKiB = ru.ru_maxrss;
    u.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!u.ok)
        std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    return u;
}

// The ffmpeg program's start-up alone: one null frame into the null muxer.
inline Usage ffmpegStartup()
{
    return measure({ "ffmpeg", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i", "nullsrc", "-frames:v", "1", "-f",
        "null", "-" });
}

// Seconds since a moment of the benchmarks' clock.
inline double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The ffmpeg program's slideshow of the photos <prefix>001.jpg ... at 720x480 29.97 fps: each
// looped for `shown` seconds (decoded once a second, as ours decodes each photo once), cross-faded
// into the next for `fade` seconds with xfade. Appends the inputs to `args` and answers the filter
// graph, whose output is labelled "out".
inline std::string xfadeSlideshow(std::vector<std::string>& args, const std::filesystem::path& photos,
    const char* prefix, int count, double shown, double fade)
{
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", shown);
    for (int i = 1; i <= count; ++i)
        args.insert(args.end(),
            { "-loop", "1", "-framerate", "1", "-t", number, "-i", (photos / testPhotoName(prefix, i)).string() });
    std::string graph;
    for (int i = 0; i < count; ++i)
        graph += "[" + std::to_string(i) + ":v]scale=720:480,setsar=1,fps=30000/1001,format=yuv420p[v"
            + std::to_string(i) + "];";
    std::string last = "v0";
    for (int i = 1; i < count; ++i) {
        std::snprintf(number, sizeof number, "%.3f", i * (shown - fade));
        const std::string out = i == count - 1 ? "out" : "x" + std::to_string(i);
        char step[32];
        std::snprintf(step, sizeof step, "%.3f", fade);
        graph += "[" + last + "][v" + std::to_string(i) + "]xfade=transition=fade:duration=" + step
            + ":offset=" + number + "[" + out + "]" + (i == count - 1 ? "" : ";");
        last = out;
    }
    return graph;
}

} // namespace bench
