/*
 * Fills its whole area with one flat dark grey at each paint.
 */
#include "View/MenuSheets/PlayModeBgView.h"

#include <QPainter>

PlayModeBgView::PlayModeBgView(QWidget* parent)
    : QWidget(parent)
{
}

void PlayModeBgView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0.17f, 0.17f, 0.17f));
}
