// The kept rectangle of a photo, as fractions of its width and height measured from its
// lower-left corner: 0, 0, 1, 1 keeps the whole photo.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <memory>

class KZRenderEditCrop : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderEditCrop, pf::Object)

public:
    KZRenderEditCrop() = default;

    // A record that keeps the whole photo.
    static std::shared_ptr<KZRenderEditCrop> editCrop();

    void reset();
    // Takes every field of the other record as it is; none gives the defaults.
    void keepTheSame(const std::shared_ptr<const KZRenderEditCrop>& other);
    std::shared_ptr<KZRenderEditCrop> copy() const;
    // Same object, or a crop record whose four fractions are exactly equal.
    bool isEqual(const pf::ObjectRef& other) const;
    // More than a hundredth away from the whole photo.
    bool isEdited() const;

    float dRatioX() const { return m_dRatioX; }
    float dRatioY() const { return m_dRatioY; }
    float dRatioW() const { return m_dRatioW; }
    float dRatioH() const { return m_dRatioH; }
    // x and y are held to [0, 1 - width] and [0, 1 - height]; width and height to [0, 1],
    // and a new width or height holds x or y again. A NaN takes the lower bound.
    void setDRatioX(float value);
    void setDRatioY(float value);
    void setDRatioW(float value);
    void setDRatioH(float value);

    // The image cropped to the kept rectangle of its extent's size, counted from the origin
    // with y upwards; the crop keeps its coordinates. Unedited, the very image given.
    pf::image::Image render(const pf::image::Image& image) const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    float m_dRatioX = 0;
    float m_dRatioY = 0;
    float m_dRatioW = 1;
    float m_dRatioH = 1;
};
