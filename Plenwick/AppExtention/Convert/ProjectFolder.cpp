#include "AppExtention/Convert/ProjectFolder.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Core/KeyedArchive.h"
#include "Core/StreamDigest.h"

#include "AudioEdit/MediaItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProjectFolder {

namespace {

template <class T> void append(std::vector<std::shared_ptr<ProjectSource>>& set, const std::shared_ptr<T>& source)
{
    if (source)
        set.push_back(std::shared_ptr<ProjectSource>(source, static_cast<ProjectSource*>(source.get())));
}

QString projectFilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + kProjectFileName;
}

// Archives the roots into the folder's project file, written as it is made, in chunks: a
// large project's archive is never copied whole. On failure the archiver has failed, or the
// file's reason is given.
bool writeArchive(const QString& folder, const Roots& roots, pf::KeyedArchiver& archiver, QString* fileError)
{
    pf::ValueDictionary top;
    top[kDataResourceKey] = pf::Value(roots.dateResource);
    top[kDVDKey] = pf::Value(roots.dvd);
    archiver.encodeValue(pf::Value(std::move(top)), QStringLiteral("root"));
    if (!archiver.finishForWriting())
        return false;
    QSaveFile file(projectFilePath(folder));
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        && archiver.writeArchive([&file](const char* bytes, qsizetype size) { return file.write(bytes, size) == size; })
        && file.commit();
    if (!written)
        *fileError = file.errorString();
    return written;
}

} // namespace

std::vector<std::shared_ptr<ProjectSource>> sourceSet(const Roots& roots)
{
    std::vector<std::shared_ptr<ProjectSource>> set;
    if (roots.dateResource) {
        for (const auto& resource : roots.dateResource->sectionDataResourceArray()) {
            if (!resource)
                continue;
            append(set, resource->fileSource());
            append(set, resource->imageSource());
            for (const auto& item : resource->mediaSectionArray()) {
                if (auto media = item ? item->associatedMedia() : nullptr)
                    append(set, media->subtitleCopy());
            }
        }
    }
    if (roots.dvd) {
        for (const auto& page : roots.dvd->pageArray()) {
            if (!page)
                continue;
            if (auto music = page->music())
                append(set, music->fileSource());
            if (auto video = page->videoBackData())
                append(set, video->fileSource());
        }
        for (const auto& button : roots.dvd->customButtonImageResourceArray()) {
            if (button)
                append(set, button->fileSource());
        }
    }
    return set;
}

SaveResult save(const QString& folder, const Roots& roots)
{
    SaveResult result;
    FileManagerExtention::createDirectoryAtPathIfCan(folder);
    const QString photos = folder + QLatin1Char('/') + kPhotoFolderName;
    QDir().mkpath(photos);
    KZResourcePool::update(photos, KZSourceMedi, KZResourceImage);
    const auto photoPool = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);

    for (const auto& source : sourceSet(roots)) {
        QString problem;
        if (!source->saveSourceAtPath(folder, &problem))
            result.problems.append(problem);
        // A slideshow's photos are copied into the folder and named by project IDs; one that
        // cannot be copied keeps its ID and is reported, since the next launch wipes it.
        const auto section = std::dynamic_pointer_cast<KZSectionRenderItem>(source);
        const auto timeline = section ? section->oTimeline() : nullptr;
        if (!timeline)
            continue;
        for (const auto& missing : timeline->duplicateResourcesTo(photoPool)) {
            if (missing)
                result.problems.append(
                    QStringLiteral("The slideshow photo %1 could not be kept in the project.")
                        .arg(missing->sourcePath().isEmpty() ? missing->strResourceID() : missing->sourcePath()));
        }
        timeline->makeResourcesPersistent(photoPool);
    }

    pf::KeyedArchiver archiver;
    QString fileError;
    if (!writeArchive(folder, roots, archiver, &fileError)) {
        result.error = archiver.failed()
            ? QStringLiteral("The project could not be archived: %1").arg(archiver.errorString())
            : QStringLiteral("The project could not be written: %1").arg(fileError);
        return result;
    }
    result.written = true;
    return result;
}

