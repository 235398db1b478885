// What every benchmark needs: running the ffmpeg program, a cache folder for inputs that are
// slow to make, and the inputs themselves.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// A cached input made by ffmpeg with the given arguments (output path appended); empty when
// ffmpeg fails. `valid` may reject a cached file (a wrong size, say).
inline std::string cachedInput(const std::string& name, std::vector<std::string> ffmpegArgs,
                               bool (*valid)(const std::filesystem::path&) = nullptr)
{
    const std::filesystem::path path = cacheFolder() / name;
    if (std::filesystem::exists(path) && (!valid || valid(path)))
        return path.string();
    const std::filesystem::path partial = cacheFolder() / (".partial-" + name);
    std::printf("making %s ...\n", path.c_str());
    std::vector<std::string> args {"ffmpeg", "-y", "-nostdin", "-loglevel", "error"};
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

// 60 s of 1280x720 H.264 at 30 fps with AAC stereo, shared by the decode and encode benchmarks.
inline std::string h264Clip720p60s()
{
    return cachedInput("decode_720p_60s.mp4",
                       {"-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=60", "-f", "lavfi", "-i",
                        "sine=f=440:r=48000:d=60", "-c:v", "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt",
                        "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2", "-f", "mp4"});
}

constexpr int kRawWidth = 1920, kRawHeight = 1080, kRawFrames = 120;

// 120 raw 1920x1080 RGBA frames, for the image benchmarks (nothing to decode on either side).
inline std::string rgbaFrames1080p()
{
    const std::string source = "testsrc2=s=" + std::to_string(kRawWidth) + "x" + std::to_string(kRawHeight) + ":r=30";
    const std::string path = cachedInput(
        "frames_1080p_rgba.raw",
        {"-f", "lavfi", "-i", source, "-frames:v", std::to_string(kRawFrames), "-pix_fmt", "rgba", "-f", "rawvideo"},
        [](const std::filesystem::path& p) {
            return std::filesystem::file_size(p) == uintmax_t(kRawWidth) * kRawHeight * 4 * kRawFrames;
        });
    if (path.empty())
        std::exit(1);
    return path;
}

// The peer side of the image benchmarks: "ffmpeg -f rawvideo ... -vf scale,eq -f null -" over
// the raw frames, one thread; answers frames per second, or 0 when ffmpeg fails.
inline double ffmpegScaleEqFps(const std::filesystem::path& raw, int outWidth, int outHeight)
{
    const std::string size = std::to_string(kRawWidth) + "x" + std::to_string(kRawHeight);
    const std::string filters = "scale=" + std::to_string(outWidth) + ":" + std::to_string(outHeight)
        + ",eq=contrast=1.2:brightness=0.05:saturation=1.3";
    const auto start = Clock::now();
    const int rc = run({"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-f", "rawvideo", "-pix_fmt",
                        "rgba", "-s", size, "-r", "30", "-i", raw.string(), "-filter_threads", "1", "-vf", filters,
                        "-f", "null", "-"});
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg failed (%d)\n", rc);
        return 0;
    }
    return kRawFrames / seconds;
}

} // namespace bench
