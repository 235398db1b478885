#include "View/BackgroundSheet/BgPictureTableView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(qreal level)
{
    return QColor::fromRgbF(level, level, level, 1.0);
}

} // namespace

BgPictureTableView::BgPictureTableView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void BgPictureTableView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), grey(35 / 255.0));
}

void BgPictureTableView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
