// Production's main road against the peer road, in one run. The disc: four titles of a
// 1280x720 H.264/AAC clip (150 s each unless a number of seconds is given) and one 15 s
// four-button menu page over a 720p background video, NTSC 16:9 at 8000 kb/s.
// - ours: the production workflow makes the DVD-Video folder and then the ISO, on a thread of
//   its own while the main loop turns, as the burn window runs it (the converters finish on the
//   main loop); in a child process, so its wall time, CPU time and peak memory are its own.
//   Also with titles twice as long (peak memory must stay within 10 %), and with a trim and
//   colour edits on every title.
// - the peer: the ffmpeg program per title (-target ntsc-dvd with our macroblock decision
//   "-mbd rd", the same rate, a bilinear scale as ours, and with the same trim, crop and eq
//   where ours has edits), the menu by ffmpeg (every
//   title's picture in motion scaled into its button over the background, as ours shows them) and
//   spumux (a drawn four-button mask), then dvdauthor and genisoimage; its titles and menu once
//   in turn and once all at once, as a user with several cores would run them. ffmpeg's
//   start-up is measured apart.
// Every ratio is printed with the machine's load average.
//
//   production_bench [seconds per title] [--no-double] [--no-edits] [--titles N]
#include "DVDProduction/BurnDVDWorkflow.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"
#include "DVDProduction/MakeDVDVideo.h"

#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Core/Application.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "BenchSupport.h"
#include "MenuDiscSupport.h"
#include "ProductionTitleSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Four unless the child is told otherwise.
int titleCount = 4;
constexpr double kMenuSeconds = 15;
constexpr int kKbps = 8000;
// The edits: a second off each end, a centred crop, saturation, brightness and contrast.
constexpr double kTrimSeconds = 1;
const QRectF kCrop(64, 36, 1152, 648);

namespace fs = std::filesystem;

// --- our road, in the child process

