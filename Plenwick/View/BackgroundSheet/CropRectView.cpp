/*
 * Turns mouse drags on an overlay into new crop rectangles. The free functions do the geometry in
 * y-up coordinates: a kind names a dragged corner and the corner diagonally opposite, the dragged
 * corner is moved and clamped into a region, and the two points span the result. CropRectView
 * flips widget points, hit-tests the press and saves its point and rectangle; each move then asks
 * dragStep for a rectangle and reports it through cropDidChange. SquareHandleCropView supplies
 * square hit areas and keyboard nudges on top of that.
 */
#include "View/BackgroundSheet/CropRectView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace CropRect {

// Both values are rounded to float before they are compared, so the result can differ from either
// argument: minF(16777217, 20000000) gives 16777216.
double minF(double a, double b)
{
    return double(std::min(float(a), float(b)));
}

double maxF(double a, double b)
{
    return double(std::max(float(a), float(b)));
}

// Must stay the diagonal opposite of the corner dragPointType gives for the same kind. Left drags
// the top-left corner, so it holds BottomRight; Bottom drags the bottom-right one, so it holds
// TopLeft.
unsigned fixedPointTypeFromDragType(unsigned kind)
{
    switch (kind) {
    case TopLeft:
    case Left:
    case Top:
        return BottomRight;
    case TopRight:
    case Right:
        return BottomLeft;
    case BottomLeft:
        return TopRight;
    case BottomRight:
    case Bottom:
        return TopLeft;
    default:
        return kind;
    }
}

QPointF dragPointType(unsigned kind, const QRectF& r)
{
    switch (kind) {
    case TopLeft:
    case Left:
    case Top:
        return { minX(r), maxY(r) };
    case TopRight:
    case Right:
        return { maxX(r), maxY(r) };
    case BottomLeft:
        return { minX(r), minY(r) };
    case BottomRight:
    case Bottom:
        return { maxX(r), minY(r) };
    default:
        return {};
    }
}

QPointF fixedPointType(unsigned kind, const QRectF& rect)
{
    const unsigned fixed = fixedPointTypeFromDragType(kind);
    return fixed >= TopLeft && fixed <= BottomRight ? dragPointType(fixed, rect) : QPointF();
}

// The points may come in either order, so callers need not know which side was dragged: (300, 100)
// and (250, 200) give origin (250, 100) and size 50 by 100.
QRectF makeRectBy(const QPointF& p, const QPointF& q)
{
    return QRectF(minF(p.x(), q.x()), minF(p.y(), q.y()), std::abs(p.x() - q.x()), std::abs(p.y() - q.y()));
}

// The lower end is applied first and the upper end last, which is why the upper end wins when a
// region is the wrong way round.
QPointF fixPoint(const QPointF& p, const Region& r)
{
    return { minF(maxF(p.x(), r.minX), r.maxX), minF(maxF(p.y(), r.minY), r.maxY) };
}

// Steps m away from the fixed corner towards the limit on each axis, then spans the region from
// there to the limit. Fixed (300, 100), limit (0, 300) and m 20 give moved (280, 120), so x may
// run from 0 to 280 and y from 120 to 300.
Region makeDragRectForFixedPoint(const QPointF& fixed, const QPointF& limit, double m)
{
    const QPointF moved(
        fixed.x() > limit.x() ? fixed.x() - m : fixed.x() + m, fixed.y() > limit.y() ? fixed.y() - m : fixed.y() + m);
    return Region::of(makeRectBy(moved, limit));
}

// The size is cut first because the room for the origin depends on it: W - w cannot be negative
// once w is at most W. In a 400 by 300 area, a 100 by 50 rectangle at (350, -10) ends up at (300,
// 0).
QRectF boundsLimits(const QRectF& r, const QSizeF& bounds)
{
    const double W = bounds.width(), H = bounds.height();
    const double w = maxF(0, minF(W, r.width()));
    const double h = maxF(0, minF(H, r.height()));
    const double x = maxF(0, minF(W - w, r.x()));
    const double y = maxF(0, minF(H - h, r.y()));
    return QRectF(x, y, w, h);
}

