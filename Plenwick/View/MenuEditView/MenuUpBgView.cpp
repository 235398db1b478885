#include "View/MenuEditView/MenuUpBgView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

MenuUpBgView::MenuUpBgView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void MenuUpBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, grey(0.13));
    gradient.setColorAt(1, grey(0.14));
    painter.fillRect(rect(), gradient);
    // Widget heights are whole, so the top line is the first row.
    painter.fillRect(0, 0, w, 1, grey(0.03));
}

void MenuUpBgView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
