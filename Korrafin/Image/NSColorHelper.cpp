/*
 * Hands a QColor to the filter layer, bringing it to RGB first whatever its own colour model.
 */
#include "Korrafin/Image/NSColorHelper.h"

pf::image::Color NSColorHelper::CIColor(const QColor& color)
{
    return pf::image::Color::fromQColor(color.toRgb());
}
