/*
 * Holds one segment of a slideshow: its photos in showing order, a style, a transition, the
 * records of decoration and background edits, and the times. Editing finds photos by their
 * resource's hash ID, while the logic and dirty methods use the place in the list. Segments with
 * exactly one photo are a special state, so edits that enter or leave it mark that photo for
 * redrawing. Dirty flags are set and cleared here, while the edit generations are read from the
 * records. There is no lock in these methods, so a caller that shares a segment between threads
 * must guard it.
 */
#include "KZ/Model/Timeline/KZSlideshowItem.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Render/SlideshowEditCoding.h"
#include "KZ/Model/Resource/KZResourceItem.h"

#include "AppExtention/Function/MutableArrayEdit.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

#include <QLoggingCategory>

#include <cmath>
#include <utility>

PF_REGISTER_CLASS(KZSlideshowItem)

namespace slideshowitem {
Q_LOGGING_CATEGORY(lcSlideshowItem, "plenwick.slideshow.segment")
}

using slideshowitem::lcSlideshowItem;

namespace {

// The display time a style applied with reset gives.
constexpr float kResetDisplay = 4.0f;

// A photo without a resource (an old archive) answers no hash ID.
QString hashOf(const std::shared_ptr<KZRenderItem>& item)
{
    // The answer is a null string, which Qt treats as equal to an empty one. An empty string in a
    // list of hash IDs therefore selects the photos without a resource.
    const auto resource = item ? item->oResource() : nullptr;
    return resource ? resource->strHashID() : QString();
}

// Either one is enough, the preview or the source. A photo without a resource does not count as
// loaded.
bool isLoaded(const std::shared_ptr<KZRenderItem>& item)
{
    const auto resource = item ? item->oResource() : nullptr;
    return resource && (resource->bLoadPreview() || resource->bLoadSource());
}

// The photos the filter keeps, each mapped, in showing order.
template <class Out, class Filter, class Map>
std::vector<Out> enumAll(const KZSlideshowItem::RenderItems& items, Filter filter, Map map)
{
    // Builds a new vector by walking the list once, so results follow the segment's order and not
    // that of the IDs a filter looks for.
    std::vector<Out> out;
    for (const auto& item : items) {
        if (filter(item))
            out.push_back(map(item));
    }
    return out;
}

// Takes the vector by value so that the strings can be moved out of it instead of being copied.
QStringList listOf(std::vector<QString> strings)
{
    QStringList list;
    list.reserve(qsizetype(strings.size()));
    for (QString& s : strings)
        list.append(std::move(s));
    return list;
}

std::shared_ptr<KZResourceItem> resourceOf(const std::shared_ptr<KZRenderItem>& item)
{
    return item ? item->oResource() : nullptr;
}

// Two missing records are the same, and one missing record differs from an existing one. The
// pointer test comes first, as it settles shared records without comparing contents.
template <class T> bool sameRecord(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    if (a == b)
        return true;
    return a && b && a->isEqual(b.get());
}

// A missing record answers a null string, so in isEqual it matches another missing record and also
// one whose name is empty.
template <class T> QString nameOf(const std::shared_ptr<T>& info)
{
    return info ? info->strName() : QString();
}

// True with the items untouched when the key is missing or holds nil, since a segment may have no
// photos. False means that the coder has failed and reading must stop.
bool decodeItems(pf::KeyedUnarchiver& coder, const QString& key, KZSlideshowItem::RenderItems& items)
{
    if (!coder.containsValueForKey(key))
        return !coder.failed();
    const pf::Value value = coder.decodeValue(key);
    if (coder.failed())
        return false;
    // Must precede the unboxing, which expects a list and would have nil refused as a wrong value.
    if (value.isNil())
        return true;
    // Photos are addressed by their hash IDs, never by place: a lost one leaves the others.
    KZSlideshowItem::RenderItems decoded;
    if (pf::unboxObjectList(value, decoded, pf::ListHoles::Drop, KZSlideshowItem::staticClassName(), key)
        != pf::SetResult::Ok) {
        slideshowcoding::refuse(coder, KZSlideshowItem::staticClassName(), key, value);
        return false;
    }
    items = std::move(decoded);
    return true;
}

// Zero and kMaxLength itself are accepted. A value that is not a number fails both comparisons and
// is refused without a test of its own.
bool isTimeableLength(float seconds)
{
    return seconds >= 0 && seconds <= KZSlideshowItem::kMaxLength;
}

// A length that is not a number, below 0 or longer than a slideshow can be cannot be timed: the
// field keeps the value a reset would give it.
bool decodeLength(pf::KeyedUnarchiver& coder, const QString& key, float& field)
{
    // The field comes in holding the default and is overwritten by the decoding, so the default is
    // put aside first. With 4 coming in and -1 in the archive, the warning shows -1 and the field
    // goes back to 4. A default that cannot be timed itself is replaced by 0.
    const float reset = isTimeableLength(field) ? field : 0.0f;
    if (!slideshowcoding::decodeFloat(coder, KZSlideshowItem::staticClassName(), key, field))
        return false;
    if (!isTimeableLength(field)) {
        qCWarning(lcSlideshowItem).noquote()
            << "KZSlideshowItem keeps its reset value for" << key << "instead of" << field;
        field = reset;
    }
    return true;
}

} // namespace

