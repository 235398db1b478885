// Encode speed: a 60 s 1280x720 H.264/AAC clip decoded through the engine's medias, scaled
// and encoded through the engine's writer into an NTSC DVD program stream (MPEG-2 8 Mbit/s
// constant rate, AC-3 448 kb/s), beside the ffmpeg program with the same encoder settings
// ("-target ntsc-dvd -mbd rd -b:v 8000k -minrate 8000k -maxrate 8000k -bufsize 1835008",
// one encoder thread like the writer's). Prints both times and their ratio (target: at
// most 1.2).
// The rate options are given with ":v": -target sets "maxrate:v" 9000k and "minrate:v" 0,
// which win over the plain names, and ffmpeg would then encode at a variable 5 Mbit/s.
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMFFMediaStream.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::ntscTitleFormat;
using bench::run;

struct EngineResult {
    double seconds = 0;
    int frames = 0;
    bool ok = false;
};

EngineResult encodeWithEngine(const std::string& clip, const std::string& out)
{
    EngineResult result;
    const auto start = Clock::now();
    auto source = LMMediaSource::mediaWithPath(QString::fromStdString(clip));
    const auto medias = source->createMedias();
    std::shared_ptr<LMFFMedia> videoMedia;
    std::shared_ptr<LMFFMedia> audioMedia;
    for (const auto& m : medias) {
        if (m->hasVideo() && !videoMedia)
            videoMedia = m;
        else if (m->hasAudio() && !audioMedia)
            audioMedia = m;
    }
    if (!videoMedia || !audioMedia)
        return result;
    LMFFMovieFileOutput writer;
    writer.setPath(QString::fromStdString(out));
    writer.setMovieFormat(ntscTitleFormat());
    writer.openVideo();
    writer.openAudio();
    if (!writer.startOutput())
        return result;
    videoMedia->seek(0);
    audioMedia->seek(0);
    const auto vs = videoMedia->videoStream();
    const int rate = 44100;
    std::vector<float> audio;
    int64_t samples = 0;
    while (videoMedia->forwardStream(vs)) {
        if (!vs->hasFrame())
            continue;
        writer.writeVideoFrame(vs->frame());
        ++result.frames;
        // The sound that goes with the frames written so far.
        const int64_t target = int64_t(result.frames) * 1001 * rate / 30000;
        const int n = int(target - samples);
        if (n > 0) {
            audio.assign(size_t(n) * 2, 0.0f);
            audioMedia->readSample(audio.data(), n);
            writer.writeSample(audio.data(), n);
            samples = target;
        }
    }
    result.ok = writer.stopOutput();
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return result;
}

double encodeWithFFmpeg(const std::string& clip, const std::string& out)
{
    const auto start = Clock::now();
    const int rc = run({"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-threads", "1", "-target",
                        "ntsc-dvd", "-mbd", "rd", "-b:v", "8000k", "-minrate:v", "8000k", "-maxrate:v", "8000k",
                        "-bufsize:v", "1835008", out});
    if (rc != 0)
        std::fprintf(stderr, "ffmpeg failed (%d)\n", rc);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    const std::string clip = bench::h264Clip720p60s();
    if (clip.empty())
        return 1;
    const std::string engineOut = (bench::cacheFolder() / "encode_engine.dvd").string();
    const std::string ffmpegOut = (bench::cacheFolder() / "encode_ffmpeg.mpg").string();
    constexpr int kRuns = 2;
    double engineBest = 1e9;
    double ffmpegBest = 1e9;
    EngineResult last;
    for (int i = 0; i < kRuns; ++i) {
        last = encodeWithEngine(clip, engineOut);
        if (!last.ok) {
            std::fprintf(stderr, "the engine could not write %s\n", engineOut.c_str());
            return 1;
        }
        engineBest = std::min(engineBest, last.seconds);
        ffmpegBest = std::min(ffmpegBest, encodeWithFFmpeg(clip, ffmpegOut));
    }
    std::printf("clip: %s\n", clip.c_str());
    std::printf("engine: %d frames to %s (%.1f MB)\n", last.frames, engineOut.c_str(),
                double(std::filesystem::file_size(engineOut)) / 1e6);
    std::printf("engine decode+encode: %.3f s (best of %d)\n", engineBest, kRuns);
    std::printf("ffmpeg -target ntsc-dvd: %.3f s (best of %d, %.1f MB)\n", ffmpegBest, kRuns,
                double(std::filesystem::file_size(ffmpegOut)) / 1e6);
    const double ratio = engineBest / ffmpegBest;
    std::printf("ratio: %.3f (target <= 1.2) %s\n", ratio, ratio <= 1.2 ? "OK" : "SLOWER");
    return 0;
}
