#include "View/MenuEditView/TitleTextWndBgView.h"

#include <QMouseEvent>
#include <QPainter>

TitleTextWndBgView::TitleTextWndBgView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void TitleTextWndBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
}

void TitleTextWndBgView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
