// Decode speed: every frame and all sound of a 60 s 1280x720 H.264/AAC clip through the
// engine's medias, beside "ffmpeg -i clip -f null -" on the same clip. Prints both times
// and their ratio (target: at most 1.15).
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

int run(const std::vector<std::string>& args)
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

std::filesystem::path cacheFolder()
{
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg) : std::filesystem::temp_directory_path();
    std::filesystem::path folder = base / "plenwick-bench";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string clipPath()
{
    const std::filesystem::path clip = cacheFolder() / "decode_720p_60s.mp4";
    if (std::filesystem::exists(clip))
        return clip.string();
    const std::filesystem::path partial = cacheFolder() / "decode_720p_60s.partial.mp4";
    std::printf("making %s ...\n", clip.c_str());
    const int rc = run({"ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-f", "lavfi", "-i",
                        "testsrc2=s=1280x720:r=30:d=60", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=60", "-c:v",
                        "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a",
                        "128k", "-ac", "2", partial.string()});
    if (rc != 0) {
        std::fprintf(stderr, "ffmpeg could not make the clip (%d)\n", rc);
        return {};
    }
    std::filesystem::rename(partial, clip);
    return clip.string();
}

struct EngineResult {
    double seconds = 0;
    int frames = 0;
    int64_t samples = 0;
};

EngineResult decodeWithEngine(const std::string& path)
{
    EngineResult result;
    const auto start = Clock::now();
    auto source = LMMediaSource::mediaWithPath(QString::fromStdString(path));
    const auto medias = source->createMedias();
    for (const auto& media : medias) {
        media->seek(0);
        if (auto vs = media->videoStream()) {
            while (media->forwardStream(vs))
                result.frames += vs->hasFrame() ? 1 : 0;
        } else if (auto as = media->audioStream()) {
            constexpr int kBlock = 2048;
            std::vector<float> block(size_t(2) * kBlock);
            const int64_t total = media->duration() * 44100 / 1000000 + 2 * kBlock;
            for (int64_t done = 0; done < total; done += kBlock) {
                std::fill(block.begin(), block.end(), 0.0f);
                media->readSample(block.data(), kBlock);
            }
            result.samples = as->audio_sync_frame();
        }
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

double decodeWithFFmpeg(const std::string& path)
{
    const auto start = Clock::now();
    const int rc = run({"ffmpeg", "-nostdin", "-loglevel", "error", "-i", path, "-f", "null", "-"});
    if (rc != 0)
        std::fprintf(stderr, "ffmpeg failed (%d)\n", rc);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    const std::string path = clipPath();
    if (path.empty())
        return 1;
    constexpr int kRuns = 3;
    double engineBest = 1e9;
    double ffmpegBest = 1e9;
    EngineResult last;
    for (int i = 0; i < kRuns; ++i) {
        last = decodeWithEngine(path);
        engineBest = std::min(engineBest, last.seconds);
        ffmpegBest = std::min(ffmpegBest, decodeWithFFmpeg(path));
    }
    std::printf("clip: %s\n", path.c_str());
    std::printf("engine: %d video frames, %lld audio sample frames at 44.1 kHz\n", last.frames,
                static_cast<long long>(last.samples));
    std::printf("engine decode: %.3f s (best of %d)\n", engineBest, kRuns);
    std::printf("ffmpeg -f null: %.3f s (best of %d)\n", ffmpegBest, kRuns);
    const double ratio = engineBest / ffmpegBest;
    std::printf("ratio: %.3f (target <= 1.15) %s\n", ratio, ratio <= 1.15 ? "OK" : "SLOWER");
    return 0;
}
