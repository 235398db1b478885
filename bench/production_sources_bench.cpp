// Production's own sources through the transcoder into NTSC DVD streams, each as a multiple of
// real time (target: at least 2x):
// - a 60 s slideshow title (three segments of 4000x3000 camera-sized JPEGs, library styles and
//   transitions) paired with pre-rendered AC-3 music, the way production encodes a slideshow title;
// - a 15 s menu page over a 1280x720 H.264/AAC background video, with no music.
// For scale, the ffmpeg program's slideshow stream of the same JPEGs (each looped, cross-faded with
// xfade, with the same music, -target ntsc-dvd), and its plain transcode of the background video;
// ffmpeg's start-up is measured apart.
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/TQVideoConverter.h"
#include "DVDProduction/DVDMenuVideo.h"
#include "DVDProduction/ImageAudioVideo.h"
#include "DVDProduction/ImageRenderVideo.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "SlideshowBenchSupport.h"

#include "Korrafin/Base/LMFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Size of the generated JPEGs, far above the frame size, so decoding and scaling them down is part
// of what the title run measures.
constexpr int kWidth = 4000, kHeight = 3000;
constexpr double kTitleSeconds = 60;
constexpr double kMenuSeconds = 15;
constexpr bench::SlideshowSegment kSegments[] = {
    { 4, "Grid 2x2", "Dissolve" },
    { 3, "Pan and Zoom In", "Swipe" },
    { 5, "Photo Stack", "Dissolve" },
};
// Derived from the segments, so the pictures generated, the pictures imported and ffmpeg's inputs
// stay equal in number when a segment changes.
constexpr int kPhotos = bench::photoCount(kSegments);

// The slideshow is 4:3 (960 x 720 frames on a 4:3 disc).
LMFFMovieFileOutputFormat ntscTitleFormat()
{
    // Only the aspect differs from the shared format. The menu page is converted with it too,
    // since convert() uses it for both runs.
    LMFFMovieFileOutputFormat f = bench::ntscTitleFormat();
    f.aspect = 4.0f / 3.0f;
    return f;
}

// One timed conversion. The wall and cpu figures are in seconds and leave out building the movies;
// seconds / wall is the multiple of real time.
struct Run {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
    double seconds = 0; // of material
};

// Runs one conversion to its end, turning the main loop the converter finishes on.
Run convert(const TQMovie::MovieList& movies, const QString& path)
{
    Run run;
    auto converter = std::make_shared<TQVideoConverter>();
    converter->setMovies(movies);
    converter->setPath(path);
    converter->setMovieOutputFormat(ntscTitleFormat());
    // The clocks start after the converter is set up, so they cover startConvert() and the wait
    // for its end, nothing earlier.
    const double cpuStart = bench::cpuSeconds();
    const auto start = bench::Clock::now();
    converter->startConvert();
    while (!converter->isFinished() && !converter->isCanceled()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep keeps this waiting thread from spinning and taking processor time from
        // the conversion; the price is noticing the end a few milliseconds late.
        QThread::msleep(2);
    }
    run.wall = bench::since(start);
    run.cpu = bench::cpuSeconds() - cpuStart;
    // A cancelled run also ends the loop, but it counts as good only if the converter finished
    // without failing.
    run.ok = converter->isFinished() && !converter->isFailed();
    if (converter->isFailed())
        std::fprintf(stderr, "conversion failed: %s\n", qPrintable(converter->failureReason()));
    // The length comes from the converter, not from the nominal constants, so the speed is worked
    // out from what it says it handled.
    run.seconds = lm_ff_time_to_double(converter->duration());
    return run;
}

void print(const char* label, const Run& run)
{
    std::printf("  %s: %.1f s of material in %.2f s (cpu %.2f s): %.2fx real time%s\n", label, run.seconds, run.wall,
        run.cpu, run.seconds / run.wall, run.ok ? "" : " (FAILED)");
}

