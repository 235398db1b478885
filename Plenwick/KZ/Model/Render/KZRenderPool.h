// The processed photos of a frame renderer, one entry per resource hash ID. Every frame the pool
// is synchronised with the entries that frame needs: unchanged photos keep their picture,
// edited, new and re-timed video entries get a new task, the rest are dropped. Tasks run lazily,
// when a frame is about to be drawn.
//
// The entries are kept in the order in which their hash IDs first appeared in the list of the
// last sync, so every walk over them is deterministic. The lock guards only reading and
// replacing that list; tasks run outside it, on the caller's thread, and may call back into
// the pool.
#pragma once

#include "KZ/Model/Render/KZRenderCache.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class KZRenderPool : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderPool, pf::Object)

public:
    using Entries = std::vector<std::shared_ptr<KZRenderCache>>;
    // (hash ID, resident-video flag, time inside the video) → the task that makes the photo.
    using TaskMaker = std::function<KZRenderCache::Task(const QString& hashID, bool residentVideo, float time)>;

    // An empty pool.
    KZRenderPool();
    ~KZRenderPool() override;

    // The pool afterwards holds exactly the listed entries, one per hash ID (a later entry
    // replaces an earlier one in the earlier one's place), each with the previous entry's
    // picture or task, or a new task from the maker when it is dirty, new, or a video whose
    // time moved. Dirty flags are cleared. Nil entries and entries without a hash ID are
    // left out (logged).
    void syncWith(const Entries& caches, const TaskMaker& maker);
    // Runs every pending task, in the entries' order.
    void renderContent();
    // The entry's picture, its task run if pending; nil when the pool has no entry for the ID.
    pf::image::Image contentOf(const QString& hashID);
    // Drops the entries of those hash IDs.
    void clearBy(const QStringList& hashIDs);
    // Drops every entry.
    void clear();
    // The hash IDs held, in the entries' order.
    QStringList loadedCacheHashIDs() const;
    // The entries held, in order.
    Entries dicRenders() const;

private:
    // Never changed once installed: a reader copies one pointer under the lock.
    struct Renders {
        Entries entries;
        QHash<QString, std::size_t> indexOf;
    };

    std::shared_ptr<const Renders> snapshot() const;
    void install(std::shared_ptr<const Renders> renders);

    mutable std::mutex m_oLock;
    std::shared_ptr<const Renders> m_dicRenders;
};
