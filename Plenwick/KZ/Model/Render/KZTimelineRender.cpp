/*
 * Draws the frame of a slideshow timeline at its current time, for preview or export.
 * p_updateRenderCachesAt picks the renderers and photos that the moment needs, the photo pool
 * receives processing tasks for them, and the operation from p_renderOperationAt then draws one
 * segment or blends two segment pictures in a transition. Renderers, image lists and background
 * marks pass between these steps and from frame to frame in members, so the update has to run
 * before the operation. Photos travel as hash IDs until p_renderSlideshow or p_renderSpecial swaps
 * in the pictures.
 */
#include "KZ/Model/Render/KZTimelineRender.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZEditGeneration.h"
#include "KZ/Model/Render/KZIndexesRender.h"
#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditEffect.h"
#include "KZ/Model/Render/KZRenderEditRotate.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZRenderPool.h"
#include "KZ/Model/Render/KZRenderSizer.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZSlideshowRender.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Render/KZTransitionRender.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZSlideshowItemRenderCache.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "AppExtention/Function/ImageHelper.h"
#include "Core/GraphicsContext.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QStringList>
#include <QVariantMap>

#include <utility>

Q_LOGGING_CATEGORY(lcTimelineRender, "plenwick.slideshow.timelinerender")

namespace {

QString styleNameOf(const KZSlideshowItem& item)
{
    const auto info = item.oSlideshowInfo();
    return info ? info->strName() : QString();
}

QString transitionNameOf(const KZSlideshowItem& item)
{
    const auto info = item.oTransitionInfo();
    return info ? info->strName() : QString();
}

bool holdsHashID(const QVariant& value)
{
    // A string means the entry names a photo by hash ID. Other values, such as the null pointer of
    // a photo not shown now, are not looked up in the pool.
    return value.typeId() == QMetaType::QString;
}

// The hash IDs an image list names, in order.
QStringList hashIDsOf(const std::optional<QVariantList>& images)
{
    QStringList hashIDs;
    for (const QVariant& entry : images.value_or(QVariantList())) {
        const QVariant image = entry.toMap().value(kRenderKeyInputImage);
        if (holdsHashID(image))
            hashIDs.append(image.toString());
    }
    return hashIDs;
}

// Draws the processed photo into pixels of its own: letterboxed on black at the render size for
// a one-photo segment, else at its own extent. Later frames then only copy pixels.
pf::image::Image flattened(const pf::image::Image& image, bool special, const QSizeF& size)
{
    const QRectF extent = image.extent();
    // An infinite extent has no pixel size to render. The negated comparison also refuses NaN,
    // which a plain "less than 1" test would let through.
    if (pf::image::isInfinite(extent) || !(extent.width() >= 1 && extent.height() >= 1))
        return {};
    const QImage pixels = image.render(extent);
    if (pixels.isNull())
        return {};
    const QSizeF canvas = special ? size : extent.size();
    if (!(canvas.width() >= 1 && canvas.height() >= 1))
        return {};
    const QImage drawn = ImageHelper::kzImageOf(canvas, [&](const QRectF& rect) {
        QPainter* painter = pf::GraphicsContext::current();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(1.0);
        QRectF target = rect;
        if (special) {
            painter->fillRect(rect, Qt::black);
            const double width = rect.width();
            const double height = rect.height();
            const double ratio = extent.width() / extent.height();
            // The wider shape fills the width, the narrower one the height. A 4000x3000 photo on
            // 1280x720 has ratio 1.33 against 1.78, so it becomes 960x720 with 160 pixels of black
            // on each side; a 2000x1000 photo becomes 1280x640 with 40 above and below.
            QSizeF fit = ratio > width / height ? QSizeF(width, width / ratio) : QSizeF(height * ratio, height);
            target = QRectF(QPointF((width - fit.width()) * 0.5, (height - fit.height()) * 0.5), fit);
        }
        painter->drawImage(target, pixels);
    });
    return drawn.isNull() ? pf::image::Image() : pf::image::Image::fromQImage(drawn);
}

template <class T> std::shared_ptr<T> as(const std::shared_ptr<KZRender>& render)
{
    // Gives null both for a null renderer and for one of another class, so one check of the result
    // covers both.
    return std::dynamic_pointer_cast<T>(render);
}

} // namespace

