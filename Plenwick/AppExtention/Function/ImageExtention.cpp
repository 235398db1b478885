/*
 * Wraps the filter layer's image operations for callers that hold Qt sizes, angles and colours.
 * The geometry helpers pass straight to the image, while both compositing helpers go through one
 * lookup of a filter by name. No state is kept between calls.
 */
#include "AppExtention/Function/ImageExtention.h"

#include "AppExtention/Function/ColorHelper.h"

#include "ImageFilter/Filter.h"

#include <QtMath>

namespace ImageExtention {

pf::image::Image translateImageWithSize(const pf::image::Image& image, const QSizeF& size)
{
    return image.translated(size.width(), size.height());
}

pf::image::Image scaleImageWithSize(const pf::image::Image& image, const QSizeF& size)
{
    return image.scaled(size.width(), size.height());
}

pf::image::Image rotateImageWithAngle(const pf::image::Image& image, float angle)
{
    // The image takes degrees, so an angle of pi/2 is passed on as about 90.
    return image.rotated(qRadiansToDegrees(double(angle)));
}

pf::image::Image composition(
    const QString& filterName, const pf::image::Image& image, const pf::image::Image& background)
{
    const auto filter = pf::image::Filter::filterWithName(filterName);
    if (!filter)
        return {};
    // The two images are not interchangeable: the background has its own key, and the other is the
    // filter's input.
    filter->setValue(pf::image::kInputBackgroundImageKey, QVariant::fromValue(background));
    filter->setInputImage(image);
    return filter->outputImage();
}

pf::image::Image sourceOverImage(const pf::image::Image& image, const pf::image::Image& background)
{
    return composition(QStringLiteral("SourceOverCompositing"), image, background);
}

pf::image::Image sourceInImage(const pf::image::Image& image, const pf::image::Image& background)
{
    return composition(QStringLiteral("SourceInCompositing"), image, background);
}

QRectF drawableExtent(const pf::image::Image& image, const QSizeF& size)
{
    const QRectF extent = image.extent();
    // One side above 1e7 is enough to fall back to the frame's rectangle at the origin; a finite
    // extent keeps its own offset.
    if (extent.isEmpty() || extent.width() > 1e7 || extent.height() > 1e7)
        return QRectF(QPointF(0, 0), size);
    return extent;
}

pf::image::Image imagewithColor(const QColor& color)
{
    return pf::image::Image::withColor(ColorHelper::cicolor(color));
}

} // namespace ImageExtention
