#include "KZ/UI/KZUIBotBackView.h"

#include <QPainter>

KZUIBotBackView::KZUIBotBackView(QWidget* parent)
    : QWidget(parent)
{
}

void KZUIBotBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.14, 0.14, 0.14, 1.0));
    // The line along the top edge, one whole row.
    painter.fillRect(0, 0, width(), 1, QColor::fromRgbF(0.03, 0.03, 0.03, 1.0));
}