// Insetting the rectangle by half a side puts the centre where the square just touches the border.
// For a 200 by 100 rectangle at (100, 100) and side 8, the top-left centre is (104, 196).
QPointF handleCentre(unsigned kind, const QRectF& rect, double side)
{
    const double half = side / 2;
    return borderPoint(kind, rect.adjusted(half, half, -half, -half));
}

QPointF borderPoint(unsigned kind, const QRectF& r)
{
    const double midX = r.x() + r.width() / 2;
    const double midY = r.y() + r.height() / 2;
    switch (kind) {
    case TopLeft:
        return { minX(r), maxY(r) };
    case TopRight:
        return { maxX(r), maxY(r) };
    case BottomLeft:
        return { minX(r), minY(r) };
    case BottomRight:
        return { maxX(r), minY(r) };
    case Left:
        return { minX(r), midY };
    case Right:
        return { maxX(r), midY };
    case Top:
        return { midX, maxY(r) };
    case Bottom:
        return { midX, minY(r) };
    default:
        return {};
    }
}

QRectF freeDrag(unsigned kind, const QPointF& delta, const QRectF& old, const QSizeF& bounds, double minLength)
{
    if (kind == Move)
        return boundsLimits(old.translated(delta), bounds);
    if (kind < TopLeft || kind > Bottom)
        return old;
    // An edge is dragged as a corner with one axis of the movement removed, so the other side pair
    // keeps its place.
    QPointF d = delta;
    if (kind == Left || kind == Right)
        d.setY(0);
    if (kind == Top || kind == Bottom)
        d.setX(0);
    const QPointF F = fixedPointType(kind, old);
    const QPointF D = dragPointType(kind, old);
    const QPointF G = dragPointType(kind, QRectF(QPointF(0, 0), bounds));
    // Example: Left on a 200 by 100 rectangle at (100, 100) in a 400 by 300 area, minimum 20,
    // moved by (250, 40). The y part is dropped, D (100, 200) goes to (350, 200) and is clamped to
    // (280, 200). With F at (300, 100) the result is 20 wide and still 100 high.
    const QPointF P = fixPoint(D + d, makeDragRectForFixedPoint(F, G, minLength));
    return makeRectBy(F, P);
}

// Compares how many times the old height and old width fit into the room on the dragged side; the
// smaller ratio stops growth first. TopLeft with F (300, 100), old size 200 by 100, r 2 and a 400
// by 300 area has ratios 2 and 1.5, so the width decides: x reaches 0 and y reaches 100 + 300 / 2
// = 250. Both ends of the region lie on the diagonal, so clamping x and y separately keeps the
// proportion.
Region proportionalRegion(
    unsigned kind, const QPointF& F, const QSizeF& O, double r, const QRectF& C, const QSizeF& minV, const QSizeF& minO)
{
    const double roomUp = maxY(C) - F.y();
    const double roomDown = F.y() - minY(C);
    const double roomLeft = F.x() - minX(C);
    const double roomRight = maxX(C) - F.x();
    switch (kind) {
    case TopLeft:
        if (roomUp / O.height() < roomLeft / O.width())
            return { F.x() - r * roomUp, F.x() - minV.width(), F.y() + minV.height(), maxY(C) };
        return { minX(C), F.x() - minO.width(), F.y() + minO.height(), F.y() + roomLeft / r };
    case TopRight:
        if (roomUp / O.height() < roomRight / O.width())
            return { F.x() + minV.width(), F.x() + r * roomUp, F.y() + minV.height(), maxY(C) };
        return { F.x() + minO.width(), maxX(C), F.y() + minO.height(), F.y() + roomRight / r };
    case BottomLeft:
        if (roomDown / O.height() < roomLeft / O.width())
            return { F.x() - r * roomDown, F.x() - minV.width(), minY(C), F.y() - minV.height() };
        return { minX(C), F.x() - minO.width(), F.y() - roomLeft / r, F.y() - minO.height() };
    case BottomRight:
        if (roomDown / O.height() < roomRight / O.width())
            return { F.x() + minV.width(), F.x() + r * roomDown, minY(C), F.y() - minV.height() };
        return { F.x() + minO.width(), maxX(C), F.y() - roomRight / r, F.y() - minO.height() };
    default:
        return Region::of(QRectF(F, QSizeF()));
    }
}