bool writeText(const fs::path& file, const std::string& text)
{
    std::FILE* f = std::fopen(file.c_str(), "w");
    if (!f)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// CPU seconds of this process and of the programs it waited for.
double processCpu()
{
    double total = 0;
    for (int who : { RUSAGE_SELF, RUSAGE_CHILDREN }) {
        rusage ru {};
        getrusage(who, &ru);
        total += double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
    }
    return total;
}

// The disc built as the main window builds it: one list page of four one-clip titles, so one
// menu page of four title buttons over the background video.
std::shared_ptr<DVDLibrary> buildDisc(const QString& clip, const QString& background, bool edits)
{
    auto project = AppDelegate::shared()->dvd();
    project->setAspectType(1);
    project->setDvdFormat(0);
    project->setShowPlayButton(false);
    auto list = std::make_shared<DVDPageData>();
    std::vector<std::shared_ptr<DVDTitleData>> titleData;
    for (int i = 0; i < titleCount; ++i) {
        auto media = bench::production::importEntry(clip);
        if (!media)
            return nullptr;
        auto data = std::make_shared<DVDTitleData>();
        data->setSuperPage(list);
        media->flushSuperTitleData(data);
        data->setMediaDataArray({ media });
        titleData.push_back(data);
    }
    list->setTitleDataArray(titleData);
    AppDelegate::shared()->dateResource()->addDvdPageToArray(list);
    menudisc::flushDVDResourceBeforeEdit();
    for (const auto& page : project->pageArray())
        menudisc::flushMenuItemsFrameInPage(page);
    auto page = list->menuPage();
    if (!page || page->itemArray().size() != size_t(titleCount))
        return nullptr;
    page->setMenuDuration(kMenuSeconds);
    page->setVideoBackData(MenuBackVideoData::videoDataWithPath(background));
    page->setUse_back_video(true);

    auto dvd = menudisc::getDVDObj();
    dvd->setDvdBitrate(kKbps);
    if (edits) {
        const fftime trim = fftime(kTrimSeconds * double(lm_default_time_base()));
        for (const auto& ref : dvd->titles()) {
            const auto title = std::dynamic_pointer_cast<production::DVDTitleVideo>(ref);
            if (!title)
                return nullptr;
            for (const auto& chapter : title->chapterVideos()) {
                for (const auto& movie : chapter->movies()) {
                    movie->setTrimStart(movie->trimStart() + trim);
                    movie->setTrimStop(movie->trimStop() - trim);
                    const auto effector = movie->movie_effector();
                    if (!effector)
                        return nullptr;
                    effector->setCropRect(kCrop);
                    effector->setSaturation(0.65f);
                    effector->setBrightness(0.525f);
                    effector->setContrast(0.3f);
                }
            }
        }
    }
    return dvd;
}

int ourRoad(int argc, char** argv)
{
    // --ours <clip> <background> <folder> <edits 0|1> <titles>
    if (argc != 7)
        return 2;
    titleCount = std::max(1, std::atoi(argv[6]));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    pf::Application::setIdentifier(QStringLiteral("org.plenwick.productionbench"));
    auto delegate = std::make_shared<AppDelegate>();
    delegate->setDvd(std::make_shared<DVDResource>());
    delegate->setDateResource(std::make_shared<DataResource>());
    AppDelegate::setShared(delegate);
    const auto dvd = buildDisc(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), argv[5][0] == '1');
    if (!dvd) {
        std::fprintf(stderr, "could not build the disc\n");
        return 3;
    }
    const QString folder = QString::fromLocal8Bit(argv[4]);
    const QString media = folder + QStringLiteral("/ours.dvdmedia");
    const QString iso = folder + QStringLiteral("/ours.iso");

    // The encoder weighs a title by its length and a menu page by twice its duration: the bar
    // passes the titles' share about when the last title is done.
    double titleSeconds = 0;
    for (const auto& title : dvd->titles())
        titleSeconds += MakeDVDVideo::lengthFromMovies(MakeDVDVideo::getMoviesFromTitle(title));
    const double titlesShare = 0.9 * titleSeconds / (titleSeconds + 2 * kMenuSeconds);
    double titlesAt = 0, streamsAt = 0;

    // From here on is what the user waits for after Burn: the process's start and the clips'
    // import (done when they were added) are not part of it.
    const double cpuBefore = processCpu();
    rusage before {};
    getrusage(RUSAGE_SELF, &before);
    std::printf("    peak memory with the project built, before Burn: %.0f MiB\n", double(before.ru_maxrss) / 1024);
    const auto burnStart = bench::Clock::now();
    BurnDVDWorkflow flow;
    std::atomic<bool> done { false };
    bool made = false;
    double mediaSeconds = 0, isoSeconds = 0;
    std::thread run([&] {
        auto start = bench::Clock::now();
        made = flow.makeMedia(dvd, media);
        mediaSeconds = bench::since(start);
        if (made) {
            flow.resetProgress();
            start = bench::Clock::now();
            made = flow.makeIso(media, iso, QStringLiteral("BENCH"));
            isoSeconds = bench::since(start);
        }
        done = true;
    });
    // The burn window's modal loop: events, and the bar refreshed every 0.1 s.
    const auto start = bench::Clock::now();
    while (!done.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        QThread::msleep(1);
        const double progress = flow.progress();
        if (titlesAt == 0 && progress >= titlesShare - 1e-6)
            titlesAt = bench::since(start);
        if (streamsAt == 0 && progress >= 0.9 - 1e-6)
            streamsAt = bench::since(start);
    }
    run.join();
    if (!made) {
        std::fprintf(stderr, "production failed: %s\n", qPrintable(flow.failureText()));
        return 4;
    }
    if (!writeText(fs::path(folder.toStdString()) / "burn-usage",
            std::to_string(bench::since(burnStart)) + " " + std::to_string(processCpu() - cpuBefore) + "\n"))
        return 5;
    std::printf("    titles' share encoded at %.2f s, every stream at %.2f s, folder authored at %.2f s, image %.2f s "
                "more (%.0f MiB)\n",
        titlesAt, streamsAt, mediaSeconds, isoSeconds, double(QFileInfo(iso).size()) / 1048576);
    std::fflush(stdout);
    AppDelegate::setShared(nullptr);
    return 0;
}

