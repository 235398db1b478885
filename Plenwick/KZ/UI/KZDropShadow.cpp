/*
 * Builds a soft shadow as an image: the shape is drawn as a mask, the mask's alpha is blurred, and
 * the shadow colour is cut to that coverage. shadowOf returns the image with the position it
 * belongs at, and Shadow::paint draws it; the shape itself is left to the caller. The free paint
 * does both at once and blurs anew on each call, so a result of shadowOf is worth keeping for
 * repeated drawing.
 */
#include "KZ/UI/KZDropShadow.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box blur pass of the alpha channel along rows, then columns; three passes approach a
// Gaussian of the radius.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    const int width = image.width();
    const int height = image.height();
    std::vector<int> alpha(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x)
            alpha[std::size_t(y) * width + x] = qAlpha(line[x]);
    }
    std::vector<int> buffer(alpha.size());
    const int span = 2 * radius + 1;
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < height; ++y) {
            // A running sum replaces adding up span pixels each time: one value enters and one
            // leaves per step, and positions past the ends repeat the edge pixel. With radius 1
            // the row 0 0 90 0 0 becomes 0 30 30 30 0.
            int sum = 0;
            for (int x = -radius; x <= radius; ++x)
                sum += alpha[std::size_t(y) * width + std::clamp(x, 0, width - 1)];
            for (int x = 0; x < width; ++x) {
                buffer[std::size_t(y) * width + x] = sum / span;
                sum += alpha[std::size_t(y) * width + std::min(x + radius + 1, width - 1)];
                sum -= alpha[std::size_t(y) * width + std::max(x - radius, 0)];
            }
        }
        for (int x = 0; x < width; ++x) {
            int sum = 0;
            for (int y = -radius; y <= radius; ++y)
                sum += buffer[std::size_t(std::clamp(y, 0, height - 1)) * width + x];
            for (int y = 0; y < height; ++y) {
                alpha[std::size_t(y) * width + x] = sum / span;
                sum += buffer[std::size_t(std::min(y + radius + 1, height - 1)) * width + x];
                sum -= buffer[std::size_t(std::max(y - radius, 0)) * width + x];
            }
        }
    }
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgba(0, 0, 0, alpha[std::size_t(y) * width + x]);
    }
}

} // namespace

namespace KZDropShadow {

Shadow shadowOf(const QPainterPath& shape, double blurRadius, const QPointF& offset, const QColor& color)
{
    const QRectF bounds = shape.boundingRect();
    // A shape without area gives a null image, which Shadow::paint skips.
    if (bounds.isEmpty())
        return {};
    // Three box passes of radius r spread about as far as a blur of 1.5 r.
    const int radius = blurRadius > 0 ? std::max(1, int(std::lround(blurRadius / 1.5))) : 0;
    // Three passes carry coverage up to 3 r outward, and one more pixel stays clear. A blur radius
    // of 6 gives r = 4 and a margin of 13.
    const int margin = 3 * radius + 1;
    const QRect area = bounds.toAlignedRect().adjusted(-margin, -margin, margin, margin);
    QImage mask(area.size(), QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.translate(-area.topLeft());
        maskPainter.fillPath(shape, Qt::black);
    }
    boxBlurAlpha(mask, radius);
    // Tint: keep the blurred coverage, take the colour's own.
    QImage shadow(mask.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(color);
    {
        QPainter tint(&shadow);
        // Multiplies by the mask's alpha: a half-opaque colour under half coverage ends at a
        // quarter.
        tint.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        tint.drawImage(0, 0, mask);
    }
    return { shadow, QPointF(area.topLeft()) + offset };
}

void Shadow::paint(QPainter& painter) const
{
    if (!image.isNull())
        painter.drawImage(origin, image);
}

void paint(QPainter& painter, const QPainterPath& shape, double blurRadius, const QPointF& offset, const QColor& color)
{
    shadowOf(shape, blurRadius, offset, color).paint(painter);
}

} // namespace KZDropShadow
