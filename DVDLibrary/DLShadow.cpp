/*
 * Turns the alpha of a picture into a blurred, single-coloured image and paints it at an offset.
 * shadowImage() makes that image with a margin of padding() on each side, and drawShadowImage()
 * steps back by the same margin, so both must use the same shadow settings. DLShadowCache keeps
 * the last result under its own lock and makes a new one only when the settings, size, format or
 * coverage differ.
 */
#include "DVDLibrary/DLShadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Three box passes per direction approach a Gaussian; enough for a soft drop shadow.
void boxBlurAlpha(QImage& image, int radius)
{
    if (radius < 1)
        return;
    const int w = image.width(), h = image.height();
    std::vector<int> line(size_t(std::max(w, h)));
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> uchar& {
                // Alpha is the fourth byte of a Format_ARGB32 pixel on a little-endian machine.
                return horizontal ? image.scanLine(l)[i * 4 + 3] : image.scanLine(i)[l * 4 + 3];
            };
            // The pass writes in place, so the window has to read the old values from this copy.
            for (int i = 0; i < n; ++i)
                line[size_t(i)] = at(i);
            int sum = 0;
            const int window = 2 * radius + 1;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < n) ? line[size_t(i)] : 0;
            for (int i = 0; i < n; ++i) {
                at(i) = uchar(sum / window);
                // Sliding the window drops one pixel and adds one, so the cost of a line does not
                // grow with the radius.
                const int out = i - radius, in = i + radius + 1;
                sum -= (out >= 0) ? line[size_t(out)] : 0;
                sum += (in < n) ? line[size_t(in)] : 0;
            }
        }
    };
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
}

} // namespace

void DLShadow::drawUnder(QPainter& painter, const QImage& image, const QRectF& target) const
{
    drawShadowImage(painter, shadowImage(image, target.size()), target);
}

int DLShadow::padding() const
{
    // A blur radius of 2.5 gives 3 + 1 = 4 pixels.
    return int(std::ceil(m_blurRadius)) + 1;
}

QImage DLShadow::shadowImage(const QImage& image, const QSizeF& target) const
{
    if (image.isNull() || !m_color.isValid() || m_color.alpha() == 0 || target.width() < 1 || target.height() < 1)
        return {};
    const int pad = padding();
    // A 100.2 x 50 target with blur radius 4 has pad 5 and gives 111 x 60.
    const QSize size(int(std::ceil(target.width())) + 2 * pad, int(std::ceil(target.height())) + 2 * pad);
    // The shape: the image's coverage, kept as alpha only; colour is applied afterwards.
    QImage shape(size, QImage::Format_ARGB32);
    shape.fill(Qt::transparent);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(pad, pad, target.width(), target.height()), image);
    }
    boxBlurAlpha(shape, int(std::lround(m_blurRadius / 2)));
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(m_color);
    {
        QPainter p(&shadow);
        // DestinationIn multiplies the flat colour by the shape's alpha, so the colour's own
        // opacity still counts.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, shape);
    }
    return shadow;
}

void DLShadow::drawShadowImage(QPainter& painter, const QImage& shadow, const QRectF& target) const
{
    if (shadow.isNull())
        return;
    const int pad = padding();
    // The offset is on the page, whatever the painter's rotation: menu offsets go up, device
    // y goes down.
    const QTransform inverse = painter.worldTransform().inverted();
    // Subtracting the mapped origin removes the translation and leaves a pure direction, which the
    // painter's transform then turns back into the page offset.
    const QPointF offset = inverse.map(QPointF(m_offset.width(), -m_offset.height())) - inverse.map(QPointF(0, 0));
    painter.drawImage(QPointF(target.x() - pad, target.y() - pad) + offset, shadow);
}

QImage DLShadowCache::shadowImage(const DLShadow& shadow, const QImage& image, const QSizeF& size)
{
    if (image.isNull())
        return {};
    std::lock_guard guard(m_lock);
    const bool sameSetting = m_made && shadow == m_shadow && size == m_size && image.format() == m_format
        && image.size() == m_imageSize;
    // An equal cacheKey means the same unmodified pixels, so the alpha need not be extracted.
    if (sameSetting && image.cacheKey() == m_imageKey)
        return m_shadowImage;
    // Another picture with the same coverage casts the same shadow.
    QImage coverage = image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_Alpha8) : QImage();
    // Opaque pictures have a null coverage, and two null images compare equal, so opaque video
    // frames of one size share a shadow. Storing the new key lets the next call with this picture
    // return earlier.
    if (sameSetting && coverage == m_coverage) {
        m_imageKey = image.cacheKey();
        return m_shadowImage;
    }
    m_made = true;
    m_shadow = shadow;
    m_size = size;
    m_format = image.format();
    m_imageSize = image.size();
    m_imageKey = image.cacheKey();
    m_coverage = std::move(coverage);
    m_shadowImage = shadow.shadowImage(image, size);
    return m_shadowImage;
}
