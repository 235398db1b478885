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

std::optional<QTransform> lm_zoom_transform(const QRectF& picture, int32_t zoomType, const QRectF& rect)
{
    const std::optional<QRectF> target = lm_zoom_rect(picture, zoomType, rect);
    // Nothing of the picture shows; only the background remains.
    if (!target)
        return std::nullopt;
    const float sx = float(target->width()) / float(std::max(1.0, picture.width()));
    const float sy = float(target->height()) / float(std::max(1.0, picture.height()));
    const QPointF centre = target->center();
    // An empty, NaN or overflowing place would put such sizes into the picture's transform.
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(centre.x())
        || !std::isfinite(centre.y()))
        return std::nullopt;
    return QTransform::fromTranslate(-picture.center().x(), -picture.center().y()) * QTransform::fromScale(sx, sy)
        * QTransform::fromTranslate(centre.x(), centre.y());
}

Image lm_zoom_image(const Image& picture, int32_t zoomType, const QRectF& rect)
{
    if (picture.isNull())
        return {};
    const std::optional<QTransform> fit = lm_zoom_transform(picture.extent(), zoomType, rect);
    return fit ? picture.transformed(*fit) : Image();
}

QRectF lm_frame_rect(const QSizeF& outputSize, const LMOutputFrame& frame)
{
    return QRectF(QPointF(0, 0), frame.pixels.isEmpty() ? outputSize : QSizeF(frame.pixels));
}

QTransform lm_output_to_frame(const QSizeF& outputSize, const LMOutputFrame& frame)
{
    const QSizeF pixels(frame.pixels);
    if (frame.pixels.isEmpty() || outputSize.isEmpty() || pixels == outputSize)
        return {};
    QSizeF size = pixels;
    if (frame.displayAspect > 0) {
        // Widths in shown units: a frame pixel shows this wide against its height.
        const double pixelAspect = frame.displayAspect * pixels.height() / pixels.width();
        const double outputAspect = outputSize.width() / outputSize.height();
        // The menu's 854 x 480 is 16:9 to within a tenth of a percent.
        if (std::fabs(outputAspect / frame.displayAspect - 1) > 0.01) {
            const double k = std::min(
                frame.displayAspect * pixels.height() / outputSize.width(), pixels.height() / outputSize.height());
            size = QSizeF(outputSize.width() * k / pixelAspect, outputSize.height() * k);
        }
    }
    return QTransform::fromScale(size.width() / outputSize.width(), size.height() / outputSize.height())
        * QTransform::fromTranslate((pixels.width() - size.width()) / 2, (pixels.height() - size.height()) / 2);
}

std::optional<LMPicturePlacement> lm_picture_placement(const LMPictureGeometry& g)
{
    if (g.picture.isEmpty())
        return std::nullopt;
    // The crop counts in coded pixels; a preview copy, or a frame of another size than the
    // stream's, takes it in proportion.
    const QSizeF coded = g.codedSize.width() > 1 && g.codedSize.height() > 1 ? g.codedSize : g.picture.size();
    const double kx = g.picture.width() / coded.width(), ky = g.picture.height() / coded.height();
    const QRectF crop
        = QRectF(g.crop.x() * kx, g.crop.y() * ky, g.crop.width() * kx, g.crop.height() * ky).intersected(g.picture);
    if (crop.isEmpty())
        return std::nullopt;

    // About the crop centre: the pixels' own shape, then the mirror, then the turn.
    QTransform shape = QTransform::fromTranslate(-crop.center().x(), -crop.center().y());
    if (g.pixelAspect > 0 && std::isfinite(g.pixelAspect))
        shape *= QTransform::fromScale(g.pixelAspect, 1);
    shape *= QTransform::fromScale(g.hflip ? -1 : 1, g.vflip ? -1 : 1);
    if (g.rotate != 0)
        shape *= QTransform().rotate(g.rotate);

    const std::optional<QTransform> fit
        = lm_zoom_transform(shape.mapRect(crop), g.zoomType, QRectF(QPointF(0, 0), g.outputSize));
    if (!fit)
        return std::nullopt;
    const QTransform transform = shape * *fit * lm_output_to_frame(g.outputSize, g.frame);
    return LMPicturePlacement { crop, transform, transform.mapRect(crop) };
}
