#include "View/ClipEditView/ClipEditBackgroundView.h"

#include <QPainter>

ClipEditBackgroundView::ClipEditBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void ClipEditBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1.0f));
}

void ClipEditBackgroundView::mousePressEvent(QMouseEvent*)
{
    // The view takes no focus itself: the window gets it.
    if (QWidget* sheet = window())
        sheet->setFocus(Qt::MouseFocusReason);
}
