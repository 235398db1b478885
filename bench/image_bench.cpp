// Edited-frame speed of the filter layer: 120 decoded 1920x1080 YUV 4:2:0 frames (in memory)
// cropped, fitted into 720x480 and colour-adjusted (and the same with no edits), each rendered
// into a YUV 4:2:0 output frame as the writer takes it; beside ffmpeg's crop, scale, eq and pad
// on the same frames, counting only the edit (its start-up and frame reading measured apart).
// Prints milliseconds per frame of each and the ratio of times (target with edits: at most 1.5).
#include "ImageFilter/Image.h"

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using pf::image::Image;

constexpr int kWidth = bench::kRawWidth, kHeight = bench::kRawHeight, kFrames = bench::kRawFrames;
constexpr int kOutW = bench::kOutWidth, kOutH = bench::kOutHeight;

// The chain the movie image runs per frame: crop, move the crop's centre to the origin, fit
// into the output (aspect kept, centred), colour controls, over black, cropped to the output.
Image editChain(const Image& frame, bool edits)
{
    const QRectF crop = edits ? QRectF(96, 54, 1728, 972) : QRectF(0, 0, kWidth, kHeight);
    Image img = frame.cropped(crop).translated(-(crop.x() + crop.width() / 2), -(crop.y() + crop.height() / 2));
    const QRectF x = img.extent();
    const QRectF out(0, 0, kOutW, kOutH);
    const float k = std::max(float(x.width() / out.width()), float(x.height() / out.height()));
    const QRectF t((out.width() - x.width() / k) / 2, (out.height() - x.height() / k) / 2, x.width() / k,
                   x.height() / k);
    img = img.scaled(float(t.width() / x.width()), float(t.height() / x.height()))
              .translated(t.x() + t.width() / 2, t.y() + t.height() / 2);
    if (edits)
        img = img.colorControls(1.3f, 0.05f, 1.2f);
    return img.over(Image::withColor({0, 0, 0, 1})).cropped(out);
}

// Seconds per frame.
double runLayer(std::vector<unsigned char>& frames, bool edits)
{
    return bench::secondsPerRawFrame(frames, [&](AVFrame* frame, AVFrame* out) {
        editChain(Image::fromFrame(frame), edits).renderToFrame(out, QRectF(0, 0, kOutW, kOutH));
    });
}

} // namespace

int main()
{
    const std::filesystem::path raw = std::filesystem::path(bench::yuvFrames1080p());
    std::vector<unsigned char> frames = bench::readWhole(raw);
    runLayer(frames, true); // warm the scaler and the buffers
    double layerEdits = 1e9, layerPlain = 1e9;
    bench::FFmpegCost ffmpeg, ffmpegPlain;
    for (int round = 0; round < 3; ++round) {
        layerEdits = std::min(layerEdits, runLayer(frames, true));
        layerPlain = std::min(layerPlain, runLayer(frames, false));
    }
    ffmpeg = bench::ffmpegEditCost(raw, true);
    ffmpegPlain = bench::ffmpegEditCost(raw, false);
    std::printf("frames: %d decoded %dx%d YUV 4:2:0 into %dx%d YUV 4:2:0 (best of 3 runs, one thread each)\n", kFrames,
                kWidth, kHeight, kOutW, kOutH);
    std::printf("filter layer, crop + fit + colour controls: %7.3f ms/frame\n", layerEdits * 1e3);
    std::printf("filter layer, fit only:                     %7.3f ms/frame\n", layerPlain * 1e3);
    std::printf("ffmpeg crop + scale + eq + pad (edit alone): %6.3f ms/frame\n", ffmpeg.perFrame * 1e3);
    std::printf("ffmpeg scale + pad (edit alone):            %7.3f ms/frame\n", ffmpegPlain.perFrame * 1e3);
    std::printf("ffmpeg fixed cost (one-frame run):          %7.3f s\n", ffmpeg.fixed);
    if (ffmpeg.perFrame > 0)
        std::printf("time ratio layer with edits / ffmpeg: %.2f (target <= 1.5)\n", layerEdits / ffmpeg.perFrame);
    if (ffmpegPlain.perFrame > 0)
        std::printf("time ratio layer without edits / ffmpeg: %.2f\n", layerPlain / ffmpegPlain.perFrame);
    return 0;
}
