// Turns a slideshow timeline into pictures: each call draws the one frame of the timeline's
// current time at the sizer's render size. Between calls it keeps at most three composition
// renderers (the current segment's style, its transition while that plays, the next segment's
// style while it is preloaded), the processed photos the style shows at the moment, and a black
// barrier picture that stands in for any photo that cannot be made.
//
// The renderer has no thread of its own and takes no lock: the caller's thread runs each frame
// to completion, and one thread drives a renderer at a time. The only lock on the way is the
// photo pool's.
#pragma once

#include "KZ/Model/Render/KZRenderCache.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QImage>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class KZIndexesRender;
class KZQuartzPool;
class KZRender;
class KZRenderEditSlideshow;
class KZRenderItem;
class KZRenderPool;
class KZRenderSizer;
class KZSlideshowItem;
class KZSlideshowRender;
class KZTimelineItem;
class KZTransitionRender;

class KZTimelineRender : public pf::Object {
    PF_OBJECT_NO_KEYS(KZTimelineRender, pf::Object)

public:
    // Render types (enType).
    static constexpr int64_t kTypePreview = 0;
    static constexpr int64_t kTypeExport = 1;
    // renderPreview asks to be cleared once this many photo indexes of one segment were shown.
    static constexpr std::size_t kClearRequestIndexes = 40;
    // In export, a style renderer that took this many snapshots is replaced.
    static constexpr int64_t kRenewSnapshots = 100;

    using ClearBlock = std::function<void()>;
    using Feedback = std::function<void(const pf::image::Image& frame)>;
    // The work of one frame; it holds the renderer weakly and feeds back nil once it is gone.
    using Operation = std::function<void()>;
    using RenderCaches = std::vector<std::shared_ptr<KZRenderCache>>;
    using IndexSet = std::set<uint64_t>;

    KZTimelineRender();
    ~KZTimelineRender() override;
    KZTimelineRender(const KZTimelineRender&) = delete;
    KZTimelineRender& operator=(const KZTimelineRender&) = delete;

    // A renderer with an empty photo pool and nothing else; nil unless the timeline and both
    // pools are given. A nil sizer is taken, but such a renderer draws no frame.
    static std::shared_ptr<KZTimelineRender> timelineRenderOf(const std::shared_ptr<KZTimelineItem>& timeline,
        const std::shared_ptr<KZRenderSizer>& sizer, const std::shared_ptr<KZQuartzPool>& slideshowPool,
        const std::shared_ptr<KZQuartzPool>& transitionPool);

    // The frame at the timeline's current time, or nil. Nil, with nothing changed, for a
    // timeline of no length, without a sizer or for a render size under one pixel. Once 40
    // indexes of the current segment have been shown, the clear request (may be nil) is called
    // first, synchronously; rendering goes on whatever it does.
    pf::image::Image renderPreview(const ClearBlock& clearRequest);
    // The same in export type: no clear request, style renderers renewed after 100 snapshots,
    // and a transition's finished segments dropped as soon as it holds both pictures.
    pf::image::Image renderExport();
    // Back to no renderers and no lists; the processed photos and the barrier stay.
    void shallowClear();
    // shallowClear, and every processed photo dropped.
    void deepClear();

    int64_t enType() const { return m_enType; }
    void setEnType(int64_t type) { m_enType = type; }
    std::shared_ptr<KZTimelineItem> oTimeline() const { return m_oTimeline; }
    void setOTimeline(std::shared_ptr<KZTimelineItem> timeline) { m_oTimeline = std::move(timeline); }
    std::shared_ptr<KZRenderSizer> oSizer() const { return m_oSizer; }
    void setOSizer(std::shared_ptr<KZRenderSizer> sizer) { m_oSizer = std::move(sizer); }
    std::shared_ptr<KZQuartzPool> oSlideshowPool() const { return m_oSlideshowPool; }
    void setOSlideshowPool(std::shared_ptr<KZQuartzPool> pool) { m_oSlideshowPool = std::move(pool); }
    std::shared_ptr<KZQuartzPool> oTransitionPool() const { return m_oTransitionPool; }
    void setOTransitionPool(std::shared_ptr<KZQuartzPool> pool) { m_oTransitionPool = std::move(pool); }
    std::shared_ptr<KZRenderPool> oRenderPool() const { return m_oRenderPool; }
    void setORenderPool(std::shared_ptr<KZRenderPool> pool) { m_oRenderPool = std::move(pool); }
    bool bIsSpecialNow() const { return m_bIsSpecialNow; }
    void setBIsSpecialNow(bool special) { m_bIsSpecialNow = special; }
    bool bIsSpecialPre() const { return m_bIsSpecialPre; }
    void setBIsSpecialPre(bool special) { m_bIsSpecialPre = special; }
    std::shared_ptr<KZSlideshowRender> oSlideshowNow() const { return m_oSlideshowNow; }
    void setOSlideshowNow(std::shared_ptr<KZSlideshowRender> render) { m_oSlideshowNow = std::move(render); }
    std::shared_ptr<KZTransitionRender> oTransitionNow() const { return m_oTransitionNow; }
    void setOTransitionNow(std::shared_ptr<KZTransitionRender> render) { m_oTransitionNow = std::move(render); }
    std::shared_ptr<KZSlideshowRender> oSlideshowPre() const { return m_oSlideshowPre; }
    void setOSlideshowPre(std::shared_ptr<KZSlideshowRender> render) { m_oSlideshowPre = std::move(render); }
    const IndexSet& oLastIndexes() const { return m_oLastIndexes; }
    void setOLastIndexes(IndexSet indexes) { m_oLastIndexes = std::move(indexes); }
    // One QVariantMap per photo of the segment with the key "Image": the photo's hash ID while
    // it is shown (the processed photo once the frame is drawn), else QVariant::fromValue(nullptr).
    const std::optional<QVariantList>& aryImagesNow() const { return m_aryImagesNow; }
    void setAryImagesNow(std::optional<QVariantList> images) { m_aryImagesNow = std::move(images); }
    const std::optional<QVariantList>& aryImagesPre() const { return m_aryImagesPre; }
    void setAryImagesPre(std::optional<QVariantList> images) { m_aryImagesPre = std::move(images); }
    QImage nsImgBarrier() const { return m_nsImgBarrier; }
    void setNsImgBarrier(QImage barrier) { m_nsImgBarrier = std::move(barrier); }
    pf::image::Image ciImgBarrier() const { return m_ciImgBarrier; }
    void setCiImgBarrier(pf::image::Image barrier) { m_ciImgBarrier = std::move(barrier); }
    QString strLastSSID() const { return m_strLastSSID; }
    void setStrLastSSID(const QString& ssid) { m_strLastSSID = ssid; }