// The vertical part of d is ignored and y follows from x. At the top-left and bottom-right corners
// x and y change in opposite directions, hence the sign: D (100, 200) with d.x -50 and r 2 gives
// (50, 225).
QPointF proportionalPoint(unsigned kind, const QPointF& D, const QPointF& d, double r)
{
    const double s = (kind == TopLeft || kind == BottomRight) ? -1 : 1;
    return { D.x() + d.x(), D.y() + s * d.x() / r };
}

} // namespace CropRect

using namespace CropRect;

CropRectView::CropRectView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, moves arrive only while a button is down and the hover cursor would not
    // follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

// Stores the rectangle as given, without limiting it or calling cropDidChange; callers that change
// it for the user do both themselves.
void CropRectView::setCropRect(const QRectF& rect)
{
    m_cropRect = rect;
    update();
}

QPointF CropRectView::viewPointFromWidget(const QPointF& point) const
{
    return { point.x(), height() - point.y() };
}

QPointF CropRectView::widgetPointFromView(const QPointF& point) const
{
    return { point.x(), height() - point.y() };
}

// The rectangle's upper edge becomes the widget's y, so its height is subtracted too: y 100 and
// height 50 in a widget 300 high give 150.
QRectF CropRectView::widgetRectFromView(const QRectF& rect) const
{
    return QRectF(rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height());
}

// The body is tested last because it also contains the handles; tested earlier, it would take
// their presses.
unsigned CropRectView::pointHitDragType(const QPointF& point) const
{
    for (unsigned kind = TopLeft; kind <= moveKind(); ++kind) {
        if (!allowDragType(kind))
            continue;
        const QRectF area = makeRectForDragType(kind);
        // The platform's point-in-rectangle test: the lower edges in, the upper ones out.
        if (point.x() >= minX(area) && point.x() < maxX(area) && point.y() >= minY(area) && point.y() < maxY(area))
            return kind;
    }
    return None;
}

QCursor CropRectView::cursorWithType(unsigned kind) const
{
    // Y grows upwards here: the top-left and bottom-right corners resize along the falling
    // diagonal of the screen, the other two along the rising one.
    switch (kind) {
    case TopLeft:
    case BottomRight:
        return Qt::SizeFDiagCursor;
    case TopRight:
    case BottomLeft:
        return Qt::SizeBDiagCursor;
    case Left:
    case Right:
        return Qt::SizeHorCursor;
    case Top:
    case Bottom:
        return Qt::SizeVerCursor;
    // moveKind() is virtual, so it cannot be a case label and is compared here.
    default:
        return kind == moveKind() ? QCursor(Qt::OpenHandCursor) : QCursor(Qt::ArrowCursor);
    }
}

void CropRectView::drawHandles(QPainter& painter, unsigned first, unsigned last) const
{
    painter.save();
    painter.setPen(Qt::NoPen);
    for (unsigned kind = first; kind <= last; ++kind) {
        if (!allowDragType(kind))
            continue;
        const QRectF handle = makeRectForDragType(kind);
        if (handle.isEmpty())
            continue;
        // During a move m_fixedPointType holds the move kind, so no corner or edge handle turns
        // yellow.
        painter.setBrush(kind == m_fixedPointType ? QColor(Qt::yellow) : QColor(Qt::green));
        painter.drawEllipse(handle);
    }
    painter.restore();
}

