/*
 * Brings colours to RGB before reading their components, so comparison and alpha changes work the
 * same for colours held as HSV or CMYK. p_kzColorRed is the shared reader behind both.
 */
#include "AppExtention/Function/ColorHelper.h"

#include "Korrafin/Image/NSColorHelper.h"

#include <cmath>

namespace ColorHelper {

QColor convertToRGBColor(const QColor& color)
{
    return color.isValid() ? color.toRgb() : QColor();
}

pf::image::Color cicolor(const QColor& color)
{
    return NSColorHelper::CIColor(convertToRGBColor(color));
}

bool kzIsEqual(const QColor& color, const pf::Value& other)
{
    if (other.kind() != pf::Value::Kind::Color)
        return false;
    double mine[4] = {};
    double theirs[4] = {};
    p_kzColorRed(color, &mine[0], &mine[1], &mine[2], &mine[3]);
    p_kzColorRed(other.toColor(), &theirs[0], &theirs[1], &theirs[2], &theirs[3]);
    for (int i = 0; i < 4; ++i) {
        // Written as a negation so that a NaN difference counts as unequal. Components 0.500 and
        // 0.505 match; 0.50 and 0.52 do not.
        if (!(std::abs(mine[i] - theirs[i]) < 0.01))
            return false;
    }
    return true;
}

QColor kzAlphaColor(const QColor& color, double alpha)
{
    double red = 0, green = 0, blue = 0;
    // The old alpha is not asked for, as the new one replaces it.
    p_kzColorRed(color, &red, &green, &blue, nullptr);
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

void p_kzColorRed(const QColor& color, double* red, double* green, double* blue, double* alpha)
{
    const QColor rgb = color.toRgb();
    // A null pointer skips that component.
    if (red)
        *red = rgb.redF();
    if (green)
        *green = rgb.greenF();
    if (blue)
        *blue = rgb.blueF();
    if (alpha)
        *alpha = rgb.alphaF();
}

} // namespace ColorHelper
