// What the timeline does for a project save (its photos copied into the project's pool and
// renamed to it) and the hints a player takes at the current time: the video playing, the fade
// at the end and the level of the background music around a solo video.
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "KZ/Model/Render/KZRenderEditTrim.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"

#include "Korrafin/Movie/LMFFMovie.h"

#include <QFileInfo>
#include <QLoggingCategory>

#include <algorithm>
#include <set>

Q_DECLARE_LOGGING_CATEGORY(lcTimeline)

namespace {

// How long the end of a slideshow fades out, and the longest ramp of the music around a video.
constexpr float kFadeOutSeconds = 3;
constexpr float kAmbientRampSeconds = 3;
constexpr float kAmbientRampLimit = 6;

// Whether the resource's folder is in the pool, copied or found there.
bool isPresentIn(const std::shared_ptr<KZResourceItem>& resource, const std::shared_ptr<KZResourcePool>& pool)
{
    const QString dir = pool ? pool->strDir() : QString();
    const QString hash = resource->strHashID();
    if (dir.isEmpty() || hash.isEmpty())
        return false;
    return QFileInfo(dir + QLatin1Char('/') + hash).isDir();
}

} // namespace

// Project copy ------------------------------------------------------------------------------

KZTimelineItem::ResourceItems KZTimelineItem::duplicateResourcesTo(
    const std::shared_ptr<KZResourcePool>& pool, const std::shared_ptr<KZResourcePool>& fallback) const
{
    ResourceItems resources = resourceItems();
    const ResourceItems backs = backResourceItems();
    resources.insert(resources.end(), backs.begin(), backs.end());

    ResourceItems absent;
    std::set<QString> reported;
    for (const auto& resource : resources) {
        if (!resource)
            continue;
        const QString resourceID = resource->strResourceID();
        // A shared photo is offered again; finding its copy, the pool refuses and the fallback
        // is offered it too.
        if (!KZResourcePool::duplicateResource(resourceID, pool) && fallback)
            KZResourcePool::duplicateResource(resourceID, fallback);
        if (!isPresentIn(resource, pool) && reported.insert(resource->strHashID()).second) {
            qCWarning(lcTimeline).noquote()
                << "the photo" << resourceID << "could not be kept in" << (pool ? pool->strDir() : QString());
            absent.push_back(resource);
        }
    }
    return absent;
}

void KZTimelineItem::makeResourcesPersistent(const std::shared_ptr<KZResourcePool>& pool)
{
    ResourceItems resources = resourceItems();
    const ResourceItems backs = backResourceItems();
    resources.insert(resources.end(), backs.begin(), backs.end());
    for (const auto& resource : resources) {
        // A photo left outside the project keeps the ID that still finds its folder.
        if (!resource || !isPresentIn(resource, pool))
            continue;
        const QString persistent = KZResourcePool::makeKeyPersistent(resource->strResourceID());
        if (!persistent.isNull())
            resource->updateResourceID(persistent);
    }
}

// Rendering hints ---------------------------------------------------------------------------

std::shared_ptr<KZRenderItem> KZTimelineItem::p_renderingRenderVideo(float* time) const
{
    const std::shared_ptr<KZSlideshowItem> segment = slideshowItemAt(m_dNowTime);
    if (!segment)
        return nullptr;
    const float local = m_dNowTime - slideshowOffsetOf(segment);
    for (const uint64_t index : segment->logicResourceVideoIndexSet()) {
        const ResourceRenderRange range = segment->resourceRenderRangeAt(index);
        if (!renderRangeContains(range, local))
            continue;
        std::shared_ptr<KZRenderItem> item = segment->logicRenderItemAt(index);
        if (!item || !item->oTrim())
            return nullptr;
        if (time)
            *time = renderRangeRenderTime(range, local);
        return item;
    }
    return nullptr;
}

std::shared_ptr<LMFFMovie> KZTimelineItem::renderingRenderVideo() const
{
    const std::shared_ptr<KZRenderItem> item = p_renderingRenderVideo();
    const std::shared_ptr<KZResourceItem> resource = item ? item->oResource() : nullptr;
    std::shared_ptr<LMFFMovie> movie = resource ? resource->video() : nullptr;
    if (movie)
        movie->setPlayVolume(double(item->oTrim()->dVolume()));
    return movie;
}

void KZTimelineItem::renderingRenderVideoSeek() const
{
    const std::shared_ptr<KZRenderItem> item = p_renderingRenderVideo();
    if (const auto resource = item ? item->oResource() : nullptr)
        resource->videoSeek();
}

float KZTimelineItem::timelineFadeOutRatio() const
{
    const float duration = m_dDuration;
    const float time = m_dNowTime;
    if (time >= duration)
        return 0;
    if (double(time) + kFadeOutSeconds >= double(duration))
        return (duration - time) / std::min(kFadeOutSeconds, duration);
    return 1;
}

float KZTimelineItem::renderingAmbientRatio() const
{
    float local = 0;
    const std::shared_ptr<KZRenderItem> item = p_renderingRenderVideo(&local);
    const std::shared_ptr<KZRenderEditTrim> trim = item ? item->oTrim() : nullptr;
    if (!trim || !trim->bSolo())
        return 1;
    const float length = trim->trimedDuraton();
    const float ramp = length <= kAmbientRampLimit ? length * 0.5f : kAmbientRampSeconds;
    // A video of no length has no ramp to divide by: the music goes on.
    if (!(ramp > 0))
        return 1;
    const float rest = length - ramp;
    float ratio = 0;
    if (local < ramp)
        ratio = 1 - local / ramp;
    else if (local < rest)
        ratio = 0;
    else
        ratio = (local - rest) / (length - rest);
    // A window longer than the kept video would otherwise lift the music above full level.
    return std::clamp(ratio, 0.0f, 1.0f);
}
