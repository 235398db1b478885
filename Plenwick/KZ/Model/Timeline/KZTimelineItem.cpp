/*
 * Carries out the edits of a slideshow's segment list, keeps its length and current time in step,
 * and archives the result. New photos become render items, are cut into runs by the mode, and get
 * one freshly drawn segment per run before the list is touched. Edits that can empty or reorder
 * segments then pass through p_adjustTimeline, and update sums the list that remains; reset leaves
 * that last call to its caller. setupSlideshow has to run before addOutTo, moveFromOutTo or reset
 * can make segments, and again after initWithCoder, which clears both callbacks.
 */
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "KZ/Common/KZMachTime.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Render/SlideshowEditCoding.h"
#include "KZ/Model/Resource/KZResourceItem.h"

#include "AppExtention/Function/MutableArrayEdit.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

PF_REGISTER_CLASS(KZTimelineItem)

Q_LOGGING_CATEGORY(lcTimeline, "plenwick.slideshow.timeline")

namespace {

// The segment class's own sentinel, so one name serves both for segment positions from p_indexOf
// and for photo positions from p_realIndexOf.
constexpr std::size_t kNotFound = KZSlideshowItem::kNotFound;

} // namespace

// These strings are part of the archive format: encodeWithCoder writes under them and
// initWithCoder looks them up, so changing one leaves the values in existing archives unfound.
const QString KZTimelineItem::kNSCodingMode = QStringLiteral("kNSCodingMode");
const QString KZTimelineItem::kNSCodingDuration = QStringLiteral("kNSCodingDuration");
const QString KZTimelineItem::kNSCodingItems = QStringLiteral("kNSCodingItems");

std::shared_ptr<KZTimelineItem> KZTimelineItem::timelineOf(uint64_t mode)
{
    auto timeline = std::make_shared<KZTimelineItem>();
    timeline->m_iMode = mode;
    return timeline;
}

// An empty function counts as missing, and p_slideshowItemsOf needs both; with only one set, no
// segment can be made.
void KZTimelineItem::setupSlideshow(InfoBlock slideshow, InfoBlock transition)
{
    m_blkSlideshow = std::move(slideshow);
    m_blkTransition = std::move(transition);
}

// Ends nearly every edit, called with the old m_dNowTime so that the position survives where it
// still fits. With segments summing to 12 s, a time of 15 becomes 12 and a time of 7 stays; once
// the list is empty, both length and time are 0. The length is settled first because the time is
// clamped against it.
void KZTimelineItem::update(float time)
{
    float duration = p_currentDuration();
    // The length becomes the title's length; a segment no number would make it undefined.
    if (!(duration >= 0) || std::isinf(duration)) {
        qCWarning(lcTimeline) << "the segments sum to" << duration << "seconds; the slideshow keeps no length";
        duration = 0;
    } else if (duration > KZSlideshowItem::kMaxLength) {
        qCWarning(lcTimeline) << "the segments sum to" << duration << "seconds; the slideshow plays the first"
                              << KZSlideshowItem::kMaxLength;
        duration = KZSlideshowItem::kMaxLength;
    }
    m_dDuration = duration;
    // The negated comparison also catches a NaN, for which every ordered comparison is false; time
    // < 0 would let it through into m_dNowTime.
    if (!(time >= 0))
        time = 0;
    if (time > duration)
        time = duration;
    m_dNowTime = time;
}

// Editing -----------------------------------------------------------------------------------

void KZTimelineItem::addOutTo(const ResourceItems& resources, const QString& ssid)
{
    if (resources.empty())
        return;
    // Checked before anything is drawn: the block goes nowhere else.
    if (!ssid.isEmpty() && p_indexOf(ssid) == kNotFound) {
        qCWarning(lcTimeline).noquote() << "wrong index: no segment has the ID" << ssid;
        return;
    }
    const RenderItems items = p_renderItemsOf(resources);
    // p_renderItemsOf skips empty resources, so a non-empty request can still leave nothing to
    // place.
    if (items.empty())
        return;
    std::optional<SlideshowItems> made = p_slideshowItemsOf(items);
    if (!made)
        return;
    const std::size_t index = ssid.isEmpty() ? m_mtAryItems.size() : p_indexOf(ssid);
    MutableArrayEdit::insertItems(m_mtAryItems, *made, index);
    p_adjustTimeline();
    update(m_dNowTime);
}

