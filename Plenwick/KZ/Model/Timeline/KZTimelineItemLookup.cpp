// The timeline's questions about the whole slideshow: which segment plays at a time, where a
// segment starts, which photos and backgrounds it uses and which are loaded; and the settings
// applied to every segment. The lookups by time run for every frame: they walk the segments from
// the first and allocate nothing.
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Resource/KZResourceItem.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcTimeline)

namespace {

constexpr std::size_t kNotFound = KZSlideshowItem::kNotFound;

// Appends copies of the elements; for the shared pointers gathered below that means the same
// objects, with their owner counts raised.
template <class List> void append(List& list, const List& more)
{
    list.insert(list.end(), more.begin(), more.end());
}

// Null both for a segment without a background edit and for one whose background is not a photo
// resource, since the cast then fails. Callers need one test for both cases.
std::shared_ptr<KZResourceItem> backResourceOf(const KZSlideshowItem& item)
{
    const std::shared_ptr<KZBackEditSlideshow> back = item.oBackEdit();
    return back ? std::dynamic_pointer_cast<KZResourceItem>(back->oBack()) : nullptr;
}

// True means the value was refused and the caller must stop. The test is written as "greater than
// 0" so that NaN, which fails every comparison, is refused together with zero and negative
// lengths.
bool refusedLength(float seconds, const char* what)
{
    if (seconds > 0)
        return false;
    qCWarning(lcTimeline) << "bad para:" << what << seconds;
    return true;
}

} // namespace

// Lookups -----------------------------------------------------------------------------------

std::size_t KZTimelineItem::p_positionAt(float time) const
{
    // Without this test the size() - 1 at the end would wrap around to a huge index.
    if (m_mtAryItems.empty())
        return kNotFound;
    float start = 0;
    for (std::size_t i = 0; i < m_mtAryItems.size(); ++i) {
        const float end = start + m_mtAryItems[i]->duration();
        // Each segment owns its start but not its end. With durations 3 and 2, time 2.9 gives
        // index 0 and time 3 gives index 1. A segment of length 0 can't match here.
        if (start <= time && time < end)
            return i;
        start = end;
    }
    // A time that no segment covers falls to the last one. With durations 3 and 2, time 5 gives
    // index 1, so a playhead resting at the very end still has a segment to show.
    return m_mtAryItems.size() - 1;
}

std::size_t KZTimelineItem::p_positionOf(const std::shared_ptr<KZSlideshowItem>& item) const
{
    if (!item)
        return kNotFound;
    const pf::ObjectRef other = item;
    for (std::size_t i = 0; i < m_mtAryItems.size(); ++i) {
        // Segments are compared with isEqual, not by pointer, so another object that counts as
        // equal is found too. When several are equal, the first position wins.
        if (m_mtAryItems[i]->isEqual(other))
            return i;
    }
    return kNotFound;
}

std::shared_ptr<KZSlideshowItem> KZTimelineItem::slideshowItemAt(float time) const
{
    const std::size_t index = p_positionAt(time);
    return index == kNotFound ? nullptr : m_mtAryItems[index];
}

std::shared_ptr<KZSlideshowItem> KZTimelineItem::nextSlideshowItemAt(float time) const
{
    const std::size_t at = p_positionAt(time);
    if (at == kNotFound)
        return nullptr;
    // The position is looked up again by equality, so the follower returned is the one after the
    // first segment equal to the playing one.
    const std::size_t index = p_positionOf(m_mtAryItems[at]);
    // The last segment has no follower, and the list does not wrap to the first. Times past the
    // end resolve to the last segment, so they give null as well.
    if (index == kNotFound || index + 1 >= m_mtAryItems.size())
        return nullptr;
    return m_mtAryItems[index + 1];
}

std::shared_ptr<KZSlideshowItem> KZTimelineItem::slideshowItemOf(const QString& ssid) const
{
    return p_slideshowOf(ssid);
}

float KZTimelineItem::slideshowOffsetOf(const std::shared_ptr<KZSlideshowItem>& item) const
{
    const std::size_t index = p_positionOf(item);
    // An unknown or null segment gives 0, which is also the start of the first segment; the result
    // alone can't tell the two apart.
    if (index == kNotFound)
        return 0;
    float offset = 0;
    // Sums the durations before the segment: with 3, 2 and 4 the third starts at 5. The additions
    // run in the same order and type as in p_positionAt, so both agree on where a segment begins.
    for (std::size_t i = 0; i < index; ++i)
        offset += m_mtAryItems[i]->duration();
    return offset;
}

// Lists -------------------------------------------------------------------------------------

KZTimelineItem::RenderItems KZTimelineItem::renderItemsOf(const QStringList& hashIDs) const
{
    // Results are joined in segment order and nothing is merged here, so an item reported by two
    // segments is listed twice.
    RenderItems list;
    for (const auto& item : m_mtAryItems)
        append(list, item->renderItemsOf(hashIDs));
    return list;
}

KZTimelineItem::ResourceItems KZTimelineItem::resourceItems() const
{
    ResourceItems list;
    for (const auto& item : m_mtAryItems)
        append(list, item->resourceItems());
    return list;
}

QStringList KZTimelineItem::resourceHashIDs() const
{
    QStringList list;
    for (const auto& item : m_mtAryItems)
        list += item->resourceHashIDs();
    return list;
}

