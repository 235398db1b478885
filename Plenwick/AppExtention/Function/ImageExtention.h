// Moves, scales, turns and composites of the filter layer's images, and a solid colour.
// Geometry is the filter layer's: y up, angles counter-clockwise about the origin.
#pragma once

#include "ImageFilter/Image.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>

namespace ImageExtention {

// The image with a translation by (width, height) applied.
pf::image::Image translateImageWithSize(const pf::image::Image& image, const QSizeF& size);
// The image with a scale by (width, height) applied about the origin.
pf::image::Image scaleImageWithSize(const pf::image::Image& image, const QSizeF& size);
// The image turned by the angle in radians about the origin.
pf::image::Image rotateImageWithAngle(const pf::image::Image& image, float angle);

// The output of the filter of that name with the image over (or with) the background; a null
// image when no filter has the name.
pf::image::Image composition(
    const QString& filterName, const pf::image::Image& image, const pf::image::Image& background);
pf::image::Image sourceOverImage(const pf::image::Image& image, const pf::image::Image& background);
pf::image::Image sourceInImage(const pf::image::Image& image, const pf::image::Image& background);

// The part of a frame's image to draw: its extent, or the frame's size where the extent is
// empty or unbounded (a filter's output can be infinite).
QRectF drawableExtent(const pf::image::Image& image, const QSizeF& size);

// The colour over the whole plane.
pf::image::Image imagewithColor(const QColor& color);

} // namespace ImageExtention
