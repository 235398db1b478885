/*
 * Paints the dark ground and turns file drags over it into an alert. Enter, move and drop events
 * all go through one check, which accepts a copy only when the data holds URLs and no modal window
 * is up. A drop that passes the check queues the alert, which is then looked up and shown through
 * the menu pane's controller.
 */
#include "View/MenuEditView/MenuCanvasBgView.h"

#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "Core/MainThread.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>

MenuCanvasBgView::MenuCanvasBgView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("menuCanvasBgView"));
    setAcceptDrops(true);
}

void MenuCanvasBgView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Half a point in from each side, one-point lines fall on pixel centres: at a width of 100
    // they run from 0.5 to 99.5.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(rect(), QColor::fromRgbF(0.1, 0.1, 0.1));
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.setPen(QPen(QColor::fromRgbF(0.34, 0.34, 0.34), 1));
    painter.drawLine(r.topRight(), r.bottomRight());
}

bool MenuCanvasBgView::isBlockedByModalWindow() const
{
    if (QApplication::activeModalWidget())
        return true;
    // A sheet: a window-modal dialog shown on this window.
    const QWidget* top = window();
    // The search is recursive, so a dialog parented to a nested widget of this window counts too.
    for (const QWidget* child : top->findChildren<QWidget*>()) {
        if (child->isWindow() && child->isVisible() && child->windowModality() != Qt::NonModal)
            return true;
    }
    return false;
}

bool MenuCanvasBgView::offerCopy(QDropEvent* event) const
{
    if (!event->mimeData()->hasUrls() || isBlockedByModalWindow()) {
        event->ignore();
        return false;
    }
    // The action is set before accept(), so the drag is a copy whatever action the source
    // proposed.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return true;
}

void MenuCanvasBgView::dragEnterEvent(QDragEnterEvent* event)
{
    offerCopy(event);
}

void MenuCanvasBgView::dragMoveEvent(QDragMoveEvent* event)
{
    offerCopy(event);
}

void MenuCanvasBgView::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    update();
}

void MenuCanvasBgView::dropEvent(QDropEvent* event)
{
    // The files are not used. The alert comes after the drop has finished, not inside it.
    if (offerCopy(event))
        pf::MainThread::post(this, [] { showAlertOnMainThread(); });
}

void MenuCanvasBgView::showAlertOnMainThread()
{
    if (auto controller = ControllerFunction::menuEditController())
        controller->b_showAlertMenuEditCanNotDeleteOrDragIn();
}
