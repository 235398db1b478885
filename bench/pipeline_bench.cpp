// Edited-frame speed of the movie image: 120 decoded 1920x1080 YUV 4:2:0 frames (in memory,
// reference-counted as a decoder's) taken into the movie's cached image, handed out as a
// referenced image and its edited picture (crop, fit into 720x480, colour controls; and the
// fit alone) rendered into a YUV 4:2:0 output frame as the writer takes it. Two roads: export
// (the decoder's frame kept as it is) and preview (converted into the image's RGBA buffer first,
// as players see it); and the video sheet's preview, the preview road's picture rendered into
// RGBA. Beside ffmpeg's crop, scale, eq and pad on the same frames (into YUV, and into RGBA for
// the sheet), counting only the edit (its start-up and frame reading measured apart).
#include "Korrafin/Media/LMFFImage.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "BenchSupport.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

constexpr int kWidth = bench::kRawWidth, kHeight = bench::kRawHeight, kFrames = bench::kRawFrames;
constexpr int kOutW = bench::kOutWidth, kOutH = bench::kOutHeight;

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

// Seconds per frame.
double runPipeline(std::vector<unsigned char>& frames, bool edits, bool exporting)
{
    LMMovieImage cached;
    configure(cached, edits);
    return bench::secondsPerRawFrame(frames, [&](AVFrame* frame, AVFrame* out) {
        const auto decoded = LMFFImage::imageWithFrame(frame);
        if (exporting)
            cached.cache_frame_image_reference(decoded);
        else
            cached.cache_frame_image_from_ffimage(decoded);
        cached.getReferencedMovieImage()->currentEffectImage().renderToFrame(out, QRectF(0, 0, kOutW, kOutH));
    });
}

// The video sheet's preview of an edited frame: the player's image (converted into its RGBA
// buffer) rendered into RGBA pixels at the output size, as the view draws it.
double runSheetPreview(std::vector<unsigned char>& frames)
{
    LMMovieImage cached;
    configure(cached, true);
    QImage shown(kOutW, kOutH, QImage::Format_RGBA8888_Premultiplied);
    return bench::secondsPerRawFrame(frames, [&](AVFrame* frame, AVFrame* out) {
        cached.cache_frame_image_from_ffimage(LMFFImage::imageWithFrame(frame));
        cached.getReferencedMovieImage()->currentEffectImage().renderInto(shown, QPointF(0, 0));
        out->data[0][out->linesize[0] * kOutH / 2 + kOutW / 2] = shown.constScanLine(kOutH / 2)[2 * kOutW];
    });
}

} // namespace

int main()
{
    const std::filesystem::path raw = std::filesystem::path(bench::yuvFrames1080p());
    std::vector<unsigned char> frames = bench::readWhole(raw);
    runPipeline(frames, true, true); // warm the scaler and the buffers
    double exportEdits = 1e9, exportPlain = 1e9, previewEdits = 1e9, sheetPreview = 1e9;
    bench::FFmpegCost ffmpeg, ffmpegPlain;
    for (int round = 0; round < 3; ++round) {
        exportEdits = std::min(exportEdits, runPipeline(frames, true, true));
        exportPlain = std::min(exportPlain, runPipeline(frames, false, true));
        previewEdits = std::min(previewEdits, runPipeline(frames, true, false));
        sheetPreview = std::min(sheetPreview, runSheetPreview(frames));
    }
    const bench::FFmpegCost ffmpegRgba = bench::ffmpegEditCost(raw, true, "rgba");
    ffmpeg = bench::ffmpegEditCost(raw, true);
    ffmpegPlain = bench::ffmpegEditCost(raw, false);
    std::printf("frames: %d decoded %dx%d YUV 4:2:0 into %dx%d YUV 4:2:0 (best of 3 runs, one thread each)\n", kFrames,
                kWidth, kHeight, kOutW, kOutH);
    std::printf("movie image, export, crop + fit + colour controls:  %7.3f ms/frame\n", exportEdits * 1e3);
    std::printf("movie image, export, fit only:                      %7.3f ms/frame\n", exportPlain * 1e3);
    std::printf("movie image, preview (RGBA first), with edits:      %7.3f ms/frame\n", previewEdits * 1e3);
    std::printf("video sheet preview, edited, into RGBA:             %7.3f ms/frame\n", sheetPreview * 1e3);
    std::printf("ffmpeg crop + scale + eq + pad (edit alone):        %7.3f ms/frame\n", ffmpeg.perFrame * 1e3);
    std::printf("ffmpeg the same into RGBA (edit alone):             %7.3f ms/frame\n", ffmpegRgba.perFrame * 1e3);
    std::printf("ffmpeg scale + pad (edit alone):                    %7.3f ms/frame\n", ffmpegPlain.perFrame * 1e3);
    std::printf("ffmpeg fixed cost (one-frame run):                  %7.3f s\n", ffmpeg.fixed);
    if (ffmpeg.perFrame > 0) {
        std::printf("time ratio export with edits / ffmpeg: %.2f (target <= 1.5)\n", exportEdits / ffmpeg.perFrame);
        std::printf("time ratio preview with edits / ffmpeg: %.2f\n", previewEdits / ffmpeg.perFrame);
    }
    if (ffmpegRgba.perFrame > 0)
        std::printf("time ratio video sheet preview / ffmpeg into RGBA: %.2f (target <= 2)\n",
                    sheetPreview / ffmpegRgba.perFrame);
    if (ffmpegPlain.perFrame > 0)
        std::printf("time ratio export without edits / ffmpeg: %.2f\n", exportPlain / ffmpegPlain.perFrame);
    return 0;
}