// These strings are the archive format, used by both encodeWithCoder and initWithCoder. A changed
// one would make the value in existing projects go unfound.
const QString KZSlideshowItem::kNSCodingSSID = QStringLiteral("kNSCodingSSID");
const QString KZSlideshowItem::kNSCodingItems = QStringLiteral("kNSCodingItems");
const QString KZSlideshowItem::kNSCodingSlideshowInfo = QStringLiteral("kNSCodingSlideshowInfo");
const QString KZSlideshowItem::kNSCodingTransitionInfo = QStringLiteral("kNSCodingTransitionInfo");
const QString KZSlideshowItem::kNSCodingRenderEdit = QStringLiteral("kNSCodingRenderEdit");
const QString KZSlideshowItem::kNSCodingBackEdit = QStringLiteral("kNSCodingBackEdit");
const QString KZSlideshowItem::kNSCodingSlideshowDisplay = QStringLiteral("kNSCodingSlideshowDisplay");
const QString KZSlideshowItem::kNSCodingSlideshowAnimate = QStringLiteral("kNSCodingSlideshowAnimate");
const QString KZSlideshowItem::kNSCodingTransition = QStringLiteral("kNSCodingTransition");
const QString KZSlideshowItem::kNSCodingHasTransition = QStringLiteral("kNSCodingHasTransition");

// Creation and style

std::shared_ptr<KZSlideshowItem> KZSlideshowItem::slideshowItemOf(const QString& ssid,
    const std::optional<pf::ValueDictionary>& slideshow, const std::optional<pf::ValueDictionary>& transition)
{
    // Both dictionaries are tried before anything is made, because the update methods below return
    // without a word on a bad one and would leave a segment without style or transition. The infos
    // made here are dropped, and the updates build their own.
    if (ssid.isEmpty() || !KZSlideshowInfo::slideshowInfoOf(slideshow)
        || !KZTransitionInfo::transitionInfoOf(transition))
        return nullptr;
    auto item = std::make_shared<KZSlideshowItem>();
    item->m_strSSID = ssid;
    item->m_oRenderEdit = KZRenderEditSlideshow::renderEdit();
    item->m_oBackEdit = KZBackEditSlideshow::backEdit();
    // Reset is on in both calls, so a new segment starts with 4 seconds of display and with the
    // lengths that its style and transition prefer.
    item->p_updateSlideshow(slideshow, true);
    item->p_updateTransition(transition, true);
    return item;
}

