#include "View/ListEditView/ListBackgroundViews.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(float white)
{
    return QColor::fromRgbF(white, white, white, 1.0f);
}

} // namespace

ListEditBackgourndView::ListEditBackgourndView(QWidget* parent)
    : QWidget(parent)
{
    // Taking the focus on a click is what ends an edit in a text field.
    setFocusPolicy(Qt::ClickFocus);
}

void ListEditBackgourndView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), grey(0.1f));
}

void ListEditBackgourndView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}

ListUpBgView::ListUpBgView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void ListUpBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, grey(0.13f));
    gradient.setColorAt(1, grey(0.14f));
    painter.fillRect(rect(), gradient);
    // Top edge dark; along the bottom a light row over a dark one.
    painter.fillRect(QRect(0, 0, w, 1), grey(0.03f));
    painter.fillRect(QRect(0, h - 2, w, 1), grey(0.15f));
    painter.fillRect(QRect(0, h - 1, w, 1), grey(0.03f));
}

void ListUpBgView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
