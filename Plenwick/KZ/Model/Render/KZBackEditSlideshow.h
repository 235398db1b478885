// The background that a segment's style composition receives: none, one colour, a two-colour
// gradient, or a photo resource cut to the composition's aspect. A small value record: copied,
// compared field by field and archived with its segment; the photo resource is shared by
// copies. Its dirty flag tells the renderer to fetch the background again and is neither
// copied nor archived.
#pragma once

#include "KZ/Model/Render/KZBackPicture.h"

#include "Core/Object.h"

#include <QColor>
#include <QImage>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <mutex>

class KZBackEditSlideshow : public pf::Object {
    PF_OBJECT(KZBackEditSlideshow, pf::Object)

public:
    // A new record holds the reset values.
    KZBackEditSlideshow();
    ~KZBackEditSlideshow() override;

    static std::shared_ptr<KZBackEditSlideshow> backEdit();

    // The defaults: no background; one black colour; a gradient from pure green to pure blue
    // at 0 degrees; no picture.
    void reset();
    // Takes every archived field of the other record, sharing its picture resource; nil gives
    // the defaults. The dirty flag stays.
    void keepTheSame(const KZBackEditSlideshow* other);
    std::shared_ptr<KZBackEditSlideshow> copy() const;
    // Every field but the dirty flag; the picture resources by their own equality.
    bool isEqual(const pf::Object* other) const;

    // The image for a composition of that pixel size, or null: without a background, for a
    // picture background without a picture, and for a size below one pixel.
    QImage backgroundOf(const QSizeF& size) const;
    // The picture resource's preview; null without one.
    QImage previewImage() const;

    bool bIsDirty() const;
    // Marking the record dirty also stamps it as edited now (KZEditGeneration).
    void setBIsDirty(bool dirty);
    // When the record was last marked dirty; 0 for a record never marked.
    uint64_t editGeneration() const;
    bool bBackground() const;
    void setBBackground(bool background);
    // 0 a colour background, any other value a picture background.
    int64_t enBackType() const;
    void setEnBackType(int64_t type);
    // 0 one colour, any other value a gradient.
    int64_t enColorType() const;
    void setEnColorType(int64_t type);
    // 0 from left to right, any other value from the bottom to the top.
    int64_t enGradientType() const;
    void setEnGradientType(int64_t type);
    // An invalid colour is the absent colour.
    QColor clBackSingle() const;
    void setClBackSingle(QColor color);
    QColor clBackGradientStart() const;
    void setClBackGradientStart(QColor color);
    QColor clBackGradientEnd() const;
    void setClBackGradientEnd(QColor color);
    // The photo resource; it must adopt KZBackPicture, any other object is refused ("wrong type").
    pf::ObjectRef oBack() const;
    void setOBack(pf::ObjectRef back);

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // The archive keys.
    static const QString kNSCodingBackground;
    static const QString kNSCodingBackType;
    static const QString kNSCodingColorType;
    static const QString kNSCodingGradientType;
    static const QString kNSCodingBackSingle;
    static const QString kNSCodingBackGradientStart;
    static const QString kNSCodingBackGradientEnd;
    static const QString kNSCodingBack;

private:
    struct Fields {
        bool bBackground = false;
        int64_t enBackType = 0;
        int64_t enColorType = 0;
        int64_t enGradientType = 0;
        QColor clBackSingle = Qt::black;
        QColor clBackGradientStart = Qt::green;
        QColor clBackGradientEnd = Qt::blue;
        pf::ObjectRef oBack;
    };
    Fields fields() const;
    QImage p_colorImageOf(const Fields& f, const QSizeF& size) const;
    QImage p_safedImageOf(const Fields& f, const QSizeF& size) const;

    mutable std::mutex m_lock;
    Fields m_fields;
    bool m_bIsDirty = false;
    uint64_t m_editGeneration = 0;
};
