// One segment of a slideshow timeline: photos that one style composition shows one after
// another, then (unless it is the last segment) one transition into the next segment. It owns
// the decoration of its photos, the background of its style and the three lengths the user
// chooses: display, animate and transition.
//
// Times are single-precision seconds from the segment's start ("local time"); the style's own
// clock ("meta time") runs at the pace of its timing constants.
#pragma once

#include "Core/Object.h"
#include "Core/Value.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class KZRenderItem;
class KZResourceItem;
class KZSlideshowInfo;
class KZTransitionInfo;
class KZRenderEditSlideshow;
class KZBackEditSlideshow;

// The window, in local seconds, in which a photo's video plays: 0 ≤ start ≤ end.
struct ResourceRenderRange {
    float start = 0;
    float end = 0;
};

// "wrong paras" (logged) unless start ≥ 0 and end ≥ start; the pair is returned as given.
ResourceRenderRange makeResourceRenderRange(float start, float end);
// Both ends included.
bool renderRangeContains(const ResourceRenderRange& range, float time);
// The time clamped into the window, minus its start.
float renderRangeRenderTime(const ResourceRenderRange& range, float time);

class KZSlideshowItem : public pf::Object {
    PF_OBJECT_NO_KEYS(KZSlideshowItem, pf::Object)

public:
    using RenderItems = std::vector<std::shared_ptr<KZRenderItem>>;
    using ResourceItems = std::vector<std::shared_ptr<KZResourceItem>>;
    using IndexSet = std::set<uint64_t>;
    static constexpr std::size_t kNotFound = std::size_t(-1);
    // The longest a slideshow plays, in seconds: the engine's longest video, 10 hours.
    static constexpr float kMaxLength = 36000.0f;

    KZSlideshowItem() = default;

    // Nil for an empty ID or info dictionaries that give no style or no transition record.
    static std::shared_ptr<KZSlideshowItem> slideshowItemOf(const QString& ssid,
                                                            const std::optional<pf::ValueDictionary>& slideshow,
                                                            const std::optional<pf::ValueDictionary>& transition);

    // A style applied with reset (display 4, animate the style's "Duration_T", decoration
    // flags from its preferences); a transition switched keeping the transition length.
    void updateSlideshow(const std::optional<pf::ValueDictionary>& info);
    void updateTransition(const std::optional<pf::ValueDictionary>& info);
    void p_updateSlideshow(const std::optional<pf::ValueDictionary>& info, bool reset);
    void p_updateTransition(const std::optional<pf::ValueDictionary>& info, bool reset);

    // Editing. Photos are addressed by their resource's hash ID; an empty target appends.
    void add(const RenderItems& items);
    void insert(const RenderItems& items, const QString& target = {});
    void move(const QStringList& hashIDs, const QString& target = {});
    void remove(const QStringList& hashIDs);

    // Queries, in showing order.
    RenderItems renderItems() const;
    ResourceItems resourceItems() const;
    QStringList resourceHashIDs() const;
    QStringList resourceResourceIDs() const;
    RenderItems renderItemsOf(const QStringList& hashIDs) const;
    ResourceItems resourceItemsOf(const QStringList& hashIDs) const;
    RenderItems antiRenderItemsOf(const QStringList& hashIDs) const;
    ResourceItems antiResourceItemsOf(const QStringList& hashIDs) const;
    // The resources whose preview or source is loaded.
    ResourceItems loadedResourceHashIDs() const;
    // One dictionary per photo: "HashID", "Thumb" (image thumbnail, else video thumbnail),
    // "IsVideo".
    std::vector<pf::ValueDictionary> slideshowInfos() const;

    // Logical photos: here simply the photos by position.
    uint64_t logicItemsCount() const;
    bool isSpecial() const;
    // Nil ("wrong index", logged) past the end.
    std::shared_ptr<KZRenderItem> logicRenderItemAt(uint64_t index) const;
    std::shared_ptr<KZResourceItem> logicResourceItemAt(uint64_t index) const;
    IndexSet logicResourceVideoIndexSet() const;

    // Dirty flags, read and cleared by the renderers.
    bool isBackgroundDirty() const;
    void makeBackgroundClean();
    bool areRenderItemsDirty(const IndexSet& indexes) const;
    void makeRenderItemsDirty(const IndexSet& indexes);
    void makeRenderItemsClean();
    // What one renderer asks instead of the shared flags: whether the decoration or a photo at
    // the indexes was marked dirty after the generation it last drew at (KZEditGeneration).
    bool isDecorationEditedSince(uint64_t generation) const;
    bool areRenderItemsEditedSince(const IndexSet& indexes, uint64_t generation) const;
    bool isBackgroundEditedSince(uint64_t generation) const;

