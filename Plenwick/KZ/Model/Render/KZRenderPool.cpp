/*
 * Keeps the entries in a list that is replaced whole and never edited in place, so a reader takes
 * one shared pointer under the lock and walks the list with the lock released. A sync takes the
 * current list away, builds the next one by carrying content over from old entries or asking the
 * maker for tasks, and installs the result in one step. Between those two points the pointer is
 * null, which the readers here treat as no entries. Drawing then goes through renderContent or
 * contentOf, and both end in cacheContent.
 */
#include "KZ/Model/Render/KZRenderPool.h"

#include <QLoggingCategory>
#include <QSet>

#include <utility>

namespace rendercache {
Q_DECLARE_LOGGING_CATEGORY(lcRenderCache)
}

using rendercache::lcRenderCache;

KZRenderPool::KZRenderPool()
    : m_dicRenders(std::make_shared<const Renders>())
{
}

KZRenderPool::~KZRenderPool() = default;

std::shared_ptr<const KZRenderPool::Renders> KZRenderPool::snapshot() const
{
    std::lock_guard lock(m_oLock);
    return m_dicRenders;
}

void KZRenderPool::install(std::shared_ptr<const Renders> renders)
{
    std::shared_ptr<const Renders> dropped;
    {
        std::lock_guard lock(m_oLock);
        dropped = std::exchange(m_dicRenders, std::move(renders));
    }
    // The entries left out (and their pictures) go here, outside the lock.
}

void KZRenderPool::syncWith(const Entries& caches, const TaskMaker& maker)
{
    // Readers meanwhile see an empty pool.
    std::shared_ptr<const Renders> previous;
    {
        std::lock_guard lock(m_oLock);
        previous = std::exchange(m_dicRenders, nullptr);
    }

    auto renders = std::make_shared<Renders>();
    for (const auto& cache : caches) {
        if (!cache || cache->strHashID().isEmpty()) {
            qCWarning(lcRenderCache) << "render cache without hash ID left out";
            continue;
        }
        const QString hashID = cache->strHashID();
        std::shared_ptr<KZRenderCache> old;
        if (previous) {
            const auto found = previous->indexOf.constFind(hashID);
            if (found != previous->indexOf.cend())
                old = previous->entries[*found];
        }
        // The answer has to be true when old is null, as it is for a hash ID absent from the
        // previous list, because the other branch dereferences old.
        if (cache->isDifferentVideoCache(old)) {
            KZRenderCache::Task task;
            if (maker)
                task = maker(hashID, cache->bIsResidentVideo(), cache->dLastRenderTime());
            else
                qCWarning(lcRenderCache) << "no task maker for" << hashID;
            cache->updateRenderTask(std::move(task));
            // Cleared only now, since the maker is given the flag's value above.
            cache->setBIsResidentVideo(false);
        } else {
            cache->keepTheSameContent(*old);
        }
        // For the hash IDs a, b, a the second a takes over index 0 and b stays at 1, so no stored
        // position has to move.
        const auto placed = renders->indexOf.constFind(hashID);
        if (placed != renders->indexOf.cend()) {
            renders->entries[*placed] = cache;
        } else {
            renders->indexOf.insert(hashID, renders->entries.size());
            renders->entries.push_back(cache);
        }
        cache->setBIsCacheDirty(false);
    }
    install(std::move(renders));
}

void KZRenderPool::renderContent()
{
    const auto renders = snapshot();
    if (!renders)
        return;
    for (const auto& cache : renders->entries)
        cache->cacheContent();
}

pf::image::Image KZRenderPool::contentOf(const QString& hashID)
{
    // Holding the shared pointer keeps the entry alive even if a sync drops it meanwhile. The lock
    // has to be free before cacheContent: m_oLock is not recursive, so a task that called back
    // into the pool would deadlock.
    std::shared_ptr<KZRenderCache> cache;
    {
        std::lock_guard lock(m_oLock);
        if (m_dicRenders) {
            const auto found = m_dicRenders->indexOf.constFind(hashID);
            if (found != m_dicRenders->indexOf.cend())
                cache = m_dicRenders->entries[*found];
        }
    }
    return cache ? cache->cacheContent() : pf::image::Image();
}

void KZRenderPool::clearBy(const QStringList& hashIDs)
{
    const QSet<QString> removed(hashIDs.cbegin(), hashIDs.cend());
    // Declared outside the block so that the old list is released after the lock.
    std::shared_ptr<const Renders> dropped;
    {
        std::lock_guard lock(m_oLock);
        // A fresh list is built because readers may still be walking the old one. Positions are
        // numbered anew: removing b from a, b, c moves c from 2 to 1.
        auto kept = std::make_shared<Renders>();
        if (m_dicRenders) {
            for (const auto& cache : m_dicRenders->entries) {
                if (removed.contains(cache->strHashID()))
                    continue;
                kept->indexOf.insert(cache->strHashID(), kept->entries.size());
                kept->entries.push_back(cache);
            }
        }
        dropped = std::exchange(m_dicRenders, std::move(kept));
    }
}

void KZRenderPool::clear()
{
    // In one step, so that no entry installed meanwhile survives.
    install(std::make_shared<const Renders>());
}

QStringList KZRenderPool::loadedCacheHashIDs() const
{
    QStringList hashIDs;
    if (const auto renders = snapshot()) {
        for (const auto& cache : renders->entries)
            hashIDs.append(cache->strHashID());
    }
    return hashIDs;
}

KZRenderPool::Entries KZRenderPool::dicRenders() const
{
    const auto renders = snapshot();
    return renders ? renders->entries : Entries();
}
