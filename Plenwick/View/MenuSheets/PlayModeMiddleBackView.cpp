/*
 * Paints a flat grey band, then has PlayModeBottomBackView draw the edge lines over it, so both
 * bands share one drawing of them.
 */
#include "View/MenuSheets/PlayModeMiddleBackView.h"

#include "View/MenuSheets/PlayModeBottomBackView.h"

#include <QPainter>

PlayModeMiddleBackView::PlayModeMiddleBackView(QWidget* parent)
    : QWidget(parent)
{
}

void PlayModeMiddleBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.15f, 0.15f, 0.15f));
    PlayModeBottomBackView::drawTopLines(painter, width());
}
