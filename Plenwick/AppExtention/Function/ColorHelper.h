// Colour comparison with a tolerance, a colour with another alpha, and conversions to RGB and
// to the filter layer's colours.
#pragma once

#include "Core/Value.h"
#include "ImageFilter/Image.h"

#include <QColor>

namespace ColorHelper {

// The colour in RGB; an invalid colour when it cannot be converted.
QColor convertToRGBColor(const QColor& color);
// The RGB components for the filter layer.
pf::image::Color cicolor(const QColor& color);

// True when the other value is a colour whose red, green, blue and alpha each differ from the
// colour's by less than 0.01.
bool kzIsEqual(const QColor& color, const pf::Value& other);
// The colour's RGB with another alpha.
QColor kzAlphaColor(const QColor& color, double alpha);
// Writes the RGB components asked for.
void p_kzColorRed(const QColor& color, double* red, double* green, double* blue, double* alpha);

} // namespace ColorHelper