KZTimelineRender::KZTimelineRender()
    : m_oRenderPool(std::make_shared<KZRenderPool>())
{
}

KZTimelineRender::~KZTimelineRender() = default;

std::shared_ptr<KZTimelineRender> KZTimelineRender::timelineRenderOf(const std::shared_ptr<KZTimelineItem>& timeline,
    const std::shared_ptr<KZRenderSizer>& sizer, const std::shared_ptr<KZQuartzPool>& slideshowPool,
    const std::shared_ptr<KZQuartzPool>& transitionPool)
{
    // The sizer is not required here: without one the renderer is still made, but p_render returns
    // null frames.
    if (!timeline || !slideshowPool || !transitionPool) {
        qCWarning(lcTimelineRender) << "a frame renderer needs a timeline and both composition pools";
        return nullptr;
    }
    auto render = std::make_shared<KZTimelineRender>();
    render->m_oTimeline = timeline;
    render->m_oSizer = sizer;
    render->m_oSlideshowPool = slideshowPool;
    render->m_oTransitionPool = transitionPool;
    return render;
}

pf::image::Image KZTimelineRender::renderPreview(const ClearBlock& clearRequest)
{
    return p_render(kTypePreview, clearRequest);
}

pf::image::Image KZTimelineRender::renderExport()
{
    return p_render(kTypeExport, nullptr);
}

pf::image::Image KZTimelineRender::p_render(int64_t type, const ClearBlock& clearRequest)
{
    if (!m_oTimeline || !(m_oTimeline->dDuration() > 0))
        return {};
    if (!m_oSizer) {
        // The flag limits this warning to once per renderer, since the check runs for every frame
        // asked for.
        if (!std::exchange(m_noSizerLogged, true))
            qCWarning(lcTimelineRender) << "no render size without a sizer; no frame is drawn";
        return {};
    }
    const QSizeF size = p_renderSize();
    if (!(size.width() >= 1 && size.height() >= 1)) {
        qCWarning(lcTimelineRender) << "no frame at the render size" << size;
        return {};
    }
    // Set before the operation is built, because the cache update, the photo tasks and the
    // operation itself read the frame type from this member.
    m_enType = type;
    // m_oLastIndexes gathers the photo indexes that preview has shown in the current segment. The
    // owner is asked to clear before this frame looks at its renderers, so a shallowClear or
    // deepClear made inside the block is already taken into account by the update below.
    if (type == kTypePreview && m_oLastIndexes.size() >= kClearRequestIndexes && clearRequest)
        clearRequest();

    pf::image::Image frame;
    // The operation runs at once on this thread and hands its picture to the feedback, so
    // capturing the local frame by reference is sound and frame is filled when the call returns.
    const Operation operation = p_renderOperationOf([&frame](const pf::image::Image& made) { frame = made; });
    if (operation)
        operation();
    return frame;
}

void KZTimelineRender::shallowClear()
{
    // Forgets the renderers and what they were loaded with, but keeps the photo pool, the black
    // barrier and the edit mark. The next frame finds no old renderer, which also counts as a size
    // change and so reloads the backgrounds.
    m_bIsSpecialNow = false;
    m_bIsSpecialPre = false;
    m_oSlideshowNow.reset();
    m_oTransitionNow.reset();
    m_oSlideshowPre.reset();
    m_oLastIndexes.clear();
    m_aryImagesNow.reset();
    m_aryImagesPre.reset();
    m_strLastSSID = QString();
    m_strBackgroundNow = QString();
    m_strBackgroundPre = QString();
}

