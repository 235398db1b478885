// Edited-frame speed: 1920x1080 RGBA frames read from a raw file, cropped, fitted into
// 720x480 and colour-adjusted through the image-filter layer (and the same with no edits),
// beside "ffmpeg -f rawvideo ... -vf scale,eq -f null -" on the same file. Prints frames per
// second of each and the ratio of times (target with edits: at most 1.5).
#include "ImageFilter/Image.h"

#include <QImage>

#include "BenchSupport.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

using bench::Clock;
using pf::image::Image;

constexpr int kWidth = bench::kRawWidth, kHeight = bench::kRawHeight, kFrames = bench::kRawFrames;
constexpr int kOutW = 720, kOutH = 480;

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

double runLayer(const std::filesystem::path& raw, bool edits)
{
    std::FILE* f = std::fopen(raw.c_str(), "rb");
    if (!f)
        return 0;
    const size_t frameBytes = size_t(kWidth) * kHeight * 4;
    std::vector<uchar> buffer(frameBytes);
    QImage target(kOutW, kOutH, QImage::Format_RGBA8888_Premultiplied);
    uint64_t check = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kFrames; ++i) {
        if (std::fread(buffer.data(), 1, frameBytes, f) != frameBytes)
            break;
        // decoded video is opaque: its RGBA bytes are used as they are
        const QImage frame(buffer.data(), kWidth, kHeight, kWidth * 4, QImage::Format_RGBX8888);
        editChain(Image::fromQImage(frame), edits).renderInto(target, QPointF(0, 0));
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
    runLayer(raw, true);
    bench::ffmpegScaleEqFps(raw, kOutW, kOutH);
    double layerEdits = 0, layerPlain = 0, ffmpeg = 0;
    for (int round = 0; round < 3; ++round) {
        layerEdits = std::max(layerEdits, runLayer(raw, true));
        layerPlain = std::max(layerPlain, runLayer(raw, false));
        ffmpeg = std::max(ffmpeg, bench::ffmpegScaleEqFps(raw, kOutW, kOutH));
    }
    std::printf("frames: %d of %dx%d RGBA into %dx%d (best of 3, one thread each)\n", kFrames, kWidth, kHeight, kOutW,
                kOutH);
    std::printf("filter layer, crop + fit + colour controls: %8.1f fps\n", layerEdits);
    std::printf("filter layer, no edits:                     %8.1f fps\n", layerPlain);
    std::printf("ffmpeg scale + eq:                          %8.1f fps\n", ffmpeg);
    if (layerEdits > 0 && ffmpeg > 0)
        std::printf("time ratio layer with edits / ffmpeg: %.2f (target <= 1.5)\n", ffmpeg / layerEdits);
    if (layerPlain > 0 && ffmpeg > 0)
        std::printf("time ratio layer without edits / ffmpeg: %.2f\n", ffmpeg / layerPlain);
    return 0;
}
