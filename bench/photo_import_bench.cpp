// Photo import speed: twenty 4000x3000 JPEGs imported into a resource pool (each stored as one
// 900x675 JPEG with its thumbnail), beside the ffmpeg program scaling the same files to 900x675
// JPEGs in one run, one thread each. Prints both times and the ratio (target: at most 0.5).
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"

#include "BenchSupport.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>


namespace {

constexpr int kPhotos = 20;
constexpr int kWidth = 4000, kHeight = 3000;

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // One thread: Qt would otherwise scale large pictures on its pool.
    QThreadPool::globalInstance()->setMaxThreadCount(1);

    const std::filesystem::path photos = bench::testPhotos("photos_4000x3000", "p", kPhotos, kWidth, kHeight);
    QTemporaryDir work;
    if (!work.isValid())
        return 1;

    // The peer: ffmpeg decoding and scaling every photo and writing it as a JPEG.
    const std::filesystem::path ffmpegOut = std::filesystem::path(work.path().toStdString()) / "ffmpeg";
    std::filesystem::create_directories(ffmpegOut);
    const bench::Usage peer = bench::measure({ "ffmpeg", "-y", "-nostdin", "-loglevel", "error", "-threads", "1",
        "-filter_threads", "1", "-i", (photos / "p%03d.jpg").string(), "-vf", "scale=900:675", "-threads", "1",
        (ffmpegOut / "o%03d.jpg").string() });
    if (!peer.ok)
        return 1;

    KZResourceItem::configureForImage();
    KZResourcePool::update(work.filePath(QStringLiteral("pool")), KZSourceTemp, KZResourceImage);
    const auto pool = KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceImage);
    std::vector<std::shared_ptr<KZResourceItem>> items;
    const double cpuStart = bench::cpuSeconds();
    const auto start = bench::Clock::now();
    for (int i = 1; i <= kPhotos; ++i)
        items.push_back(
            pool->addResourceFrom(QString::fromStdString((photos / bench::testPhotoName("p", i)).string()), KZResourceItem::itemOf));
    const double ours = std::chrono::duration<double>(bench::Clock::now() - start).count();
    const double oursCpu = bench::cpuSeconds() - cpuStart;

    // What counts is the end state: one 900x675 JPEG a folder and the full size in the info.
    int good = 0;
    for (const auto& item : items) {
        if (item && QImageReader(item->sourcePath()).size() == QSize(900, 675)
            && item->imageResolution() == QSizeF(kWidth, kHeight) && item->imageThumbnail().height() == 100)
            ++good;
    }
    std::printf("photo import, %d JPEGs of %dx%d to 900x675, one thread each\n", kPhotos, kWidth, kHeight);
    std::printf("  ours:   %.3f s (%.1f ms a photo, cpu %.3f s), %d of %d stored right\n", ours, ours * 1000 / kPhotos,
        oursCpu, good, kPhotos);
    std::printf("  ffmpeg: %.3f s (%.1f ms a photo, cpu %.3f s)\n", peer.wall, peer.wall * 1000 / kPhotos, peer.cpu);
    std::printf("  ratio:  %.2f (target at most 0.5)\n", ours / peer.wall);
    return good == kPhotos ? 0 : 1;
}
