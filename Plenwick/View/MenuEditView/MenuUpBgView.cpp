/*
 * Paints the bar through the shared DarkBar painter and takes the focus on a press, so a text
 * field being edited loses it.
 */
#include "View/MenuEditView/MenuUpBgView.h"

#include "KZ/UI/DarkBar.h"

#include <QMouseEvent>
#include <QPainter>

MenuUpBgView::MenuUpBgView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void MenuUpBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DarkBar::paint(painter, width(), height(), false);
}

void MenuUpBgView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
