/*
 * Paints the sheet's flat and gradient grounds and switches the settings pages by their object
 * names. The grounds hold no state of their own, and the preview ground passes its size changes on
 * as a signal.
 */
#include "View/VideoEditView/VideoEditPaintedViews.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTabBar>

namespace {

QColor grey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level), 1.0f);
}

} // namespace

VEPlayerBackgroundView::VEPlayerBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void VEPlayerBackgroundView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A flat colour can be filled over the exposed part alone; the gradient strip below fills its
    // full bounds instead.
    painter.fillRect(event->rect(), grey(0.2));
}

void VEPlayerBackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The widget already has its new size here, so a listener can lay out from it directly.
    emit resized();
}

VideoEditBackgroundView::VideoEditBackgroundView(QWidget* parent)
    : FocusGroundView(grey(0.2), parent)
{
}

VECenterBackgroundView::VECenterBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void VECenterBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRectF bounds = rect();
    QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
    gradient.setColorAt(0, grey(0.3));
    gradient.setColorAt(1, grey(0.2));
    painter.fillRect(bounds, gradient);
    const int right = width() - 1;
    painter.setPen(grey(0.34));
    painter.drawLine(0, 1, right, 1);
    painter.setPen(Qt::black);
    painter.drawLine(0, 0, right, 0);
    // Rows count from 0, so the last visible one is height - 1.
    painter.drawLine(0, height() - 1, right, height() - 1);
}

VideoEditTabView::VideoEditTabView(QWidget* parent)
    : QTabWidget(parent)
{
    tabBar()->hide();
    setDocumentMode(true);
    setFocusPolicy(Qt::ClickFocus);
}

QString VideoEditTabView::selectedIdentifier() const
{
    return currentWidget() ? currentWidget()->objectName() : QString();
}

bool VideoEditTabView::selectIdentifier(const QString& identifier)
{
    // The first page with the name wins; an unknown name leaves the current page selected and
    // answers false.
    for (int index = 0; index < count(); ++index) {
        if (widget(index)->objectName() == identifier) {
            setCurrentIndex(index);
            return true;
        }
    }
    return false;
}

void VideoEditTabView::mousePressEvent(QMouseEvent* event)
{
    QTabWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
}
