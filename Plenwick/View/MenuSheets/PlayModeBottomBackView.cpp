/*
 * Paints a faint vertical gradient, slightly darker towards the bottom, with a near-black line and
 * a lighter one along the top edge.
 */
#include "View/MenuSheets/PlayModeBottomBackView.h"

#include <QLinearGradient>
#include <QPainter>

PlayModeBottomBackView::PlayModeBottomBackView(QWidget* parent)
    : QWidget(parent)
{
}

// Needs only a painter and a width, and draws from the painter's origin.
void PlayModeBottomBackView::drawTopLines(QPainter& painter, int width)
{
    // The widget's rows are whole points: the lines fill its two top rows.
    painter.fillRect(QRect(0, 0, width, 1), QColor::fromRgbF(0.03f, 0.03f, 0.03f));
    painter.fillRect(QRect(0, 1, width, 1), QColor::fromRgbF(0.17f, 0.17f, 0.17f));
}

void PlayModeBottomBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.15f, 0.15f, 0.15f));
    gradient.setColorAt(1, QColor::fromRgbF(0.13f, 0.13f, 0.13f));
    painter.fillRect(rect(), gradient);
    // Must follow the gradient, which would otherwise cover the lines.
    drawTopLines(painter, width());
}