void KZTimelineRender::deepClear()
{
    shallowClear();
    // Processed photos go as well, so later frames have to process them again.
    if (m_oRenderPool)
        m_oRenderPool->clear();
}

QSizeF KZTimelineRender::p_renderSize() const
{
    return m_oSizer ? m_oSizer->typedRenderSize() : QSizeF(0, 0);
}

// One frame ---------------------------------------------------------------------------------

KZTimelineRender::Operation KZTimelineRender::p_renderOperationOf(Feedback feedback)
{
    if (!m_oTimeline || !m_oRenderPool)
        return nullptr;
    // Read once, so that the segments, the caches and the operation all belong to the same moment
    // even if the timeline moves on meanwhile.
    const float time = m_oTimeline->dNowTime();
    const std::shared_ptr<KZSlideshowItem> now = m_oTimeline->slideshowItemAt(time);
    const std::shared_ptr<KZSlideshowItem> next = m_oTimeline->nextSlideshowItemAt(time);
    const int64_t type = m_enType;

    const std::optional<RenderCaches> caches = p_updateRenderCachesAt(time);
    if (caches) {
        QStringList hashIDs;
        hashIDs.reserve(qsizetype(caches->size()));
        for (const auto& cache : *caches)
            hashIDs.append(cache->strHashID());
        // Loading comes before syncWith, whose tasks fetch the original pictures of these same
        // photos.
        m_oTimeline->syncLoad(hashIDs);

        const QSizeF size = p_renderSize();
        const pf::image::Image barrier = m_ciImgBarrier;
        m_oRenderPool->syncWith(
            *caches, [now, next, type, size, barrier](const QString& hashID, bool persistent, float photoTime) {
                std::shared_ptr<KZSlideshowItem> holder;
                std::shared_ptr<KZRenderItem> found;
                // The current segment is searched before the next one, so a photo found in both
                // takes the edits, decoration and special state of the current one.
                for (const auto& segment : { now, next }) {
                    if (!segment)
                        continue;
                    const auto photos = segment->renderItemsOf({ hashID });
                    if (!photos.empty()) {
                        holder = segment;
                        found = photos.back();
                        break;
                    }
                }
                if (!found) {
                    qCWarning(lcTimelineRender) << "no photo of" << hashID << "in the segments drawn";
                    // The pool still gets a task, one that yields the black barrier, so an unknown
                    // hash ID does not stop the frame.
                    return KZRenderCache::Task([barrier] { return barrier; });
                }
                // Copies, so that edits made meanwhile do not reach the task.
                const std::shared_ptr<KZRenderItem> photo = found->copy();
                const auto record = holder->oRenderEdit();
                const std::shared_ptr<KZRenderEditSlideshow> decoration = record ? record->copy() : nullptr;
                const bool special = holder->isSpecial();
                // The task carries all its input by value and p_processedPhoto reads no member, so
                // a later frame that changes the renderer's state does not disturb it.
                return KZRenderCache::Task([=] {
                    return p_processedPhoto(photo, decoration, special, type, photoTime, size, persistent, barrier);
                });
            });
    }
    // Also reached without caches. In an export transition that already has both pictures, the
    // members still hold the transition to draw; without a segment the operation reports a null
    // frame.
    return p_renderOperationAt(time, std::move(feedback));
}

pf::image::Image KZTimelineRender::p_processedPhoto(const std::shared_ptr<KZRenderItem>& photo,
    const std::shared_ptr<KZRenderEditSlideshow>& decoration, bool special, int64_t type, float time,
    const QSizeF& size, bool persistent, const pf::image::Image& barrier)
{
    pf::image::Image image = photo ? photo->originalImage(type, time, size, persistent) : pf::image::Image();
    // The steps run in a fixed order: effect, rotation, crop, decoration, flattening. Each works
    // on the previous result, so swapping rotation and crop, for example, would cut a different
    // part. A null result skips the rest and ends as the barrier.
    if (!image.isNull() && photo->oEffect())
        image = photo->oEffect()->render(image);
    if (!image.isNull() && photo->oRotate())
        image = photo->oRotate()->render(image);
    if (!image.isNull() && photo->oCrop())
        image = photo->oCrop()->render(image);
    // A one-photo segment takes no decoration; flattened letterboxes it instead.
    if (!image.isNull() && !special && decoration)
        image = decoration->render(image);
    if (!image.isNull())
        image = flattened(image, special, size);
    return image.isNull() ? barrier : image;
}

