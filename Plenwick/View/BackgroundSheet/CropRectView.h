// The shared core of the crop-rectangle editors: a transparent overlay that shows a rectangle
// with handles over a picture, hit-tests presses on it and turns each drag into a new rectangle,
// always computed from the rectangle and the point at the press so that steps never add up
// rounding. Subclasses choose the handles they offer, their limits and whom they tell.
//
// The overlay works in its own coordinates with the origin at the lower left and y growing
// upwards (the coordinates of the pictures it crops); the rectangle's "top" is its larger y.
#pragma once

#include "View/ArrowKeyNudging.h"

#include <QCursor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace CropRect {

// The parts of a rectangle a press can take hold of.
enum DragKind : unsigned {
    None = 0,
    TopLeft = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomRight = 4,
    Left = 5,
    Right = 6,
    Top = 7,
    Bottom = 8,
    Move = 9,
};

// An axis-aligned region given by its ends. Unlike a rectangle it may be empty the wrong way
// round (lower end above upper end), in which case clamping into it gives the upper end.
struct Region {
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    static Region of(const QRectF& rect)
    {
        return { rect.x(), rect.x() + rect.width(), rect.y(), rect.y() + rect.height() };
    }
};

inline double minX(const QRectF& r)
{
    return r.x();
}
inline double maxX(const QRectF& r)
{
    return r.x() + r.width();
}
inline double minY(const QRectF& r)
{
    return r.y();
}
inline double maxY(const QRectF& r)
{
    return r.y() + r.height();
}

// Minima and maxima are taken in single precision, as the limits of the editors always were.
double minF(double a, double b);
double maxF(double a, double b);

// The kind of the corner that stays put while the kind is dragged; a move keeps its own kind
// (so the caller's move kind passes through), nothing gives 0.
unsigned fixedPointTypeFromDragType(unsigned kind);
// The corner a kind drags (an edge drags one of its ends); the zero point for none or a move.
QPointF dragPointType(unsigned kind, const QRectF& rect);
// The corner that stays put while the kind is dragged.
QPointF fixedPointType(unsigned kind, const QRectF& rect);
// The rectangle spanned by two points.
QRectF makeRectBy(const QPointF& p, const QPointF& q);
// The point clamped into the region.
QPointF fixPoint(const QPointF& p, const Region& region);
// The region where a dragged corner may lie: at least minLength from the fixed corner on each
// axis, and not past the limit corner.
Region makeDragRectForFixedPoint(const QPointF& fixed, const QPointF& limit, double minLength);

// The rectangle kept inside an area of the given size (origin 0, 0): no larger than it, moved
// onto it.
QRectF boundsLimits(const QRectF& rect, const QSizeF& bounds);
// The centre of a kind's handle square of the given side, touching the border from the inside.
QPointF handleCentre(unsigned kind, const QRectF& rect, double side);
// The point of a kind on the rectangle's border itself (corners, edge middles); the zero point
// for none or a move.
QPointF borderPoint(unsigned kind, const QRectF& rect);
// One free drag step by d from the rectangle at the press, inside an area of the given size: a
// move keeps the size and stays inside; an edge changes one side only; a dragged corner or
// edge never comes closer than minLength to the fixed corner and never leaves the area.
QRectF freeDrag(unsigned kind, const QPointF& d, const QRectF& old, const QSizeF& bounds, double minLength);

// Where a dragged corner may lie when the rectangle keeps the proportion r (width / height) and
// stays inside the area: the corner slides on the diagonal through the fixed corner. Which end
// stops it depends on which edge of the area the rectangle would reach first when grown; the
// smallest rectangle is minWhenVertical when the vertical room is the tighter one, else
// minOtherwise.
Region proportionalRegion(unsigned kind, const QPointF& fixed, const QSizeF& oldSize, double r, const QRectF& area,
    const QSizeF& minWhenVertical, const QSizeF& minOtherwise);
// The dragged corner moved by the horizontal part of d only, along the diagonal of proportion r.
QPointF proportionalPoint(unsigned kind, const QPointF& dragged, const QPointF& d, double r);

} // namespace CropRect

class CropRectView : public QWidget {
    Q_OBJECT

public:
    explicit CropRectView(QWidget* parent = nullptr);

    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF& rect);
    // The kind of the corner that stays put during the running press (drawn yellow); 0 when
    // no press is under way.
    unsigned fixedPointType() const { return m_fixedPointType; }

    // Widget points (top-left origin) to the overlay's own coordinates and back.
    QPointF viewPointFromWidget(const QPointF& point) const;
    QPointF widgetPointFromView(const QPointF& point) const;
    QRectF widgetRectFromView(const QRectF& rect) const;

    // The kind whose hit area holds the point (overlay coordinates), walking the offered kinds
    // in order: corners win over edges, handles over the body. 0 for none.
    unsigned pointHitDragType(const QPointF& point) const;
    // The cursor of a kind: the resize cursors turned to the handle's direction, the open hand
    // over the body, the arrow elsewhere.
    QCursor cursorWithType(unsigned kind) const;

    // The kind that moves the whole rectangle.
    virtual unsigned moveKind() const { return CropRect::Move; }
    // Whether a kind can be taken hold of.
    virtual bool allowDragType(unsigned kind) const = 0;
    // The hit area of a kind: a handle square, the rectangle for a move, empty for none.
    virtual QRectF makeRectForDragType(unsigned kind) const = 0;

protected:
    // One step of the running press, from the press point to the current point (both in the
    // overlay's coordinates) with the rectangle at the press. Answers the new rectangle.
    virtual QRectF dragStep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& old) = 0;
    // Called once at the press, before the hit test.
    virtual void pressBegins() { }
    // After every drag step, and (when release is true) once more as the button goes up.
    virtual void cropDidChange(bool release) { Q_UNUSED(release); }
    // Paints in the overlay's coordinates (y up).
    virtual void drawCrop(QPainter& painter) = 0;

    // The handles of the offered kinds among first..last as circles, the fixed one yellow.
    void drawHandles(QPainter& painter, unsigned first, unsigned last) const;
    // The dashed white border of a rounded rectangle: 5 on, 5 off, from phase 10.
    static void drawDashedBorder(QPainter& painter, const QRectF& rect, double lineWidth);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void updateHoverCursor(const QPointF& point);

    QRectF m_cropRect;
    unsigned m_fixedPointType = 0;
    // The running press: its kind, its point and the rectangle it started from.
    unsigned m_pressKind = 0;
    QPointF m_pressPoint;
    QRectF m_pressRect;
};

// The rectangle editors over a video frame: square handles of 8 points touching the border
// from inside, a shortest side of 20, kept inside the view, and arrow-key nudges of one point
// (moveUp() and the others), kept inside the bounds, that each count as a change.
class SquareHandleCropView : public CropRectView, public ArrowKeyNudging {
    Q_OBJECT

public:
    using CropRectView::CropRectView;

    // A length in the superview's points in this view's coordinates.
    float convertLengthFromSuperview(float length) const;
    // The side of a handle, and the shortest side the rectangle may get.
    float dragRectLength() const { return convertLengthFromSuperview(8); }
    float minFrameLength() const { return convertLengthFromSuperview(20); }

    QPointF dragTypeCenterPoint(unsigned kind) const;
    QRectF makeRectForDragType(unsigned kind) const override;
    // The rectangle kept inside the bounds: no larger than them, moved onto them.
    QRectF boundsLimits(const QRectF& rect) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void nudge(const QPointF& step) override;
};