// A new style also resets the display and animation times and the border and background switches,
// so values set earlier are replaced.
void KZSlideshowItem::updateSlideshow(const std::optional<pf::ValueDictionary>& info)
{
    p_updateSlideshow(info, true);
}

// Unlike a new style, a new transition keeps the length in force, because reset is off.
void KZSlideshowItem::updateTransition(const std::optional<pf::ValueDictionary>& info)
{
    p_updateTransition(info, false);
}

// An info that makes no style changes nothing. Without reset the style alone is exchanged, and
// times and decoration stay.
void KZSlideshowItem::p_updateSlideshow(const std::optional<pf::ValueDictionary>& info, bool reset)
{
    auto style = KZSlideshowInfo::slideshowInfoOf(info);
    if (!style)
        return;
    m_oSlideshowInfo = style;
    if (!reset)
        return;
    m_dSlideshowDisplay = kResetDisplay;
    m_dSlideshowAnimate = style->dDuration_T();
    const bool border = style->bPreferBorder();
    const bool back = style->bPreferBack();
    // A segment that did not come from slideshowItemOf or an archive may have no record yet, and
    // the lines below write to it.
    if (!m_oRenderEdit)
        m_oRenderEdit = KZRenderEditSlideshow::renderEdit();
    // Assigned, not or-ed: a switch that keeps both flags leaves the photos as they are drawn.
    m_oRenderEdit->setBIsDirty(m_oRenderEdit->bImageBorder() != border || m_oRenderEdit->bImageBackground() != back);
    // Written after the comparison above, which needs the flags still in force. Set earlier, old
    // and new would match and a real change would go unseen.
    m_oRenderEdit->setBImageBorder(border);
    m_oRenderEdit->setBImageBackground(back);
}

// An info that makes no transition leaves both the old one and its length.
void KZSlideshowItem::p_updateTransition(const std::optional<pf::ValueDictionary>& info, bool reset)
{
    auto transition = KZTransitionInfo::transitionInfoOf(info);
    if (!transition)
        return;
    m_oTransitionInfo = transition;
    if (reset)
        m_dTransition = transition->dBestDuration();
}

// Editing

void KZSlideshowItem::add(const RenderItems& items)
{
    insert(items);
}

void KZSlideshowItem::insert(const RenderItems& items, const QString& target)
{
    // The whole batch is checked before the list is touched, so one missing photo refuses it all
    // and no part of it goes in.
    for (const auto& item : items) {
        if (!item) {
            qCWarning(lcSlideshowItem) << "wrong para";
            return;
        }
    }
    // An empty target means the end. With photos A, B, C the position is 3 without a target and 1
    // for target B; an unknown target changes nothing.
    std::size_t position = m_mtAryItems.size();
    if (!target.isEmpty()) {
        position = p_realIndexOf(target);
        if (position == kNotFound) {
            qCWarning(lcSlideshowItem) << "wrong hashID" << target;
            return;
        }
    }
    // Leaving the one-photo state: the lone photo was drawn plainly and is now part of the style.
    if (!items.empty() && isSpecial())
        makeRenderItemsDirty({ 0 });
    // Comes after the marking above, which reaches the lone photo at place 0. Once photos are put
    // in front of it, place 0 belongs to another one.
    MutableArrayEdit::insertItems(m_mtAryItems, items, position);
    // Now the other direction: the first photo of an empty segment makes it special, and that
    // photo is to be drawn plainly.
    if (isSpecial())
        makeRenderItemsDirty({ 0 });
}

