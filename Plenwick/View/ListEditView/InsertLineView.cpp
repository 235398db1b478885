/*
 * Paints the marker in one of two forms chosen by its size alone, so whoever places it picks the
 * form through its geometry.
 */
#include "View/ListEditView/InsertLineView.h"

#include "Controller/ListEditViewController.h"
#include "ControllerFunction.h"

#include <QPainter>

InsertLineView::InsertLineView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("insertLineView"));
    // It lies over the rows; presses must still reach them.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

uint64_t InsertLineView::dragType() const
{
    auto list = ControllerFunction::listEditController();
    // Without a list controller the type is 0.
    return list ? list->selectedType() : 0;
}

void InsertLineView::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    const QColor green = QColor::fromRgbF(0, 1, 0, 1);
    // A side of one point has no room for an outline, so the bounds are filled.
    if (height() <= 1 || width() <= 1) {
        painter.fillRect(rect(), green);
        return;
    }
    painter.setPen(QPen(green, 1));
    painter.setBrush(Qt::NoBrush);
    // The half-point inset keeps the pen inside: at width 10 it runs from 0.5 to 9.5 and covers 0
    // to 10.
    painter.drawRect(QRectF(0.5, 0.5, width() - 1, height() - 1));
}
