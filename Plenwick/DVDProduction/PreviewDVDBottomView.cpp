#include "DVDProduction/PreviewDVDBottomView.h"

#include <QLinearGradient>
#include <QPainter>

PreviewDVDBottomView::PreviewDVDBottomView(QWidget* parent)
    : QWidget(parent)
{
}

PreviewDVDBottomView::~PreviewDVDBottomView() = default;

void PreviewDVDBottomView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Drawn downwards (an angle of 270 degrees with y up).
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.17, 0.17, 0.17, 1));
    gradient.setColorAt(1, QColor::fromRgbF(0.13, 0.13, 0.13, 1));
    painter.fillRect(rect(), gradient);
    // h - 1.5 from the bottom is 1.5 from the top: a one-point line over the second row.
    const int h = height();
    const double y = h - (h - 1.5);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgbF(0.01, 0.01, 0.01, 1), 1));
    painter.drawLine(QPointF(0, y), QPointF(width(), y));
}
