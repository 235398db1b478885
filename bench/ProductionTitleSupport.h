// Titles as production makes them: a clip added as the main window adds it (zoom type and
// output size of the disc's menu canvas), converted by the title converter into the disc's own
// title format. What the title benchmarks time is then what a user's disc costs.
#pragma once

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/TQVideoConverter.h"
#include "Core/Application.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDProduction/MakeDVDVideo.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// The machine's load average over 1, 5 and 15 minutes, as /proc/loadavg gives it.
inline std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    in >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// Several children at once, to the end of the last: wall time from the start to that end, the
// CPU time of all, the largest child's peak memory.
inline Usage measureAll(const std::vector<std::vector<std::string>>& commands)
{
    Usage u;
    u.ok = true;
    std::vector<pid_t> pids;
    const auto start = Clock::now();
    for (const auto& args : commands) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            u.ok = false;
            continue;
        }
        pids.push_back(pid);
    }
    for (pid_t pid : pids) {
        int status = 0;
        rusage ru {};
        if (wait4(pid, &status, 0, &ru) < 0) {
            u.ok = false;
            continue;
        }
        u.cpu += double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec)
            + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
        u.peakKiB = std::max(u.peakKiB, long(ru.ru_maxrss));
        u.ok = u.ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    u.wall = since(start);
    if (!u.ok)
        std::fprintf(stderr, "%s failed\n", commands.empty() ? "" : commands.front().front().c_str());
    return u;
}

namespace production {

// A clip added to the project as the list pane adds it; null when it cannot be read.
inline std::shared_ptr<MediaData> importEntry(const QString& path)
{
    auto resource = SectionDataResource::resourceWithPath(path);
    auto item = resource ? resource->createMediaSectionItem() : nullptr;
    if (!item)
        return nullptr;
    resource->appendMediaSectionItem(item);
    AppDelegate::shared()->addSectionDataResourceToArray(resource);
    return item->createMediaData();
}

// An ffmpeg command cut to its first 0.1 s: its start-up, set-up and a few frames.
inline std::vector<std::string> withCut(std::vector<std::string> ffmpegArgs)
{
    const auto input = std::find(ffmpegArgs.begin(), ffmpegArgs.end(), std::string("-i"));
    ffmpegArgs.insert(input, { "-t", "0.1" });
    return ffmpegArgs;
}

// The application's delegate with a disc of that aspect (0 4:3, 1 16:9) and format (0 NTSC,
// 1 PAL), as a new project has it; in the child process that converts.
inline void setUpDisc(int aspectType, int dvdFormat)
{
    pf::Application::setIdentifier(QStringLiteral("org.plenwick.titlebench"));
    auto delegate = std::make_shared<AppDelegate>();
    auto dvd = std::make_shared<DVDResource>();
    dvd->setAspectType(aspectType);
    dvd->setDvdFormat(dvdFormat);
    delegate->setDvd(dvd);
    delegate->setDateResource(std::make_shared<DataResource>());
    AppDelegate::setShared(delegate);
}

// The title's movie of a clip, as adding the clip to the disc makes it.
inline std::shared_ptr<TQMovie> titleMovie(const std::string& clip)
{
    return SectionDataResource::createTqmovieWithSectionDataSource(
        SectionDataResource::resourceWithPath(QString::fromStdString(clip)));
}

// The format the encoder gives the disc's titles.
inline LMFFMovieFileOutputFormat titleFormat(int aspectType, int dvdFormat, int kbps)
{
    auto library = std::make_shared<DVDLibrary>();
    library->setAspectType(aspectType);
    library->setFormat(dvdFormat);
    library->setDvdBitrate(kbps);
    return MakeDVDVideo::movieOutputFormat(library);
}

// Runs the converters at once while the event loop turns (they finish there); true when all
// of them succeeded.
inline bool convertAll(const std::vector<std::shared_ptr<TQVideoConverter>>& converters)
{
    for (const auto& c : converters)
        c->startConvert();
    const auto allDone = [&] {
        for (const auto& c : converters)
            if (!c->isFinished() && !c->isFailed())
                return false;
        return true;
    };
    while (!allDone()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(5);
    }
    for (const auto& c : converters)
        if (c->isFailed()) {
            std::fprintf(stderr, "conversion failed: %s\n", qPrintable(c->failureReason()));
            return false;
        }
    return true;
}

} // namespace production
} // namespace bench
