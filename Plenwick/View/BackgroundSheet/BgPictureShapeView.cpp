/*
 * Turns handle drags into a crop rectangle of the disc's aspect. Both drag entry points go through
 * step(), which moves the rectangle or resizes it against a fixed point, and ends in
 * boundLimits(). The result is stored first and then announced to the parent canvas, which reads
 * it back from this view.
 */
#include "View/BackgroundSheet/BgPictureShapeView.h"

#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/BgPictureCanvasView.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace CropRect;

BgPictureShapeView::BgPictureShapeView(QWidget* parent)
    : CropRectView(parent)
{
}

BgPictureCanvasView* BgPictureShapeView::canvasView() const
{
    // Null under any other parent; the limits then fall back to the whole view and changes are
    // reported to nobody.
    return qobject_cast<BgPictureCanvasView*>(parentWidget());
}

std::shared_ptr<BackgroundPictureWindowController> BgPictureShapeView::controller()
{
    return ControllerFunction::bgPictureController();
}

float BgPictureShapeView::dvdScale() const
{
    auto sheet = controller();
    // Without a sheet the ratio is 16:9.
    return sheet && !sheet->isDvd16_9() ? 4.0f / 3.0f : 16.0f / 9.0f;
}

QRectF BgPictureShapeView::canvasRect() const
{
    BgPictureCanvasView* canvas = canvasView();
    return canvas ? canvas->canvasRect() : QRectF(0, 0, width(), height());
}

bool BgPictureShapeView::acceptDragTypeByMedia(unsigned kind) const
{
    return (kind >= TopLeft && kind <= BottomRight) || kind == kMoveKind || kind == kMoveKind + 1;
}

QPointF BgPictureShapeView::dragPointFromDragType(unsigned kind, const QRectF& r)
{
    return CropRect::borderPoint(kind, r);
}

QPointF BgPictureShapeView::dragTypeOriginPoint(unsigned kind) const
{
    return dragPointFromDragType(kind, cropRect());
}

QRectF BgPictureShapeView::makeRectForDragType(unsigned kind) const
{
    if (kind == kMoveKind)
        return cropRect();
    if (kind < TopLeft || kind > Bottom)
        return {};
    const QPointF point = dragTypeOriginPoint(kind);
    const double half = kHandleSide * canvasScale() / 2;
    return QRectF(point.x() - half, point.y() - half, kHandleSide * canvasScale(), kHandleSide * canvasScale());
}

QRectF BgPictureShapeView::boundLimits(const QRectF& r) const
{
    const QRectF C = canvasRect();
    // The minimum is applied last and so wins over the canvas: in a canvas 30 wide the result is
    // still 40 wide. Width and height are clamped separately, so the aspect must already be right:
    // 400 x 225 in a 320 x 200 canvas becomes 320 x 200.
    const double w = maxF(kMinWidth, minF(C.width(), r.width()));
    const double h = maxF(kMinWidth / dvdScale(), minF(C.height(), r.height()));
    // The lower edge wins here, so a rectangle wider than the canvas starts at the canvas's left
    // edge.
    const double x = maxF(minX(C), minF(maxX(C) - w, r.x()));
    const double y = maxF(minY(C), minF(maxY(C) - h, r.y()));
    return QRectF(x, y, w, h);
}

QRectF BgPictureShapeView::step(unsigned kind, const QPointF& d, const QRectF& old) const
{
    if (kind == kMoveKind)
        return boundLimits(old.translated(d));
    if (kind < TopLeft || kind > BottomRight)
        return old;
    const QPointF F = CropRect::fixedPointType(kind, old);
    const QPointF D = dragPointType(kind, old);
    const double r = std::max(double(dvdScale()), 0.001);
    // The smallest size has the disc's aspect too: 40 x 22.5 at 16:9, 40 x 30 at 4:3. The floor on
    // r keeps this division finite.
    const QSizeF smallest(kMinWidth, kMinWidth / r);
    const Region region = proportionalRegion(kind, F, old.size(), r, canvasRect(), smallest, smallest);
    return boundLimits(makeRectBy(F, fixPoint(proportionalPoint(kind, D, d, r), region)));
}

void BgPictureShapeView::doDragActionForOrigin(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old)
{
    setCropRect(step(kind, b - a, old));
    playerCropDidChanged();
}

QRectF BgPictureShapeView::dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old)
{
    const QRectF next = step(kind, to - from, old);
    // Must precede the notification, because the canvas takes the crop from this view and not from
    // an argument.
    setCropRect(next);
    playerCropDidChanged();
    return next;
}

void BgPictureShapeView::playerCropDidChanged()
{
    if (BgPictureCanvasView* canvas = canvasView())
        canvas->playerCropDidChanged();
}

void BgPictureShapeView::drawCrop(QPainter& painter)
{
    QPainterPath shade;
    // With odd-even filling the area inside both rectangles counts twice and stays clear, so only
    // the canvas around the crop is darkened.
    shade.setFillRule(Qt::OddEvenFill);
    shade.addRect(canvasRect());
    shade.addRoundedRect(cropRect(), 2, 2);
    painter.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.5));
    drawDashedBorder(painter, cropRect(), 1.5);
    drawHandles(painter, TopLeft, Bottom);
}
