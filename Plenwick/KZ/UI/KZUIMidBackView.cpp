/*
 * Fills the whole widget with one opaque grey on each paint, without borders.
 */
#include "KZ/UI/KZUIMidBackView.h"

#include <QPainter>

KZUIMidBackView::KZUIMidBackView(QWidget* parent)
    : QWidget(parent)
{
}

void KZUIMidBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.1, 0.1, 0.1, 1.0));
}
