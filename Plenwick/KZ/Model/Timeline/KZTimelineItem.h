// The timeline of one photo slideshow: its segments in playing order, each a run of photos shown
// through one style and closed by one transition into the next. The timeline groups newly added
// photos into new segments, carries out every edit of segments and photos, keeps the list free
// of empty segments with the transition flags right, and keeps the total length and the current
// time. Its owner installs the two callbacks that draw a style and a transition for each new
// segment; the renderers read it through the lookups by time.
//
// Times are single-precision seconds. A timeline is used from one thread at a time and takes no
// lock. Caller errors are logged with a short fixed text and change nothing.
#pragma once

#include "KZ/Model/Timeline/KZSlideshowItem.h"

#include "Core/Object.h"
#include "Core/Value.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KZResourcePool;
class LMFFMovie;

class KZTimelineItem : public pf::Object {
    PF_OBJECT_NO_KEYS(KZTimelineItem, pf::Object)

public:
    using SlideshowItems = std::vector<std::shared_ptr<KZSlideshowItem>>;
    using RenderItems = KZSlideshowItem::RenderItems;
    using ResourceItems = KZSlideshowItem::ResourceItems;
    // Draws a style (or a transition) info dictionary for a new segment; none when it cannot.
    using InfoBlock = std::function<std::optional<pf::ValueDictionary>()>;

    KZTimelineItem() = default;
    KZTimelineItem(const KZTimelineItem&) = delete;
    KZTimelineItem& operator=(const KZTimelineItem&) = delete;

    // An empty timeline grouping new photos by the mode (0: all photos of one operation in one
    // segment), without callbacks.
    static std::shared_ptr<KZTimelineItem> timelineOf(uint64_t mode);
    void setupSlideshow(InfoBlock slideshow, InfoBlock transition);

    SlideshowItems aryItems() const { return m_mtAryItems; }
    uint64_t iMode() const { return m_iMode; }
    void setIMode(uint64_t mode) { m_iMode = mode; }
    // The length as of the last update.
    float dDuration() const { return m_dDuration; }
    void setDDuration(float duration) { m_dDuration = duration; }
    float dNowTime() const { return m_dNowTime; }
    void setDNowTime(float time) { m_dNowTime = time; }

    // Sums the segments' durations into the length and sets the time, clamped into it (a time
    // below 0 or no number is 0).
    void update(float time);

    // Editing. Segments are named by their ID, photos by their resource's hash ID; an empty
    // segment ID or hash ID means none. Operations that make segments do nothing (logged) when
    // the callbacks are missing or the library refuses a draw.
    //
    // New segments for the resources, inserted as one block before the segment of the ID, or
    // appended; an ID that names no segment is refused ("wrong index").
    void addOutTo(const ResourceItems& resources, const QString& ssid = {});
    // The resources into the segment, before its photo of the hash ID ("wrong hashID" when it
    // has none), or appended; no segment is made.
    void addInTo(const ResourceItems& resources, const QString& ssid, const QString& hashID = {});
    // Photos from one segment into another, before the target's photo of the hash ID or
    // appended; within one segment, a reorder. Nothing moves when a segment ID names none.
    void moveFromInTo(
        const QStringList& hashIDs, const QString& fromSSID, const QString& toSSID, const QString& hashID = {});
    // Photos from a segment into new segments before the segment of the ID, or appended (also
    // when the ID names none).
    void moveFromOutTo(const QStringList& hashIDs, const QString& fromSSID, const QString& ssid = {});
    // Segments, in their timeline order, before the segment of the ID, or to the end.
    void moveTo(const QStringList& ssids, const QString& ssid = {});
    void removeFrom(const QStringList& hashIDs, const QString& ssid);
    void remove(const QStringList& ssids);
    // Every photo grouped anew into new segments; the caller updates the time.
    void reset();

    // Lookups by time: the segment with start ≤ time < end, else the last; none only for an
    // empty timeline.
    std::shared_ptr<KZSlideshowItem> slideshowItemAt(float time) const;
    std::shared_ptr<KZSlideshowItem> nextSlideshowItemAt(float time) const;
    std::shared_ptr<KZSlideshowItem> slideshowItemOf(const QString& ssid) const;
    // Where the segment starts; 0 when it is not in the timeline.
    float slideshowOffsetOf(const std::shared_ptr<KZSlideshowItem>& item) const;
    int64_t slideshowItemsCount() const { return int64_t(m_mtAryItems.size()); }

