/*
 * Paints the bar afresh from its current size: the gradient first, then the two edge lines over
 * it.
 */
#include "View/ClipEditView/ClipDownControlView.h"

#include <QLinearGradient>
#include <QPainter>

ClipDownControlView::ClipDownControlView(QWidget* parent)
    : QWidget(parent)
{
}

void ClipDownControlView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const double width = this->width();
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.16f, 0.16f, 0.16f, 1.0f));
    gradient.setColorAt(1, QColor::fromRgbF(0.14f, 0.14f, 0.14f, 1.0f));
    painter.fillRect(rect(), gradient);
    // Pixel rows 0 and 1 from the top.
    painter.setPen(QPen(QColor::fromRgbF(0.03f, 0.03f, 0.03f, 1.0f), 1));
    // A pen one wide centred on y 0.5 covers 0 to 1, exactly the top row; the next line does the
    // same for row 1.
    painter.drawLine(QPointF(0, 0.5), QPointF(width, 0.5));
    painter.setPen(QPen(QColor::fromRgbF(0.18f, 0.18f, 0.18f, 1.0f), 1));
    painter.drawLine(QPointF(0, 1.5), QPointF(width, 1.5));
}
