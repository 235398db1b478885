// Decode speed: every frame and all sound of a 60 s 1280x720 H.264/AAC clip through the
// engine's medias, beside "ffmpeg -i clip -f null -" on the same clip. Prints both times
// and their ratio (target: at most 1.15), and the time of a seek with the frame it answers,
// on the same clip (the common seek road: a container with good times).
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

// Seeks forward and back over the clip, each followed by the frame for its time, as the
// preview asks when the playhead moves: seconds per seek.
double seekWithEngine(const std::string& path)
{
    auto source = LMMediaSource::mediaWithPath(QString::fromStdString(path));
    const auto medias = source->createMedias();
    if (medias.empty() || !medias.front()->videoStream())
        return 0;
    const auto& media = medias.front();
    constexpr int kSeeks = 40;
    const auto start = Clock::now();
    for (int i = 0; i < kSeeks; ++i) {
        // 0.7 s on each time, alternately 20 s further and back (keyframes lie up to 8 s apart).
        const fftime t = fftime(i) * 700000 + (i % 2 ? 0 : 20000000);
        media->seek(t);
        media->videoFrameImageAtTime(t);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / kSeeks;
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
    double seekBest = 1e9;
    EngineResult last;
    for (int i = 0; i < kRuns; ++i) {
        last = decodeWithEngine(path);
        engineBest = std::min(engineBest, last.seconds);
        ffmpegBest = std::min(ffmpegBest, decodeWithFFmpeg(path));
        seekBest = std::min(seekBest, seekWithEngine(path));
    }
    std::printf("clip: %s\n", path.c_str());
    std::printf("engine: %d video frames, %lld audio sample frames at 44.1 kHz\n", last.frames,
                static_cast<long long>(last.samples));
    std::printf("engine decode: %.3f s (best of %d)\n", engineBest, kRuns);
    std::printf("ffmpeg -f null: %.3f s (best of %d)\n", ffmpegBest, kRuns);
    const double ratio = engineBest / ffmpegBest;
    std::printf("ratio: %.3f (target <= 1.15) %s\n", ratio, ratio <= 1.15 ? "OK" : "SLOWER");
    std::printf("engine seek and frame: %.1f ms a seek (best of %d)\n", seekBest * 1000, kRuns);
    return 0;
}
