#include "View/MenuEditView/NoMenuView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

NoMenuView::NoMenuView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void NoMenuView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), grey(0.1));
}

void NoMenuView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
