#include "View/MenuEditView/MenuEditBackgroundView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

MenuEditBackgroundView::MenuEditBackgroundView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void MenuEditBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), grey(0.1));
}

void MenuEditBackgroundView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