void KZTimelineItem::addInTo(const ResourceItems& resources, const QString& ssid, const QString& hashID)
{
    if (resources.empty())
        return;
    if (const std::shared_ptr<KZSlideshowItem> item = p_slideshowOf(ssid)) {
        if (!hashID.isEmpty() && item->p_realIndexOf(hashID) == kNotFound) {
            qCWarning(lcTimeline).noquote() << "wrong hashID: segment" << ssid << "has no photo" << hashID;
            return;
        }
        const RenderItems items = p_renderItemsOf(resources);
        if (hashID.isEmpty())
            item->add(items);
        else
            item->insert(items, hashID);
    }
    // No p_adjustTimeline here: adding photos neither empties a segment nor changes which one is
    // last.
    update(m_dNowTime);
}

void KZTimelineItem::moveFromInTo(
    const QStringList& hashIDs, const QString& fromSSID, const QString& toSSID, const QString& hashID)
{
    const std::shared_ptr<KZSlideshowItem> source = p_slideshowOf(fromSSID);
    const std::shared_ptr<KZSlideshowItem> target = p_slideshowOf(toSSID);
    if (!source || !target)
        return;
    // Checked first: the photos leave their segment only when they have somewhere to go.
    if (!hashID.isEmpty() && target->p_realIndexOf(hashID) == kNotFound) {
        qCWarning(lcTimeline).noquote() << "wrong hashID: segment" << toSSID << "has no photo" << hashID;
        return;
    }
    // One segment reorders itself in place. Removing first and inserting afterwards, as below,
    // would lose the insertion point when the photo of hashID is itself among those moved.
    if (fromSSID == toSSID) {
        source->move(hashIDs, hashID);
        return;
    }
    // Fetched before the removal, because afterwards the source can no longer find these photos by
    // their hash IDs.
    const RenderItems items = source->renderItemsOf(hashIDs);
    source->remove(hashIDs);
    if (hashID.isEmpty())
        target->add(items);
    else
        target->insert(items, hashID);
    p_adjustTimeline();
    update(m_dNowTime);
}

void KZTimelineItem::moveFromOutTo(const QStringList& hashIDs, const QString& fromSSID, const QString& ssid)
{
    const std::shared_ptr<KZSlideshowItem> source = p_slideshowOf(fromSSID);
    if (!source)
        return;
    const RenderItems items = source->renderItemsOf(hashIDs);
    if (items.empty())
        return;
    // The new segments first: the photos leave their segment only when they have one to go to.
    std::optional<SlideshowItems> made = p_slideshowItemsOf(items);
    if (!made)
        return;
    source->remove(hashIDs);
    // Looked up before p_adjustTimeline drops emptied segments, so ssid may name the source itself
    // even when all its photos leave. For segments A, B, C, moving every photo of B before B finds
    // position 1, inserts the new block there, and only then is the empty B erased.
    const std::size_t found = p_indexOf(ssid);
    const std::size_t index = found == kNotFound ? m_mtAryItems.size() : found;
    MutableArrayEdit::insertItems(m_mtAryItems, *made, index);
    p_adjustTimeline();
    update(m_dNowTime);
}

void KZTimelineItem::moveTo(const QStringList& ssids, const QString& ssid)
{
    // The set sorts the positions and drops duplicates, so the order in which ssids lists the
    // segments has no effect. IDs that name no segment are skipped.
    std::set<std::size_t> indexes;
    for (const QString& moved : ssids) {
        const std::size_t index = p_indexOf(moved);
        if (index != kNotFound)
            indexes.insert(index);
    }
    const std::size_t found = p_indexOf(ssid);
    const std::size_t target = found == kNotFound ? m_mtAryItems.size() : found;
    MutableArrayEdit::moveItems(m_mtAryItems, indexes, target);
    p_adjustTimeline();
    update(m_dNowTime);
}

void KZTimelineItem::removeFrom(const QStringList& hashIDs, const QString& ssid)
{
    // A segment that loses its last photo here is erased by p_adjustTimeline.
    if (const std::shared_ptr<KZSlideshowItem> item = p_slideshowOf(ssid))
        item->remove(hashIDs);
    p_adjustTimeline();
    update(m_dNowTime);
}