// The target's place is looked up in the list as it is before the move, and the moved photos are
// given as places in that same list. An empty target moves them to the end.
void KZSlideshowItem::move(const QStringList& hashIDs, const QString& target)
{
    std::size_t position = m_mtAryItems.size();
    if (!target.isEmpty()) {
        position = p_realIndexOf(target);
        if (position == kNotFound) {
            qCWarning(lcSlideshowItem) << "wrong hashID" << target;
            return;
        }
    }
    // Gathered by walking the segment, so the places come in ascending order however the IDs were
    // listed. IDs that match no photo add nothing.
    std::set<std::size_t> moved;
    for (std::size_t i = 0; i < m_mtAryItems.size(); ++i) {
        if (hashIDs.contains(hashOf(m_mtAryItems[i])))
            moved.insert(i);
    }
    // No photo is marked dirty, because a move does not change the count and so cannot enter or
    // leave the one-photo state.
    MutableArrayEdit::moveItems(m_mtAryItems, moved, position);
}

void KZSlideshowItem::remove(const QStringList& hashIDs)
{
    // Removes each photo whose ID is listed, including several with the same ID, and passes over
    // unknown IDs.
    std::erase_if(m_mtAryItems, [&hashIDs](const auto& item) { return hashIDs.contains(hashOf(item)); });
    // Taking two photos out of three leaves one that was drawn as part of the style, so it has to
    // be drawn again as a lone photo. An emptied segment has nothing to mark.
    if (isSpecial())
        makeRenderItemsDirty({ 0 });
}

// Searches from the front and answers the first match. kNotFound must be tested before the result
// is used as a place.
std::size_t KZSlideshowItem::p_realIndexOf(const QString& hashID) const
{
    // Refused because an empty ID would match the first photo that has no resource.
    if (hashID.isEmpty()) {
        qCWarning(lcSlideshowItem) << "wrong para";
        return kNotFound;
    }
    for (std::size_t i = 0; i < m_mtAryItems.size(); ++i) {
        if (hashOf(m_mtAryItems[i]) == hashID)
            return i;
    }
    return kNotFound;
}

// Queries

KZSlideshowItem::RenderItems KZSlideshowItem::renderItems() const
{
    // A copy of the list that shares the photos: reordering the result leaves the segment alone,
    // while changing a photo in it shows in both.
    return m_mtAryItems;
}

// Keeps one entry per photo, null where there is no resource, so places match those of
// renderItems().
KZSlideshowItem::ResourceItems KZSlideshowItem::resourceItems() const
{
    return enumAll<std::shared_ptr<KZResourceItem>>(
        m_mtAryItems, [](const auto&) { return true; }, resourceOf);
}

// A photo without a resource contributes an empty string, which keeps the places in step with the
// photos.
QStringList KZSlideshowItem::resourceHashIDs() const
{
    return listOf(enumAll<QString>(
        m_mtAryItems, [](const auto&) { return true; }, hashOf));
}

QStringList KZSlideshowItem::resourceResourceIDs() const
{
    return listOf(enumAll<QString>(
        m_mtAryItems, [](const auto&) { return true; },
        [](const auto& item) {
            const auto resource = resourceOf(item);
            return resource ? resource->strResourceID() : QString();
        }));
}

// The IDs serve as a filter: the result is in showing order, not in the order of the list, and
// unknown IDs are left out silently.
KZSlideshowItem::RenderItems KZSlideshowItem::renderItemsOf(const QStringList& hashIDs) const
{
    return enumAll<std::shared_ptr<KZRenderItem>>(
        m_mtAryItems, [&hashIDs](const auto& item) { return hashIDs.contains(hashOf(item)); },
        [](const auto& item) { return item; });
}

KZSlideshowItem::ResourceItems KZSlideshowItem::resourceItemsOf(const QStringList& hashIDs) const
{
    return enumAll<std::shared_ptr<KZResourceItem>>(
        m_mtAryItems, [&hashIDs](const auto& item) { return hashIDs.contains(hashOf(item)); }, resourceOf);
}

// The complement of renderItemsOf: for the same IDs a photo is in exactly one of the two results.
// An empty list answers the whole segment.
KZSlideshowItem::RenderItems KZSlideshowItem::antiRenderItemsOf(const QStringList& hashIDs) const
{
    return enumAll<std::shared_ptr<KZRenderItem>>(
        m_mtAryItems, [&hashIDs](const auto& item) { return !hashIDs.contains(hashOf(item)); },
        [](const auto& item) { return item; });
}

