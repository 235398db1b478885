/*
 * Takes the focus on a press of any button, then passes the press to QWidget's handler.
 */
#include "KZ/UI/MouseFirstResponderView.h"

#include <QMouseEvent>

MouseFirstResponderView::MouseFirstResponderView(QWidget* parent)
    : QWidget(parent)
{
}

void MouseFirstResponderView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}