std::optional<KZTimelineRender::RenderCaches> KZTimelineRender::p_updateRenderCachesAt(float time)
{
    const QSizeF size = p_renderSize();
    const std::shared_ptr<KZSlideshowRender> oldNow = m_oSlideshowNow;
    const std::shared_ptr<KZTransitionRender> oldTransition = m_oTransitionNow;
    const std::shared_ptr<KZSlideshowRender> oldPre = m_oSlideshowPre;
    const QString oldBackgroundNow = m_strBackgroundNow;
    const QString oldBackgroundPre = m_strBackgroundPre;
    // Having no old renderer counts as a size change, because there is then no earlier size to
    // rely on.
    const bool sizeChanged = !oldNow || oldNow->szSize() != size;

    const std::shared_ptr<KZSlideshowItem> item = m_oTimeline ? m_oTimeline->slideshowItemAt(time) : nullptr;
    // This return, like the export one below, comes before the members are reset, so the state of
    // the last frame survives it.
    if (!item) {
        qCWarning(lcTimelineRender) << "no segment at" << time;
        return std::nullopt;
    }
    const QString ssid = item->strSSID();
    const QString styleName = styleNameOf(*item);
    const QString transitionName = transitionNameOf(*item);
    const bool special = item->isSpecial();
    const bool exporting = m_enType == kTypeExport;
    const bool sameSegment = ssid == m_strLastSSID;
    // Time within the segment; the segment's own questions below take this value, not the timeline
    // time.
    const float local = time - m_oTimeline->slideshowOffsetOf(item);

    // In export, once the transition holds both pictures the segment's renderers and photos are
    // gone and nothing needs updating until the next segment starts.
    const bool exportState = exporting && !oldNow && oldTransition && !oldPre;
    // All conditions matter: another segment needs its own renderers, and a changed transition
    // name needs new pictures. Returning nullopt makes the caller skip loading and draw the held
    // transition at its new time.
    if (exportState && sameSegment && item->isInTransitionAt(local) && transitionName == oldTransition->strName())
        return std::nullopt;
    if (!exportState && !sameSegment)
        m_oLastIndexes.clear();
    // Read before the edits are looked at: an edit stamped meanwhile is drawn again next time.
    const uint64_t drawn = m_drawnGeneration;
    // drawn is the mark left by the last full update, so edits stamped after it count as new in
    // the checks below. reached becomes the next mark once this update is through.
    const uint64_t reached = KZEditGeneration::current();

    // The barrier is a black picture at the render size that stands in for photos that cannot be
    // drawn. It is remade only when the size changes.
    if (m_nsImgBarrier.isNull() || m_szBarrier != size) {
        m_nsImgBarrier = ImageHelper::kzImageOf(
            size, [](const QRectF& rect) { pf::GraphicsContext::current()->fillRect(rect, Qt::black); });
        m_ciImgBarrier = pf::image::Image::fromQImage(m_nsImgBarrier);
        m_szBarrier = size;
    }

    // From here the members are rebuilt from nothing. What can be reused is taken from the old
    // values held in locals, and the rest is released when this method returns.
    m_strLastSSID = ssid;
    m_bIsSpecialNow = false;
    m_bIsSpecialPre = false;
    m_oSlideshowNow.reset();
    m_oTransitionNow.reset();
    m_oSlideshowPre.reset();
    m_strBackgroundNow = QString();
    m_strBackgroundPre = QString();

    RenderCaches caches;

    // The current segment's style: kept, or the one preloaded for it, or a new one.
    std::shared_ptr<KZSlideshowRender> style;
    QString styleBackground;
    bool tookPre = false;
    // Matching goes by style name and size, not by segment, so two neighbouring segments of the
    // same style can share one renderer. The background mark moves along with the renderer it
    // describes.
    if (p_isSameRender(oldNow, KZRender::kTypeSlideshow, styleName, size)) {
        style = oldNow;
        styleBackground = oldBackgroundNow;
    } else if (p_isSameRender(oldPre, KZRender::kTypeSlideshow, styleName, size)) {
        style = oldPre;
        styleBackground = oldBackgroundPre;
        tookPre = true;
    }
    // Only export replaces a renderer after kRenewSnapshots snapshots. Dropping it here leads into
    // the creation below, which also resets the background mark, so the new renderer gets its
    // background loaded.
    if (style && exporting && style->repeatOver(kRenewSnapshots))
        style.reset();
    if (!style) {
        style = as<KZSlideshowRender>(p_renderOf(KZRender::kTypeSlideshow, styleName));
        styleBackground = QString();
    }
    // The mark is passed by address and comes back naming this segment if the background was set.
    const bool bgDirty = p_updateBackground(style, *item, special, sizeChanged, drawn, &styleBackground);
    m_bIsSpecialNow = special;
    m_oSlideshowNow = style;
    m_strBackgroundNow = styleBackground;

    std::shared_ptr<KZTransitionRender> transition;
    if (item->isInTransitionAt(local)) {
        // A kept transition still holds the pictures of both segments, so the following frames
        // only move its time. If no transition can be made, the operation draws the current
        // segment alone.
        if (p_isSameRender(oldTransition, KZRender::kTypeTransition, transitionName, size)) {
            transition = oldTransition;
            // Pictures of another segment's transition are not this one's.
            if (!sameSegment) {
                transition->updateImageA({});
                transition->updateImageB({});
            }
        } else {
            transition = as<KZTransitionRender>(p_renderOf(KZRender::kTypeTransition, transitionName));
        }
        m_oTransitionNow = transition;
    }

    const IndexSet shown = p_shownIndexes(*item, special, item->slideshowMetaTimeAt(local));
    const bool dirty = item->areRenderItemsEditedSince(shown, drawn);
    // Dropping picture A makes the operation draw the outgoing segment again. A background edit
    // matters only for segments that are not special, since special ones are drawn without it.
    if (transition && (dirty || (!special && bgDirty)))
        transition->updateImageA({});

    const RenderCaches nowCaches = KZSlideshowItemRenderCache::renderCachesAt(*item, local, shown, drawn);
    caches.insert(caches.end(), nowCaches.begin(), nowCaches.end());
    m_aryImagesNow = KZSlideshowItemRenderCache::renderImages(*item, kRenderKeyInputImage, shown);
    // Export does not gather indexes, because the clear request they trigger exists only for
    // preview.
    if (!exporting)
        m_oLastIndexes.insert(shown.begin(), shown.end());

    // The next segment's renderer and first photos, made while this one still shows.
    const std::shared_ptr<KZSlideshowItem> next
        = item->isNeedToPreloadAt(local) ? m_oTimeline->nextSlideshowItemAt(time) : nullptr;
    if (next) {
        const QString nextName = styleNameOf(*next);
        const bool nextSpecial = next->isSpecial();
        std::shared_ptr<KZSlideshowRender> pre;
        QString preBackground;
        // If the current segment has just taken the preloaded renderer, the next one must have
        // another, even with the same style: each holds its own photos and background.
        if (!tookPre && p_isSameRender(oldPre, KZRender::kTypeSlideshow, nextName, size)) {
            pre = oldPre;
            preBackground = oldBackgroundPre;
        } else {
            pre = as<KZSlideshowRender>(p_renderOf(KZRender::kTypeSlideshow, nextName));
        }
        const bool nextBgDirty = p_updateBackground(pre, *next, nextSpecial, sizeChanged, drawn, &preBackground);
        m_bIsSpecialPre = nextSpecial;
        m_oSlideshowPre = pre;
        m_strBackgroundPre = preBackground;

        // The incoming segment is pictured at its time 0 during a transition, so the photos shown
        // at that moment are the ones prepared.
        const IndexSet nextShown = p_shownIndexes(*next, nextSpecial, 0);
        const bool nextDirty = next->areRenderItemsEditedSince(nextShown, drawn);
        // The counterpart of picture A above: edits to the incoming segment drop picture B only.
        if (transition && (nextDirty || (!nextSpecial && nextBgDirty)))
            transition->updateImageB({});

        const RenderCaches nextCaches = KZSlideshowItemRenderCache::renderCachesAt(*next, 0, nextShown, drawn);
        caches.insert(caches.end(), nextCaches.begin(), nextCaches.end());
        m_aryImagesPre = KZSlideshowItemRenderCache::renderImages(*next, kRenderKeyInputImage, nextShown);
    }

    // The model's flags are left alone: other renderers of the timeline have yet to see them.
    m_drawnGeneration = reached;
    // An empty list is not the same as nullopt: the caller still brings the pool in line with it.
    return caches;
}

