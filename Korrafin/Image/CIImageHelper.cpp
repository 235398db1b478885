/*
 * Offers a shared empty image, a resize and an alpha filter on the image layer, without changing
 * the images passed in.
 */
#include "Korrafin/Image/CIImageHelper.h"

#include "Korrafin/Image/VEAlphaFilter.h"

pf::image::Image CIImageHelper::emptyInfiniteImage()
{
    static const pf::image::Image empty = pf::image::Image::emptyInfinite();
    return empty;
}

pf::image::Image CIImageHelper::scaleCIImageToSize(const pf::image::Image& image, const QSizeF& size)
{
    const QRectF extent = image.extent();
    // An infinite extent gives no usable factor. A 200x100 extent scaled to 50x50 gets 0.25 and
    // 0.5, so the aspect is not kept.
    if (size.width() <= 1 || size.height() <= 1 || extent.isEmpty() || pf::image::isInfinite(extent))
        return image;
    return image.scaled(size.width() / extent.width(), size.height() / extent.height());
}

pf::image::Image CIImageHelper::imageByApplyingAlphaVE(const pf::image::Image& image, float alpha)
{
    VEAlphaFilter::initialize();
    auto filter = pf::image::Filter::filterWithName(QStringLiteral("VEAlphaFilter"));
    if (!filter)
        return {};
    filter->setValue(QStringLiteral("alpha"), alpha);
    filter->setInputImage(image);
    return filter->outputImage();
}