// --- the peer road

// A 720x480 mask of four button frames in one colour on transparency, as a menu's highlight.
bool drawMask(const fs::path& file, const std::vector<QRect>& buttons)
{
    QImage mask(720, 480, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    painter.setPen(QPen(QColor(255, 255, 0), 4));
    for (const QRect& r : buttons)
        painter.drawRect(r.adjusted(2, 2, -2, -2));
    painter.end();
    return mask.save(QString::fromStdString(file.string()));
}


struct Road {
    bool ok = false;
    double wall = 0, cpu = 0;
    long peakKiB = 0; // the largest child
    std::string steps; // each step's wall time
};

// Commands in turn, or all at once.
bool step(Road& road, const char* name, const std::vector<std::vector<std::string>>& commands, bool atOnce = false)
{
    std::vector<bench::Usage> runs;
    if (atOnce)
        runs.push_back(bench::measureAll(commands));
    else
        for (const auto& args : commands)
            runs.push_back(bench::measure(args));
    bool ok = true;
    for (const bench::Usage& u : runs) {
        road.peakKiB = std::max(road.peakKiB, u.peakKiB);
        road.cpu += u.cpu;
        char line[64];
        std::snprintf(line, sizeof line, "%s%s %.2f s", road.steps.empty() ? "" : ", ", name, u.wall);
        road.steps += line;
        ok = ok && u.ok;
    }
    return ok;
}

// ffmpeg's arguments for a title: the picture scaled as ours scales, with our edits when asked.
std::vector<std::string> peerTitle(const std::string& clip, int seconds, bool edits, const std::string& out)
{
    std::vector<std::string> args { "ffmpeg", "-nostdin", "-loglevel", "error", "-y" };
    std::string filters = "scale=720:480:flags=bilinear";
    if (edits) {
        args.insert(args.end(),
            { "-ss", std::to_string(kTrimSeconds), "-t", std::to_string(double(seconds) - 2 * kTrimSeconds) });
        filters = "crop=1152:648:64:36,eq=contrast=1.2:brightness=0.05:saturation=1.3," + filters;
    }
    args.insert(args.end(),
        { "-i", clip, "-vf", filters, "-target", "ntsc-dvd", "-aspect", "16:9", "-mbd", "rd", "-b:v", std::to_string(kKbps) + "k",
            out });
    return args;
}

Road peerRoad(const std::string& clip, int seconds, const std::string& background, const fs::path& folder, bool edits,
    bool atOnce)
{
    Road road;
    const std::vector<QRect> buttons { { 80, 100, 240, 120 }, { 400, 100, 240, 120 }, { 80, 260, 240, 120 },
        { 400, 260, 240, 120 } };
    const fs::path mask = folder / "mask.png";
    if (!drawMask(mask, buttons))
        return road;
    std::string spu = "<subpictures format=\"NTSC\">\n <stream>\n  <spu start=\"00:00:00.00\" force=\"yes\" "
                      "highlight=\""
        + mask.string() + "\" select=\"" + mask.string() + "\">\n";
    for (size_t i = 0; i < buttons.size(); ++i) {
        const QRect& r = buttons[i];
        spu += "   <button name=\"b" + std::to_string(i + 1) + "\" x0=\"" + std::to_string(r.left()) + "\" y0=\""
            + std::to_string(r.top()) + "\" x1=\"" + std::to_string(r.right() + 1) + "\" y1=\""
            + std::to_string(r.bottom() + 1) + "\"/>\n";
    }
    spu += "  </spu>\n </stream>\n</subpictures>\n";
    std::string author = "<dvdauthor dest=\"" + (folder / "peer.dvdmedia").string()
        + "\">\n <vmgm>\n  <menus>\n   <video format=\"ntsc\" aspect=\"16:9\" widescreen=\"nopanscan\"/>\n   <pgc>\n";
    for (int i = 0; i < titleCount; ++i)
        author += "    <button name=\"b" + std::to_string(i + 1) + "\">jump title " + std::to_string(i + 1)
            + ";</button>\n";
    author += "    <vob file=\"" + (folder / "menu.mpg").string()
        + "\"/>\n    <post>jump cell 1;</post>\n   </pgc>\n  </menus>\n </vmgm>\n <titleset>\n  <titles>\n"
          "   <video format=\"ntsc\" aspect=\"16:9\" widescreen=\"nopanscan\"/>\n";
    for (int i = 0; i < titleCount; ++i)
        author += "   <pgc>\n    <vob file=\"" + (folder / ("title" + std::to_string(i) + ".mpg")).string()
            + "\"/>\n    <post>call vmgm menu 1;</post>\n   </pgc>\n";
    author += "  </titles>\n </titleset>\n</dvdauthor>\n";
    if (!writeText(folder / "spumux.xml", spu) || !writeText(folder / "dvdauthor.xml", author))
        return road;

    const std::string rate = std::to_string(kKbps) + "k";
    const auto start = bench::Clock::now();
    const std::string plainMenu = (folder / "menu-plain.mpg").string();
    std::vector<std::vector<std::string>> encodes;
    for (int i = 0; i < titleCount; ++i)
        encodes.push_back(peerTitle(clip, seconds, edits, (folder / ("title" + std::to_string(i) + ".mpg")).string()));
    // The menu shows every title's picture in motion over the background, as ours does: the
    // peer decodes them too, each scaled into its button and laid over the scaled background.
    std::vector<std::string> menu { "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", background };
    std::string graph = "[0:v]scale=720:480:flags=bilinear[m0]";
    for (int i = 0; i < titleCount; ++i) {
        const QRect& r = buttons[size_t(i) % buttons.size()];
        menu.insert(menu.end(), { "-t", std::to_string(int(kMenuSeconds)), "-i", clip });
        const std::string n = std::to_string(i + 1);
        graph += ";[" + n + ":v]scale=" + std::to_string(r.width()) + ":" + std::to_string(r.height())
            + ":flags=bilinear[p" + n + "];[m" + std::to_string(i) + "][p" + n + "]overlay=" + std::to_string(r.x())
            + ":" + std::to_string(r.y()) + "[m" + n + "]";
    }
    menu.insert(menu.end(), { "-filter_complex", graph, "-map", "[m" + std::to_string(titleCount) + "]", "-t",
        std::to_string(int(kMenuSeconds)), "-target", "ntsc-dvd", "-aspect", "16:9", "-mbd", "rd", "-b:v", rate, plainMenu });
    encodes.push_back(menu);
    if (!step(road, atOnce ? "titles and menu at once" : "title or menu", encodes, atOnce))
        return road;
    // spumux reads the stream on its input and writes the multiplexed one on its output.
    if (!step(road, "spumux",
            { { "sh", "-c", "exec spumux -m dvd \"$0\" < \"$1\" > \"$2\" 2>/dev/null", (folder / "spumux.xml").string(),
                plainMenu, (folder / "menu.mpg").string() } }))
        return road;
    if (!step(road, "dvdauthor",
            { { "sh", "-c", "export VIDEO_FORMAT=NTSC; exec dvdauthor -x \"$0\" >/dev/null 2>&1",
                (folder / "dvdauthor.xml").string() } }))
        return road;
    if (!step(road, "genisoimage",
            { { "genisoimage", "-quiet", "-dvd-video", "-V", "BENCH", "-o", (folder / "peer.iso").string(),
                (folder / "peer.dvdmedia").string() } }))
        return road;
    road.wall = bench::since(start);
    road.ok = true;
    return road;
}

void removeAll(const fs::path& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directories(folder, ignored);
}

struct Ours {
    bench::Usage process; // the whole child: start-up, the clips' import, the burn
    bench::Usage burn;    // from Burn to the ISO
    bool ok = false;
};

Ours ours(const std::string& self, const std::string& clip, const std::string& background,
    const fs::path& folder, bool edits, int titles = titleCount)
{
    removeAll(folder);
    Ours u;
    u.process = bench::measure(
        { self, "--ours", clip, background, folder.string(), edits ? "1" : "0", std::to_string(titles) });
    if (std::FILE* f = std::fopen((folder / "burn-usage").c_str(), "r")) {
        u.ok = u.process.ok && std::fscanf(f, "%lf %lf", &u.burn.wall, &u.burn.cpu) == 2;
        std::fclose(f);
    }
    u.burn.peakKiB = u.process.peakKiB;
    u.burn.ok = u.ok;
    removeAll(folder);
    return u;
}

double mib(long kib)
{
    return double(kib) / 1024;
}

void printPeer(const char* name, const Road& peer)
{
    std::printf("  %s: wall %.2f s, CPU %.2f s, largest step %.1f MiB (%s)\n    %s\n", name, peer.wall, peer.cpu,
        mib(peer.peakKiB), bench::loadAverage().c_str(), peer.steps.c_str());
    std::fflush(stdout);
}

// Ours against both peer roads; the peer's CPU also without its encoders' start-ups.
void printRatios(const char* what, const Ours& ours, const Road& inTurn, const Road& atOnce,
    const bench::Usage& startUp, double wallTarget)
{
    std::printf("  %s: whole process wall %.2f s, CPU %.2f s; from Burn to the ISO wall %.2f s, CPU %.2f s; peak "
                "%.1f MiB (%s)\n",
        what, ours.process.wall, ours.process.cpu, ours.burn.wall, ours.burn.cpu, double(ours.process.peakKiB) / 1024,
        bench::loadAverage().c_str());
    const double startUps = (titleCount + 1) * startUp.cpu;
    const double wholeWall = ours.process.wall / atOnce.wall, wholeCpu = ours.process.cpu / atOnce.cpu;
    std::printf("  %s, whole process / peer at once: wall %.2fx, CPU %.2fx\n", what, wholeWall, wholeCpu);
    const bench::Usage& u = ours.burn;
    std::printf("  %s from Burn / peer in turn: wall %.2fx, CPU %.2fx\n", what, u.wall / inTurn.wall,
        u.cpu / inTurn.cpu);
    std::printf("  %s from Burn / peer at once: wall %.2fx (target <= %.1fx): %s, CPU %.2fx (target <= 1.1x): %s; CPU without "
                "the peer's start-ups %.2fx (%s)\n",
        what, u.wall / atOnce.wall, wallTarget, u.wall / atOnce.wall <= wallTarget ? "met" : "MISSED",
        u.cpu / atOnce.cpu, u.cpu / atOnce.cpu <= 1.1 ? "met" : "MISSED", u.cpu / (atOnce.cpu - startUps),
        bench::loadAverage().c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--ours") == 0)
        return ourRoad(argc, argv);
    int seconds = 150, moreTitles = 0;
    bool twice = true, edits = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-double") == 0)
            twice = false;
        else if (std::strcmp(argv[i], "--no-edits") == 0)
            edits = false;
        else if (std::strcmp(argv[i], "--titles") == 0 && i + 1 < argc)
            moreTitles = std::max(1, std::atoi(argv[++i]));
        else
            seconds = std::max(3, std::atoi(argv[i]));
    }
    const std::string clip = bench::titleClip720p(seconds);
    const std::string longClip = twice ? bench::titleClip720p(2 * seconds) : std::string();
    const std::string background = bench::backgroundVideo720p();
    if (clip.empty() || background.empty() || (twice && longClip.empty()))
        return 1;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const fs::path folder = bench::cacheFolder() / "production_road";

    std::printf("disc: %d titles x %d s of 1280x720 H.264 + AAC, a %.0f s four-button menu page over a 720p video, "
                "NTSC 16:9 at %d kb/s, into an ISO (%s)\n",
        titleCount, seconds, kMenuSeconds, kKbps, bench::loadAverage().c_str());
    std::printf("cores %u, conversions at once %d\n", std::thread::hardware_concurrency(),
        MakeDVDVideo().maxConcurrentConversions());
    std::fflush(stdout);

    removeAll(folder);
    // warm the page cache, then ffmpeg's start-up alone
    bench::measure(bench::production::withCut(peerTitle(clip, seconds, false, (folder / "startup.mpg").string())));
    const bench::Usage startUp
        = bench::measure(bench::production::withCut(peerTitle(clip, seconds, false, (folder / "startup.mpg").string())));
    std::printf("  ffmpeg start-up (a title's command on 0.1 s): wall %.2f s, CPU %.2f s\n", startUp.wall, startUp.cpu);

    const auto peers = [&](bool withEdits, Road& inTurn, Road& atOnce) {
        for (bool together : { false, true }) {
            removeAll(folder);
            Road& road = together ? atOnce : inTurn;
            road = peerRoad(clip, seconds, background, folder, withEdits, together);
            removeAll(folder);
            if (!road.ok) {
                std::fprintf(stderr, "the peer road failed\n");
                return false;
            }
            printPeer(together ? "peer road, titles and menu at once" : "peer road, titles and menu in turn", road);
        }
        return true;
    };
    Road inTurn, atOnce;
    if (!peers(false, inTurn, atOnce))
        return 1;

    std::printf("  ours:\n");
    std::fflush(stdout);
    const Ours plain = ours(self, clip, background, folder, false);
    if (!plain.ok)
        return 1;
    printRatios("ours", plain, inTurn, atOnce, startUp, 0.8);

    if (twice) {
        std::printf("  ours, titles of %d s:\n", 2 * seconds);
        std::fflush(stdout);
        const Ours longer = ours(self, longClip, background, folder, false);
        if (!longer.ok)
            return 1;
        const double growth = double(longer.process.peakKiB) / double(plain.process.peakKiB) - 1;
        std::printf("  ours, titles of %d s: wall %.2f s, peak %.1f MiB, %+.1f %% against %d s (target within 10 %%): "
                    "%s\n",
            2 * seconds, longer.burn.wall, mib(longer.process.peakKiB), growth * 100, seconds,
            std::abs(growth) <= 0.10 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    if (moreTitles > 0) {
        std::printf("  ours, %d titles:\n", moreTitles);
        std::fflush(stdout);
        const Ours more = ours(self, clip, background, folder, false, moreTitles);
        if (!more.ok)
            return 1;
        const double growth = double(more.process.peakKiB) / double(plain.process.peakKiB) - 1;
        std::printf("  ours, %d titles: wall %.2f s, peak %.1f MiB, %+.1f %% against %d titles (target within 10 %%): "
                    "%s\n",
            moreTitles, more.burn.wall, mib(more.process.peakKiB), growth * 100, titleCount,
            growth <= 0.10 ? "met" : "MISSED");
        std::fflush(stdout);
    }
    if (edits) {
        std::printf("  each title trimmed by %.0f s at both ends, cropped, saturation, brightness, contrast:\n",
            kTrimSeconds);
        std::fflush(stdout);
        Road editedInTurn, editedAtOnce;
        if (!peers(true, editedInTurn, editedAtOnce))
            return 1;
        const Ours edited = ours(self, clip, background, folder, true);
        if (!edited.ok)
            return 1;
        printRatios("ours with edits", edited, editedInTurn, editedAtOnce, startUp, 1.0);
    }
    return 0;
}
