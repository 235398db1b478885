// The title road: a 1280x720 H.264/AAC clip (150 s unless a number of seconds is given)
// through the engine movie in export mode, with a crop and colour controls, fitted into an
// NTSC DVD stream (MPEG-2 8 Mbit/s constant rate, AC-3 448 kb/s) by the engine's writer, the
// way the transcoder drives it: frames asked for without waiting, drawn on the movie's decode
// queue into a pool of ten output frames, written with the sound by time. Beside it, the
// ffmpeg program with the same crop, eq, scale and encoder settings (one encoder thread, like
// the writer). Each side runs as its own child process, so wall time, CPU time and peak
// memory are its own; ffmpeg's start-up (the same command on a 0.1 s cut) is measured apart.
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Output/LMFFMovieFileOutput.h"

#include "BenchSupport.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <sys/resource.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

using bench::Clock;
using bench::measure;
using bench::ntscTitleFormat;
using bench::Usage;

constexpr int kOutW = 720, kOutH = 480;
constexpr int kPool = 10;
// The edits: a centred crop, then saturation 1.3, brightness +0.05, contrast 1.2.
constexpr int kCropX = 64, kCropY = 36, kCropW = 1152, kCropH = 648;
const char* const kEq = "eq=contrast=1.2:brightness=0.05:saturation=1.3";

std::string clipOf(int seconds)
{
    const std::string d = std::to_string(seconds);
    return bench::cachedInput("title_720p_" + d + "s.mp4",
                              {"-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=" + d, "-f", "lavfi", "-i",
                               "sine=f=440:r=48000:d=" + d, "-c:v", "libx264", "-preset", "veryfast", "-crf", "23",
                               "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac", "2", "-f", "mp4"});
}

// Output frames shared between the loop and the decode queue's drawing callbacks.
class FramePool {
public:
    FramePool()
    {
        for (int i = 0; i < kPool; ++i) {
            AVFrame* frame = av_frame_alloc();
            frame->width = kOutW;
            frame->height = kOutH;
            frame->format = AV_PIX_FMT_YUV420P;
            av_frame_get_buffer(frame, 32);
            m_free.push_back(frame);
        }
    }
    ~FramePool()
    {
        for (auto* list : {&m_free, &m_filled})
            for (AVFrame* f : *list)
                av_frame_free(&f);
    }
    AVFrame* takeFree()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_free.empty(); });
        AVFrame* f = m_free.front();
        m_free.pop_front();
        return f;
    }
    void putFilled(AVFrame* f)
    {
        std::lock_guard lock(m_mutex);
        m_filled.push_back(f);
        m_changed.notify_all();
    }
    void putFree(AVFrame* f)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(f);
        m_changed.notify_all();
    }
    // The oldest filled frame; waits up to 20 ms when asked to.
    AVFrame* takeFilled(bool wait)
    {
        std::unique_lock lock(m_mutex);
        if (wait)
            m_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return !m_filled.empty(); });
        if (m_filled.empty())
            return nullptr;
        AVFrame* f = m_filled.front();
        m_filled.pop_front();
        return f;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<AVFrame*> m_free;
    std::deque<AVFrame*> m_filled;
};

