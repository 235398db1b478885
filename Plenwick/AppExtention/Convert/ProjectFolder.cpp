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

#include "AudioEdit/MediaItem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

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
    for (const auto& source : sourceSet(roots))
        source->loadSourceAtPath(folder);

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

// Every photo and background picture of the slideshows, with the ID it has now.
std::vector<std::pair<std::shared_ptr<KZResourceItem>, QString>> resourceIDs(const Roots& roots)
{
    std::vector<std::pair<std::shared_ptr<KZResourceItem>, QString>> ids;
    for (const auto& source : sourceSet(roots)) {
        const auto section = std::dynamic_pointer_cast<KZSectionRenderItem>(source);
        const auto timeline = section ? section->oTimeline() : nullptr;
        if (!timeline)
            continue;
        auto items = timeline->resourceItems();
        const auto backs = timeline->backResourceItems();
        items.insert(items.end(), backs.begin(), backs.end());
        for (const auto& item : items) {
            if (item)
                ids.emplace_back(item, item->strResourceID());
        }
    }
    return ids;
}

// Writes the project into the empty folder; the live model is unchanged afterwards.
std::optional<Failure> writeFolder(
    const QString& folder, const Roots& roots, QStringList& problems, pf::KeyedArchiver& archiver)
{
    const QString photos = folder + QLatin1Char('/') + kPhotoFolderName;
    if (!QDir().mkpath(photos) || injectedFault(QStringLiteral("folder")))
        return Failure { QStringLiteral("folder"), photos, QStringLiteral("the folder cannot be made") };
    KZResourcePool::update(photos, KZSourceMedi, KZResourceImage);
    const auto photoPool = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);

    // The archive names the photos by their project IDs; the model takes them only once the
    // folder is in place, so a failed save leaves it pointing at photos that exist.
    const auto ids = resourceIDs(roots);
    struct Restore {
        const decltype(ids)& list;
        ~Restore()
        {
            for (const auto& [item, id] : list)
                item->updateResourceID(id);
        }
    } restore { ids };

    for (const auto& source : sourceSet(roots)) {
        if (const auto file = std::dynamic_pointer_cast<DVDFileSource>(source)) {
            QString problem;
            const bool kept = file->saveSourceAtPath(folder, &problem);
            const QString destination = file->savedFilePathInFolder(folder);
            // A file that is there but cannot be kept is a failure; a missing one is listed.
            if (!kept && DVDFileSource::isValidSavedFileName(file->savedFileName()) && QFileInfo(file->path()).isFile())
                return Failure { QStringLiteral("link"), destination, problem };
            if (kept && injectedFault(QStringLiteral("link")))
                return Failure { QStringLiteral("link"), destination, QStringLiteral("refused") };
            if (!kept)
                problems.append(problem);
            continue;
        }
        const auto section = std::dynamic_pointer_cast<KZSectionRenderItem>(source);
        if (!section)
            continue;
        const QString audioFolder = QDir(folder).filePath(QStringLiteral("slideshow-audio"));
        for (const auto& audio : section->aryAudios().value_or(KZSectionRenderItem::AudioItems {})) {
            if (!audio)
                continue;
            QString problem;
            const QString destination = QDir(audioFolder).filePath(audio->itemPathName());
            if (audio->saveSourceAtPath(audioFolder, &problem)) {
                if (injectedFault(QStringLiteral("link")))
                    return Failure { QStringLiteral("link"), destination, QStringLiteral("refused") };
            } else if (QFileInfo(audio->path()).isFile() && MediaItem::isValidItemPathName(audio->itemPathName())) {
                return Failure { QStringLiteral("link"), destination, problem };
            } else {
                problems.append(problem);
            }
        }
        const auto timeline = section->oTimeline();
        if (!timeline)
            continue;
        for (const auto& absent : timeline->duplicateResourcesTo(photoPool)) {
            if (!absent)
                continue;
            const QString from = KZResourcePool::resourceDirOf(absent->strResourceID());
            const QString to = photos + QLatin1Char('/') + absent->strHashID();
            if (!from.isEmpty() && QFileInfo(from).isDir())
                return Failure { QStringLiteral("photo copy"), to,
                    QStringLiteral("the photo's folder cannot be copied") };
            problems.append(QStringLiteral("The slideshow photo %1 is missing.")
                                .arg(absent->sourcePath().isEmpty() ? absent->strResourceID() : absent->sourcePath()));
        }
        if (injectedFault(QStringLiteral("photo copy")))
            return Failure { QStringLiteral("photo copy"), photos, QStringLiteral("refused") };
        timeline->makeResourcesPersistent(photoPool);
    }

    const QString archive = projectFilePath(folder);
    QString fileError;
    if (!writeArchive(folder, roots, archiver, &fileError))
        return Failure { QStringLiteral("archive"), archive, archiver.failed() ? archiver.errorString() : fileError };
    if (injectedFault(QStringLiteral("archive")))
        return Failure { QStringLiteral("archive"), archive, QStringLiteral("refused") };
    return std::nullopt;
}

// Whether the file holds exactly the archive's bytes.
bool holdsArchive(const QString& path, const pf::KeyedArchiver& archiver)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    const uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return false;
    qint64 offset = 0;
    const bool same = archiver.writeArchive([&](const char* bytes, qsizetype length) {
        if (length > size - offset || std::memcmp(mapped + offset, bytes, size_t(length)) != 0)
            return false;
        offset += length;
        return true;
    });
    file.unmap(const_cast<uchar*>(mapped));
    return same && offset == size;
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
    pf::KeyedArchiver archiver;
    if (auto failure = writeFolder(staging, roots, result.problems, archiver))
        return fail(*failure);
    // What was written must read back as written before it replaces anything. The bytes are
    // compared rather than decoded again: decoding a large project costs more than the save.
    const bool same = holdsArchive(projectFilePath(staging), archiver);
    if (!same || injectedFault(QStringLiteral("read back")))
        return fail({ QStringLiteral("read back"), projectFilePath(staging),
            same ? QStringLiteral("refused") : QStringLiteral("the file does not hold what was written") });
    if (auto failure = swapIn(staging, path))
        return fail(*failure);

    // The folder is in place: now the model may refer to it.
    const QString photos = path + QLatin1Char('/') + kPhotoFolderName;
    KZResourcePool::update(photos, KZSourceMedi, KZResourceImage);
    const auto photoPool = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);
    for (const auto& source : sourceSet(roots)) {
        const auto section = std::dynamic_pointer_cast<KZSectionRenderItem>(source);
        if (const auto timeline = section ? section->oTimeline() : nullptr)
            timeline->makeResourcesPersistent(photoPool);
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