void KZTimelineItem::remove(const QStringList& ssids)
{
    // The segments are collected first and then erased by identity in one pass, so no position
    // shifts while IDs are still being looked up. An ID listed twice is harmless, and an unknown
    // one is ignored.
    std::set<const KZSlideshowItem*> named;
    for (const QString& ssid : ssids) {
        if (const std::shared_ptr<KZSlideshowItem> item = p_slideshowOf(ssid))
            named.insert(item.get());
    }
    std::erase_if(m_mtAryItems, [&named](const auto& item) { return named.count(item.get()) != 0; });
    p_adjustTimeline();
    update(m_dNowTime);
}

// Regroups by the current mode, so a change through setIMode reaches existing photos only here.
// Segments of 4 and 1 photos under mode 2 become segments of 2, 2 and 1, cutting across the old
// borders. Styles and transitions are drawn anew for each.
void KZTimelineItem::reset()
{
    RenderItems all;
    for (const auto& item : m_mtAryItems) {
        const RenderItems photos = item->renderItems();
        all.insert(all.end(), photos.begin(), photos.end());
    }
    if (all.empty())
        return;
    // The old segments go only once the new ones exist.
    std::optional<SlideshowItems> made = p_slideshowItemsOf(all);
    if (!made)
        return;
    m_mtAryItems = std::move(*made);
    p_adjustTimeline();
}

// Internal steps ----------------------------------------------------------------------------

KZTimelineItem::RenderItems KZTimelineItem::p_renderItemsOf(const ResourceItems& resources) const
{
    RenderItems items;
    items.reserve(resources.size());
    for (const auto& resource : resources) {
        if (auto item = KZRenderItem::renderItemOf(resource))
            items.push_back(std::move(item));
        else
            qCWarning(lcTimeline) << "leaves out an empty resource";
    }
    return items;
}

// Callers pass at least one item: under mode 0 an empty list would still yield one run of length
// 0, and so a segment without photos.
std::optional<KZTimelineItem::SlideshowItems> KZTimelineItem::p_slideshowItemsOf(const RenderItems& items) const
{
    if (!m_blkSlideshow || !m_blkTransition) {
        qCWarning(lcTimeline) << "cannot make new segments without the style and transition callbacks;"
                              << "nothing changes";
        return std::nullopt;
    }
    const std::size_t count = items.size();
    const std::size_t mode = std::size_t(m_iMode);
    std::vector<std::size_t> runs;
    if (mode == 0) {
        runs.push_back(count);
    } else {
        // Each run takes mode items and the last takes what is left: 7 photos under mode 3 start
        // at 0, 3 and 6 and give runs of 3, 3 and 1. A mode above the count gives a single run,
        // like mode 0.
        for (std::size_t start = 0; start < count; start += mode)
            runs.push_back(std::min(mode, count - start));
    }

    // Every segment is made before any receives a photo, so a refused draw leaves the photos'
    // dirty flags as they were.
    SlideshowItems made;
    made.reserve(runs.size());
    for (std::size_t run = 0; run < runs.size(); ++run) {
        auto item = p_newSlideshowItem();
        if (!item) {
            qCWarning(lcTimeline) << "cannot make new segment" << run + 1 << "of" << runs.size() << "; nothing changes";
            return std::nullopt;
        }
        made.push_back(std::move(item));
    }
    std::size_t start = 0;
    for (std::size_t run = 0; run < runs.size(); ++run) {
        // The runs add up to count, so the slice stays within items and the photos keep their
        // order across segments.
        const RenderItems part(
            items.begin() + std::ptrdiff_t(start), items.begin() + std::ptrdiff_t(start + runs[run]));
        made[run]->add(part);
        start += runs[run];
    }
    return made;
}

std::shared_ptr<KZSlideshowItem> KZTimelineItem::p_newSlideshowItem() const
{
    const QString ssid = KZMachTime::machTimeID();
    const std::optional<pf::ValueDictionary> slideshow = p_randomSlideshowInfo();
    const std::optional<pf::ValueDictionary> transition = p_randomTransitionInfo();
    auto item = KZSlideshowItem::slideshowItemOf(ssid, slideshow, transition);
    // The segment factory does not say which part it refused, so each info is tried again on its
    // own, just to log the right reason. The null result is passed on and makes p_slideshowItemsOf
    // give up the whole operation.
    if (!item) {
        if (!KZSlideshowInfo::slideshowInfoOf(slideshow))
            qCWarning(lcTimeline) << "the style drawn for a new segment is no style of the library";
        else if (!KZTransitionInfo::transitionInfoOf(transition))
            qCWarning(lcTimeline) << "the transition drawn for a new segment is no transition of the library";
        else
            qCWarning(lcTimeline) << "the new segment" << ssid << "was refused";
    }
    return item;
}