// The engine side, in the child process.
int engineRoad(const std::string& clip, const std::string& out)
{
    auto source = LMMediaSource::mediaWithPath(QString::fromStdString(clip));
    auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(source->createMedias());
    if (!movie->hasVideo() || !movie->hasAudio())
        return 2;
    const auto effector = movie->effector();
    effector->setCropRect(QRectF(kCropX, kCropY, kCropW, kCropH));
    effector->setOutputVideoSize(QSizeF(kOutW, kOutH));
    effector->setZoomType(1);
    effector->setSaturation(0.65f);
    effector->setBrightness(0.525f);
    effector->setContrast(0.3f);

    LMFFMovieFileOutput writer;
    writer.setPath(QString::fromStdString(out));
    writer.setMovieFormat(ntscTitleFormat());
    writer.openVideo();
    writer.openAudio();
    if (!writer.isVideoOpen() || !writer.isAudioOpen() || !writer.startOutput())
        return 3;

    movie->setDisableVideo(false);
    movie->setExportMovie(true);
    movie->setCopy_audio_stream(false);
    movie->setCopy_video_stream(false);
    movie->setCurrentTime(0);
    movie->flushOperation();

    FramePool pool;
    const fftime duration = movie->duration();
    constexpr int kChunk = 1024;
    constexpr int kRate = 44100;
    std::vector<float> chunk(size_t(kChunk) * 2);
    int64_t units = 0, samples = 0;
    int inFlight = 0;
    const QRectF outputRect(0, 0, kOutW, kOutH);
    while (true) {
        const fftime v = units * 1001 * 1000000 / 30000;
        const fftime a = samples * 1000000 / kRate;
        bool wrote = false;
        if (AVFrame* frame = pool.takeFilled(false)) {
            writer.writeVideoFrame(frame);
            pool.putFree(frame);
            --inFlight;
            wrote = true;
        }
        if (v >= duration && a >= duration) {
            if (inFlight == 0)
                break;
            if (AVFrame* frame = pool.takeFilled(true)) {
                writer.writeVideoFrame(frame);
                pool.putFree(frame);
                --inFlight;
            }
            continue;
        }
        if (v < duration && v <= a + 1000000) {
            if (inFlight < kPool) {
                ++inFlight;
                ++units;
                movie->decodeImageAtTime(
                    v,
                    [&pool, outputRect](const std::shared_ptr<LMMovieImageInterface>& image) {
                        AVFrame* frame = pool.takeFree();
                        image->currentEffectImage().renderToFrame(frame, outputRect);
                        pool.putFilled(frame);
                    },
                    false);
            } else if (!wrote) {
                if (AVFrame* frame = pool.takeFilled(true)) {
                    writer.writeVideoFrame(frame);
                    pool.putFree(frame);
                    --inFlight;
                }
            }
            continue;
        }
        movie->readSample(chunk.data(), 0, kChunk);
        writer.writeSample(chunk.data(), kChunk);
        samples += kChunk;
    }
    movie->flushOperation();
    return writer.stopOutput() ? 0 : 4;
}

std::vector<std::string> ffmpegArgs(const std::string& clip, const std::string& out, bool startUpOnly)
{
    const std::string filters = "crop=" + std::to_string(kCropW) + ":" + std::to_string(kCropH) + ":"
        + std::to_string(kCropX) + ":" + std::to_string(kCropY) + "," + kEq + ",scale=" + std::to_string(kOutW) + ":"
        + std::to_string(kOutH);
    std::vector<std::string> args {"ffmpeg", "-nostdin", "-loglevel", "error", "-y"};
    if (startUpOnly)
        args.insert(args.end(), {"-t", "0.1"});
    args.insert(args.end(), {"-i", clip, "-vf", filters, "-threads", "1", "-target", "ntsc-dvd", "-aspect", "16:9",
                             "-mbd", "rd", "-b:v", "8000k", "-minrate:v", "8000k", "-maxrate:v", "8000k",
                             "-bufsize:v", "1835008", "-c:a", "ac3", "-b:a", "448k", "-ar", "48000", out});
    return args;
}

void print(const char* name, const Usage& u)
{
    std::printf("%-22s wall %7.2f s   CPU %7.2f s   peak %7.1f MiB\n", name, u.wall, u.cpu, double(u.peakKiB) / 1024);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--engine-road") == 0)
        return engineRoad(argv[2], argv[3]);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
    const std::string clip = clipOf(seconds);
    if (clip.empty())
        return 1;
    const std::string engineOut = (bench::cacheFolder() / "title_engine.dvd").string();
    const std::string ffmpegOut = (bench::cacheFolder() / "title_ffmpeg.mpg").string();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    // warm the page cache
    measure(ffmpegArgs(clip, ffmpegOut, true));
    const Usage startUp = measure(ffmpegArgs(clip, ffmpegOut, true));
    const Usage engine = measure({self, "--engine-road", clip, engineOut});
    const Usage ffmpeg = measure(ffmpegArgs(clip, ffmpegOut, false));
    if (!engine.ok || !ffmpeg.ok)
        return 1;

    std::printf("clip: %s (%d s of 1280x720 H.264 + AAC), crop %dx%d+%d+%d, %s, into %dx%d NTSC DVD\n", clip.c_str(),
                seconds, kCropW, kCropH, kCropX, kCropY, kEq, kOutW, kOutH);
    print("engine title road:", engine);
    print("ffmpeg:", ffmpeg);
    print("ffmpeg start-up alone:", startUp);
    std::printf("ratio engine / ffmpeg: wall %.2f (target <= 1.0), CPU %.2f (target <= 1.1), peak memory %.2f\n",
                engine.wall / ffmpeg.wall, engine.cpu / ffmpeg.cpu, double(engine.peakKiB) / double(ffmpeg.peakKiB));
    const double w = ffmpeg.wall - startUp.wall, c = ffmpeg.cpu - startUp.cpu;
    if (w > 0 && c > 0)
        std::printf("ratio without ffmpeg's start-up: wall %.2f, CPU %.2f\n", engine.wall / w, engine.cpu / c);
    return 0;
}
