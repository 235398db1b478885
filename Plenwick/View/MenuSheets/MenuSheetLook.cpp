/*
 * Free functions without shared state; each works only on its arguments, and the painter or widget
 * passed in stays the caller's.
 */
#include "View/MenuSheets/MenuSheetLook.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <algorithm>

namespace MenuSheetLook {

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A fresh QImage has undefined pixels, so it must be cleared before use.
    image.fill(Qt::transparent);
    return image;
}

void fillPlayTriangle(QPainter& painter, const QRectF& box)
{
    QPainterPath triangle;
    triangle.moveTo(box.topLeft());
    triangle.lineTo(box.bottomLeft());
    triangle.lineTo(box.right(), box.center().y());
    triangle.closeSubpath();
    painter.fillPath(triangle, QColor(235, 235, 235));
}

QColor withAlpha(QColor colour, double alpha)
{
    // Out-of-range values are pulled in: 1.3 becomes 1.
    colour.setAlphaF(float(std::clamp(alpha, 0.0, 1.0)));
    return colour;
}

void setTextColour(QWidget* widget, const QColor& colour)
{
    // Works on a copy of the palette, so the other colour roles keep their values.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace MenuSheetLook
