// The folders that imported media live in. A pool exists per source (temporary, project, save
// target) and resource type; each imported file gets a folder of its own in its pool, named by
// the resource's hash ID. A resource ID is the pool key (source letter, type letter) followed by
// the hash ID, the import's wall-clock time in nanoseconds.
//
// The registry and every pool are safe to use from any thread: imports run on a background
// queue while the main thread registers pools. Caller errors are logged with a short fixed text
// and refused (nil, false, no change).
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class KZResourceItem;

// Sources of pools.
inline constexpr int64_t KZSourceTemp = 0;
inline constexpr int64_t KZSourceProj = 1;
inline constexpr int64_t KZSourceMedi = 2;
// Types of resources.
inline constexpr int64_t KZResourceAudio = 0;
inline constexpr int64_t KZResourceVideo = 1;
inline constexpr int64_t KZResourceImage = 2;

inline constexpr char SourceTypeKeyTemp[] = "T";
inline constexpr char SourceTypeKeyProj[] = "P";
inline constexpr char SourceTypeKeyMedi[] = "M";
inline constexpr char ResourceTypeKeyAud[] = "A";
inline constexpr char ResourceTypeKeyVid[] = "V";
inline constexpr char ResourceTypeKeyImg[] = "I";

class KZResourcePool : public pf::Object {
    PF_OBJECT_NO_KEYS(KZResourcePool, pf::Object)

public:
    // Makes the item of a new resource from its type, ID, hash ID and the path of the imported
    // file's link inside the new resource folder; nil refuses the file.
    using SetupBlock = std::function<std::shared_ptr<KZResourceItem>(
        int64_t type, const QString& resourceID, const QString& hashID, const QString& path)>;
    // Gives hash numbers; the pool still keeps them strictly increasing.
    using HashSource = std::function<uint64_t()>;

    KZResourcePool();
    ~KZResourcePool() override;

    // Points the pool of the source and type at the folder, made when missing; a path naming a
    // file keeps the old folder, a null path or a symbolic link leaves the pool without one.
    static void update(const QString& path, int64_t source, int64_t type);
    // The pool, made on first request; nil for a bad source or type.
    static std::shared_ptr<KZResourcePool> resourcePoolOfSource(int64_t source, int64_t type);
    // The pool of a valid resource ID, never made here.
    static std::shared_ptr<KZResourcePool> resourcePoolOf(const QString& resourceID);
    // The resource's folder; null when the ID is not valid or its pool is unknown or has no folder.
    static QString resourceDirOf(const QString& resourceID);
    // Links (else copies) the resource's folder into the pool; false, with nothing left at the
    // destination, for the same source, another type, a missing source folder or a taken
    // destination. No symbolic link is followed: a resource folder that is one is not
    // duplicated, and links inside it are left out; either is named in `skipped`.
    static bool duplicateResource(
        const QString& resourceID, const std::shared_ptr<KZResourcePool>& pool, QStringList* skipped = nullptr);
    // The same resource's project ID ("P" first); null for an ID that is not valid.
    static QString makeKeyPersistent(const QString& resourceID);

    // Imports a file into a new resource folder of this pool. The user's file is never changed;
    // a refused file leaves no folder behind.
    std::shared_ptr<KZResourceItem> addResourceFrom(const QString& path, const SetupBlock& setup);

    int64_t enSource() const;
    void setEnSource(int64_t source);
    int64_t enResource() const;
    void setEnResource(int64_t type);
    QString strDir() const;
    void setStrDir(const QString& dir);

    // "T", "P", "M" and "A", "V", "I"; null for other numbers.
    static QString p_sourceKey(int64_t source);
    static QString p_resourceKey(int64_t type);
    static QString p_poolKeyOfSource(int64_t source, int64_t type);
    // A resource ID is a source letter, a type letter and 1 to 20 digits. Anything else is
    // refused before it is joined into a path.
    static bool p_validateID(const QString& resourceID);
    static QString p_poolKeyOf(const QString& resourceID);
    static QString p_hashKeyOf(const QString& resourceID);

    // Replaces the wall clock as the source of hash numbers (a null block restores it), and
    // starts the count afresh: for tests only.
    static void setHashSource(HashSource source);

private:
    // The next hash number, above every one given before and at least the minimum.
    static uint64_t nextHashNumber(uint64_t minimum);

    mutable std::mutex m_lock;
    int64_t m_source = 0;
    int64_t m_resource = 0;
    QString m_dir;
};
