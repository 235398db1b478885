/*
 * Fills the bar with the gradient and then lays the edge lines over it, the top one last.
 */
#include "KZ/UI/DarkBar.h"

#include <QLinearGradient>
#include <QPainter>

namespace DarkBar {

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

void paint(QPainter& painter, int width, int height, bool bottomEdge)
{
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, grey(0.13));
    gradient.setColorAt(1, grey(0.14));
    painter.fillRect(0, 0, width, height, gradient);
    // Widget heights are whole, so each line is one row.
    if (bottomEdge) {
        painter.fillRect(0, height - 1, width, 1, grey(0.03));
        painter.fillRect(0, height - 2, width, 1, grey(0.15));
    }
    // At a height of 2 this covers the 0.15 line, which then falls on row 0.
    painter.fillRect(0, 0, width, 1, grey(0.03));
}

} // namespace DarkBar
