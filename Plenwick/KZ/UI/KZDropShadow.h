// A soft shadow under a shape, the way the slideshow windows' cells draw it: the shape filled
// in the shadow colour, blurred by the radius, moved by the offset and painted under whatever
// the caller paints next.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>

class QPainter;
class QPainterPath;

namespace KZDropShadow {

// A shadow made once, for a view that paints the same shape again and again.
struct Shadow {
    QImage image;
    QPointF origin;
    void paint(QPainter& painter) const;
};

// The shadow paint() would draw, without drawing it; empty for an empty shape.
Shadow shadowOf(const QPainterPath& shape, double blurRadius, const QPointF& offset = {},
    const QColor& color = Qt::black);

// Paints the shadow of the shape (in the painter's current coordinates). A radius of 0 or
// less paints a hard copy.
void paint(QPainter& painter, const QPainterPath& shape, double blurRadius, const QPointF& offset = {},
    const QColor& color = Qt::black);

} // namespace KZDropShadow