KZSlideshowItem::ResourceItems KZSlideshowItem::antiResourceItemsOf(const QStringList& hashIDs) const
{
    return enumAll<std::shared_ptr<KZResourceItem>>(
        m_mtAryItems, [&hashIDs](const auto& item) { return !hashIDs.contains(hashOf(item)); }, resourceOf);
}

// Answers the resources themselves. The filter drops photos without a resource, so unlike
// resourceItems() the result holds no null.
KZSlideshowItem::ResourceItems KZSlideshowItem::loadedResourceHashIDs() const
{
    return enumAll<std::shared_ptr<KZResourceItem>>(m_mtAryItems, isLoaded, resourceOf);
}

std::vector<pf::ValueDictionary> KZSlideshowItem::slideshowInfos() const
{
    return enumAll<pf::ValueDictionary>(
        m_mtAryItems, [](const auto&) { return true; },
        [](const auto& item) {
            // The three values describe a photo without a resource too, with an empty ID, no
            // thumbnail and IsVideo false. The result thus has one dictionary per photo.
            const auto resource = resourceOf(item);
            QImage thumb;
            bool video = false;
            if (resource) {
                // The video thumbnail is asked for when there is no picture thumbnail. If both are
                // missing, the entry is stored as nil and not as a null image.
                thumb = resource->imageThumbnail();
                if (thumb.isNull())
                    thumb = resource->videoThumbnail();
                video = resource->isVideo();
            }
            return pf::ValueDictionary { { QStringLiteral("HashID"), hashOf(item) },
                { QStringLiteral("Thumb"), thumb.isNull() ? pf::Value() : pf::Value(thumb) },
                { QStringLiteral("IsVideo"), video } };
        });
}

// Logical photos

uint64_t KZSlideshowItem::logicItemsCount() const
{
    return m_mtAryItems.size();
}

// True for exactly one photo; an empty segment is not special.
bool KZSlideshowItem::isSpecial() const
{
    return logicItemsCount() == 1;
}

// Places run from 0 to the count less one. One beyond that is logged and answers null, and in an
// empty segment that goes for 0 as well.
std::shared_ptr<KZRenderItem> KZSlideshowItem::logicRenderItemAt(uint64_t index) const
{
    if (index >= logicItemsCount()) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return nullptr;
    }
    return m_mtAryItems[index];
}

std::shared_ptr<KZResourceItem> KZSlideshowItem::logicResourceItemAt(uint64_t index) const
{
    return resourceOf(logicRenderItemAt(index));
}

// The places refer to the current order, so the set is out of date after an insert, move or
// remove.
KZSlideshowItem::IndexSet KZSlideshowItem::logicResourceVideoIndexSet() const
{
    IndexSet indexes;
    for (std::size_t i = 0; i < m_mtAryItems.size(); ++i) {
        const auto resource = resourceOf(m_mtAryItems[i]);
        if (resource && resource->isVideo())
            indexes.insert(i);
    }
    return indexes;
}

// Dirty flags

bool KZSlideshowItem::isBackgroundDirty() const
{
    // A missing background record counts as clean.
    return m_oBackEdit && m_oBackEdit->bIsDirty();
}

void KZSlideshowItem::makeBackgroundClean()
{
    if (m_oBackEdit)
        m_oBackEdit->setBIsDirty(false);
}

bool KZSlideshowItem::areRenderItemsDirty(const IndexSet& indexes) const
{
    // The decoration applies to the photos together, so its flag makes the answer true whatever
    // the indexes are, even for an empty set.
    if (m_oRenderEdit && m_oRenderEdit->bIsDirty())
        return true;
    for (const uint64_t index : indexes) {
        // Places beyond the end are passed over without a warning, so a set gathered before photos
        // were removed does no harm.
        if (index >= m_mtAryItems.size())
            continue;
        const auto& item = m_mtAryItems[index];
        if (item && item->bIsDirty())
            return true;
    }
    return false;
}

