// The title road as production takes it: a 1280x720 H.264/AAC clip (150 s unless a number of
// seconds is given) added to an NTSC 16:9 disc as the main window adds it, edited, and made
// into a title by the title converter in the disc's own title format (the encoder's). Edits:
// a centred crop with colour controls, a quarter turn, and a quarter turn with colour. Beside
// it, the ffmpeg program with the same crop, eq, transpose and scale (bilinear, as ours) and
// the same encoder settings (one encoder thread, like the writer). Each side runs as its own
// child process, so wall time, CPU time and peak memory are its own; ffmpeg's start-up (the
// same command on a 0.1 s cut) is measured apart. Then four titles at once on each side: ours
// as production runs them (four converters in one process), the peer as four ffmpeg.
//
//   title_bench [seconds] [--no-four]
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "BenchSupport.h"
#include "ProductionTitleSupport.h"

#include <QGuiApplication>

#include <cstring>

namespace {

using bench::measure;
using bench::measureAll;
using bench::Usage;

// The crop of the colour edit, centred; saturation 1.3, brightness +0.05, contrast 1.2.
constexpr int kCropX = 64, kCropY = 36, kCropW = 1152, kCropH = 648;
const char* const kEq = "eq=contrast=1.2:brightness=0.05:saturation=1.3";

struct Edit {
    const char* name;
    bool crop;
    bool colour;
    bool turn; // a quarter turn counter-clockwise
    // ffmpeg's filters for the same picture in the 720x480 16:9 frame.
    const char* peer;
};

// A turned 720p picture is 9:16; on a 16:9 frame of 720 pixels it is 480 * 9/16 * 720/854 wide.
const Edit kEdits[] = {
    { "crop + colour", true, true, false,
        "crop=1152:648:64:36,eq=contrast=1.2:brightness=0.05:saturation=1.3,scale=720:480:flags=bilinear" },
    { "quarter turn", false, false, true, "transpose=cclock,scale=228:480:flags=bilinear,pad=720:480:246:0" },
    { "quarter turn + colour", false, true, true,
        "transpose=cclock,eq=contrast=1.2:brightness=0.05:saturation=1.3,scale=228:480:flags=bilinear,"
        "pad=720:480:246:0" },
};

// The engine side, in the child process: `count` titles of the clip with the edit at once.
int engineRoad(int argc, char** argv, const std::string& clip, const std::string& out, const Edit& edit, int count)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::production::setUpDisc(1, 0);
    std::vector<std::shared_ptr<TQVideoConverter>> converters;
    for (int i = 0; i < count; ++i) {
        const auto movie = bench::production::titleMovie(clip);
        const auto effector = movie ? movie->movie_effector() : nullptr;
        if (!effector)
            return 2;
        if (edit.crop)
            effector->setCropRect(QRectF(kCropX, kCropY, kCropW, kCropH));
        if (edit.colour) {
            effector->setSaturation(0.65f);
            effector->setBrightness(0.525f);
            effector->setContrast(0.3f);
        }
        if (edit.turn)
            effector->setRotate(90);
        auto converter = std::make_shared<TQVideoConverter>();
        converter->setMovies({ movie });
        converter->setPath(QString::fromStdString(out + std::to_string(i) + ".dvd"));
        converter->setMovieOutputFormat(bench::production::titleFormat(1, 0, 8000));
        converters.push_back(converter);
    }
    const bool ok = bench::production::convertAll(converters);
    AppDelegate::setShared(nullptr);
    return ok ? 0 : 3;
}

std::vector<std::string> ffmpegArgs(const std::string& clip, const std::string& out, const Edit& edit, bool startUpOnly)
{
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-loglevel", "error", "-y" };
    if (startUpOnly)
        args.insert(args.end(), { "-t", "0.1" });
    args.insert(args.end(),
        { "-i", clip, "-vf", edit.peer, "-threads", "1", "-target", "ntsc-dvd", "-aspect", "16:9", "-mbd", "rd",
            "-b:v", "8000k", "-minrate:v", "8000k", "-maxrate:v", "8000k", "-bufsize:v", "1835008", "-c:a", "ac3",
            "-b:a", "448k", "-ar", "48000", out });
    return args;
}