QStringList KZTimelineItem::resourceResourceIDs() const
{
    QStringList list;
    for (const auto& item : m_mtAryItems)
        list += item->resourceResourceIDs();
    return list;
}

KZTimelineItem::ResourceItems KZTimelineItem::resourceItemsOf(const QStringList& hashIDs) const
{
    ResourceItems list;
    for (const auto& item : m_mtAryItems)
        append(list, item->resourceItemsOf(hashIDs));
    return list;
}

KZTimelineItem::ResourceItems KZTimelineItem::backResourceItems() const
{
    ResourceItems list;
    for (const auto& item : m_mtAryItems) {
        // Segments without a photo background add nothing. The list can be shorter than the
        // segment list, and its indexes are not segment positions.
        if (auto back = backResourceOf(*item))
            list.push_back(std::move(back));
    }
    return list;
}

QStringList KZTimelineItem::backResourceHashIDs() const
{
    QStringList list;
    // Built from backResourceItems, as the resource IDs below are, so entry i of both lists
    // belongs to the same background.
    for (const auto& back : backResourceItems())
        list.append(back->strHashID());
    return list;
}

QStringList KZTimelineItem::backResourceResourceIDs() const
{
    QStringList list;
    for (const auto& back : backResourceItems())
        list.append(back->strResourceID());
    return list;
}

QStringList KZTimelineItem::loadedResourceHashIDs() const
{
    QStringList list;
    for (const auto& item : m_mtAryItems) {
        // Despite its name, the segment's method yields resource objects here, so the hash ID is
        // still read from each one, and null entries are skipped.
        for (const auto& resource : item->loadedResourceHashIDs()) {
            if (resource)
                list.append(resource->strHashID());
        }
    }
    return list;
}

// Loading and dirty flags -------------------------------------------------------------------

void KZTimelineItem::syncLoad(const QStringList& hashIDs)
{
    // Only switches flags off: the resources that a segment returns for these IDs lose both the
    // preview and the source flag. Nothing is loaded here, and no flag is set to true.
    for (const auto& item : m_mtAryItems) {
        for (const auto& resource : item->antiResourceItemsOf(hashIDs)) {
            if (!resource)
                continue;
            resource->setBLoadPreview(false);
            resource->setBLoadSource(false);
        }
    }
}

void KZTimelineItem::makeRenderItemsClean()
{
    for (const auto& item : m_mtAryItems)
        item->makeRenderItemsClean();
}

// Settings for every segment ----------------------------------------------------------------

void KZTimelineItem::applySlideshowDisplayToAll(float seconds)
{
    // Checked once before the loop, so a refused length leaves every segment as it was rather than
    // changing some of them.
    if (refusedLength(seconds, "display time"))
        return;
    for (const auto& item : m_mtAryItems)
        item->setDSlideshowDisplay(seconds);
}

void KZTimelineItem::applySlideshowAnimateToAll(float seconds)
{
    if (refusedLength(seconds, "animate time"))
        return;
    for (const auto& item : m_mtAryItems)
        item->setDSlideshowAnimate(seconds);
}

void KZTimelineItem::applyTransitionDurationToAll(float seconds)
{
    if (refusedLength(seconds, "transition length"))
        return;
    for (const auto& item : m_mtAryItems)
        item->setDTransition(seconds);
}

void KZTimelineItem::applyTransitionInfoToAll(const std::optional<pf::ValueDictionary>& info)
{
    // Only a missing dictionary is refused. One that is present but empty still goes on to every
    // segment.
    if (!info) {
        qCWarning(lcTimeline) << "bad para: no transition";
        return;
    }
    for (const auto& item : m_mtAryItems)
        item->updateTransition(info);
}

// Summary -----------------------------------------------------------------------------------

std::vector<pf::ValueDictionary> KZTimelineItem::timelineInfos() const
{
    std::vector<pf::ValueDictionary> infos;
    infos.reserve(m_mtAryItems.size());
    for (const auto& item : m_mtAryItems) {
        // Either info may be null; the segment is still listed, with the fallbacks chosen below.
        const std::shared_ptr<KZSlideshowInfo> slideshow = item->oSlideshowInfo();
        const std::shared_ptr<KZTransitionInfo> transition = item->oTransitionInfo();
        pf::ValueDictionary info;
        info[QStringLiteral("HashID")] = item->strSSID();
        info[QStringLiteral("Counts")] = pf::Value::integer(int64_t(item->mtAryItems().size()));
        info[QStringLiteral("SlideshowDuration")] = item->slideshowDuration();
        // Every key is written even without an info object: the name is then an empty string and
        // the thumb a null image, so readers find the same eight keys in each entry.
        info[QStringLiteral("SlideshowName")] = slideshow ? slideshow->strName() : QString();
        info[QStringLiteral("SlideshowThumb")] = slideshow ? slideshow->imgThumb() : QImage();
        info[QStringLiteral("TransitionDuration")] = item->transitionDuration();
        info[QStringLiteral("TransitionName")] = transition ? transition->strName() : QString();
        info[QStringLiteral("TransitionThumb")] = transition ? transition->imgThumb() : QImage();
        // One entry per segment, in segment order, so the index of an entry is the position of its
        // segment.
        infos.push_back(std::move(info));
    }
    return infos;
}