std::shared_ptr<KZTimelineItem> slideshowTimeline(
    KZResourcePool& pool, const std::filesystem::path& photos, const bench::StyleLibrary& library)
{
    const KZTimelineItem::ResourceItems items = bench::importPhotos(pool, photos, "p", kPhotos);
    if (items.empty())
        return nullptr;
    const auto timeline = bench::segmentedTimeline(items, kSegments, library);
    // Display times that make the timeline just over a minute; the title is cut at 60 s.
    float display = 4;
    // Each pass applies a display time, updates, then measures. A length from 60.5 s to just under
    // 61.5 s is accepted; otherwise the difference is spread over the photos. With 12 photos and a
    // 48.5 s timeline, 12 s are missing, so each photo gets 1 s more: 4 becomes 5.
    for (int pass = 0; pass < 4; ++pass) {
        timeline->applySlideshowDisplayToAll(display);
        timeline->update(0);
        const double missing = kTitleSeconds + 0.5 - double(timeline->dDuration());
        if (missing <= 0 && missing > -1)
            break;
        // A timeline that is too long makes the difference negative and shortens the display time,
        // but never below half a second.
        display = std::max(0.5f, display + float(missing / kPhotos));
    }
    return timeline;
}

std::string ffmpegSlideshowStream(const std::filesystem::path& photos, const std::string& music, const std::string& out)
{
    const int count = kPhotos;
    const double fade = 1.0;
    // Each of the count - 1 cross-fades overlaps two pictures, so the fades are added back before
    // dividing. For 12 pictures that is (60 + 11) / 12, about 5.92 s each, and 12 * 5.92 - 11
    // gives 60 s again.
    const double shown = (kTitleSeconds + fade * (count - 1)) / count;
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-loglevel", "error", "-y" };
    const std::string graph = bench::xfadeSlideshow(args, photos, "p", count, shown, fade);
    // The music must follow the pictures: ffmpeg numbers inputs from 0, so with count pictures
    // ahead of it the music is input count, which the second -map relies on.
    args.insert(args.end(), { "-i", music });
    char number[32];
    std::snprintf(number, sizeof number, "%.3f", kTitleSeconds);
    args.insert(args.end(),
        { "-filter_complex", graph, "-map", "[out]", "-map", std::to_string(count) + ":a", "-t", number, "-target",
            "ntsc-dvd", "-b:v", "8000k", "-c:a", "ac3", "-b:a", "448k", out });
    // A failed peer only changes the text returned, because its figure is for comparison and does
    // not decide the benchmark's result.
    const bench::Usage peer = bench::measure(args);
    if (!peer.ok)
        return "ffmpeg slideshow failed";
    char line[200];
    std::snprintf(line, sizeof line, "ffmpeg slideshow (xfade): %.2f s (cpu %.2f s), %.2fx real time", peer.wall,
        peer.cpu, kTitleSeconds / peer.wall);
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is made, which is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    const std::filesystem::path photos = bench::testPhotos("photos_4000x3000", "p", kPhotos, kWidth, kHeight);
    // As long as the title, so the sound does not run out before the 60 s cut.
    const std::string music = bench::cachedInput("production_music_60s.ac3",
        { "-f", "lavfi", "-i", "sine=f=330:r=48000:d=60", "-ac", "2", "-c:a", "ac3", "-b:a", "448k", "-f", "ac3" });
    const std::string background = bench::cachedInput("production_background_720p_15s.mp4",
        { "-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=15", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=15", "-c:v",
            "libx264", "-preset", "veryfast", "-crf", "23", "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "128k", "-ac",
            "2", "-f", "mp4" });
    if (music.empty() || background.empty())
        return 1;
    // Holds the photo pool and our output streams and is deleted on leaving main. It is declared
    // before the pool, so it outlives it.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;

    const bench::StyleLibrary library = bench::styleLibrary();
    const auto pool = bench::temporaryPhotoPool(work.filePath(QStringLiteral("pool")));

    // The import figure also includes building the timeline and fitting its display times, as
    // slideshowTimeline() does all three.
    const auto importStart = bench::Clock::now();
    const auto timeline = slideshowTimeline(*pool, photos, library);
    if (!timeline) {
        std::fprintf(stderr, "could not import the photos\n");
        return 1;
    }
    const double imported = bench::since(importStart);
    auto section = std::make_shared<KZSectionRenderItem>();
    section->setOTimeline(timeline);

    // The slideshow title as production pairs it: the slideshow's pictures, the music's sound.
    auto slideshow = std::make_shared<ImageRenderVideo>();
    slideshow->setImageRender(section);
    auto pair = std::make_shared<ImageAudioVideo>();
    pair->setVideoMovie(slideshow);
    const auto musicMovie = TQMovie::movieWithPath<TQMovie>(QString::fromStdString(music));
    if (!musicMovie || !musicMovie->movie()) {
        std::fprintf(stderr, "could not open the music\n");
        return 1;
    }
    pair->setAudioMovie(musicMovie->movie());
    auto title = LMSegmentMovie::movieWithFFmovie<TQMovie>(pair);
    // The stop is in ticks of the default time base, hence the multiplication. Taking the smaller
    // value keeps it inside the material if the pair is shorter than 60 s.
    title->setTrimStop(std::min(pair->duration(), fftime(kTitleSeconds * double(lm_default_time_base()))));

    std::printf("production sources into NTSC DVD streams (MPEG-2 8 Mbit/s, AC-3 448 kb/s)\n");
    std::printf(
        "  slideshow: %d photos of %dx%d in 3 segments (imported in %.2f s), %.2f s of timeline, title %.1f s\n",
        kPhotos, kWidth, kHeight, imported, double(timeline->dDuration()), lm_ff_time_to_double(title->trimDuration()));
    const Run titleRun = convert({ title }, work.filePath(QStringLiteral("title0.dvd")));
    print("ours, slideshow title with music", titleRun);

    // The menu page: a background video, no music (production leaves no audio movie then).
    auto page = std::make_shared<DVDPage>();
    page->setMenuDuration(kMenuSeconds);
    page->setVideoBackData(MenuBackVideoData::videoDataWithPath(QString::fromStdString(background)));
    page->setUse_back_video(true);
    const auto pageMovies = page->tqmovies();
    // Null both when the page yields no movies and when its first one is of another type; the next
    // check catches either.
    const auto menu = pageMovies.empty() ? nullptr : std::dynamic_pointer_cast<DVDMenuVideo>(pageMovies.front());
    // The background is checked as well, or a page without its video could be timed as if it had
    // one.
    if (!menu || !page->videoBackData()) {
        std::fprintf(stderr, "could not make the menu page\n");
        return 1;
    }
    menu->setAudioMovie(nullptr);
    const Run menuRun = convert(menu->tqmovies(), work.filePath(QStringLiteral("menu-temp-0.dvd")));
    print("ours, 15 s menu page over a 720p video", menuRun);

    // At 2x, a 60 s title may take 30 s at most and a 15 s page 7.5 s. A failed run misses the
    // target however fast it was.
    const bool met
        = titleRun.ok && menuRun.ok && titleRun.seconds / titleRun.wall >= 2 && menuRun.seconds / menuRun.wall >= 2;
    std::printf("  target: at least 2x real time for both: %s\n", met ? "met" : "MISSED");

    // The ffmpeg runs start only after both of our conversions have ended, so they do not compete
    // for the processor.
    std::printf("  %s\n",
        ffmpegSlideshowStream(photos, music, (bench::cacheFolder() / "production_ffmpeg_slideshow.mpg").string())
            .c_str());
    const std::string menuPeer = (bench::cacheFolder() / "production_ffmpeg_menu.mpg").string();
    // There is no -t here, so the whole 15 s clip is transcoded, its sound included.
    const bench::Usage transcode = bench::measure({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", background,
        "-vf", "scale=720:480", "-target", "ntsc-dvd", "-b:v", "8000k", "-c:a", "ac3", "-b:a", "448k", menuPeer });
    if (transcode.ok)
        std::printf("  ffmpeg transcode of the background video: %.2f s (cpu %.2f s), %.2fx real time\n",
            transcode.wall, transcode.cpu, kMenuSeconds / transcode.wall);
    const bench::Usage startup = bench::ffmpegStartup();
    if (startup.ok)
        std::printf("  ffmpeg start-up alone: %.3f s (cpu %.3f s)\n", startup.wall, startup.cpu);
    // The exit status reports failed conversions only; a missed target or a failed ffmpeg run
    // still returns 0.
    return titleRun.ok && menuRun.ok ? 0 : 1;
}
