/*
 * Ties a photo or video to its edit records, works out its displayed size and length, and produces
 * pictures from it. originalImage() uses no edit but the trim's time offset, while
 * editedPreviewImageAt() applies the effect and the turn. Both switch on loading in the resource
 * before they read from it. An item made from a resource or an archive has a crop, turn and effect
 * record; its trim can be null, and the code tests for that.
 */
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/SlideshowEditCoding.h"

#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditEffect.h"
#include "KZ/Model/Render/KZRenderEditRotate.h"
#include "KZ/Model/Render/KZRenderEditTrim.h"
#include "KZ/Model/Resource/KZResourceItem.h"

#include "AppExtention/Function/ImageHelper.h"

#include "Core/ClassRegistry.h"
#include "Core/GraphicsContext.h"
#include "Core/KeyedArchive.h"

#include <QLoggingCategory>
#include <QPainter>

#include <utility>

PF_REGISTER_CLASS(KZRenderItem)

namespace {

Q_LOGGING_CATEGORY(lcRenderItem, "plenwick.slideshow.renderitem")

// The edited preview's pictures enter the filters no larger than this, both ways.
const QSizeF kPreviewLimit(1000, 1000);
// The full-quality picture keeps this much more than the fitted limit.
constexpr float kSourceMargin = 1.2f;

template <class T> bool sameObject(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b)
{
    // Also true for two null pointers; a null and a record are not the same.
    if (a == b)
        return true;
    return a && b && a->isEqual(b);
}

template <class T> std::shared_ptr<T> copyOf(const std::shared_ptr<T>& record)
{
    return record ? record->copy() : nullptr;
}

bool positive(const QSizeF& size)
{
    return size.width() > 0 && size.height() > 0;
}

} // namespace

const QString KZRenderItem::kNSCodingResource = QStringLiteral("kNSCodingResource");
const QString KZRenderItem::kNSCodingCrop = QStringLiteral("kNSCodingCrop");
const QString KZRenderItem::kNSCodingRotate = QStringLiteral("kNSCodingRotate");
const QString KZRenderItem::kNSCodingEffect = QStringLiteral("kNSCodingEffect");
const QString KZRenderItem::kNSCodingTrim = QStringLiteral("kNSCodingTrim");

std::shared_ptr<KZRenderItem> KZRenderItem::renderItemOf(const std::shared_ptr<KZResourceItem>& resource)
{
    if (!resource)
        return nullptr;
    auto item = std::make_shared<KZRenderItem>();
    item->m_oResource = resource;
    item->m_oCrop = KZRenderEditCrop::editCrop();
    item->m_oRotate = KZRenderEditRotate::editRotate();
    item->m_oEffect = KZRenderEditEffect::editEffect();
    // A photo gets no trim, and neither does a video of length 0, for which editTrimOf() returns
    // null.
    if (resource->isVideo())
        item->m_oTrim = KZRenderEditTrim::editTrimOf(resource->videoDuration());
    return item;
}

std::shared_ptr<KZRenderItem> KZRenderItem::copy() const
{
    auto item = std::make_shared<KZRenderItem>();
    // The resource is shared while the edit records are duplicated: changing an edit in the copy
    // leaves this item alone, but loading flags set through either item act on the same resource.
    item->m_oResource = m_oResource;
    item->m_oCrop = copyOf(m_oCrop);
    item->m_oRotate = copyOf(m_oRotate);
    item->m_oEffect = copyOf(m_oEffect);
    item->m_oTrim = copyOf(m_oTrim);
    return item;
}

bool KZRenderItem::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto* item = dynamic_cast<const KZRenderItem*>(other.get());
    return item && sameObject(m_oResource, item->m_oResource) && sameObject(m_oCrop, item->m_oCrop)
        && sameObject(m_oRotate, item->m_oRotate) && sameObject(m_oEffect, item->m_oEffect)
        && KZRenderEditTrim::isEqualTrim(m_oTrim, item->m_oTrim);
}

QSizeF KZRenderItem::renderDisplaySize() const
{
    if (!m_oResource)
        return QSizeF(0, 0);
    const QSizeF size = m_oResource->isImage() ? m_oResource->imageResolution() : m_oResource->videoResolution();
    // A quarter turn swaps the sides: 4000 x 3000 at 90 degrees shows as 3000 x 4000. The crop is
    // not counted in.
    if (m_oRotate && !m_oRotate->isNormal())
        return size.transposed();
    return size;
}

float KZRenderItem::renderDisplayRatio() const
{
    const QSizeF size = renderDisplaySize();
    return float(size.width()) / float(size.height());
}

float KZRenderItem::renderDisplayDuration() const
{
    if (!m_oResource || !m_oResource->isVideo() || !m_oTrim)
        return 0;
    return m_oTrim->trimedDuraton();
}

