/*
 * Holds named compositions and draws the crossfade between two pictures. Rendering first fits both
 * pictures into clear frames of equal size and format, then mixes them byte by byte with weights
 * taken from the progress. The constructor adds the library's entry, and both name lookups take
 * the same lock; rendering touches no shared state.
 */
#include "KZ/Model/TransitionManager.h"

#include "AppExtention/Function/CommonFunction.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

TransitionComposition::~TransitionComposition() = default;

namespace {

// The picture fitted into a clear frame of the size, centred.
QImage fittedFrame(const pf::image::Image& image, int width, int height)
{
    QImage frame(width, height, QImage::Format_RGBA8888_Premultiplied);
    frame.fill(Qt::transparent);
    if (image.isNull())
        return frame;
    const QRectF extent = image.extent();
    // An endless or empty extent has no size to scale, so the frame stays clear.
    if (extent.isEmpty() || pf::image::isInfinite(extent))
        return frame;
    const QRectF fitted
        = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), extent.size()), QRectF(0, 0, width, height));
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Turns the bottom-up y into the painter's top-down one: in a frame 100 high, a rectangle at y
    // 10 and 30 high is drawn from 60.
    painter.drawImage(QRectF(fitted.x(), height - fitted.y() - fitted.height(), fitted.width(), fitted.height()),
        image.render(extent));
    return frame;
}

} // namespace

pf::image::Image CrossfadeComposition::render(
    const pf::image::Image& imageA, const pf::image::Image& imageB, float time, const QSizeF& size) const
{
    const int width = int(std::ceil(size.width()));
    const int height = int(std::ceil(size.height()));
    if (width < 1 || height < 1)
        return {};
    // NaN is caught first because clamp would pass it through.
    const float progress = std::isnan(time) ? 0.0f : std::clamp(time, 0.0f, 1.0f);
    QImage frame = fittedFrame(imageA, width, height);
    const QImage other = fittedFrame(imageB, width, height);
    // Mixed per component of the premultiplied pixels, so that the two weights always sum
    // to one, also where a picture is clear.
    const int weightB = int(std::lround(progress * 256));
    const int weightA = 256 - weightB;
    for (int y = 0; y < height; ++y) {
        uchar* a = frame.scanLine(y);
        const uchar* b = other.constScanLine(y);
        // Four bytes per pixel, leaving any row padding alone. At progress 0.25 the weights are
        // 192 and 64, so 200 and 100 mix to 175; 128 rounds to nearest.
        for (int i = 0; i < width * 4; ++i)
            a[i] = uchar((a[i] * weightA + b[i] * weightB + 128) >> 8);
    }
    return pf::image::Image::fromQImage(frame);
}

std::shared_ptr<TransitionManager> TransitionManager::manager()
{
    static const std::shared_ptr<TransitionManager> shared = std::make_shared<TransitionManager>();
    return shared;
}

TransitionManager::TransitionManager()
{
    m_compositions.emplace_back(QStringLiteral("Crossfade"), std::make_shared<CrossfadeComposition>());
}

std::shared_ptr<TransitionComposition> TransitionManager::compositionForName(const QString& name) const
{
    std::lock_guard lock(m_lock);
    for (const auto& [entry, composition] : m_compositions) {
        if (entry == name)
            return composition;
    }
    return nullptr;
}

QStringList TransitionManager::allCompositionNamesResort() const
{
    std::lock_guard lock(m_lock);
    QStringList names;
    for (const auto& entry : m_compositions)
        names.append(entry.first);
    return names;
}