void CropRectView::drawDashedBorder(QPainter& painter, const QRectF& rect, double lineWidth)
{
    QPen pen(Qt::white, lineWidth);
    // Qt counts dashes in pen widths.
    pen.setDashPattern({ 5 / lineWidth, 5 / lineWidth });
    // The offset is in pen widths too. Width 2 gives dashes and gaps of 2.5 and an offset of 5,
    // one whole period. The width must not be zero, since it divides all three values.
    pen.setDashOffset(10 / lineWidth);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, 2, 2);
    painter.restore();
}

void CropRectView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The origin goes to the lower edge before y is flipped, so y 0 lands on the bottom and y
    // height() on the top. Text or images drawn in drawCrop would come out mirrored.
    painter.translate(0, height());
    painter.scale(1, -1);
    drawCrop(painter);
}

void CropRectView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // Runs while cropRect() still holds the rectangle the drag will start from, so subclasses can
    // measure it here.
    pressBegins();
    const QPointF point = viewPointFromWidget(event->position());
    m_pressKind = pointHitDragType(point);
    m_fixedPointType = fixedPointTypeFromDragType(m_pressKind);
    m_pressPoint = point;
    m_pressRect = m_cropRect;
    update();
}

void CropRectView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = viewPointFromWidget(event->position());
    // A press that hit nothing leaves None, so dragging from there only updates the cursor.
    if (m_pressKind == None || !(event->buttons() & Qt::LeftButton)) {
        updateHoverCursor(point);
        return;
    }
    // Since each step starts from the press, a pointer that overshoots a limit must come back to
    // it before the rectangle follows again.
    setCropRect(dragStep(m_pressKind, m_pressPoint, point, m_pressRect));
    cropDidChange(false);
}

void CropRectView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool pressed = m_pressKind != None;
    // The press ends before the last report, but m_fixedPointType is cleared only after it, so
    // fixedPointType() still names the fixed corner inside that call.
    m_pressKind = None;
    if (pressed)
        cropDidChange(true);
    m_fixedPointType = 0;
    update();
    // The hit areas moved with the rectangle.
    updateHoverCursor(viewPointFromWidget(event->position()));
}

// QWidget's own handler would pass the event to mousePressEvent and start a drag. Here the kind
// stays None, so the release that follows reports no change.
void CropRectView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click takes nothing.
    updateHoverCursor(viewPointFromWidget(event->position()));
}

void CropRectView::updateHoverCursor(const QPointF& point)
{
    setCursor(cursorWithType(pointHitDragType(point)));
}

// Square-handle editors ----------------------------------------------------------------------

float SquareHandleCropView::convertLengthFromSuperview(float length) const
{
    // Widgets are never scaled against their parent: a superview point is one of ours.
    return length;
}

QPointF SquareHandleCropView::dragTypeCenterPoint(unsigned kind) const
{
    return CropRect::handleCentre(kind, cropRect(), dragRectLength());
}

QRectF SquareHandleCropView::makeRectForDragType(unsigned kind) const
{
    if (kind == CropRect::Move)
        return cropRect();
    if (kind < CropRect::TopLeft || kind > CropRect::Bottom)
        return {};
    const double side = dragRectLength();
    const QPointF centre = dragTypeCenterPoint(kind);
    return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side);
}

QRectF SquareHandleCropView::boundsLimits(const QRectF& rect) const
{
    // The qualifier is needed: the bare name would find this one-argument member instead of the
    // free function.
    return CropRect::boundsLimits(rect, size());
}

// Reports like a drag step, with release false, even when the bounds keep the rectangle where it
// was.
void SquareHandleCropView::nudge(const QPointF& step)
{
    setCropRect(CropRect::freeDrag(CropRect::Move, step, cropRect(), size(), minFrameLength()));
    cropDidChange(false);
}

void SquareHandleCropView::keyPressEvent(QKeyEvent* event)
{
    if (!nudgeForKey(event))
        CropRectView::keyPressEvent(event);
}
