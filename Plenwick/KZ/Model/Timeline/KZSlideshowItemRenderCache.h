// The two questions a segment answers for the frame renderer's photo caches: which entries it
// needs at a local time for the photo indexes its style shows then, and the image list its
// style composition receives.
#pragma once

#include <QString>
#include <QVariantList>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class KZRenderCache;
class KZSlideshowItem;

class KZSlideshowItemRenderCache {
public:
    KZSlideshowItemRenderCache() = delete;

    // One new entry per distinct resource hash ID among the shown photos, in the order of
    // first appearance (ascending index); where a resource stands at several shown indexes,
    // the last of them sets the entry's dirty and video fields. A video's frame time is the
    // local time clamped into its play window, counted from the window's start. Indexes past
    // the photos and photos without a hash ID give no entry.
    static std::vector<std::shared_ptr<KZRenderCache>> renderCachesAt(
        const KZSlideshowItem& item, float time, const std::set<uint64_t>& indexes);
    // The same for one renderer: an entry is dirty when its photo or the segment's decoration
    // was marked dirty after the generation the renderer last drew at.
    static std::vector<std::shared_ptr<KZRenderCache>> renderCachesAt(
        const KZSlideshowItem& item, float time, const std::set<uint64_t>& indexes, uint64_t drawnGeneration);

    // One QVariantMap per photo, in order, with the single key: the photo's resource hash ID
    // when its index is shown, else QVariant::fromValue(nullptr).
    static QVariantList renderImages(
        const KZSlideshowItem& item, const QString& key, const std::set<uint64_t>& indexes);
};
