/*
 * Stores five strengths centred on 1 and turns them into filter inputs. The setters clamp each
 * strength, the p_effectValue methods map it onto its filter's own scale, and render chains up to
 * three filters, each working on the result of the one before. The isEdited methods decide which
 * filters run, so a strength close enough to 1 costs no filter pass.
 */
#include "KZ/Model/Render/KZRenderEditEffect.h"

#include "KZ/Model/Render/KZRenderEditValues.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "ImageFilter/Filter.h"

#include <QtMath>

PF_REGISTER_CLASS(KZRenderEditEffect)

namespace {
// Encoding and decoding share these keys; a renamed key would no longer find the value in records
// archived earlier.
const QString kNSCodingSaturation = QStringLiteral("kNSCodingSaturation");
const QString kNSCodingBrightness = QStringLiteral("kNSCodingBrightness");
const QString kNSCodingContrast = QStringLiteral("kNSCodingContrast");
const QString kNSCodingHue = QStringLiteral("kNSCodingHue");
const QString kNSCodingSharpeness = QStringLiteral("kNSCodingSharpeness");

void setStrength(float& field, float value)
{
    // All five setters come through here, so they share one range. The strengths do not depend on
    // each other and may be set in any order.
    field = KZRenderEditValues::clamp(value, 0, 2);
}

// The named filter at its defaults with the given inputs over the image; the image as it was
// when no filter has the name.
pf::image::Image filtered(
    const pf::image::Image& image, const QString& name, std::initializer_list<std::pair<const QString&, double>> inputs)
{
    const auto filter = pf::image::Filter::filterWithName(name);
    if (!filter)
        return image;
    for (const auto& [key, value] : inputs)
        filter->setValue(key, value);
    filter->setInputImage(image);
    return filter->outputImage();
}
} // namespace

std::shared_ptr<KZRenderEditEffect> KZRenderEditEffect::editEffect()
{
    auto effect = std::make_shared<KZRenderEditEffect>();
    effect->reset();
    return effect;
}

void KZRenderEditEffect::reset()
{
    // The null case of keepTheSame puts every strength back to 1.
    keepTheSame(nullptr);
}

void KZRenderEditEffect::keepTheSame(const std::shared_ptr<const KZRenderEditEffect>& other)
{
    m_dSaturation = other ? other->m_dSaturation : 1;
    m_dBrightness = other ? other->m_dBrightness : 1;
    m_dContrast = other ? other->m_dContrast : 1;
    m_dHue = other ? other->m_dHue : 1;
    m_dSharpeness = other ? other->m_dSharpeness : 1;
}

std::shared_ptr<KZRenderEditEffect> KZRenderEditEffect::copy() const
{
    auto effect = std::make_shared<KZRenderEditEffect>();
    // The record must already be owned by a shared_ptr for shared_from_this to work.
    effect->keepTheSame(std::static_pointer_cast<const KZRenderEditEffect>(shared_from_this()));
    return effect;
}

bool KZRenderEditEffect::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto* effect = dynamic_cast<const KZRenderEditEffect*>(other.get());
    // Compared exactly, so two records that render alike because both are within the isEdited
    // tolerance can still be unequal.
    return effect && m_dSaturation == effect->m_dSaturation && m_dBrightness == effect->m_dBrightness
        && m_dContrast == effect->m_dContrast && m_dHue == effect->m_dHue && m_dSharpeness == effect->m_dSharpeness;
}

bool KZRenderEditEffect::isEditedColor() const
{
    using KZRenderEditValues::differs;
    // These three are tested together because a single ColorControls filter takes them all.
    return differs(m_dSaturation, 1) || differs(m_dBrightness, 1) || differs(m_dContrast, 1);
}

bool KZRenderEditEffect::isEditedHue() const
{
    return KZRenderEditValues::differs(m_dHue, 1);
}

bool KZRenderEditEffect::isEditedSharpen() const
{
    return KZRenderEditValues::differs(m_dSharpeness, 1);
}

void KZRenderEditEffect::setDSaturation(float value)
{
    setStrength(m_dSaturation, value);
}

