/*
 * Adds two ways of dragging to the square-handle editor: free, or with the proportion kept. The
 * flag decides which handles are offered and which calculation dragStep uses. In the proportional
 * mode the ratio is measured as each press begins, and every drag step, release and nudge reaches
 * the delegate through cropDidChange.
 */
#include "View/BackgroundSheet/VideoPlayerCropView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace CropRect;

VideoPlayerCropView::VideoPlayerCropView(QWidget* parent)
    : SquareHandleCropView(parent)
{
}

void VideoPlayerCropView::setKeepOriginalProportion(bool keep)
{
    m_keepOriginalProportion = keep;
    update();
}

// Edges are withheld while the proportion is kept, since an edge changes one side only.
bool VideoPlayerCropView::allowDragType(unsigned kind) const
{
    if (!m_keepOriginalProportion)
        return true;
    return (kind >= TopLeft && kind <= BottomRight) || kind == Move;
}

QRectF VideoPlayerCropView::freeDrag(unsigned kind, const QPointF& delta, const QRectF& old) const
{
    return CropRect::freeDrag(kind, delta, old, size(), minFrameLength());
}

QRectF VideoPlayerCropView::proportionalDrag(unsigned kind, const QPointF& d, const QRectF& old) const
{
    if (kind == Move)
        return boundsLimits(old.translated(d));
    if (kind < TopLeft || kind > BottomRight)
        return old;
    const QPointF F = CropRect::fixedPointType(kind, old);
    const QPointF D = dragPointType(kind, old);
    const double m = minFrameLength();
    // Keeps the divisions by r finite: a rectangle of zero width gives proportion 0, which becomes
    // 0.001.
    const double r = std::max(double(m_originalSizeProportion), 0.001);
    // Both smallest sizes have proportion r: with m 20 and r 2 they are 20 by 10 and 40 by 20.
    const Region region = proportionalRegion(
        kind, F, old.size(), r, QRectF(0, 0, width(), height()), QSizeF(m, m / r), QSizeF(m * r, m));
    return makeRectBy(F, fixPoint(proportionalPoint(kind, D, d, r), region));
}

// Sets the rectangle without telling the delegate, unlike a step of a mouse drag.
void VideoPlayerCropView::doDragAction(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old)
{
    setCropRect(freeDrag(kind, b - a, old));
}

void VideoPlayerCropView::doDragActionForOrigin(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old)
{
    setCropRect(proportionalDrag(kind, b - a, old));
}

QRectF VideoPlayerCropView::dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old)
{
    return m_keepOriginalProportion ? proportionalDrag(kind, to - from, old) : freeDrag(kind, to - from, old);
}

void VideoPlayerCropView::pressBegins()
{
    if (m_keepOriginalProportion)
        m_originalSizeProportion = float(cropRect().width() / cropRect().height());
}

void VideoPlayerCropView::cropDidChange(bool)
{
    tellDelegate();
}

void VideoPlayerCropView::tellDelegate()
{
    if (m_delegate)
        m_delegate->playerCropDidChanged();
}

void VideoPlayerCropView::drawCrop(QPainter& painter)
{
    // Inset by half the line width of 2, so the outer side of the stroke meets the crop's edge.
    drawDashedBorder(painter, cropRect().adjusted(1, 1, -1, -1), 2);
    drawHandles(painter, TopLeft, Bottom);
    QPainterPath shade;
    // The crop lies inside both rectangles, an even count, so it stays clear and only the
    // surroundings are darkened.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(0, 0, width(), height()));
    shade.addRect(cropRect());
    painter.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.7));
}
