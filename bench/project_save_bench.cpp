// Project save speed: a project of 200 clips and 500 photos (ten slideshows of 50) saved into a
// new folder, beside `cp -al` of the same files (media are linked, not copied, in both). Prints
// the best of five runs of each, wall and CPU, and the ratio (target: at most 2); cp's start-up
// (linking an empty folder) is printed apart. The photos are imported first, as a user's are,
// so the first save counts like the others. PROJECT_SAVE_BENCH_ARCHIVE=1 also prints how long
// the archive alone takes to write and to read.
#include "AppDelegate.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

constexpr int kClips = 200;
constexpr int kPhotos = 500;
constexpr int kPerSlideshow = 50;
constexpr int kRuns = 5;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    const std::filesystem::path photos = bench::testPhotos("photos_640x480", "p", kPhotos, 640, 480);

    const QString resources = pf::Application::resourcesPath() + QLatin1Char('/');
    KZQuartzPool::setupOf(resources + QStringLiteral("Slideshows.plugin"), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(resources + QStringLiteral("TransQuartzs.bundle"), KZQuartzPool::kTypeTransition);
    KZResourceItem::configureForImage();
    const QString pool = work.filePath(QStringLiteral("temp/slideshow-photo"));
    KZResourcePool::update(pool, KZSourceTemp, KZResourceImage);

    auto delegate = std::make_shared<AppDelegate>();
    AppDelegate::setShared(delegate);
    auto data = std::make_shared<DataResource>();
    delegate->setDateResource(data);
    delegate->setDvd(std::make_shared<DVDResource>());

    // Clips of 2 MB each: the save links them whatever they hold.
    const QString clips = work.filePath(QStringLiteral("clips"));
    QDir().mkpath(clips);
    const QByteArray bytes(2 << 20, 'x');
    for (int i = 0; i < kClips; ++i) {
        const QString path = clips + QStringLiteral("/clip%1.mkv").arg(i);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 1;
        auto resource = std::make_shared<SectionDataResource>();
        resource->setFileSource(DVDFileSource::sourceWithPath(path));
        data->addSectionDataResourceToArray(resource);
    }
    for (int first = 1; first <= kPhotos; first += kPerSlideshow) {
        QStringList paths;
        for (int i = first; i < first + kPerSlideshow; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "p%03d.jpg", i);
            paths.append(QString::fromStdString((photos / name).string()));
        }
        auto resource = SectionDataResource::resourceWithImagePaths(paths);
        if (!resource || !resource->imageSource())
            return 1;
        data->addSectionDataResourceToArray(resource);
    }

    if (qEnvironmentVariableIsSet("PROJECT_SAVE_BENCH_ARCHIVE")) {
        auto t0 = bench::Clock::now();
        QString error;
        pf::ValueDictionary top;
        top[ProjectFolder::kDataResourceKey] = pf::Value(data);
        top[ProjectFolder::kDVDKey] = pf::Value(delegate->dvd());
        const QByteArray archived = pf::KeyedArchiver::archivedData(pf::Value(std::move(top)), &error);
        auto t1 = bench::Clock::now();
        pf::KeyedUnarchiver::unarchivedValue(archived, &error);
        auto t2 = bench::Clock::now();
        std::printf("archive %.3f s (%lld bytes), unarchive %.3f s\n", std::chrono::duration<double>(t1 - t0).count(),
            (long long)archived.size(), std::chrono::duration<double>(t2 - t1).count());
    }
    double peer = 1e9, peerCpu = 1e9, ours = 1e9, oursCpu = 1e9, startup = 1e9;
    const QString empty = work.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    for (int run = 0; run < kRuns; ++run) {
        const std::string bare = work.filePath(QStringLiteral("bare%1").arg(run)).toStdString();
        const bench::Usage started = bench::measure({ "cp", "-al", empty.toStdString(), bare });
        if (!started.ok)
            return 1;
        startup = std::min(startup, started.wall);
        const std::string copy = work.filePath(QStringLiteral("copy%1").arg(run)).toStdString();
        std::filesystem::create_directories(copy);
        const bench::Usage linked = bench::measure(
            { "cp", "-al", clips.toStdString(), work.filePath(QStringLiteral("temp")).toStdString(), copy });
        if (!linked.ok)
            return 1;
        peer = std::min(peer, linked.wall);
        peerCpu = std::min(peerCpu, linked.cpu);

        // A fresh delegate state each run: the photos go back to their temporary IDs by a
        // save into a new folder each time, which links from wherever they are now.
        const QString folder = work.filePath(QStringLiteral("Project%1.plenwick").arg(run));
        const auto start = bench::Clock::now();
        const double cpuStart = bench::cpuSeconds();
        const auto result = ProjectFolder::saveReplacing(folder, { data, delegate->dvd() });
        const double wall = std::chrono::duration<double>(bench::Clock::now() - start).count();
        oursCpu = std::min(oursCpu, bench::cpuSeconds() - cpuStart);
        if (!result.saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(ProjectFolder::failureText(result)));
            return 1;
        }
        ours = std::min(ours, wall);
    }
    std::printf("project save (%d clips, %d photos): %.3f s wall, %.3f s CPU\n", kClips, kPhotos, ours, oursCpu);
    std::printf(
        "cp -al of the same files:            %.3f s wall, %.3f s CPU (start-up %.3f s)\n", peer, peerCpu, startup);
    std::printf("ratio: %.2f, %.2f against cp without its start-up (target <= 2)\n", ours / peer,
        ours / std::max(peer - startup, 1e-6));
    AppDelegate::setShared(nullptr);
    return 0;
}
