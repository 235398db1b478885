/*
 * Paints one flat colour; a press calls setFocus() directly, which works whatever the focus policy
 * is.
 */
#include "View/MenuSheets/BgMusicBgView.h"

#include <QMouseEvent>
#include <QPainter>

BgMusicBgView::BgMusicBgView(QWidget* parent)
    : QWidget(parent)
{
}

void BgMusicBgView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(58, 56, 54));
}

void BgMusicBgView::mousePressEvent(QMouseEvent*)
{
    setFocus(Qt::MouseFocusReason);
}
