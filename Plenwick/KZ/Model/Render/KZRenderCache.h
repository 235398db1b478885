// One processed photo of the frame renderer, by its resource's hash ID: the picture once made,
// or the task that makes it on first use, and the facts that decide whether a later frame must
// make it again (the photo was edited, or the video's frame time moved).
//
// An entry takes no lock: one thread at a time drives the frame renderer and its pool.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QString>

#include <functional>
#include <memory>

class KZRenderCache : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderCache, pf::Object)

public:
    // Makes the processed photo; a null picture is "nothing".
    using Task = std::function<pf::image::Image()>;

    KZRenderCache() = default;

    // A new entry with every other field empty; nil for an empty hash ID.
    static std::shared_ptr<KZRenderCache> renderCacheOf(const QString& hashID);

    // YES when this entry is dirty, there is no previous entry, or both are videos whose
    // frame times differ.
    bool isDifferentVideoCache(const std::shared_ptr<KZRenderCache>& previous) const;
    // Takes over the previous entry's task and picture.
    void keepTheSameContent(const KZRenderCache& previous);
    // Sets the task and drops the picture.
    void updateRenderTask(Task task);
    // The picture, made by the pending task on first use (the task is dropped before it runs,
    // so a task that asks for its own entry gets nil, not itself again). Nil, logged, for an
    // entry with neither picture nor task; a task that answers nothing leaves it so.
    pf::image::Image cacheContent();

    QString strHashID() const { return m_strHashID; }
    void setStrHashID(const QString& hashID) { m_strHashID = hashID; }
    const Task& blkTask() const { return m_blkTask; }
    void setBlkTask(Task task) { m_blkTask = std::move(task); }
    pf::image::Image oCache() const { return m_oCache; }
    void setOCache(const pf::image::Image& cache) { m_oCache = cache; }
    bool bIsCacheDirty() const { return m_bIsCacheDirty; }
    void setBIsCacheDirty(bool dirty) { m_bIsCacheDirty = dirty; }
    bool bIsResourceVideo() const { return m_bIsResourceVideo; }
    void setBIsResourceVideo(bool video) { m_bIsResourceVideo = video; }
    // The video's play window holds the time asked for.
    bool bIsResidentVideo() const { return m_bIsResidentVideo; }
    void setBIsResidentVideo(bool resident) { m_bIsResidentVideo = resident; }
    // For a video: the time inside it at which its frame is taken.
    float dLastRenderTime() const { return m_dLastRenderTime; }
    void setDLastRenderTime(float seconds) { m_dLastRenderTime = seconds; }

private:
    QString m_strHashID;
    Task m_blkTask;
    pf::image::Image m_oCache;
    bool m_bIsCacheDirty = false;
    bool m_bIsResourceVideo = false;
    bool m_bIsResidentVideo = false;
    float m_dLastRenderTime = 0;
};