void loadFileSources(const QString& folder, const Roots& roots)
{
    for (const auto& source : sourceSet(roots))
        source->loadSourceAtPath(folder);
    KZResourcePool::update(folder + QLatin1Char('/') + kPhotoFolderName, KZSourceProj, KZResourceImage);
}

ReadResult read(const QString& folder)
{
    ReadResult result;
    QFile file(projectFilePath(folder));
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("The project file cannot be read: %1").arg(file.errorString());
        return result;
    }
    QString error;
    const pf::Value root = pf::KeyedUnarchiver::unarchivedValue(file.readAll(), &error);
    if (!error.isEmpty()) {
        result.error = QStringLiteral("The project file is damaged: %1").arg(error);
        return result;
    }
    bool isDictionary = false;
    const pf::ValueDictionary& top = root.toDictionary(&isDictionary);
    auto entry = [&](const QString& key) {
        auto it = top.find(key);
        return it == top.end() ? pf::Value() : it->second;
    };
    Roots roots { entry(kDataResourceKey).toObject<DataResource>(), entry(kDVDKey).toObject<DVDResource>() };
    if (!isDictionary || !roots.dateResource || !roots.dvd) {
        result.error = QStringLiteral("The project file does not hold a project.");
        return result;
    }
    result.roots = std::move(roots);
    return result;
}

PreparedProject prepare(const QString& folder)
{
    PreparedProject result;
    restoreLeftoverBackup(folder);
    ReadResult read = ProjectFolder::read(folder);
    if (!read.error.isEmpty()) {
        result.error = read.error;
        return result;
    }
    const Roots& roots = read.roots;
    // What a folder of the project holds through a link is someone else's: it is not opened.
    for (const QString& name :
        { QStringLiteral("dvd-file"), kPhotoFolderName, KZSectionRenderItem::kAudioFolderName }) {
        if (FileManagerExtention::isSymbolicLinkFileAtPath(QDir(folder).filePath(name)))
            result.problems.append(
                QStringLiteral("The project's folder “%1” is a symbolic link; what it holds is not opened.").arg(name));
    }
    for (const auto& source : sourceSet(roots))
        source->loadSourceAtPath(folder, &result.problems);

    for (const auto& resource : roots.dateResource->sectionDataResourceArray()) {
        if (!resource)
            continue;
        for (const auto& item : resource->mediaSectionArray()) {
            if (auto media = item ? item->associatedMedia() : nullptr)
                media->loadTQMovieFromProject(&result.problems);
        }
    }
    for (const auto& page : roots.dvd->pageArray()) {
        if (!page)
            continue;
        for (const std::shared_ptr<FileMovieData>& movie : { std::static_pointer_cast<FileMovieData>(page->music()),
                 std::static_pointer_cast<FileMovieData>(page->videoBackData()) }) {
            if (!movie)
                continue;
            movie->loadTQMovieFromProject();
            if (!movie->tqmovie()) {
                auto source = movie->fileSource();
                result.problems.append(QStringLiteral("%1: the menu's music or video cannot be opened")
                                           .arg(source ? source->originName() : QString()));
            }
        }
    }
    result.roots = read.roots;
    return result;
}

void install(const QString& folder, const Roots& roots, AppDelegate& delegate)
{
    delegate.setDvd(roots.dvd);
    delegate.setDateResource(roots.dateResource);
    KZResourcePool::update(folder + QLatin1Char('/') + kPhotoFolderName, KZSourceProj, KZResourceImage);
    if (roots.dvd) {
        // Restoring an item's keys one by one leaves its look half set: settle it now, with the
        // disc it belongs to in place.
        for (const auto& page : roots.dvd->pageArray()) {
            if (!page)
                continue;
            for (const auto& item : page->itemArray()) {
                if (item)
                    item->updateAllEditToItem();
            }
        }
    }
    delegate.b_initMenuDrawerInDvd();
}

