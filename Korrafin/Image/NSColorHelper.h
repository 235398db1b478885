// Colour helpers for the filter layer.
#pragma once

#include "ImageFilter/Image.h"

#include <QColor>

class NSColorHelper {
public:
    // The colour as RGB components for the filter layer.
    static pf::image::Color CIColor(const QColor& color);
};
