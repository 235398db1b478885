// Slideshow frame speed: a timeline of three segments (4, 1 and 5 photos imported from
// 4000x3000 JPEGs, library styles and transitions), every frame at 29.97 fps drawn by the frame
// renderer's preview and rendered to pixels, at 720x480 and at 960x720. Prints frames per second
// as a multiple of real time (target: at least 4x at 720x480) and the first frame's latency.
//
// For scale, the ffmpeg program's comparable slideshow of the same JPEGs: each picture looped for
// its display time (decoded once a second, since ours decodes each photo once too), scaled to
// 720x480 and cross-faded into the next with xfade, into the null muxer; wall and CPU time, with
// ffmpeg's own start-up measured apart.
#include "KZ/Model/Render/KZRenderSizer.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTimelineRender.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"

#include "SlideshowBenchSupport.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kRate = 30000.0 / 1001.0;
constexpr bench::SlideshowSegment kSegments[] = {
    { 4, "Grid 2x2", "Dissolve" },
    { 1, "Pan and Zoom In", "Swipe" },
    { 5, "Photo Stack", "Dissolve" },
};
constexpr int kPhotos = bench::photoCount(kSegments);

struct Run {
    int frames = 0;
    double wall = 0;
    double cpu = 0;
    double first = 0;
    int missing = 0;
};

// Every frame of the timeline, from a fresh renderer, each rendered to pixels.
Run renderAll(const std::shared_ptr<KZTimelineItem>& timeline, const QSizeF& size, const bench::StyleLibrary& library)
{
    const auto sizer = KZRenderSizer::renderSizerOf(size, float(std::max(size.width(), size.height())));
    const auto render = KZTimelineRender::timelineRenderOf(timeline, sizer, library.styles, library.transitions);
    const float duration = timeline->dDuration();
    Run run;
    const double cpuStart = bench::cpuSeconds();
    const auto start = bench::Clock::now();
    for (int frame = 0;; ++frame) {
        const double time = double(frame) / kRate;
        if (time >= double(duration))
            break;
        const auto frameStart = bench::Clock::now();
        timeline->update(float(time));
        const pf::image::Image image = render->renderPreview(nullptr);
        const QImage pixels = image.isNull() ? QImage() : image.render(QRectF(QPointF(0, 0), size));
        if (pixels.isNull())
            ++run.missing;
        if (frame == 0)
            run.first = bench::since(frameStart);
        ++run.frames;
    }
    run.wall = bench::since(start);
    run.cpu = bench::cpuSeconds() - cpuStart;
    return run;
}

void print(const char* label, const Run& run)
{
    const double fps = run.frames / run.wall;
    std::printf("  %s: %d frames in %.3f s (cpu %.3f s): %.1f fps, %.2fx real time; first frame %.1f ms%s\n", label,
        run.frames, run.wall, run.cpu, fps, fps / kRate, run.first * 1000,
        run.missing ? (" (" + std::to_string(run.missing) + " frames missing)").c_str() : "");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // One thread: Qt would otherwise scale large pictures on its pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    const std::filesystem::path photos = bench::testPhotos("slideshow_4000x3000", "s", kPhotos, kWidth, kHeight);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;

    const bench::StyleLibrary library = bench::styleLibrary();
    for (const bench::SlideshowSegment& s : kSegments) {
        if (!library.styles->quartzOf(QString::fromLatin1(s.style))
            || !library.transitions->quartzOf(QString::fromLatin1(s.transition))) {
            std::fprintf(stderr, "the library lacks %s or %s\n", s.style, s.transition);
            return 1;
        }
    }

    const auto pool = bench::temporaryPhotoPool(work.filePath(QStringLiteral("pool")));
    const auto importStart = bench::Clock::now();
    const KZTimelineItem::ResourceItems items = bench::importPhotos(*pool, photos, "s", kPhotos);
    if (items.empty())
        return 1;
    const double imported = bench::since(importStart);

    const auto timeline = bench::segmentedTimeline(items, kSegments, library);
    timeline->update(0);
    const float duration = timeline->dDuration();

    std::printf("slideshow frames at 29.97 fps, %d photos of %dx%d (imported in %.2f s), %.2f s of slideshow\n",
        kPhotos, kWidth, kHeight, imported, double(duration));
    const KZTimelineItem::SlideshowItems segments = timeline->aryItems();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const auto& item = segments[i];
        std::printf("  segment %zu: %llu photos, %s %.2f s, %s %.2f s\n", i + 1,
            (unsigned long long)item->logicItemsCount(), qPrintable(item->oSlideshowInfo()->strName()),
            double(item->slideshowDuration()), qPrintable(item->oTransitionInfo()->strName()),
            double(item->transitionDuration()));
    }

    const Run small = renderAll(timeline, QSizeF(720, 480), library);
    print("ours 720x480", small);
    const Run large = renderAll(timeline, QSizeF(960, 720), library);
    print("ours 960x720", large);
    std::printf(
        "  target: at least 4x real time at 720x480: %s\n", small.frames / small.wall / kRate >= 4 ? "met" : "MISSED");

    // The peer: every picture looped for an equal display time, cross-faded for one second, so
    // that the whole lasts as long as ours.
    const int count = kPhotos;
    const double fade = 1.0;
    const double shown = (double(duration) + fade * (count - 1)) / count;
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-loglevel", "error" };
    const std::string graph = bench::xfadeSlideshow(args, photos, "s", count, shown, fade);
    args.insert(args.end(), { "-filter_complex", graph, "-map", "[out]", "-fps_mode", "cfr", "-f", "null", "-" });
    const bench::Usage peer = bench::measure(args);
    const bench::Usage startup = bench::ffmpegStartup();
    if (peer.ok) {
        const double frames = std::floor(double(duration) * kRate);
        std::printf(
            "  ffmpeg 720x480: %.3f s (cpu %.3f s), about %.2fx real time; start-up alone %.3f s (cpu %.3f s)\n",
            peer.wall, peer.cpu, frames / kRate / peer.wall, startup.wall, startup.cpu);
    }
    return small.missing || large.missing ? 1 : 0;
}