    // Lists over all segments in timeline order, nothing de-duplicated.
    RenderItems renderItemsOf(const QStringList& hashIDs) const;
    ResourceItems resourceItems() const;
    QStringList resourceHashIDs() const;
    QStringList resourceResourceIDs() const;
    ResourceItems resourceItemsOf(const QStringList& hashIDs) const;
    // The segments' background pictures, where there are any.
    ResourceItems backResourceItems() const;
    QStringList backResourceHashIDs() const;
    QStringList backResourceResourceIDs() const;
    // The hash IDs of the photos whose preview or source is loaded.
    QStringList loadedResourceHashIDs() const;

    // Unloads (preview, then source) every photo whose hash ID is not listed.
    void syncLoad(const QStringList& hashIDs);
    void makeRenderItemsClean();

    // One setting on every segment; the length follows at the next update. "bad para" for a
    // value not above 0, or no info.
    void applySlideshowDisplayToAll(float seconds);
    void applySlideshowAnimateToAll(float seconds);
    void applyTransitionDurationToAll(float seconds);
    void applyTransitionInfoToAll(const std::optional<pf::ValueDictionary>& info);

    // One dictionary per segment: "HashID", "Counts", "SlideshowDuration", "SlideshowName",
    // "SlideshowThumb", "TransitionDuration", "TransitionName", "TransitionThumb".
    std::vector<pf::ValueDictionary> timelineInfos() const;

    // Project copy (KZTimelineItemProject.cpp). Every photo, then every background picture, is
    // offered to the pool (a project's image pool), and to the fallback when the pool refuses
    // it. Answers, once each in timeline order, the resources whose folder is not in the pool
    // afterwards: a project saved without them would name files that the next launch wipes.
    ResourceItems duplicateResourcesTo(
        const std::shared_ptr<KZResourcePool>& pool, const std::shared_ptr<KZResourcePool>& fallback = {}) const;
    // Gives every photo and background picture whose folder is in the pool its project ("P")
    // ID; the others keep theirs. Idempotent.
    void makeResourcesPersistent(const std::shared_ptr<KZResourcePool>& pool);

    // Rendering hints at the current time. The video photo playing, with its volume set; none
    // when none plays or its movie is not loaded.
    std::shared_ptr<LMFFMovie> renderingRenderVideo() const;
    // Makes that video seek anew on its next frame.
    void renderingRenderVideoSeek() const;
    // 1, falling to 0 over the last 3 s (the whole length when shorter).
    float timelineFadeOutRatio() const;
    // The background music's level: 1, ducked to 0 while a solo video plays, with ramps of
    // half the video (3 s at most) at either end.
    float renderingAmbientRatio() const;
    // The photo whose video window holds the current time (the earlier one on a boundary) when
    // it has a trim; writes the time within that window.
    std::shared_ptr<KZRenderItem> p_renderingRenderVideo(float* time = nullptr) const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // The stored length is recomputed from the segments read back; the time starts at 0.
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    static const QString kNSCodingMode;
    static const QString kNSCodingDuration;
    static const QString kNSCodingItems;

    // Internal steps.
    RenderItems p_renderItemsOf(const ResourceItems& resources) const;
    // New segments holding the items; none unless every segment could be made.
    std::optional<SlideshowItems> p_slideshowItemsOf(const RenderItems& items) const;
    std::shared_ptr<KZSlideshowItem> p_newSlideshowItem() const;
    std::optional<pf::ValueDictionary> p_randomSlideshowInfo() const;
    std::optional<pf::ValueDictionary> p_randomTransitionInfo() const;
    std::shared_ptr<KZSlideshowItem> p_slideshowOf(const QString& ssid) const;
    void p_adjustTimeline();
    float p_currentDuration() const;

private:
    // The position of the segment of the ID; kNotFound for none.
    std::size_t p_indexOf(const QString& ssid) const;
    // The position of the first segment equal to the item; kNotFound for none.
    std::size_t p_positionOf(const std::shared_ptr<KZSlideshowItem>& item) const;
    // The position slideshowItemAt answers; kNotFound for an empty timeline.
    std::size_t p_positionAt(float time) const;

    uint64_t m_iMode = 0;
    float m_dDuration = 0;
    float m_dNowTime = 0;
    SlideshowItems m_mtAryItems;
    InfoBlock m_blkSlideshow;
    InfoBlock m_blkTransition;
};
