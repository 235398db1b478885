#include "KZ/UI/CropTopBackView.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

CropTopBackView::CropTopBackView(QWidget* parent)
    : QWidget(parent)
{
}

void CropTopBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, grey(0.12));
    gradient.setColorAt(1, grey(0.19));
    painter.fillRect(rect(), gradient);
    // The lines lie half a point above the bottom edge and one point higher: the last two rows.
    painter.fillRect(0, h - 1, w, 1, grey(0.03));
    painter.fillRect(0, h - 2, w, 1, grey(0.21));
}
