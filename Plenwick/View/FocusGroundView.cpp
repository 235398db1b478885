/*
 * Fills itself with the colour given at construction, and on a press takes the focus and accepts
 * the event.
 */
#include "View/FocusGroundView.h"

#include <QMouseEvent>
#include <QPainter>

FocusGroundView::FocusGroundView(const QColor& ground, QWidget* parent)
    : QWidget(parent)
    , m_ground(ground)
{
    setFocusPolicy(Qt::ClickFocus);
}

void FocusGroundView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), m_ground);
}

void FocusGroundView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