    // Internal steps, in calling order.
    //
    // The frame operation: brings renderers and photo caches up to the current time, then
    // draws the frame and hands it to the feedback. Nil when the renderer has no usable size.
    Operation p_renderOperationOf(Feedback feedback);
    // Chooses the renderers for the time and answers the photo caches the frame needs; nil
    // when they need no update (a transition in export that holds both pictures) or the
    // timeline has no segment.
    std::optional<RenderCaches> p_updateRenderCachesAt(float time);
    // Draws the frame of the time from the renderers and lists prepared for it.
    Operation p_renderOperationAt(float time, Feedback feedback);
    // The renderer exists, has the name and (but for index renderers) the size.
    bool p_isSameRender(
        const std::shared_ptr<KZRender>& render, int64_t type, const QString& name, const QSizeF& size) const;
    // A new renderer of the type at the render size: 0 a style, 1 a style's index composition,
    // 2 a transition; nil for another type or when none can be made. A name the library lacks
    // takes the library's first composition (logged once per name); the renderer keeps the
    // name it was asked for, so reuse still goes by the segment's name.
    std::shared_ptr<KZRender> p_renderOf(int64_t type, const QString& name);
    pf::image::Image p_renderTransition(const std::shared_ptr<KZTransitionRender>& render, float metaTime);
    // Runs the pool's pending tasks, puts the processed photos into the list and draws.
    pf::image::Image p_renderSlideshow(const std::shared_ptr<KZSlideshowRender>& render, float metaTime,
        std::optional<QVariantList> images, const std::shared_ptr<KZRenderPool>& pool);
    // The processed photo of a one-photo segment, which is already its frame.
    pf::image::Image p_renderSpecial(
        const std::optional<QVariantList>& images, const std::shared_ptr<KZRenderPool>& pool);

    // The processed photo: original, colour effect, turn, crop, decoration (not for a one-photo
    // segment, which is letterboxed on black at the render size instead), flattened to pixels;
    // the barrier when any step gives nothing.
    static pf::image::Image p_processedPhoto(const std::shared_ptr<KZRenderItem>& photo,
        const std::shared_ptr<KZRenderEditSlideshow>& decoration, bool special, int64_t type, float time,
        const QSizeF& size, bool persistent, const pf::image::Image& barrier);

private:
    // The photo indexes the segment's style shows at the meta time ({0} for a one-photo segment).
    IndexSet p_shownIndexes(const KZSlideshowItem& item, bool special, float metaTime);
    // Gives the style renderer the segment's background when it changed or the renderer holds
    // another segment's (*holder names the segment whose background it holds). Answers whether
    // the background was marked dirty after the generation last drawn.
    bool p_updateBackground(const std::shared_ptr<KZSlideshowRender>& render, const KZSlideshowItem& item, bool special,
        bool sizeChanged, uint64_t drawn, QString* holder);
    // The sizer's render size; 0 x 0 without a sizer.
    QSizeF p_renderSize() const;
    pf::image::Image p_render(int64_t type, const ClearBlock& clearRequest);

    int64_t m_enType = kTypePreview;
    std::shared_ptr<KZTimelineItem> m_oTimeline;
    std::shared_ptr<KZRenderSizer> m_oSizer;
    std::shared_ptr<KZQuartzPool> m_oSlideshowPool;
    std::shared_ptr<KZQuartzPool> m_oTransitionPool;
    std::shared_ptr<KZRenderPool> m_oRenderPool;
    bool m_bIsSpecialNow = false;
    bool m_bIsSpecialPre = false;
    std::shared_ptr<KZSlideshowRender> m_oSlideshowNow;
    std::shared_ptr<KZTransitionRender> m_oTransitionNow;
    std::shared_ptr<KZSlideshowRender> m_oSlideshowPre;
    IndexSet m_oLastIndexes;
    std::optional<QVariantList> m_aryImagesNow;
    std::optional<QVariantList> m_aryImagesPre;
    QImage m_nsImgBarrier;
    pf::image::Image m_ciImgBarrier;
    QString m_strLastSSID;

    // The render size the barrier was made for (the sizer's size need not be whole pixels).
    QSizeF m_szBarrier;
    // The segment whose background each style renderer holds: a renderer taken over by a
    // segment of the same style must not keep the previous segment's background.
    QString m_strBackgroundNow;
    QString m_strBackgroundPre;
    // The edit generation this renderer had reached at its last frame: a photo, decoration or
    // background marked dirty later is made again (KZEditGeneration).
    uint64_t m_drawnGeneration = 0;
    // Composition names the library lacks, logged once each.
    QSet<QString> m_missingLogged;
    bool m_noSizerLogged = false;
};
