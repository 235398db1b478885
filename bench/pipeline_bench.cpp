// Edited-frame speed of the movie image itself: 1920x1080 RGBA frames read from a raw file
// into a movie image's own frame buffer and sent through its edit pipeline (crop, fit into
// 720x480, colour controls; and the same with no edits), beside "ffmpeg -f rawvideo ...
// -vf scale,eq -f null -" on the same file. A third run goes through a referenced image, as
// players and the transcoder do (the shared frame is copied first).
#include "Korrafin/Base/FFmpeg.h"
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include <QImage>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>

namespace {

using bench::Clock;

constexpr int kWidth = bench::kRawWidth, kHeight = bench::kRawHeight, kFrames = bench::kRawFrames;
constexpr int kOutW = 720, kOutH = 480;

enum class Mode { Edits, NoEdits, ReferencedEdits };

void configure(LMMovieImage& image, bool edits)
{
    image.setOriginSize(QSizeF(kWidth, kHeight));
    image.setOutputSize(QSizeF(kOutW, kOutH));
    image.setZoomType(2);
    if (edits) {
        image.setCropRect(QRectF(96, 54, 1728, 972));
        // colour controls saturation 1.3, brightness 0.05, contrast 1.2
        image.setSaturation(0.65f);
        image.setBrightness(0.525f);
        image.setContrast(0.3f);
    } else {
        image.setCropRect(QRectF(0, 0, kWidth, kHeight));
    }
}

double runPipeline(const std::filesystem::path& raw, Mode mode)
{
    std::FILE* f = std::fopen(raw.c_str(), "rb");
    if (!f)
        return 0;
    LMMovieImage image;
    configure(image, mode != Mode::NoEdits);
    image.alloc_cached_frame_image_buffer(kWidth, kHeight, AV_PIX_FMT_RGBA);
    const auto own = image.originFFImage();
    if (!own)
        return 0;
    AVFrame* frame = own->getFrame();
    QImage target(kOutW, kOutH, QImage::Format_RGBA8888_Premultiplied);
    uint64_t check = 0;
    bool complete = true;
    const auto start = Clock::now();
    for (int i = 0; i < kFrames && complete; ++i) {
        {
            std::lock_guard pixels(LMMovieImage::lockForFrameImage(own.get()));
            for (int y = 0; y < kHeight && complete; ++y)
                complete = std::fread(frame->data[0] + y * frame->linesize[0], 1, kWidth * 4, f) == size_t(kWidth) * 4;
        }
        if (mode == Mode::ReferencedEdits) {
            const auto referenced = image.getReferencedMovieImage();
            referenced->currentEffectImage().renderInto(target, QPointF(0, 0));
        } else {
            image.currentEffectImage().renderInto(target, QPointF(0, 0));
        }
        check += target.constScanLine(kOutH / 2)[kOutW * 2];
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::fclose(f);
    if (check == 0)
        std::printf("(all-black middle pixels)\n");
    return kFrames / seconds;
}

} // namespace

int main()
{
    const std::filesystem::path raw = std::filesystem::path(bench::rgbaFrames1080p());
    // warm the page cache and the scaler
    runPipeline(raw, Mode::Edits);
    bench::ffmpegScaleEqFps(raw, kOutW, kOutH);
    double edits = 0, plain = 0, referenced = 0, ffmpeg = 0;
    for (int round = 0; round < 3; ++round) {
        edits = std::max(edits, runPipeline(raw, Mode::Edits));
        plain = std::max(plain, runPipeline(raw, Mode::NoEdits));
        referenced = std::max(referenced, runPipeline(raw, Mode::ReferencedEdits));
        ffmpeg = std::max(ffmpeg, bench::ffmpegScaleEqFps(raw, kOutW, kOutH));
    }
    std::printf("frames: %d of %dx%d RGBA into %dx%d (best of 3, one thread each)\n", kFrames, kWidth, kHeight, kOutW,
                kOutH);
    std::printf("movie image, crop + fit + colour controls:        %8.1f fps\n", edits);
    std::printf("movie image, no edits:                            %8.1f fps\n", plain);
    std::printf("referenced movie image (frame copied), with edits: %7.1f fps\n", referenced);
    std::printf("ffmpeg scale + eq:                                %8.1f fps\n", ffmpeg);
    if (edits > 0 && ffmpeg > 0)
        std::printf("time ratio movie image with edits / ffmpeg: %.2f (target <= 1.5)\n", ffmpeg / edits);
    if (plain > 0 && ffmpeg > 0)
        std::printf("time ratio movie image without edits / ffmpeg: %.2f\n", ffmpeg / plain);
    if (referenced > 0 && ffmpeg > 0)
        std::printf("time ratio referenced image with edits / ffmpeg: %.2f\n", ffmpeg / referenced);
    return 0;
}
