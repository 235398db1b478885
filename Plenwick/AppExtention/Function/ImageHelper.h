// Pictures for the slideshow and its editors: the photo import step (a JPEG copy of any
// readable picture plus a reduced preview of a large one), images drawn at an exact pixel size,
// gradients, proportional resizing and cropping, and the drag image with a count badge.
//
// Sizes are pixels. Rectangles handed to drawing blocks and crop ratios count from the lower
// left; the ratios of the resizing steps are single-precision, as callers compare against them.
// A null image in gives a null image out. Broken preconditions stop with "bad obj",
// "bad value", "bad size" or "bad rect".
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>

namespace ImageHelper {

// Writes the picture as a JPEG of quality compress x 100, marked 72 dpi, whole or not at all:
// a failed or short write leaves nothing at the path and answers false.
bool writeJpeg(QImage picture, const QString& path, float compress);

// Gives the path of a file to write for the picture's file name.
using PathBlock = std::function<QString(const QString& fileName)>;
// Draws through the current painter of pf::GraphicsContext (a top-left device) into the
// rectangle, which is the whole new image.
using DrawBlock = std::function<void(const QRectF& rect)>;

struct TextAttributes {
    QFont font;
    QColor color = Qt::black;
};

// Imports the picture: writes it as a JPEG of its pixel size with quality compress x 100 to
// source(file name), and, when it is larger than previewSize in both width and height, a JPEG
// reduced to fit previewSize to preview(file name); the preview block is called only then.
// Answers the pixel size, or the zero size (nothing left written) when the picture cannot be
// read, is too large to read, or a file cannot be written.
QSizeF kzValidate(
    const QString& path, const PathBlock& source, const PathBlock& preview, float compress, const QSizeF& previewSize);

// A transparent image of exactly trunc(width) x trunc(height) pixels that the block draws;
// null when it cannot be made.
QImage kzImageOf(const QSizeF& size, const DrawBlock& drawBy);
// A linear gradient over the whole image; the angle is in degrees, counter-clockwise with y up
// (90 runs from the bottom to the top). The corners along the angle get the end colours.
QImage kzGradientImageOf(const QSizeF& size, const QColor& start, const QColor& end, float angle);

// The part of the image that the ratio rectangle (fractions of width and height, origin at
// the lower left) selects; the image itself for the unit rectangle.
QImage kzCroppedImageOf(const QImage& image, const QRectF& ratio);
// The largest size of the pixels' proportions inside the size, as the fit below works it out.
QSizeF kzMaxInsideSizeOf(const QSizeF& pixels, const QSizeF& size);
// Resized to the largest size of its own proportions inside the size (fit).
QImage kzMaxInsideImageOf(const QImage& image, const QSizeF& size);
// Resized to the smallest size of its own proportions covering the size (cover).
QImage kzMinOutsideImageOf(const QImage& image, const QSizeF& size);
// Fit or cover only when the image is both wider and higher than the size; otherwise the
// image itself.
QImage kzLimitInsideImageOf(const QImage& image, const QSizeF& size);
QImage kzLimitOutsideImageOf(const QImage& image, const QSizeF& size);
// The centre cut to the size's proportions, then limited to cover the size.
QImage kzLimitCroppedImageOf(const QImage& image, const QSizeF& size);

// For a count above 1, the image with a round badge showing the count at its lower-right
// corner; otherwise the image itself.
QImage kzDragImageOf(const QImage& image, int64_t count, const TextAttributes& attributes, const QColor& background);

} // namespace ImageHelper
