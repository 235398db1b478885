/*
 * Calls the base class's painting first, then fills the top pixel row in near-black across the
 * full width.
 */
#include "View/MenuBackgroundBottomView.h"

#include <QPainter>

MenuBackgroundBottomView::MenuBackgroundBottomView(QWidget* parent)
    : QWidget(parent)
{
}

MenuBackgroundBottomView::~MenuBackgroundBottomView() = default;

void MenuBackgroundBottomView::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), 1), QColor::fromRgbF(0.03f, 0.03f, 0.03f, 1.0f));
}