KZTimelineRender::IndexSet KZTimelineRender::p_shownIndexes(const KZSlideshowItem& item, bool special, float metaTime)
{
    // A special segment has one photo, so its index needs no question to the style.
    if (special)
        return { 0 };
    // The style's index renderer tells which of the segment's photos are visible at this time. If
    // none can be made, the set is empty and no photo counts as shown.
    const auto indexes = as<KZIndexesRender>(p_renderOf(KZRender::kTypeIndexes, styleNameOf(item)));
    return indexes ? indexes->indexSetAt(metaTime, item.logicItemsCount()) : IndexSet();
}

bool KZTimelineRender::p_updateBackground(const std::shared_ptr<KZSlideshowRender>& render, const KZSlideshowItem& item,
    bool special, bool sizeChanged, uint64_t drawn, QString* holder)
{
    const bool bgDirty = item.isBackgroundEditedSince(drawn);
    const auto back = item.oBackEdit();
    const bool hasBackground = back && back->bBackground();
    // Catches a renderer whose background input disagrees with the segment, for instance one
    // reused from a segment that had a background by one that has none.
    const bool bgChanged = render && hasBackground != render->hasBackground();
    // holder names the segment whose background the renderer carries. A renderer of style X
    // passing from segment 1 to segment 2 still has the mark of segment 1, so the background is
    // set again although nothing was edited.
    if (render && !special && (sizeChanged || bgDirty || bgChanged || *holder != item.strSSID())) {
        const QImage background = hasBackground ? back->backgroundOf(p_renderSize()) : QImage();
        render->updateBackground(pf::image::Image::fromQImage(background));
        *holder = item.strSSID();
    }
    // Reports the edit alone, not whether the background was set. The caller drops a transition
    // picture on it, and a first load is no reason for that.
    return bgDirty;
}