LoadResult load(const QString& folder, AppDelegate& delegate)
{
    LoadResult result;
    PreparedProject prepared = prepare(folder);
    result.problems = prepared.problems;
    if (!prepared.error.isEmpty()) {
        result.error = prepared.error;
        return result;
    }
    install(folder, prepared.roots, delegate);
    result.loaded = true;
    return result;
}

// Saving in place of the old folder --------------------------------------------------------

namespace {

std::mutex g_hookLock;
SaveFaultHook g_faultHook;
std::atomic<bool> g_exchangeAllowed { true };

bool injectedFault(const QString& step)
{
    std::lock_guard lock(g_hookLock);
    return g_faultHook && g_faultHook(step);
}

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

QString sibling(const QString& path, const char* role)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + QLatin1String(role);
}

bool itemExists(const QString& path)
{
    struct stat st { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Removes a file, a link (not what it points at) or a whole folder.
bool removeItem(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    if (itemExists(path))
        return QFile::remove(path);
    return true;
}

struct Failure {
    QString step;
    QString path;
    QString reason;
};

using ResourceItems = std::vector<std::shared_ptr<KZResourceItem>>;

// Every photo and background picture of the slideshow's timeline.
ResourceItems photosOf(const std::shared_ptr<KZTimelineItem>& timeline)
{
    auto items = timeline->resourceItems();
    const auto backs = timeline->backResourceItems();
    items.insert(items.end(), backs.begin(), backs.end());
    std::erase(items, nullptr);
    return items;
}

// One piece of media the folder takes: a file a source keeps, a slideshow's music, or a
// photo's folder (by the ID it had before the save). Carried out on a worker; what it did is
// checked afterwards on the saving thread, in the project's order.
struct MediaJob {
    std::shared_ptr<DVDFileSource> file;
    std::shared_ptr<MediaItem> audio;
    QString photoID;
    QString photoHash;
    bool done = false;
    QString problem;
    // The symbolic links a photo's folder held, or the folder itself when it is one: not followed.
    QStringList skippedLinks;

    void run(const QString& folder, const QString& audioFolder, const std::shared_ptr<KZResourcePool>& photoPool)
    {
        if (file) {
            done = file->saveSourceAtPath(folder, &problem);
        } else if (audio) {
            done = audio->saveSourceAtPath(audioFolder, &problem);
        } else {
            // A photo the pool will not take from its own source may be there already.
            done = KZResourcePool::duplicateResource(photoID, photoPool, &skippedLinks)
                || QFileInfo(photoPool->strDir() + QLatin1Char('/') + photoHash).isDir();
        }
    }
};

// What a source of the project needs: its jobs, and for a slideshow its photos.
struct SourcePlan {
    std::shared_ptr<DVDFileSource> file;
    std::shared_ptr<KZSectionRenderItem> section;
    size_t firstJob = 0;
    size_t endJob = 0;
    bool hasTimeline = false;
    ResourceItems photos;
};

bool writeAll(int fd, const char* bytes, qsizetype size, int& error)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

// The digest of the file's bytes as they read now.
std::optional<uint64_t> digestOfFile(const QString& path, qint64 expectedSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() != expectedSize)
        return std::nullopt;
    if (expectedSize == 0)
        return pf::StreamDigest::of(nullptr, 0);
    const uchar* mapped = file.map(0, expectedSize);
    if (!mapped)
        return std::nullopt;
    const uint64_t digest = pf::StreamDigest::of(mapped, size_t(expectedSize));
    file.unmap(const_cast<uchar*>(mapped));
    return digest;
}

// Writes the archive as the new folder's project file, on the disk before it answers, and
// reads it back: what is there must be what was written.
std::optional<Failure> writeAndReadBack(const QString& folder, const pf::KeyedArchiver& archiver)
{
    const QString step = QStringLiteral("archive");
    const QString archive = projectFilePath(folder);
    if (archiver.failed())
        return Failure { step, archive, archiver.errorString() };
    const int fd = ::open(QFile::encodeName(archive).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return Failure { step, archive, errnoText(errno) };
    pf::StreamDigest digest;
    qint64 size = 0;
    int error = 0;
    const bool written = archiver.writeArchive([&](const char* bytes, qsizetype length) {
        digest.add(bytes, size_t(length));
        size += length;
        return writeAll(fd, bytes, length, error);
    });
    if (!written) {
        ::close(fd);
        return Failure { step, archive, error ? errnoText(error) : archiver.errorString() };
    }
    // The file reaches the disk while it is read back.
    std::optional<uint64_t> readBack;
    {
        std::jthread sync([fd, &error] {
            if (::fdatasync(fd) != 0)
                error = errno;
        });
        readBack = digestOfFile(archive, size);
    }
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error)
        return Failure { step, archive, errnoText(error) };
    if (readBack != digest.value())
        return Failure { QStringLiteral("read back"), archive, QStringLiteral("the file does not hold what was written") };
    return std::nullopt;
}

std::unique_ptr<pf::KeyedArchiver> encodeRoots(const Roots& roots)
{
    auto archiver = std::make_unique<pf::KeyedArchiver>();
    pf::ValueDictionary top;
    top[kDataResourceKey] = pf::Value(roots.dateResource);
    top[kDVDKey] = pf::Value(roots.dvd);
    archiver->encodeValue(pf::Value(std::move(top)), QStringLiteral("root"));
    archiver->finishForWriting();
    return archiver;
}

// Writes the project into the empty folder and reads its archive back; the live model is
// unchanged afterwards. `kept` gets the photos the folder holds, which take their project IDs
// once it is in place.
std::optional<Failure> writeFolder(const QString& folder, const Roots& roots, QStringList& problems, ResourceItems& kept)
{
    const QString photos = folder + QLatin1Char('/') + kPhotoFolderName;
    if (!QDir().mkpath(photos) || injectedFault(QStringLiteral("folder")))
        return Failure { QStringLiteral("folder"), photos, QStringLiteral("the folder cannot be made") };
    KZResourcePool::update(photos, KZSourceMedi, KZResourceImage);
    const auto photoPool = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);
    const QString audioFolder = QDir(folder).filePath(KZSectionRenderItem::kAudioFolderName);

    // The jobs take the photos' IDs as they are before the save; the worker touches no model ID.
    std::vector<SourcePlan> plans;
    std::vector<MediaJob> jobs;
    QHash<QString, size_t> photoJobs;
    std::vector<std::pair<std::shared_ptr<KZResourceItem>, QString>> ids;
    for (const auto& source : sourceSet(roots)) {
        SourcePlan plan;
        plan.firstJob = jobs.size();
        if ((plan.file = std::dynamic_pointer_cast<DVDFileSource>(source))) {
            jobs.emplace_back().file = plan.file;
        } else if ((plan.section = std::dynamic_pointer_cast<KZSectionRenderItem>(source))) {
            for (const auto& audio : plan.section->aryAudios().value_or(KZSectionRenderItem::AudioItems {})) {
                if (audio)
                    jobs.emplace_back().audio = audio;
            }
            if (const auto timeline = plan.section->oTimeline()) {
                plan.hasTimeline = true;
                plan.photos = photosOf(timeline);
            }
            for (const auto& item : plan.photos) {
                ids.emplace_back(item, item->strResourceID());
                const QString hash = item->strHashID();
                if (photoJobs.contains(hash))
                    continue;
                photoJobs.insert(hash, jobs.size());
                MediaJob& job = jobs.emplace_back();
                job.photoID = ids.back().second;
                job.photoHash = hash;
            }
        }
        plan.endJob = jobs.size();
        plans.push_back(std::move(plan));
    }

    // The archive names the photos in the folder by their project IDs; the model takes them
    // only once the folder is in place, so a failed save leaves it pointing at photos that exist.
    struct Restore {
        const decltype(ids)& list;
        ~Restore()
        {
            for (const auto& [item, id] : list)
                item->updateResourceID(id);
        }
    } restore { ids };
    auto linked = [&](const std::shared_ptr<KZResourceItem>& item) { return jobs[photoJobs.value(item->strHashID())].done; };
    auto takeProjectIDs = [&](const auto& present) {
        for (const auto& [item, id] : ids) {
            const QString persistent = present(item) ? KZResourcePool::makeKeyPersistent(id) : QString();
            item->updateResourceID(persistent.isNull() ? id : persistent);
        }
    };

    // The media are linked on a worker while the archive is encoded, written and synced here,
    // on the guess that every photo will be in the folder: one that is not is either a failed
    // save or a photo gone missing, and then the archive is written again.
    std::optional<Failure> archived;
    {
        std::jthread worker([&] {
            for (auto& job : jobs)
                job.run(folder, audioFolder, photoPool);
        });
        takeProjectIDs([](const auto&) { return true; });
        archived = writeAndReadBack(folder, *encodeRoots(roots));
    }

    for (const auto& plan : plans) {
        if (plan.file) {
            const MediaJob& job = jobs[plan.firstJob];
            const auto destination = [&] { return plan.file->savedFilePathInFolder(folder); };
            // A file that is there but cannot be kept is a failure; a missing one is listed.
            if (!job.done && DVDFileSource::isValidSavedFileName(plan.file->savedFileName())
                && QFileInfo(plan.file->path()).isFile())
                return Failure { QStringLiteral("link"), destination(), job.problem };
            if (job.done && injectedFault(QStringLiteral("link")))
                return Failure { QStringLiteral("link"), destination(), QStringLiteral("refused") };
            if (!job.done)
                problems.append(job.problem);
            continue;
        }
        if (!plan.section)
            continue;
        for (size_t index = plan.firstJob; index < plan.endJob; ++index) {
            const MediaJob& job = jobs[index];
            if (!job.audio)
                continue;
            const QString destination = QDir(audioFolder).filePath(job.audio->itemPathName());
            if (job.done) {
                if (injectedFault(QStringLiteral("link")))
                    return Failure { QStringLiteral("link"), destination, QStringLiteral("refused") };
            } else if (QFileInfo(job.audio->path()).isFile() && MediaItem::isValidItemPathName(job.audio->itemPathName())) {
                return Failure { QStringLiteral("link"), destination, job.problem };
            } else {
                problems.append(job.problem);
            }
        }
        if (!plan.hasTimeline)
            continue;
        std::set<QString> reported;
        for (const auto& item : plan.photos) {
            const QString hash = item->strHashID();
            if (!reported.insert(hash).second)
                continue;
            const MediaJob& job = jobs[photoJobs.value(hash)];
            const QString name = item->sourcePath().isEmpty() ? item->strResourceID() : item->sourcePath();
            for (const QString& link : job.skippedLinks)
                problems.append(
                    QStringLiteral("The slideshow photo %1: %2 in the project is a symbolic link; it is not "
                                   "followed.")
                        .arg(name, link));
            // A photo folder that is itself a link is reported above, never copied.
            if (linked(item) || !job.skippedLinks.isEmpty())
                continue;
            // A folder that is there but could not be linked or copied fails the save.
            const QString from = KZResourcePool::resourceDirOf(job.photoID);
            if (!from.isEmpty() && QFileInfo(from).isDir())
                return Failure { QStringLiteral("photo copy"), photos + QLatin1Char('/') + hash,
                    QStringLiteral("the photo's folder cannot be copied") };
            problems.append(QStringLiteral("The slideshow photo %1 is missing.").arg(name));
        }
        if (injectedFault(QStringLiteral("photo copy")))
            return Failure { QStringLiteral("photo copy"), photos, QStringLiteral("refused") };
    }

    for (const auto& entry : ids) {
        if (linked(entry.first))
            kept.push_back(entry.first);
    }
    if (kept.size() != ids.size() && !archived) {
        takeProjectIDs(linked);
        archived = writeAndReadBack(folder, *encodeRoots(roots));
    }
    if (archived)
        return archived;
    if (injectedFault(QStringLiteral("archive")))
        return Failure { QStringLiteral("archive"), projectFilePath(folder), QStringLiteral("refused") };
    if (injectedFault(QStringLiteral("read back")))
        return Failure { QStringLiteral("read back"), projectFilePath(folder), QStringLiteral("refused") };
    return std::nullopt;
}

