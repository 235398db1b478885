// The clip joiner on a DVD title: BenchSupport's 60 s 1280x720 H.264/AAC clip added to an NTSC
// 16:9 disc as the main window adds it, two kept pieces (5-25 s and 30-50 s) with colour
// edits, through TQVideoConverter into production's own title format. Beside it, the ffmpeg
// program on the same cuts and edits (trim, concat, eq, a bilinear scale as ours) with the
// encode benchmark's peer settings. Then four converters at once, whose combined real-time
// factor shows whether anything but codec open and close serialises them. Each side runs as
// its own child process, so its wall and CPU time are its own.
#include "AppExtention/Convert/TQVideoConverter.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "BenchSupport.h"
#include "ProductionTitleSupport.h"

#include <QGuiApplication>

#include <sys/resource.h>
#include <sys/wait.h>

#include <cstring>

namespace {

using bench::measure;
using bench::Usage;

constexpr double kKeptSeconds = 40;
const char* const kEq = "eq=contrast=1.2:brightness=0.05:saturation=1.3";

std::shared_ptr<MovieTrimItem> trim(double start, double duration)
{
    auto item = std::make_shared<MovieTrimItem>();
    item->setStart(start);
    item->setDuration(duration);
    return item;
}

// The converter side, in the child process: `count` converters at once.
int converterRoad(int argc, char** argv, const std::string& clip, const std::string& outFolder, int count)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::production::setUpDisc(1, 0);
    std::vector<std::shared_ptr<TQVideoConverter>> converters;
    for (int i = 0; i < count; ++i) {
        auto movie = bench::production::titleMovie(clip);
        if (!movie)
            return 2;
        movie->setTrimArray({ trim(5, 20), trim(30, 20) });
        const auto effector = movie->movie()->effector();
        effector->setSaturation(0.65f);
        effector->setBrightness(0.525f);
        effector->setContrast(0.3f);
        auto converter = std::make_shared<TQVideoConverter>();
        converter->setMovies({ movie });
        converter->setPath(QString::fromStdString(outFolder + "/converter" + std::to_string(i) + ".dvd"));
        converter->setMovieOutputFormat(bench::production::titleFormat(1, 0, 8000));
        converters.push_back(converter);
    }
    const bool ok = bench::production::convertAll(converters);
    AppDelegate::setShared(nullptr);
    return ok ? 0 : 3;
}

std::vector<std::string> ffmpegArgs(const std::string& clip, const std::string& out)
{
    const std::string graph
        = std::string("[0:v]trim=5:25,setpts=PTS-STARTPTS[v0];[0:a]atrim=5:25,asetpts=PTS-STARTPTS[a0];")
        + "[0:v]trim=30:50,setpts=PTS-STARTPTS[v1];[0:a]atrim=30:50,asetpts=PTS-STARTPTS[a1];"
        + "[v0][a0][v1][a1]concat=n=2:v=1:a=1[v][a];[v]" + kEq + ",scale=720:480:flags=bilinear[vo]";
    return { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", clip, "-filter_complex", graph, "-map", "[vo]",
        "-map", "[a]", "-threads", "1", "-target", "ntsc-dvd", "-aspect", "16:9", "-mbd", "rd", "-b:v", "8000k",
        "-minrate:v", "8000k", "-maxrate:v", "8000k", "-bufsize:v", "1835008", "-c:a", "ac3", "-b:a", "448k", "-ar",
        "48000", out };
}

void print(const char* name, const Usage& u)
{
    std::printf("%-26s wall %7.2f s   CPU %7.2f s   (%s)\n", name, u.wall, u.cpu, bench::loadAverage().c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--converter-road") == 0)
        return converterRoad(argc, argv, argv[2], argv[3], std::max(1, std::atoi(argv[4])));
    const std::string clip = bench::h264Clip720p60s();
    if (clip.empty())
        return 1;
    const std::string folder = bench::cacheFolder().string();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (int i = 0; i < 4; ++i)
        std::filesystem::remove(folder + "/converter" + std::to_string(i) + ".dvd");

    const Usage one = measure({ self, "--converter-road", clip, folder, "1" });
    const Usage ffmpeg = measure(ffmpegArgs(clip, folder + "/converter_ffmpeg.mpg"));
    for (int i = 0; i < 4; ++i)
        std::filesystem::remove(folder + "/converter" + std::to_string(i) + ".dvd");
    const Usage four = measure({ self, "--converter-road", clip, folder, "4" });
    if (!one.ok || !ffmpeg.ok || !four.ok)
        return 1;

    std::printf("clip: %s, pieces 5-25 s and 30-50 s, %s, into production's NTSC 16:9 title format\n", clip.c_str(),
        kEq);
    print("converter:", one);
    print("ffmpeg:", ffmpeg);
    std::printf("ratio converter / ffmpeg: wall %.2f (target <= 1.0), CPU %.2f\n", one.wall / ffmpeg.wall,
        one.cpu / ffmpeg.cpu);
    print("four converters at once:", four);
    std::printf("real-time factor: one %.1fx, four together %.1fx (%.2f of four times one)\n", kKeptSeconds / one.wall,
        4 * kKeptSeconds / four.wall, (4 * kKeptSeconds / four.wall) / (4 * kKeptSeconds / one.wall));
    return 0;
}
