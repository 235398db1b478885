// The decoration of a segment's photos: an optional border and an optional filled 4:3 canvas
// around each photo, with their colours and strengths. A small value record: copied, compared
// field by field and archived with its segment; its dirty flag tells the renderer to redo the
// decorated photos and is neither copied nor archived.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QColor>

#include <cstdint>
#include <memory>
#include <mutex>

class KZRenderEditSlideshow : public pf::Object {
    PF_OBJECT(KZRenderEditSlideshow, pf::Object)

public:
    // A new record holds the reset values.
    KZRenderEditSlideshow();
    ~KZRenderEditSlideshow() override;

    static std::shared_ptr<KZRenderEditSlideshow> renderEdit();

    // The defaults: no border, white, 0.7; a background, black, 1.0.
    void reset();
    // Takes every archived field of the other record; nil gives the defaults. The dirty flag stays.
    void keepTheSame(const KZRenderEditSlideshow* other);
    // A new record equal to this one, its dirty flag NO.
    std::shared_ptr<KZRenderEditSlideshow> copy() const;
    // Every field but the dirty flag: flags equal, colours within 0.01 a component (or both
    // absent), ratios exactly equal as floats.
    bool isEqual(const pf::Object* other) const;

    // A border or a background is asked for.
    bool isEdited() const;

    bool bIsDirty() const;
    // Marking the record dirty also stamps it as edited now (KZEditGeneration).
    void setBIsDirty(bool dirty);
    // When the record was last marked dirty; 0 for a record never marked.
    uint64_t editGeneration() const;
    bool bImageBorder() const;
    void setBImageBorder(bool border);
    // An invalid colour is the absent colour.
    QColor clBorderColor() const;
    void setClBorderColor(QColor color);
    float dBorderRatio() const;
    void setDBorderRatio(float ratio);
    bool bImageBackground() const;
    void setBImageBackground(bool background);
    QColor clBackgroundColor() const;
    void setClBackgroundColor(QColor color);
    float dBackgroundRatio() const;
    void setDBackgroundRatio(float ratio);

    // The photo padded to a 4:3 canvas, filled and bordered as asked, its extent at (0, 0).
    // Null for a null or unbounded photo and for one whose extent rounds to no pixel.
    pf::image::Image render(const pf::image::Image& image) const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

    // The archive keys.
    static const QString kNSCodingImageBorder;
    static const QString kNSCodingBorderColor;
    static const QString kNSCodingBorderRatio;
    static const QString kNSCodingImageBackground;
    static const QString kNSCodingBackgroundColor;
    static const QString kNSCodingBackgroundRatio;

private:
    struct Fields {
        bool bImageBorder = false;
        QColor clBorderColor = Qt::white;
        float dBorderRatio = 0.7f;
        bool bImageBackground = true;
        QColor clBackgroundColor = Qt::black;
        float dBackgroundRatio = 1.0f;
    };
    Fields fields() const;

    mutable std::mutex m_lock;
    Fields m_fields;
    bool m_bIsDirty = false;
    uint64_t m_editGeneration = 0;
};
