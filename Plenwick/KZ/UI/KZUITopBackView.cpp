/*
 * Leaves its painting to DarkBar, handing over the widget's current size on each paint.
 */
#include "KZ/UI/KZUITopBackView.h"

#include "KZ/UI/DarkBar.h"

#include <QPainter>

KZUITopBackView::KZUITopBackView(QWidget* parent)
    : QWidget(parent)
{
}

void KZUITopBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DarkBar::paint(painter, width(), height(), true);
}
