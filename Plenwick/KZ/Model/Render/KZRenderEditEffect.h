// A photo's colour effect: five strengths in [0, 2], 1 leaving the photo unchanged and 0 and
// 2 the ends of each filter's range.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <memory>

class KZRenderEditEffect : public pf::Object {
    PF_OBJECT_NO_KEYS(KZRenderEditEffect, pf::Object)

public:
    KZRenderEditEffect() = default;

    // A record at every strength 1.
    static std::shared_ptr<KZRenderEditEffect> editEffect();

    void reset();
    // Takes every field of the other record; none gives the defaults.
    void keepTheSame(const std::shared_ptr<const KZRenderEditEffect>& other);
    std::shared_ptr<KZRenderEditEffect> copy() const;
    // Same object, or an effect record whose five strengths are exactly equal.
    bool isEqual(const pf::ObjectRef& other) const;
    // Saturation, brightness or contrast more than a hundredth away from 1.
    bool isEditedColor() const;
    bool isEditedHue() const;
    bool isEditedSharpen() const;

    float dSaturation() const { return m_dSaturation; }
    float dBrightness() const { return m_dBrightness; }
    float dContrast() const { return m_dContrast; }
    float dHue() const { return m_dHue; }
    float dSharpeness() const { return m_dSharpeness; }
    // Each held to [0, 2]; a NaN takes 0.
    void setDSaturation(float value);
    void setDBrightness(float value);
    void setDContrast(float value);
    void setDHue(float value);
    void setDSharpeness(float value);

    // The filter inputs the strengths stand for: saturation as it is, brightness -1 .. 1,
    // contrast 0.25 .. 4, the hue angle -pi .. pi, luminance sharpness 0 .. 2 (0.4 at 1).
    double p_effectValueSat() const;
    double p_effectValueBri() const;
    double p_effectValueCon() const;
    double p_effectValueHue() const;
    double p_effectValueSha() const;
    // v in [0, 2] onto [lowest, centre, highest], linear on each half.
    static float p_effectOf(float value, float centre, float lowest, float highest);

    // The image through the colour controls, hue and sharpening filters, each only when its
    // strengths are edited. Unedited, the very image given.
    pf::image::Image render(const pf::image::Image& image) const;

    void encodeWithCoder(pf::KeyedArchiver& coder) const override;
    bool initWithCoder(pf::KeyedUnarchiver& coder) override;

private:
    float m_dSaturation = 1;
    float m_dBrightness = 1;
    float m_dContrast = 1;
    float m_dHue = 1;
    float m_dSharpeness = 1;
};