    // Timing.
    float duration() const;
    float slideshowDuration() const;
    float transitionDuration() const;
    bool isInTransitionAt(float time) const;
    bool isNeedToPreloadAt(float time) const;
    float slideshowMetaTimeAt(float time) const;
    float transitionMetaTimeAt(float time) const;
    // Calls the block with (photo progress, transition progress).
    void slideshowQuaryAt(float time, const std::function<void(float, float)>& block) const;
    float slideshowOffsetOf(float photoProgress, float transitionProgress) const;
    ResourceRenderRange resourceRenderRangeAt(uint64_t index) const;

    // Value behaviour: equality ignores the photos; a copy shares photos and infos and copies
    // the two records.
    bool isEqual(const pf::ObjectRef& other) const;
    std::shared_ptr<KZSlideshowItem> copy() const;
    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // Fields.
    QString strSSID() const { return m_strSSID; }
    void setStrSSID(const QString& ssid) { m_strSSID = ssid; }
    const RenderItems& mtAryItems() const { return m_mtAryItems; }
    void setMtAryItems(RenderItems items) { m_mtAryItems = std::move(items); }
    std::shared_ptr<KZSlideshowInfo> oSlideshowInfo() const { return m_oSlideshowInfo; }
    void setOSlideshowInfo(std::shared_ptr<KZSlideshowInfo> info) { m_oSlideshowInfo = std::move(info); }
    std::shared_ptr<KZTransitionInfo> oTransitionInfo() const { return m_oTransitionInfo; }
    void setOTransitionInfo(std::shared_ptr<KZTransitionInfo> info) { m_oTransitionInfo = std::move(info); }
    std::shared_ptr<KZRenderEditSlideshow> oRenderEdit() const { return m_oRenderEdit; }
    void setORenderEdit(std::shared_ptr<KZRenderEditSlideshow> edit) { m_oRenderEdit = std::move(edit); }
    std::shared_ptr<KZBackEditSlideshow> oBackEdit() const { return m_oBackEdit; }
    void setOBackEdit(std::shared_ptr<KZBackEditSlideshow> edit) { m_oBackEdit = std::move(edit); }
    float dSlideshowDisplay() const { return m_dSlideshowDisplay; }
    void setDSlideshowDisplay(float seconds) { m_dSlideshowDisplay = seconds; }
    float dSlideshowAnimate() const { return m_dSlideshowAnimate; }
    void setDSlideshowAnimate(float seconds) { m_dSlideshowAnimate = seconds; }
    float dTransition() const { return m_dTransition; }
    void setDTransition(float seconds) { m_dTransition = seconds; }
    bool bHasTransition() const { return m_bHasTransition; }
    void setBHasTransition(bool has) { m_bHasTransition = has; }

    // The archive keys.
    static const QString kNSCodingSSID;
    static const QString kNSCodingItems;
    static const QString kNSCodingSlideshowInfo;
    static const QString kNSCodingTransitionInfo;
    static const QString kNSCodingRenderEdit;
    static const QString kNSCodingBackEdit;
    static const QString kNSCodingSlideshowDisplay;
    static const QString kNSCodingSlideshowAnimate;
    static const QString kNSCodingTransition;
    static const QString kNSCodingHasTransition;

    // Internal steps, open for the timing's tests.
    std::size_t p_realIndexOf(const QString& hashID) const;
    float p_solid_T_at(uint64_t index) const;
    float p_solid_S_at(uint64_t index) const;
    float p_solid_D_at(uint64_t index) const;
    float p_liquid_T_at(uint64_t index) const;
    float p_liquid_S_at(uint64_t index) const;
    float p_liquid_D_at(uint64_t index) const;
    float p_slideshowLiquidDuration() const;
    std::size_t p_indexForLiquidTime(float time) const;
    std::size_t p_indexForSolidTime(float time) const;

private:
    QString m_strSSID;
    RenderItems m_mtAryItems;
    std::shared_ptr<KZSlideshowInfo> m_oSlideshowInfo;
    std::shared_ptr<KZTransitionInfo> m_oTransitionInfo;
    std::shared_ptr<KZRenderEditSlideshow> m_oRenderEdit;
    std::shared_ptr<KZBackEditSlideshow> m_oBackEdit;
    float m_dSlideshowDisplay = 0;
    float m_dSlideshowAnimate = 0;
    float m_dTransition = 0;
    bool m_bHasTransition = false;
};
