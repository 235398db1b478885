/*
 * Holds one processed photo as a picture or as the task that will make it. A new task discards the
 * old picture, and cacheContent runs the task when the picture is asked for, then keeps the
 * result.
 */
#include "KZ/Model/Render/KZRenderCache.h"

#include <QLoggingCategory>

#include <utility>

namespace rendercache {
Q_LOGGING_CATEGORY(lcRenderCache, "plenwick.slideshow.rendercache")
}

using rendercache::lcRenderCache;

std::shared_ptr<KZRenderCache> KZRenderCache::renderCacheOf(const QString& hashID)
{
    if (hashID.isEmpty())
        return nullptr;
    auto cache = std::make_shared<KZRenderCache>();
    cache->m_strHashID = hashID;
    return cache;
}

bool KZRenderCache::isDifferentVideoCache(const std::shared_ptr<KZRenderCache>& previous) const
{
    if (m_bIsCacheDirty || !previous)
        return true;
    // The times are compared exactly. When either entry is not a video this gives false, whatever
    // the times.
    return m_bIsResourceVideo && previous->m_bIsResourceVideo && m_dLastRenderTime != previous->m_dLastRenderTime;
}

void KZRenderCache::keepTheSameContent(const KZRenderCache& previous)
{
    if (&previous == this)
        return;
    // Hash ID, flags and render time stay this entry's own.
    m_blkTask = previous.m_blkTask;
    m_oCache = previous.m_oCache;
}

void KZRenderCache::updateRenderTask(Task task)
{
    m_blkTask = std::move(task);
    // Without this, cacheContent would go on answering the old picture and never run the new task.
    m_oCache = {};
}

pf::image::Image KZRenderCache::cacheContent()
{
    if (m_oCache.isNull() && m_blkTask) {
        // Dropped before it runs: a task that reaches back into its own entry finds no task.
        const Task task = std::exchange(m_blkTask, nullptr);
        m_oCache = task();
        return m_oCache;
    }
    if (m_oCache.isNull())
        qCWarning(lcRenderCache) << "what the hell" << m_strHashID;
    return m_oCache;
}
