/*
 * Matches the photos a style shows at a moment with the frame renderer's cache entries and the
 * composition's image list. Both cache queries run one shared walk over the shown indexes and
 * differ only in the test that marks a photo dirty. The walk reads the segment without clearing
 * its dirty flags. The image list carries hash IDs rather than pixels, so its values correspond to
 * the entries' IDs.
 */
#include "KZ/Model/Timeline/KZSlideshowItemRenderCache.h"

#include "KZ/Model/Render/KZRenderCache.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"

#include <QVariantMap>

#include <algorithm>
#include <functional>

namespace {

std::vector<std::shared_ptr<KZRenderCache>> cachesOf(const KZSlideshowItem& item, float time,
    const std::set<uint64_t>& indexes, const std::function<bool(const KZRenderItem&)>& isDirty)
{
    std::vector<std::shared_ptr<KZRenderCache>> caches;
    for (const uint64_t index : indexes) {
        // Nil past the photos ("wrong index", logged by the segment).
        const auto photo = item.logicRenderItemAt(index);
        const auto resource = photo ? photo->oResource() : nullptr;
        if (!resource)
            continue;
        const QString hashID = resource->strHashID();
        auto found = std::find_if(caches.begin(), caches.end(),
            [&hashID](const std::shared_ptr<KZRenderCache>& cache) { return cache->strHashID() == hashID; });
        std::shared_ptr<KZRenderCache> cache;
        if (found != caches.end()) {
            cache = *found;
        } else {
            cache = KZRenderCache::renderCacheOf(hashID);
            if (!cache)
                continue;
            // The list and the local pointer share one entry, so the fields set below also reach
            // the entry already in the list.
            caches.push_back(cache);
        }
        const ResourceRenderRange range = item.resourceRenderRangeAt(index);
        const bool video = resource->isVideo();
        cache->setBIsCacheDirty(isDirty(*photo));
        cache->setBIsResourceVideo(video);
        cache->setBIsResidentVideo(video && renderRangeContains(range, time));
        // With a play window of 3 to 9, time 5 gives frame time 2; time 12 gives 6, the last frame
        // time, and the entry is no longer resident.
        if (video)
            cache->setDLastRenderTime(renderRangeRenderTime(range, time));
    }
    return caches;
}

} // namespace

std::vector<std::shared_ptr<KZRenderCache>> KZSlideshowItemRenderCache::renderCachesAt(
    const KZSlideshowItem& item, float time, const std::set<uint64_t>& indexes)
{
    return cachesOf(item, time, indexes, [](const KZRenderItem& photo) { return photo.bIsDirty(); });
}

std::vector<std::shared_ptr<KZRenderCache>> KZSlideshowItemRenderCache::renderCachesAt(
    const KZSlideshowItem& item, float time, const std::set<uint64_t>& indexes, uint64_t drawnGeneration)
{
    // A decoration edit affects the whole segment, so it is asked once and dirties every entry.
    const bool decorated = item.isDecorationEditedSince(drawnGeneration);
    return cachesOf(item, time, indexes, [decorated, drawnGeneration](const KZRenderItem& photo) {
        // Strictly greater: after drawing at generation 7, an edit marked 7 is already drawn and 8
        // is not.
        return decorated || photo.editGeneration() > drawnGeneration;
    });
}

QVariantList KZSlideshowItemRenderCache::renderImages(
    const KZSlideshowItem& item, const QString& key, const std::set<uint64_t>& indexes)
{
    QVariantList images;
    const uint64_t count = item.logicItemsCount();
    images.reserve(qsizetype(count));
    for (uint64_t index = 0; index < count; ++index) {
        // Hidden photos keep a null placeholder so that list positions stay equal to photo
        // indexes: three photos with only index 1 shown give null, hash ID, null.
        QVariant value = QVariant::fromValue(nullptr);
        if (indexes.count(index)) {
            const auto resource = item.logicResourceItemAt(index);
            const QString hashID = resource ? resource->strHashID() : QString();
            if (!hashID.isEmpty())
                value = hashID;
        }
        images.append(QVariantMap { { key, value } });
    }
    return images;
}