KZTimelineRender::Operation KZTimelineRender::p_renderOperationAt(float time, Feedback feedback)
{
    const std::shared_ptr<KZSlideshowItem> item = m_oTimeline ? m_oTimeline->slideshowItemAt(time) : nullptr;
    float metaNow = 0;
    float metaEnd = 0;
    float metaTransition = 0;
    if (item) {
        const float local = time - m_oTimeline->slideshowOffsetOf(item);
        metaNow = item->slideshowMetaTimeAt(local);
        // The style's time at the segment's end. The outgoing picture of a transition is taken
        // there, not at the current time, so one picture serves the whole transition.
        metaEnd = item->slideshowMetaTimeAt(item->slideshowDuration());
        metaTransition = item->transitionMetaTimeAt(local);
    }

    // Held weakly, so that a stored operation does not keep the renderer alive. If the renderer is
    // gone, the feedback still runs, with a null frame.
    std::weak_ptr<pf::Object> weak = weak_from_this();
    return [weak, feedback = std::move(feedback), hasItem = bool(item), metaNow, metaEnd, metaTransition] {
        const auto self = std::static_pointer_cast<KZTimelineRender>(weak.lock());
        pf::image::Image frame;
        if (self && hasItem) {
            const bool exporting = self->m_enType == kTypeExport;
            const bool specialNow = self->m_bIsSpecialNow;
            const bool specialPre = self->m_bIsSpecialPre;
            const std::shared_ptr<KZSlideshowRender> now = self->m_oSlideshowNow;
            const std::shared_ptr<KZTransitionRender> transition = self->m_oTransitionNow;
            const std::shared_ptr<KZSlideshowRender> pre = self->m_oSlideshowPre;
            const std::shared_ptr<KZRenderPool> pool = self->m_oRenderPool;
            // Each list serves one frame.
            const std::optional<QVariantList> imagesNow = std::exchange(self->m_aryImagesNow, std::nullopt);
            const std::optional<QVariantList> imagesPre = std::exchange(self->m_aryImagesPre, std::nullopt);

            if (transition) {
                // Each segment is drawn only while its picture is missing. With A and B in place,
                // a transition frame costs one snapshot of the transition.
                if (!transition->bHasImageA()) {
                    // A photo the incoming segment shows as well stays for its picture.
                    const QStringList incoming = hashIDsOf(imagesPre);
                    QStringList shown;
                    for (const QString& hashID : hashIDsOf(imagesNow)) {
                        if (!incoming.contains(hashID))
                            shown.append(hashID);
                    }
                    // Drawn before the cleanup below, because the photos are looked up in the pool
                    // by hash ID. If the outgoing segment shows photos 1 and 2 and the incoming
                    // one 2 and 3, only photo 1 is cleared afterwards, and 2 is still there for
                    // picture B.
                    const pf::image::Image a = specialNow ? self->p_renderSpecial(imagesNow, pool)
                                                          : self->p_renderSlideshow(now, metaEnd, imagesNow, pool);
                    if (exporting) {
                        // The outgoing segment is finished: its renderer and photos go.
                        self->m_oSlideshowNow.reset();
                        if (pool)
                            pool->clearBy(shown);
                    }
                    transition->updateImageA(a);
                }
                if (!transition->bHasImageB()) {
                    const pf::image::Image b = specialPre ? self->p_renderSpecial(imagesPre, pool)
                                                          : self->p_renderSlideshow(pre, 0, imagesPre, pool);
                    // With both segment renderers gone and the transition left, the next export
                    // frame meets the held state in p_updateRenderCachesAt. The photos of the
                    // incoming segment are not cleared here.
                    if (exporting)
                        self->m_oSlideshowPre.reset();
                    transition->updateImageB(b);
                }
                frame = self->p_renderTransition(transition, metaTransition);
            } else {
                // Without a transition a preloaded next segment is left undrawn; only its renderer
                // and photos are being prepared.
                frame = specialNow ? self->p_renderSpecial(imagesNow, pool)
                                   : self->p_renderSlideshow(now, metaNow, imagesNow, pool);
            }
        }
        if (feedback)
            feedback(frame);
    };
}

