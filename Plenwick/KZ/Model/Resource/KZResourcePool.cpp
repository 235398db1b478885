#include "KZ/Model/Resource/KZResourcePool.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "KZ/Model/Resource/KZResourceItem.h"

#include "Core/LockedProperty.h"

#include <QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

Q_LOGGING_CATEGORY(lcResource, "plenwick.resource")

namespace {

struct Registry {
    std::mutex lock;
    std::map<QString, std::shared_ptr<KZResourcePool>> pools;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

struct HashState {
    std::mutex lock;
    KZResourcePool::HashSource source;
    uint64_t last = 0;
};

HashState& hashState()
{
    static HashState shared;
    return shared;
}

// Wall-clock nanoseconds: unlike the host's ticks they do not restart at boot, so a new
// resource cannot meet the hash of one saved in an earlier session.
uint64_t wallClockNanoseconds()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t count = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return count > 0 ? uint64_t(count) : 0;
}

// Device and inode of the file itself; zeros when there is none.
std::pair<dev_t, ino_t> fileIdentity(const fs::path& path)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return { 0, 0 };
    return { info.st_dev, info.st_ino };
}

fs::path toPath(const QString& path)
{
    return fs::path(path.toStdString());
}

QString fromPath(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

enum class Placed { Done, Exists, Failed };

// Puts one plain file, named in the source folder, into the destination folder: a hard link, or
// a copy read through its own handle. Neither follows a link.
bool placeFile(int source, int destination, const char* name, bool copy)
{
    if (!copy)
        return ::linkat(source, name, destination, name, 0) == 0;
    const int in = ::openat(source, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return false;
    const int out = ::openat(destination, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    bool copied = out >= 0 && FileManagerExtention::copyOpenFile(in, out);
    ::close(in);
    if (out >= 0 && ::close(out) != 0)
        copied = false;
    return copied;
}

// Places the plain files and folders of an opened folder (the handle is taken) into a new folder:
// each file as a hard link, or as a copy. Everything is reached through folder handles, so that
// nothing on the way is followed: a symbolic link (or anything but a plain file or folder) in
// the tree is left out and named in `skipped`. A project's save links hundreds of photo folders,
// and this keeps each to a handful of system calls.
Placed placeTree(int source, const fs::path& from, const fs::path& to, bool copy, QStringList& skipped)
{
    if (::mkdir(to.c_str(), 0755) != 0) {
        const int code = errno;
        ::close(source);
        return code == EEXIST ? Placed::Exists : Placed::Failed;
    }
    const int destination = ::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* listing = ::fdopendir(source);
    if (!listing) {
        ::close(source);
        if (destination >= 0)
            ::close(destination);
        return Placed::Failed;
    }
    bool placed = destination >= 0;
    while (placed) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            placed = errno == 0;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info { };
            if (::fstatat(::dirfd(listing), name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_LNK;
        }
        if (type == DT_REG) {
            placed = placeFile(::dirfd(listing), destination, name, copy);
        } else if (type == DT_DIR) {
            const int child = ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            placed = child >= 0 && placeTree(child, from / name, to / name, copy, skipped) == Placed::Done;
        } else {
            skipped.append(fromPath(from / name));
        }
    }
    ::closedir(listing);
    if (destination >= 0)
        ::close(destination);
    return placed ? Placed::Done : Placed::Failed;
}

// Links the folder's files into a new tree at the destination, else copies them; whatever a
// failed attempt made is removed. NO when the source is missing or is a symbolic link (named in
// `skipped`), or when the destination exists.
bool linkOrCopyTree(const fs::path& from, const fs::path& to, QStringList& skipped)
{
    std::error_code error;
    for (const bool copy : { false, true }) {
        QStringList left;
        const int source = ::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (source < 0) {
            if (fs::is_symlink(fs::symlink_status(from, error)))
                skipped.append(fromPath(from));
            return false;
        }
        switch (placeTree(source, from, to, copy, left)) {
        case Placed::Done:
            skipped.append(left);
            return true;
        case Placed::Exists:
            return false;
        case Placed::Failed:
            // Another file system: a copy.
            fs::remove_all(to, error);
            break;
        }
    }
    qCWarning(lcResource).noquote() << "cannot link or copy" << fromPath(from) << "to" << fromPath(to);
    return false;
}

} // namespace

KZResourcePool::KZResourcePool() = default;
KZResourcePool::~KZResourcePool() = default;

QString KZResourcePool::p_sourceKey(int64_t source)
{
    switch (source) {
    case KZSourceTemp:
        return QString::fromLatin1(SourceTypeKeyTemp);
    case KZSourceProj:
        return QString::fromLatin1(SourceTypeKeyProj);
    case KZSourceMedi:
        return QString::fromLatin1(SourceTypeKeyMedi);
    default:
        qCWarning(lcResource) << "wrong para: source" << source;
        return {};
    }
}

QString KZResourcePool::p_resourceKey(int64_t type)
{
    switch (type) {
    case KZResourceAudio:
        return QString::fromLatin1(ResourceTypeKeyAud);
    case KZResourceVideo:
        return QString::fromLatin1(ResourceTypeKeyVid);
    case KZResourceImage:
        return QString::fromLatin1(ResourceTypeKeyImg);
    default:
        qCWarning(lcResource) << "wrong para: type" << type;
        return {};
    }
}

QString KZResourcePool::p_poolKeyOfSource(int64_t source, int64_t type)
{
    const QString sourceKey = p_sourceKey(source);
    const QString typeKey = p_resourceKey(type);
    if (sourceKey.isNull() || typeKey.isNull())
        return {};
    return sourceKey + typeKey;
}

bool KZResourcePool::p_validateID(const QString& resourceID)
{
    const auto isDigit = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
    bool valid = resourceID.size() >= 3 && resourceID.size() <= 22 && QStringLiteral("TPM").contains(resourceID.at(0))
        && QStringLiteral("AVI").contains(resourceID.at(1));
    for (qsizetype i = 2; valid && i < resourceID.size(); ++i)
        valid = isDigit(resourceID.at(i));
    if (!valid)
        qCWarning(lcResource) << "wrong para: resource ID" << resourceID;
    return valid;
}

QString KZResourcePool::p_poolKeyOf(const QString& resourceID)
{
    return p_validateID(resourceID) ? resourceID.left(2) : QString();
}

QString KZResourcePool::p_hashKeyOf(const QString& resourceID)
{
    return p_validateID(resourceID) ? resourceID.mid(2) : QString();
}

void KZResourcePool::setHashSource(HashSource source)
{
    HashState& state = hashState();
    std::lock_guard guard(state.lock);
    state.source = std::move(source);
    state.last = 0;
}

uint64_t KZResourcePool::nextHashNumber(uint64_t minimum)
{
    HashState& state = hashState();
    std::lock_guard guard(state.lock);
    uint64_t number = state.source ? state.source() : wallClockNanoseconds();
    number = std::max({ number, state.last + 1, minimum });
    state.last = number;
    return number;
}

void KZResourcePool::update(const QString& path, int64_t source, int64_t type)
{
    const auto pool = resourcePoolOfSource(source, type);
    if (!pool)
        return;
    if (path.isNull()) {
        pool->setStrDir({});
        return;
    }
    std::error_code error;
    const fs::path folder = toPath(path);
    const fs::file_status status = fs::symlink_status(folder, error);
    // A pool's folder reached through a link would hold what the link points at.
    if (fs::is_symlink(status)) {
        qCWarning(lcResource).noquote() << "the pool folder" << path << "is a symbolic link; the pool has no folder";
        pool->setStrDir({});
        return;
    }
    if (!fs::exists(status))
        fs::create_directories(folder, error);
    if (fs::is_directory(fs::symlink_status(folder, error)))
        pool->setStrDir(path);
}

std::shared_ptr<KZResourcePool> KZResourcePool::resourcePoolOfSource(int64_t source, int64_t type)
{
    const QString key = p_poolKeyOfSource(source, type);
    if (key.isNull())
        return nullptr;
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    auto& pool = shared.pools[key];
    if (!pool) {
        pool = std::make_shared<KZResourcePool>();
        pool->setEnSource(source);
        pool->setEnResource(type);
    }
    return pool;
}

std::shared_ptr<KZResourcePool> KZResourcePool::resourcePoolOf(const QString& resourceID)
{
    const QString key = p_poolKeyOf(resourceID);
    if (key.isNull())
        return nullptr;
    Registry& shared = registry();
    std::lock_guard guard(shared.lock);
    const auto found = shared.pools.find(key);
    return found == shared.pools.end() ? nullptr : found->second;
}

QString KZResourcePool::resourceDirOf(const QString& resourceID)
{
    const auto pool = resourcePoolOf(resourceID);
    const QString dir = pool ? pool->strDir() : QString();
    if (dir.isEmpty())
        return {};
    return fromPath(toPath(dir) / toPath(p_hashKeyOf(resourceID)));
}

bool KZResourcePool::duplicateResource(
    const QString& resourceID, const std::shared_ptr<KZResourcePool>& pool, QStringList* skipped)
{
    const auto from = resourcePoolOf(resourceID);
    if (!from || !pool) {
        qCWarning(lcResource) << "wrong para: cannot duplicate" << resourceID;
        return false;
    }
    // Never within one source: the project and save-target pools may share a folder.
    if (from->enSource() == pool->enSource() || from->enResource() != pool->enResource())
        return false;
    const QString sourceDir = resourceDirOf(resourceID);
    const QString destinationRoot = pool->strDir();
    if (sourceDir.isEmpty() || destinationRoot.isEmpty())
        return false;
    // A missing source or a destination already there answers NO without touching either.
    const fs::path destination = toPath(destinationRoot) / toPath(p_hashKeyOf(resourceID));
    QStringList links;
    const bool placed = linkOrCopyTree(toPath(sourceDir), destination, links);
    for (const QString& link : links)
        qCWarning(lcResource).noquote() << "left the symbolic link" << link << "out of the resource" << resourceID;
    if (skipped)
        skipped->append(links);
    return placed;
}

QString KZResourcePool::makeKeyPersistent(const QString& resourceID)
{
    if (!p_validateID(resourceID))
        return {};
    return QString::fromLatin1(SourceTypeKeyProj) + resourceID.mid(1);
}

std::shared_ptr<KZResourceItem> KZResourcePool::addResourceFrom(const QString& path, const SetupBlock& setup)
{
    if (!setup)
        return nullptr;
    const int64_t type = enResource();
    const QString typeKey = p_resourceKey(type);
    const QString dir = strDir();
    if (typeKey.isNull() || dir.isEmpty() || path.isEmpty()) {
        qCWarning(lcResource) << "wrong para: cannot import" << path << "into" << dir;
        return nullptr;
    }
    std::error_code error;
    const fs::path poolFolder = toPath(dir);
    fs::create_directories(poolFolder, error);

    // A folder that is already there (left by another process, or a clock set back) is never
    // reused: the next number is taken.
    fs::path folder;
    uint64_t number = nextHashNumber(0);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const fs::path candidate = poolFolder / std::to_string(number);
        if (fs::create_directory(candidate, error)) {
            folder = candidate;
            break;
        }
        if (!fs::exists(fs::symlink_status(candidate, error)))
            break;
        number = nextHashNumber(number + 1);
    }
    if (folder.empty()) {
        qCWarning(lcResource).noquote() << "cannot make a resource folder in" << dir;
        return nullptr;
    }
    const QString hashID = QString::number(number);
    const QString resourceID = QString::fromLatin1(SourceTypeKeyTemp) + typeKey + hashID;

    const fs::path source = toPath(path);
    const fs::path target = folder / source.filename();
    bool placed = false;
    if (!source.filename().empty() && fs::is_regular_file(source, error))
        placed = FileManagerExtention::linkOrCopyFile(path, fromPath(target));

    std::shared_ptr<KZResourceItem> item;
    if (placed) {
        // What we placed, to tell it from a file the strategy keeps under the same name.
        const auto placedIdentity = fileIdentity(target);
        item = setup(type, resourceID, hashID, fromPath(target));
        if (item && fileIdentity(target) == placedIdentity)
            fs::remove(target, error);
    } else {
        qCWarning(lcResource).noquote() << "cannot link or copy" << path;
    }
    if (!item)
        fs::remove_all(folder, error);
    return item;
}

PF_LOCKED_PROPERTY(KZResourcePool, int64_t, enSource, setEnSource, m_source)
PF_LOCKED_PROPERTY(KZResourcePool, int64_t, enResource, setEnResource, m_resource)
PF_LOCKED_GETTER(KZResourcePool, QString, strDir, m_dir)
PF_LOCKED_SETTER(KZResourcePool, const QString&, setStrDir, m_dir)
