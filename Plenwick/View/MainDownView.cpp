#include "View/MainDownView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {

QColor grey(float white)
{
    return QColor::fromRgbF(white, white, white, 1.0f);
}

} // namespace

MainDownView::MainDownView(QWidget* parent)
    : QWidget(parent)
{
    // Taking the focus on a click is what ends an edit in a text field.
    setFocusPolicy(Qt::ClickFocus);
}

MainDownView::~MainDownView() = default;

void MainDownView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, grey(0.14f));
    gradient.setColorAt(1, grey(0.12f));
    painter.fillRect(rect(), gradient);
    // The two top rows: a dark edge, then a light one below it.
    painter.fillRect(QRect(0, 0, width(), 1), grey(0.03f));
    painter.fillRect(QRect(0, 1, width(), 1), grey(0.16f));
}

void MainDownView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