pf::image::Image KZTimelineRender::p_renderTransition(const std::shared_ptr<KZTransitionRender>& render, float metaTime)
{
    return render ? render->snapshotCIImageAt(metaTime) : pf::image::Image();
}

pf::image::Image KZTimelineRender::p_renderSlideshow(const std::shared_ptr<KZSlideshowRender>& render, float metaTime,
    std::optional<QVariantList> images, const std::shared_ptr<KZRenderPool>& pool)
{
    // The pool renders its contents before the lookups below, and does so even when there is no
    // style renderer to use them.
    if (pool)
        pool->renderContent();
    if (!render)
        return {};
    // The list came in by value, so replacing hash IDs with pictures does not touch the caller's
    // copy.
    if (images) {
        for (QVariant& entry : *images) {
            QVariantMap photo = entry.toMap();
            const QVariant image = photo.value(kRenderKeyInputImage);
            if (!holdsHashID(image))
                continue;
            const pf::image::Image content = pool ? pool->contentOf(image.toString()) : pf::image::Image();
            // Only the picture key is removed, not the entry, so the photos after it keep their
            // places in the list.
            if (content.isNull())
                photo.remove(kRenderKeyInputImage);
            else
                photo.insert(kRenderKeyInputImage, QVariant::fromValue(content));
            entry = photo;
        }
    }
    // Nullopt goes through as well and removes the photos of an earlier frame, which a reused
    // renderer may still hold.
    render->updateImages(images);
    return render->snapshotCIImageAt(metaTime);
}