// Puts the written folder in place of the item at the path.
std::optional<Failure> swapIn(const QString& staging, const QString& path)
{
    const QByteArray from = QFile::encodeName(staging);
    const QByteArray to = QFile::encodeName(path);
    const QString swap = QStringLiteral("swap");
    if (!itemExists(path)) {
        if (injectedFault(swap))
            return Failure { swap, path, QStringLiteral("refused") };
        if (::rename(from.constData(), to.constData()) != 0)
            return Failure { swap, path, errnoText(errno) };
        return std::nullopt;
    }
    if (g_exchangeAllowed.load()) {
        if (injectedFault(swap))
            return Failure { swap, path, QStringLiteral("refused") };
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0) {
            removeItem(staging);
            return std::nullopt;
        }
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return Failure { swap, path, errnoText(errno) };
    }
    // Without the exchange the old folder steps aside; a crash in between leaves it as the
    // backup, which the next open puts back.
    const QString backup = backupPathFor(path);
    const QByteArray aside = QFile::encodeName(backup);
    removeItem(backup);
    if (::rename(to.constData(), aside.constData()) != 0)
        return Failure { swap, path, errnoText(errno) };
    errno = 0;
    if (injectedFault(swap) || ::rename(from.constData(), to.constData()) != 0) {
        const QString reason = errno ? errnoText(errno) : QStringLiteral("refused");
        ::rename(aside.constData(), to.constData());
        return Failure { swap, path, reason };
    }
    removeItem(backup);
    return std::nullopt;
}

} // namespace

