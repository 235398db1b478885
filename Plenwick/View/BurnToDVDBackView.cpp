/*
 * Takes the keyboard focus on a press and accepts the event, so it is not passed to the parent.
 */
#include "View/BurnToDVDBackView.h"

#include <QMouseEvent>

BurnToDVDBackView::BurnToDVDBackView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

BurnToDVDBackView::~BurnToDVDBackView() = default;

void BurnToDVDBackView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