// Marks the photos themselves and leaves the decoration's flag alone, so the other photos are not
// redrawn because of it.
void KZSlideshowItem::makeRenderItemsDirty(const IndexSet& indexes)
{
    for (const uint64_t index : indexes) {
        if (index < m_mtAryItems.size() && m_mtAryItems[index])
            m_mtAryItems[index]->setBIsDirty(true);
    }
}

bool KZSlideshowItem::isDecorationEditedSince(uint64_t generation) const
{
    // Strictly greater: for a caller that noted generation 7, a record still at 7 is unedited and
    // one at 8 is edited. The dirty flag is not consulted.
    return m_oRenderEdit && m_oRenderEdit->editGeneration() > generation;
}

bool KZSlideshowItem::areRenderItemsEditedSince(const IndexSet& indexes, uint64_t generation) const
{
    // Asked first for the same reason as in areRenderItemsDirty: an edited decoration concerns
    // whichever photos are named.
    if (isDecorationEditedSince(generation))
        return true;
    for (const uint64_t index : indexes) {
        if (index < m_mtAryItems.size() && m_mtAryItems[index] && m_mtAryItems[index]->editGeneration() > generation)
            return true;
    }
    return false;
}

bool KZSlideshowItem::isBackgroundEditedSince(uint64_t generation) const
{
    return m_oBackEdit && m_oBackEdit->editGeneration() > generation;
}

// Clears both sources that areRenderItemsDirty reads, the decoration and the photos; with one left
// set, the photos would still count as dirty. The background has its own flag and its own method.
void KZSlideshowItem::makeRenderItemsClean()
{
    if (m_oRenderEdit)
        m_oRenderEdit->setBIsDirty(false);
    for (const auto& item : m_mtAryItems) {
        if (item)
            item->setBIsDirty(false);
    }
}

// Value behaviour

bool KZSlideshowItem::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto* item = dynamic_cast<const KZSlideshowItem*>(other.get());
    // Style and transition are compared by name, the two edit records by content and the lengths
    // as exact floats, so 4.0 and 4.0001 make two segments differ.
    return item && m_strSSID == item->m_strSSID && nameOf(m_oSlideshowInfo) == nameOf(item->m_oSlideshowInfo)
        && nameOf(m_oTransitionInfo) == nameOf(item->m_oTransitionInfo)
        && sameRecord(m_oRenderEdit, item->m_oRenderEdit) && sameRecord(m_oBackEdit, item->m_oBackEdit)
        && m_dSlideshowDisplay == item->m_dSlideshowDisplay && m_dSlideshowAnimate == item->m_dSlideshowAnimate
        && m_dTransition == item->m_dTransition && m_bHasTransition == item->m_bHasTransition;
}

// The copy has the same SSID and shares the photos, style and transition with this segment, so a
// dirty flag set on a photo shows in both. The two edit records are copied, because they are
// changed in place, and edits of one segment must not reach the other.
std::shared_ptr<KZSlideshowItem> KZSlideshowItem::copy() const
{
    auto item = std::make_shared<KZSlideshowItem>();
    item->m_strSSID = m_strSSID;
    item->m_mtAryItems = m_mtAryItems;
    item->m_oSlideshowInfo = m_oSlideshowInfo;
    item->m_oTransitionInfo = m_oTransitionInfo;
    item->m_oRenderEdit = m_oRenderEdit ? m_oRenderEdit->copy() : nullptr;
    item->m_oBackEdit = m_oBackEdit ? m_oBackEdit->copy() : nullptr;
    item->m_dSlideshowDisplay = m_dSlideshowDisplay;
    item->m_dSlideshowAnimate = m_dSlideshowAnimate;
    item->m_dTransition = m_dTransition;
    item->m_bHasTransition = m_bHasTransition;
    return item;
}

void KZSlideshowItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    pf::ValueArray items;
    items.reserve(m_mtAryItems.size());
    for (const auto& item : m_mtAryItems)
        items.emplace_back(item);
    // A null ID is stored as nil and an empty one as a string, so the archive keeps the
    // difference.
    coder.encodeValue(m_strSSID.isNull() ? pf::Value() : pf::Value(m_strSSID), kNSCodingSSID);
    // Written even without photos, as an empty list.
    coder.encodeValue(pf::Value(std::move(items)), kNSCodingItems);
    coder.encodeValue(pf::Value(m_oSlideshowInfo), kNSCodingSlideshowInfo);
    coder.encodeValue(pf::Value(m_oTransitionInfo), kNSCodingTransitionInfo);
    coder.encodeValue(pf::Value(m_oRenderEdit), kNSCodingRenderEdit);
    coder.encodeValue(pf::Value(m_oBackEdit), kNSCodingBackEdit);
    coder.encodeValue(m_dSlideshowDisplay, kNSCodingSlideshowDisplay);
    coder.encodeValue(m_dSlideshowAnimate, kNSCodingSlideshowAnimate);
    coder.encodeValue(m_dTransition, kNSCodingTransition);
    coder.encodeBool(m_bHasTransition, kNSCodingHasTransition);
}

bool KZSlideshowItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    const QString owner = className();
    QString ssid;
    RenderItems items;
    std::shared_ptr<KZSlideshowInfo> style;
    std::shared_ptr<KZTransitionInfo> transition;
    std::shared_ptr<KZRenderEditSlideshow> renderEdit;
    std::shared_ptr<KZBackEditSlideshow> backEdit;
    // The chain stops at the first value that fails, and the segment is still unchanged then, as
    // everything so far went into locals.
    if (!slideshowcoding::decodeString(coder, owner, kNSCodingSSID, ssid) || !decodeItems(coder, kNSCodingItems, items)
        || !slideshowcoding::decodeObject(coder, owner, kNSCodingSlideshowInfo, style)
        || !slideshowcoding::decodeObject(coder, owner, kNSCodingTransitionInfo, transition)
        || !slideshowcoding::decodeObject(coder, owner, kNSCodingRenderEdit, renderEdit)
        || !slideshowcoding::decodeObject(coder, owner, kNSCodingBackEdit, backEdit))
        return false;
    // The values a reset would give stand in for lengths that are missing or damaged.
    float display = kResetDisplay;
    // Needs the style decoded above, because its own duration is the default for the animation. A
    // style of 2 seconds with a damaged stored length gives 2; without a style the default is 0.
    float animate = style ? style->dDuration_T() : 0.0f;
    float transitionLength = transition ? transition->dBestDuration() : 0.0f;
    bool hasTransition = false;
    if (!decodeLength(coder, kNSCodingSlideshowDisplay, display)
        || !decodeLength(coder, kNSCodingSlideshowAnimate, animate)
        || !decodeLength(coder, kNSCodingTransition, transitionLength)
        || !slideshowcoding::decodeBool(coder, owner, kNSCodingHasTransition, hasTransition))
        return false;
    // From here on nothing can be refused. The members change together after the last read, so a
    // failed archive does not leave a mix of old and new values.
    m_strSSID = std::move(ssid);
    m_mtAryItems = std::move(items);
    m_oSlideshowInfo = std::move(style);
    m_oTransitionInfo = std::move(transition);
    // The renderers draw through both records; a missing one is an untouched one.
    m_oRenderEdit = renderEdit ? std::move(renderEdit) : KZRenderEditSlideshow::renderEdit();
    m_oBackEdit = backEdit ? std::move(backEdit) : KZBackEditSlideshow::backEdit();
    m_dSlideshowDisplay = display;
    m_dSlideshowAnimate = animate;
    m_dTransition = transitionLength;
    m_bHasTransition = hasTransition;
    return true;
}
