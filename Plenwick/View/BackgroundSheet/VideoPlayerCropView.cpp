#include "View/BackgroundSheet/VideoPlayerCropView.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace CropRect;

VideoPlayerCropView::VideoPlayerCropView(QWidget* parent)
    : CropRectView(parent)
{
}

void VideoPlayerCropView::setKeepOriginalProportion(bool keep)
{
    m_keepOriginalProportion = keep;
    update();
}

float VideoPlayerCropView::convertLengthFromSuperview(float length) const
{
    // Widgets are never scaled against their parent: a superview point is one of ours.
    return length;
}

bool VideoPlayerCropView::allowDragType(unsigned kind) const
{
    if (!m_keepOriginalProportion)
        return true;
    return (kind >= TopLeft && kind <= BottomRight) || kind == Move;
}

QPointF VideoPlayerCropView::dragTypeCenterPoint(unsigned kind) const
{
    return handleCentre(kind, cropRect(), dragRectLength());
}

QRectF VideoPlayerCropView::makeRectForDragType(unsigned kind) const
{
    if (kind == Move)
        return cropRect();
    if (kind < TopLeft || kind > Bottom)
        return {};
    const double side = dragRectLength();
    const QPointF centre = dragTypeCenterPoint(kind);
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

QRectF VideoPlayerCropView::boundsLimits(const QRectF& r) const
{
    return CropRect::boundsLimits(r, size());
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
    const double r = std::max(double(m_originalSizeProportion), 0.001);
    const Region region = proportionalRegion(
        kind, F, old.size(), r, QRectF(0, 0, width(), height()), QSizeF(m, m / r), QSizeF(m * r, m));
    return makeRectBy(F, fixPoint(proportionalPoint(kind, D, d, r), region));
}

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

void VideoPlayerCropView::nudge(const QPointF& step)
{
    doDragAction(Move, QPointF(0, 0), step, cropRect());
    tellDelegate();
}

void VideoPlayerCropView::moveUp()
{
    nudge({ 0, 1 });
}

void VideoPlayerCropView::moveDown()
{
    nudge({ 0, -1 });
}

void VideoPlayerCropView::moveLeft()
{
    nudge({ -1, 0 });
}

void VideoPlayerCropView::moveRight()
{
    nudge({ 1, 0 });
}

void VideoPlayerCropView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        moveUp();
        break;
    case Qt::Key_Down:
        moveDown();
        break;
    case Qt::Key_Left:
        moveLeft();
        break;
    case Qt::Key_Right:
        moveRight();
        break;
    default:
        CropRectView::keyPressEvent(event);
    }
}

void VideoPlayerCropView::drawCrop(QPainter& painter)
{
    drawDashedBorder(painter, cropRect().adjusted(1, 1, -1, -1), 2);
    drawHandles(painter, TopLeft, Bottom);
    QPainterPath shade;
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(QRectF(0, 0, width(), height()));
    shade.addRect(cropRect());
    painter.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.7));
}