QString stagingPathFor(const QString& path)
{
    return sibling(path, "saving");
}

QString backupPathFor(const QString& path)
{
    return sibling(path, "backup");
}

void setSaveFaultHook(SaveFaultHook hook)
{
    std::lock_guard lock(g_hookLock);
    g_faultHook = std::move(hook);
}

void setExchangeAllowed(bool allowed)
{
    g_exchangeAllowed = allowed;
}

bool restoreLeftoverBackup(const QString& path)
{
    if (path.isEmpty())
        return false;
    removeItem(stagingPathFor(path));
    const QString backup = backupPathFor(path);
    if (!itemExists(backup))
        return false;
    // The new folder is in place once the second rename is done; only then is the backup spare.
    if (itemExists(path)) {
        removeItem(backup);
        return false;
    }
    return ::rename(QFile::encodeName(backup).constData(), QFile::encodeName(path).constData()) == 0;
}

ReplaceResult saveReplacing(const QString& givenPath, const Roots& roots)
{
    ReplaceResult result;
    const QString path = QFileInfo(givenPath).absoluteFilePath();
    restoreLeftoverBackup(path);
    const QString staging = stagingPathFor(path);
    auto fail = [&](const Failure& failure) {
        result.step = failure.step;
        result.path = failure.path;
        result.reason = failure.reason;
        removeItem(staging);
        return result;
    };

    if (::mkdir(QFile::encodeName(staging).constData(), 0755) != 0)
        return fail({ QStringLiteral("folder"), staging, errnoText(errno) });
    ResourceItems kept;
    if (auto failure = writeFolder(staging, roots, result.problems, kept))
        return fail(*failure);
    if (auto failure = swapIn(staging, path))
        return fail(*failure);

    // The folder is in place: now the model may refer to it.
    KZResourcePool::update(path + QLatin1Char('/') + kPhotoFolderName, KZSourceMedi, KZResourceImage);
    for (const auto& item : kept) {
        const QString persistent = KZResourcePool::makeKeyPersistent(item->strResourceID());
        if (!persistent.isNull())
            item->updateResourceID(persistent);
    }
    loadFileSources(path, roots);
    result.saved = true;
    return result;
}

QString failureText(const ReplaceResult& result)
{
    return QStringLiteral("The project could not be saved: the %1 step failed at “%2” (%3). "
                          "The saved project was left as it was.")
        .arg(result.step, result.path, result.reason);
}

} // namespace ProjectFolder
