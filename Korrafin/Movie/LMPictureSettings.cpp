/*
 * Maps the stored colour settings to filter inputs and collects the filters in order, leaving out
 * those close enough to neutral.
 */
#include "Korrafin/Movie/LMPictureSettings.h"

#include <cmath>

namespace {

bool differs(float value, float neutral)
{
    return std::fabs(value - neutral) > 0.001f;
}

} // namespace

std::vector<std::shared_ptr<pf::image::Filter>> lm_color_filters(
    const LMPictureSettings& s, float sharpnessScale, bool keepNeutralColorAndHue)
{
    using namespace pf::image;
    std::vector<std::shared_ptr<Filter>> filters;
    if (keepNeutralColorAndHue || differs(s.saturation, 0.5f) || differs(s.brightness, 0.5f)
        || differs(s.contrast, 0.25f)) {
        if (auto controls = Filter::filterWithName(QStringLiteral("ColorControls"))) {
            // Neutral settings give saturation 0.5 * 2 = 1, brightness 0 and contrast 0.25 * 4 =
            // 1; brightness 0.75 gives 0.5.
            controls->setValue(kInputSaturationKey, double(s.saturation * 2));
            controls->setValue(kInputBrightnessKey, double((s.brightness - 0.5f) * 2));
            controls->setValue(kInputContrastKey, double(s.contrast * 4));
            filters.push_back(std::move(controls));
        }
    }
    if (keepNeutralColorAndHue || differs(s.hue, 0.5f)) {
        if (auto hue = Filter::filterWithName(QStringLiteral("HueAdjust"))) {
            // Settings from 0 to 1 span about -3.14 to 3.14 radians; 0.75 gives 1.57.
            hue->setValue(kInputAngleKey, double((s.hue - 0.5f) * 6.28f));
            filters.push_back(std::move(hue));
        }
    }
    // The keep flag does not apply here. With scale 2, sharpness 0.75 gives 0.5, and values below
    // 0.5 go negative.
    if (differs(s.sharpness, 0.5f)) {
        if (auto sharpen = Filter::filterWithName(QStringLiteral("SharpenLuminance"))) {
            sharpen->setValue(kInputSharpnessKey, double(sharpnessScale * (s.sharpness - 0.5f)));
            filters.push_back(std::move(sharpen));
        }
    }
    return filters;
}