std::optional<pf::ValueDictionary> KZTimelineItem::p_randomSlideshowInfo() const
{
    return m_blkSlideshow ? m_blkSlideshow() : std::nullopt;
}

std::optional<pf::ValueDictionary> KZTimelineItem::p_randomTransitionInfo() const
{
    return m_blkTransition ? m_blkTransition() : std::nullopt;
}

// Null for an empty or unknown ID; callers test the pointer instead of a position.
std::shared_ptr<KZSlideshowItem> KZTimelineItem::p_slideshowOf(const QString& ssid) const
{
    const std::size_t index = p_indexOf(ssid);
    return index == kNotFound ? nullptr : m_mtAryItems[index];
}

// An empty ID is never matched, since it stands for "none" in the editing calls. Otherwise the
// first match in playing order wins.
std::size_t KZTimelineItem::p_indexOf(const QString& ssid) const
{
    if (ssid.isEmpty())
        return kNotFound;
    for (std::size_t i = 0; i < m_mtAryItems.size(); ++i) {
        if (m_mtAryItems[i]->strSSID() == ssid)
            return i;
    }
    return kNotFound;
}

void KZTimelineItem::p_adjustTimeline()
{
    // Empty segments go before the flags are set. The other way round, an empty segment at the end
    // would take the false flag with it, and the new last segment would keep a transition leading
    // nowhere.
    std::erase_if(m_mtAryItems, [](const auto& item) { return item->logicItemsCount() == 0; });
    for (const auto& item : m_mtAryItems)
        item->setBHasTransition(true);
    if (!m_mtAryItems.empty())
        m_mtAryItems.back()->setBHasTransition(false);
}

float KZTimelineItem::p_currentDuration() const
{
    // A NaN or infinite segment length carries through the sum; update catches it there.
    float duration = 0;
    for (const auto& item : m_mtAryItems)
        duration += item->duration();
    return duration;
}

// Archiving ---------------------------------------------------------------------------------

void KZTimelineItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // The current time and the callbacks are not archived. A mode of 2^63 or more is written as a
    // negative number, which initWithCoder reads back as 0.
    coder.encodeInt64(int64_t(m_iMode), kNSCodingMode);
    coder.encodeValue(pf::Value(m_dDuration), kNSCodingDuration);
    pf::ValueArray items;
    items.reserve(m_mtAryItems.size());
    for (const auto& item : m_mtAryItems)
        items.emplace_back(item);
    coder.encodeValue(pf::Value(std::move(items)), kNSCodingItems);
}

bool KZTimelineItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using namespace slideshowcoding;
    const QString owner = className();
    // Everything is decoded into locals and the members are assigned only after the last step that
    // can fail, so a refused archive leaves this object as it was.
    int64_t mode = 0;
    float duration = 0;
    if (!decodeInt64(coder, owner, kNSCodingMode, mode) || !decodeFloat(coder, owner, kNSCodingDuration, duration))
        return false;

    SlideshowItems items;
    // An archive without the items key gives an empty timeline, not a failure, unless the coder
    // itself has failed.
    if (coder.containsValueForKey(kNSCodingItems)) {
        const pf::Value value = coder.decodeValue(kNSCodingItems);
        if (coder.failed())
            return false;
        // Segments are addressed by their IDs, never by place: a lost one leaves the others.
        if (pf::unboxObjectList(value, items, pf::ListHoles::Drop, owner, kNSCodingItems) != pf::SetResult::Ok) {
            refuse(coder, owner, kNSCodingItems, value);
            return false;
        }
    } else if (coder.failed()) {
        return false;
    }

    if (mode < 0) {
        qCWarning(lcTimeline) << "groups new photos into one segment instead of the stored mode" << mode;
        mode = 0;
    }
    m_iMode = uint64_t(mode);
    m_dDuration = duration;
    m_mtAryItems = std::move(items);
    // Callbacks belong to the running owner, not to the archive, so it has to install them again
    // before new segments can be made.
    m_blkSlideshow = nullptr;
    m_blkTransition = nullptr;
    // The length is the segments' sum, whatever was stored: a damaged value would otherwise
    // become the title's length. Every archive this class writes stores that sum.
    update(0);
    return true;
}