pf::image::Image KZTimelineRender::p_renderSpecial(
    const std::optional<QVariantList>& images, const std::shared_ptr<KZRenderPool>& pool)
{
    if (!pool)
        return {};
    pool->renderContent();
    if (!images || images->isEmpty())
        return {};
    // The picture was letterboxed to the render size when it was processed, so it is the finished
    // frame and no composition is involved.
    const QVariant image = images->last().toMap().value(kRenderKeyInputImage);
    return holdsHashID(image) ? pool->contentOf(image.toString()) : pf::image::Image();
}

// Renderers ---------------------------------------------------------------------------------

bool KZTimelineRender::p_isSameRender(
    const std::shared_ptr<KZRender>& render, int64_t type, const QString& name, const QSizeF& size) const
{
    if (name.isEmpty()) {
        qCWarning(lcTimelineRender) << "what the hell";
        return false;
    }
    // Index renderers are compared by name alone, since their answer is a set of indexes and not a
    // picture. The type only selects this rule and is not checked against the renderer.
    return render && render->strName() == name && (type == KZRender::kTypeIndexes || render->szSize() == size);
}

std::shared_ptr<KZRender> KZTimelineRender::p_renderOf(int64_t type, const QString& name)
{
    if (name.isEmpty()) {
        qCWarning(lcTimelineRender) << "what the hell";
        return nullptr;
    }
    if (type != KZRender::kTypeSlideshow && type != KZRender::kTypeIndexes && type != KZRender::kTypeTransition)
        return nullptr;
    const bool isTransition = type == KZRender::kTypeTransition;
    const std::shared_ptr<KZQuartzPool> pool = isTransition ? m_oTransitionPool : m_oSlideshowPool;
    if (!pool)
        return nullptr;
    std::shared_ptr<const KZQuartzItem> quartz = pool->quartzOf(name);
    // A name that the library lacks falls back to its first item, and to null if the library is
    // empty. The key carries a prefix so that a style and a transition of the same name are each
    // reported once.
    if (!quartz) {
        const KZQuartzPool::Items items = pool->aryItems();
        quartz = items.empty() ? nullptr : items.front();
        const QString key = (isTransition ? QStringLiteral("transition:") : QStringLiteral("style:")) + name;
        if (!m_missingLogged.contains(key)) {
            m_missingLogged.insert(key);
            qCWarning(lcTimelineRender).noquote()
                << "the library has no" << (isTransition ? "transition" : "style") << name << "; drawn with"
                << (quartz ? quartz->strName() : QStringLiteral("nothing"));
        }
    }
    if (!quartz)
        return nullptr;

    const QSizeF size = p_renderSize();
    // The renderer gets the name asked for, not that of the substitute, so p_isSameRender can
    // match it on the next frame instead of building the fallback again. The default case can only
    // be a transition, as other types returned above.
    switch (type) {
    case KZRender::kTypeSlideshow:
        return KZSlideshowRender::initWithSize(size, name, quartz->oContent());
    case KZRender::kTypeIndexes:
        return KZIndexesRender::initWithSize(size, name, quartz->oIndexes());
    default:
        return KZTransitionRender::initWithSize(size, name, quartz->oContent());
    }
}