void print(const char* name, const Usage& u)
{
    std::printf("  %-24s wall %7.2f s   CPU %7.2f s   peak %7.1f MiB   (%s)\n", name, u.wall, u.cpu,
        double(u.peakKiB) / 1024, bench::loadAverage().c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 6 && std::strcmp(argv[1], "--engine-road") == 0) {
        const int index = std::atoi(argv[4]);
        if (index < 0 || index >= int(std::size(kEdits)))
            return 2;
        return engineRoad(argc, argv, argv[2], argv[3], kEdits[index], std::max(1, std::atoi(argv[5])));
    }
    int seconds = 150;
    bool four = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-four") == 0)
            four = false;
        else
            seconds = std::max(1, std::atoi(argv[i]));
    }
    const std::string clip = bench::titleClip720p(seconds);
    if (clip.empty())
        return 1;
    const std::string engineOut = (bench::cacheFolder() / "title_engine").string();
    const std::string ffmpegOut = (bench::cacheFolder() / "title_ffmpeg").string();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();

    // The converter does not write over a file.
    const auto removeOutputs = [&] {
        for (int i = 0; i < 4; ++i) {
            std::filesystem::remove(engineOut + std::to_string(i) + ".dvd");
            std::filesystem::remove(ffmpegOut + std::to_string(i) + ".mpg");
        }
    };
    std::printf("clip: %s (%d s of 1280x720 H.264 + AAC), into production's NTSC 16:9 title format (%s)\n",
        clip.c_str(), seconds, bench::loadAverage().c_str());
    for (size_t e = 0; e < std::size(kEdits); ++e) {
        const Edit& edit = kEdits[e];
        const std::string index = std::to_string(e);
        // warm the page cache
        measure(ffmpegArgs(clip, ffmpegOut + ".mpg", edit, true));
        const Usage startUp = measure(ffmpegArgs(clip, ffmpegOut + ".mpg", edit, true));
        std::printf("%s (ffmpeg: %s)\n", edit.name, edit.peer);
        removeOutputs();
        const Usage engine = measure({ self, "--engine-road", clip, engineOut, index, "1" });
        print("ours, one title:", engine);
        const Usage ffmpeg = measure(ffmpegArgs(clip, ffmpegOut + ".mpg", edit, false));
        print("ffmpeg:", ffmpeg);
        print("ffmpeg start-up alone:", startUp);
        if (!engine.ok || !ffmpeg.ok)
            return 1;
        const double target = edit.turn ? 1.1 : 1.0;
        std::printf("  ratio ours / ffmpeg: wall %.2f, CPU %.2f (target <= %.1f), peak memory %.2f\n",
            engine.wall / ffmpeg.wall, engine.cpu / ffmpeg.cpu, target,
            double(engine.peakKiB) / double(ffmpeg.peakKiB));
        const double w = ffmpeg.wall - startUp.wall, c = ffmpeg.cpu - startUp.cpu;
        if (w > 0 && c > 0)
            std::printf("  ratio without ffmpeg's start-up: wall %.2f, CPU %.2f\n", engine.wall / w, engine.cpu / c);
        if (!four)
            continue;
        removeOutputs();
        const Usage engine4 = measure({ self, "--engine-road", clip, engineOut, index, "4" });
        print("ours, four at once:", engine4);
        std::vector<std::vector<std::string>> peers;
        for (int i = 0; i < 4; ++i)
            peers.push_back(ffmpegArgs(clip, ffmpegOut + std::to_string(i) + ".mpg", edit, false));
        const Usage ffmpeg4 = measureAll(peers);
        print("four ffmpeg at once:", ffmpeg4);
        if (!engine4.ok || !ffmpeg4.ok)
            return 1;
        std::printf("  ratio four at once, ours / ffmpeg: wall %.2f, CPU %.2f\n", engine4.wall / ffmpeg4.wall,
            engine4.cpu / ffmpeg4.cpu);
        std::printf("  four at once against four single runs' throughput: ours %.2f (target >= 0.85), ffmpeg %.2f\n",
            engine.wall / engine4.wall, ffmpeg.wall / ffmpeg4.wall);
    }
    removeOutputs();
    return 0;
}
