// Helpers on the filter layer's images used across the engine.
#pragma once

#include "ImageFilter/Image.h"

#include <QSizeF>

class CIImageHelper {
public:
    // The fully transparent image over the whole plane, made once.
    static pf::image::Image emptyInfiniteImage();
    // Scaled about the origin to exactly `size` when both sides exceed 1 and the image has
    // an extent; otherwise the image itself.
    static pf::image::Image scaleCIImageToSize(const pf::image::Image& image, const QSizeF& size);
    // The image through the filter named "VEAlphaFilter" with "alpha" set: every pixel times alpha.
    static pf::image::Image imageByApplyingAlphaVE(const pf::image::Image& image, float alpha);
};
