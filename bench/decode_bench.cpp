// Decode speed: every frame and all sound of a 60 s 1280x720 H.264/AAC clip through the
// engine's medias, beside "ffmpeg -i clip -f null -" on the same clip. Prints both times
// and their ratio (target: at most 1.15).
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::run;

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
    const std::string path = bench::h264Clip720p60s();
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
