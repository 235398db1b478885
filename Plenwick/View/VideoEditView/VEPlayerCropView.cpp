/*
 * Turns drags into a new rectangle through freeDrag and paints the frame, the handles and the
 * shade around them. dragStep computes a rectangle without storing it, while doDragAction stores
 * it; telling the owner is a separate step that runs from cropDidChange through
 * playerCropDidChanged. The move-only flag and the sheet's current tab are read while painting.
 */
#include "View/VideoEditView/VEPlayerCropView.h"

#include "Controller/VideoEditWindowController.h"
#include "ControllerFunction.h"

#include <QPainter>
#include <QPainterPath>

using namespace CropRect;

VEPlayerCropView::VEPlayerCropView(QWidget* parent)
    : SquareHandleCropView(parent)
{
}

VEPlayerCropView::~VEPlayerCropView() = default;

void VEPlayerCropView::setOnlyMove(bool onlyMove)
{
    if (m_onlyMove == onlyMove)
        return;
    m_onlyMove = onlyMove;
    update();
}

bool VEPlayerCropView::allowDragType(unsigned kind) const
{
    // drawDragPointRect asks here too, so a refused handle is not painted either.
    return !m_onlyMove || kind == Move;
}

void VEPlayerCropView::doDragAction(unsigned kind, const QPointF& a, const QPointF& b, const QRectF& old)
{
    setCropRect(freeDrag(kind, b - a, old, size(), minFrameLength()));
}

QRectF VEPlayerCropView::dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old)
{
    return freeDrag(kind, to - from, old, size(), minFrameLength());
}

void VEPlayerCropView::cropDidChange(bool)
{
    playerCropDidChanged();
}

void VEPlayerCropView::playerCropDidChanged()
{
    // Calling an empty std::function throws, so a view without an owner has to skip this.
    if (m_changeHandler)
        m_changeHandler();
}

void VEPlayerCropView::userChangedCropRect(const QRectF& rect)
{
    setCropRect(rect);
    playerCropDidChanged();
}

bool VEPlayerCropView::editingWatermark()
{
    const auto sheet = ControllerFunction::videoEditController();
    return sheet && sheet->isEditWaterMark();
}

void VEPlayerCropView::drawDragPointRect(QPainter& painter, const QColor& colour) const
{
    for (unsigned kind = None; kind <= Bottom; ++kind) {
        if (!allowDragType(kind))
            continue;
        const QRectF handle = makeRectForDragType(kind);
        if (!handle.isEmpty())
            painter.fillRect(handle, colour);
    }
}

void VEPlayerCropView::drawCrop(QPainter& painter)
{
    // Inset by half the 2-point pen, so the stroke stays inside the crop: a crop 100 wide gives a
    // path 98 wide that paints 100.
    const QRectF border = cropRect().adjusted(1, 1, -1, -1);
    painter.setBrush(Qt::NoBrush);
    if (!editingWatermark()) {
        // Orange under white dashes reads on light and dark pictures alike.
        painter.setPen(QPen(QColor(255, 128, 0), 2));
        painter.drawRoundedRect(border, 2, 2);
        drawDashedBorder(painter, border, 2);
        drawDragPointRect(painter, Qt::green);
        QPainterPath shade;
        // With odd-even filling the crop is covered twice and stays clear, while the area around
        // it darkens.
        shade.setFillRule(Qt::OddEvenFill);
        shade.addRect(QRectF(0, 0, width(), height()));
        shade.addRect(cropRect());
        painter.fillPath(shade, QColor::fromRgbF(0, 0, 0, 0.7));
    } else {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawRoundedRect(border, 2, 2);
        drawDragPointRect(painter, Qt::green);
    }
}