void KZRenderEditEffect::setDBrightness(float value)
{
    setStrength(m_dBrightness, value);
}

void KZRenderEditEffect::setDContrast(float value)
{
    setStrength(m_dContrast, value);
}

void KZRenderEditEffect::setDHue(float value)
{
    setStrength(m_dHue, value);
}

void KZRenderEditEffect::setDSharpeness(float value)
{
    setStrength(m_dSharpeness, value);
}

float KZRenderEditEffect::p_effectOf(float value, float centre, float lowest, float highest)
{
    // With contrast's 0.25, 1 and 4, a value of 0.5 gives 0.25 + 0.5 * 0.75 = 0.625, and 1.5 gives
    // 1 + 0.5 * 3 = 2.5. Nothing is clamped here: a value of 3 would run on to 7.
    if (value < 1)
        return lowest + value * (centre - lowest);
    if (value > 1)
        return centre + (value - 1) * (highest - centre);
    return centre;
}

double KZRenderEditEffect::p_effectValueSat() const
{
    return m_dSaturation;
}

double KZRenderEditEffect::p_effectValueBri() const
{
    // Shifts the strength so that 1 becomes 0, no change: 0.75 gives -0.25.
    return double(m_dBrightness) - 1.0;
}

double KZRenderEditEffect::p_effectValueCon() const
{
    return p_effectOf(m_dContrast, 1.0f, 0.25f, 4.0f);
}

double KZRenderEditEffect::p_effectValueHue() const
{
    // 1.5 gives a quarter turn, pi / 2. The ends, 0 and 2, give -pi and pi, which are the same
    // half turn of hue.
    return (double(m_dHue) - 1.0) * M_PI;
}

double KZRenderEditEffect::p_effectValueSha() const
{
    // 0.5 gives 0.2 and 1.5 gives 1.2. At strength 1 render skips the filter, so 0.4 is the middle
    // of the scale and not a sharpness applied to unedited photos.
    return p_effectOf(m_dSharpeness, 0.4f, 0.0f, 2.0f);
}

pf::image::Image KZRenderEditEffect::render(const pf::image::Image& image) const
{
    if (image.isNull())
        return image;
    pf::image::Image result = image;
    // One edited strength sends all three inputs: with saturation alone at 1.5 the filter gets
    // 1.5, 0 and 1, the last two being neutral.
    if (isEditedColor()) {
        result = filtered(result, QStringLiteral("ColorControls"),
            { { pf::image::kInputSaturationKey, p_effectValueSat() },
                { pf::image::kInputBrightnessKey, p_effectValueBri() },
                { pf::image::kInputContrastKey, p_effectValueCon() } });
    }
    if (isEditedHue())
        result = filtered(result, QStringLiteral("HueAdjust"), { { pf::image::kInputAngleKey, p_effectValueHue() } });
    // Comes last, so it sharpens the picture with its colour and hue already adjusted.
    if (isEditedSharpen()) {
        result = filtered(
            result, QStringLiteral("SharpenLuminance"), { { pf::image::kInputSharpnessKey, p_effectValueSha() } });
    }
    return result;
}

void KZRenderEditEffect::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(m_dSaturation, kNSCodingSaturation);
    coder.encodeValue(m_dBrightness, kNSCodingBrightness);
    coder.encodeValue(m_dContrast, kNSCodingContrast);
    coder.encodeValue(m_dHue, kNSCodingHue);
    coder.encodeValue(m_dSharpeness, kNSCodingSharpeness);
}

bool KZRenderEditEffect::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using KZRenderEditValues::decodeFloat;
    // The 1 given with each key is the neutral strength, matching the field defaults and reset.
    m_dSaturation = decodeFloat(coder, kNSCodingSaturation, 1);
    m_dBrightness = decodeFloat(coder, kNSCodingBrightness, 1);
    m_dContrast = decodeFloat(coder, kNSCodingContrast, 1);
    m_dHue = decodeFloat(coder, kNSCodingHue, 1);
    m_dSharpeness = decodeFloat(coder, kNSCodingSharpeness, 1);
    return true;
}
