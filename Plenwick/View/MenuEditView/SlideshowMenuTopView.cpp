#include "View/MenuEditView/SlideshowMenuTopView.h"

#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

SlideshowMenuTopView::SlideshowMenuTopView(QWidget* parent)
    : QWidget(parent)
{
}

void SlideshowMenuTopView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    painter.fillRect(rect(), grey(0.13));
    // Widget sizes are whole: each line is one row or column, the dark one outermost.
    painter.fillRect(0, h - 1, w, 1, grey(0.03));
    painter.fillRect(w - 1, 0, 1, h, grey(0.03));
    painter.fillRect(0, h - 2, w, 1, grey(0.15));
    painter.fillRect(w - 2, 0, 1, h, grey(0.15));
}
