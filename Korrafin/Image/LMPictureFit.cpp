#include "Korrafin/Image/LMPictureFit.h"

#include <algorithm>
#include <cmath>

using pf::image::Image;

namespace {

// `rect` divided by `scale`, centred in `bounds`.
QRectF placeScaled(const QRectF& rect, const QRectF& bounds, float scale, float minScale)
{
    scale = std::isnan(scale) ? minScale : std::max(scale, minScale);
    const double w = rect.width() / scale;
    const double h = rect.height() / scale;
    return QRectF(bounds.x() + (bounds.width() - w) / 2, bounds.y() + (bounds.height() - h) / 2, w, h);
}

// Inside takes the larger of the two factors, covering the smaller.
QRectF fitScaled(const QRectF& rect, const QRectF& bounds, bool cover, float minScale)
{
    const float byWidth = float(rect.width()) / float(bounds.width());
    const float byHeight = float(rect.height()) / float(bounds.height());
    // 0/0 across says nothing: the height decides.
    const float scale = std::isnan(byWidth) ? byHeight
        : cover                             ? std::min(byWidth, byHeight)
                                            : std::max(byWidth, byHeight);
    return placeScaled(rect, bounds, scale, minScale);
}

} // namespace

QRectF lm_scale_rect_in(const QRectF& rect, const QRectF& bounds, float minScale)
{
    return fitScaled(rect, bounds, false, minScale);
}

QRectF lm_scale_rect_full(const QRectF& rect, const QRectF& bounds, float minScale)
{
    return fitScaled(rect, bounds, true, minScale);
}

QRectF lm_scale_rect_panscan(const QRectF& rect, const QRectF& bounds)
{
    return placeScaled(rect, bounds, float(rect.width()) / float(bounds.width()), 0.001f);
}

std::optional<QRectF> lm_zoom_rect(const QRectF& picture, int32_t zoomType, const QRectF& rect)
{
    switch (zoomType) {
    case 1:
        return rect;
    case 2:
    case 5:
        return lm_scale_rect_in(picture, rect);
    case 3:
        return lm_scale_rect_in(QRectF(0, 0, 16, 9), rect);
    case 4:
        return lm_scale_rect_in(QRectF(0, 0, 4, 3), rect);
    case 6:
        return lm_scale_rect_panscan(picture, rect);
    default:
        return std::nullopt;
    }
}

Image lm_zoom_image(const Image& picture, int32_t zoomType, const QRectF& rect)
{
    if (picture.isNull())
        return {};
    const QRectF extent = picture.extent();
    const std::optional<QRectF> target = lm_zoom_rect(extent, zoomType, rect);
    // Nothing of the picture shows; only the background remains.
    if (!target)
        return {};
    const float sx = float(target->width()) / float(std::max(1.0, extent.width()));
    const float sy = float(target->height()) / float(std::max(1.0, extent.height()));
    const QPointF centre = target->center();
    // An empty, NaN or overflowing place would put such sizes into the picture's transform.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(centre.x())
        || !std::isfinite(centre.y()))
        return {};
    return picture.translated(-extent.center().x(), -extent.center().y())
        .scaled(sx, sy)
        .translated(centre.x(), centre.y());
}
