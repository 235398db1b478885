#include "KZ/UI/KZUITopBackView.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

KZUITopBackView::KZUITopBackView(QWidget* parent)
    : QWidget(parent)
{
}

void KZUITopBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, grey(0.13));
    gradient.setColorAt(1, grey(0.14));
    painter.fillRect(rect(), gradient);
    // Widget heights are whole, so each line is one row: the bottom two and the top one.
    painter.fillRect(0, h - 1, w, 1, grey(0.03));
    painter.fillRect(0, h - 2, w, 1, grey(0.15));
    painter.fillRect(0, 0, w, 1, grey(0.03));
}