pf::image::Image KZRenderItem::originalImage(int64_t type, float seconds, const QSizeF& limit, bool persistent) const
{
    if (!positive(limit)) {
        qCWarning(lcRenderItem) << "wrong para" << limit;
        return {};
    }
    const std::shared_ptr<KZResourceItem> resource = m_oResource;
    if (!resource)
        return {};
    const bool video = resource->isVideo();
    // For a trimmed video, seconds counts from the start of the trim: with a start of 2, second 3
    // reads the source at 5. Without a trim it is taken as source time.
    const float time = video && m_oTrim ? m_oTrim->mappedTime(seconds) : seconds;
    // Type 0 asks for the preview, and other values for the full source.
    const bool preview = type == 0;

    QImage picture;
    if (preview) {
        resource->setBLoadPreview(true);
        if (video) {
            picture = resource->videoFrameAt(time);
        } else if (const auto loaded = resource->imagePreview()) {
            picture = *loaded;
        }
        // Reached even when no picture was read, so a call that is not persistent does not leave
        // loading switched on after a failure. The picture stays usable afterwards, as a QImage
        // keeps its own reference to the shared pixels.
        if (!persistent)
            resource->setBLoadPreview(false);
    } else {
        resource->setBLoadSource(true);
        if (video) {
            picture = resource->videoFrameAt(time);
        } else if (const auto loaded = resource->imageSource()) {
            picture = *loaded;
        }
        if (!persistent)
            resource->setBLoadSource(false);
    }
    if (picture.isNull())
        return {};

    QSizeF bound = limit;
    if (!preview) {
        // The limit takes the picture's aspect, in single precision as the renderers compare.
        float width = float(limit.width());
        float height = float(limit.height());
        const float aspect = float(picture.width()) / float(picture.height());
        // The side that limits the picture is kept and the other shrinks to its aspect, then both
        // grow by the margin. A 4000 x 3000 picture in a 1000 x 1000 limit gives 1000 x 750, then
        // 1200 x 900; a 3000 x 4000 one ends at 900 x 1200.
        if (aspect > width / height)
            height = width / aspect;
        else
            width = height * aspect;
        width *= kSourceMargin;
        height *= kSourceMargin;
        bound = QSizeF(width, height);
    }
    // A limit too small for a float turns into 0 above, so the bound is tested again; the picture
    // is then passed on unreduced.
    const QImage reduced = positive(bound) ? ImageHelper::kzLimitInsideImageOf(picture, bound) : picture;
    return reduced.isNull() ? pf::image::Image() : pf::image::Image::fromQImage(reduced);
}

QImage KZRenderItem::editedPreviewImageAt(float seconds) const
{
    const std::shared_ptr<KZResourceItem> resource = m_oResource;
    if (!resource)
        return {};
    // Left on afterwards, unlike in a call of originalImage() that is not persistent.
    resource->setBLoadPreview(true);
    QImage picture;
    if (resource->isVideo()) {
        // Here seconds is source time: the trim is not applied, so a caller counting from the
        // trim's start has to map the time first.
        picture = resource->videoFrameAt(seconds);
    } else if (const auto loaded = resource->imagePreview()) {
        picture = *loaded;
    }
    if (picture.isNull())
        return {};

    // Reduced before the filters so that they work on fewer pixels. The effect comes next and the
    // turn last; the crop is not applied here.
    pf::image::Image image = pf::image::Image::fromQImage(ImageHelper::kzLimitInsideImageOf(picture, kPreviewLimit));
    if (m_oEffect)
        image = m_oEffect->render(image);
    if (m_oRotate)
        image = m_oRotate->render(image);
    const QRectF extent = image.isNull() ? QRectF() : image.extent();
    // An unbounded extent has no pixel size to render to, and an empty one has no pixels.
    if (pf::image::isInfinite(extent) || !positive(extent.size()))
        return {};
    const QImage rendered = image.render(extent);
    if (rendered.isNull())
        return {};
    // Drawn again at the extent's size, with the extent's own offset dropped.
    return ImageHelper::kzImageOf(extent.size(), [&rendered](const QRectF& whole) {
        QPainter* painter = pf::GraphicsContext::current();
        if (!painter)
            return;
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(1.0);
        painter->drawImage(whole, rendered);
    });
}

void KZRenderItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(pf::Value(m_oResource), kNSCodingResource);
    coder.encodeValue(pf::Value(m_oCrop), kNSCodingCrop);
    coder.encodeValue(pf::Value(m_oRotate), kNSCodingRotate);
    coder.encodeValue(pf::Value(m_oEffect), kNSCodingEffect);
    // Null for a photo and for a video of length 0. The dirty flag is not archived.
    coder.encodeValue(pf::Value(m_oTrim), kNSCodingTrim);
}

bool KZRenderItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    // Collected in locals, so a failed decode leaves the item as it was.
    std::shared_ptr<KZResourceItem> resource;
    std::shared_ptr<KZRenderEditCrop> crop;
    std::shared_ptr<KZRenderEditRotate> rotate;
    std::shared_ptr<KZRenderEditEffect> effect;
    std::shared_ptr<KZRenderEditTrim> trim;
    const QString owner = staticClassName();
    using slideshowcoding::decodeObject;
    if (!decodeObject(coder, owner, kNSCodingResource, resource) || !decodeObject(coder, owner, kNSCodingCrop, crop)
        || !decodeObject(coder, owner, kNSCodingRotate, rotate) || !decodeObject(coder, owner, kNSCodingEffect, effect)
        || !decodeObject(coder, owner, kNSCodingTrim, trim))
        return false;
    // The renderers apply every record; an untouched one leaves the photo as it is.
    m_oResource = std::move(resource);
    m_oCrop = crop ? std::move(crop) : KZRenderEditCrop::editCrop();
    m_oRotate = rotate ? std::move(rotate) : KZRenderEditRotate::editRotate();
    m_oEffect = effect ? std::move(effect) : KZRenderEditEffect::editEffect();
    // Not replaced when null, unlike the records above: having no trim is a normal state, in which
    // renderDisplayDuration() gives 0.
    m_oTrim = std::move(trim);
    m_bIsDirty = false;
    return true;
}
