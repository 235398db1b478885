// One photo (or video) as it stands on a slideshow timeline: its imported resource and the
// crop, turn, colour effect and (for a video) trim applied to it, with a dirty flag that tells
// the render caches to draw it again. The resource is shared by copies, so its load flags are
// too; the records belong to each item.
#pragma once

#include "KZ/Model/Render/KZEditGeneration.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <memory>

class KZResourceItem;
class KZRenderEditCrop;
class KZRenderEditRotate;
class KZRenderEditEffect;
class KZRenderEditTrim;

class KZRenderItem : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderItem, pf::Object)

public:
    KZRenderItem() = default;

    // Untouched records for the resource, a trim only for a video; nil for no resource.
    static std::shared_ptr<KZRenderItem> renderItemOf(const std::shared_ptr<KZResourceItem>& resource);

    // The same resource with copies of the records; the copy is clean.
    std::shared_ptr<KZRenderItem> copy() const;
    // Same object, or an item whose resource and records are equal in turn; two absent trims
    // are equal.
    bool isEqual(const pf::ObjectRef& other) const;

    // The resource's pixel size, width and height exchanged when it is turned a quarter.
    QSizeF renderDisplaySize() const;
    float renderDisplayRatio() const;
    // The kept length of a video, 0 for a picture.
    float renderDisplayDuration() const;

    // The photo as stored, without its edits, for rendering: type 0 the preview within the
    // limit, any other type the source within 1.2 times the limit fitted to its aspect (each
    // reduced only when larger both ways). A video gives its frame at the trimmed time.
    // persistent NO releases the loaded picture at once. Nil when nothing can be read, or
    // ("wrong para") for a limit that is not a positive size.
    pf::image::Image originalImage(int64_t type, float seconds, const QSizeF& limit, bool persistent) const;
    // The preview within 1000 x 1000 with its colour effect, then its turn, applied; the crop is
    // not. The preview stays loaded. Nil when nothing can be read.
    QImage editedPreviewImageAt(float seconds) const;

    std::shared_ptr<KZResourceItem> oResource() const { return m_oResource; }
    void setOResource(std::shared_ptr<KZResourceItem> resource) { m_oResource = std::move(resource); }
    std::shared_ptr<KZRenderEditCrop> oCrop() const { return m_oCrop; }
    void setOCrop(std::shared_ptr<KZRenderEditCrop> crop) { m_oCrop = std::move(crop); }
    std::shared_ptr<KZRenderEditRotate> oRotate() const { return m_oRotate; }
    void setORotate(std::shared_ptr<KZRenderEditRotate> rotate) { m_oRotate = std::move(rotate); }
    std::shared_ptr<KZRenderEditEffect> oEffect() const { return m_oEffect; }
    void setOEffect(std::shared_ptr<KZRenderEditEffect> effect) { m_oEffect = std::move(effect); }
    std::shared_ptr<KZRenderEditTrim> oTrim() const { return m_oTrim; }
    void setOTrim(std::shared_ptr<KZRenderEditTrim> trim) { m_oTrim = std::move(trim); }
    bool bIsDirty() const { return m_bIsDirty; }
    // Marking the item dirty also stamps it as edited now (KZEditGeneration).
    void setBIsDirty(bool dirty)
    {
        m_bIsDirty = dirty;
        if (dirty)
            m_editGeneration = KZEditGeneration::next();
    }
    // When the item was last marked dirty; 0 for an item never marked (a copy is never marked).
    uint64_t editGeneration() const { return m_editGeneration; }

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    // A missing trim reads as none; a missing crop, turn or effect as an untouched record. A
    // value of the wrong kind refuses the archive.
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // The archive keys.
    static const QString kNSCodingResource;
    static const QString kNSCodingCrop;
    static const QString kNSCodingRotate;
    static const QString kNSCodingEffect;
    static const QString kNSCodingTrim;

private:
    std::shared_ptr<KZResourceItem> m_oResource;
    std::shared_ptr<KZRenderEditCrop> m_oCrop;
    std::shared_ptr<KZRenderEditRotate> m_oRotate;
    std::shared_ptr<KZRenderEditEffect> m_oEffect;
    std::shared_ptr<KZRenderEditTrim> m_oTrim;
    bool m_bIsDirty = false;
    std::atomic<uint64_t> m_editGeneration { 0 };
};
