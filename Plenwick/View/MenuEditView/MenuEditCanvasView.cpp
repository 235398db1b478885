#include "View/MenuEditView/MenuEditCanvasView.h"

#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "Core/GraphicsContext.h"
#include "View/MenuEditView/MenuEditShapeView.h"

#include <QPainter>

#include <algorithm>

MenuEditCanvasView::MenuEditCanvasView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("menuCanvasView"));
    m_shapeView = new MenuEditShapeView(this);
    m_shapeView->setGeometry(rect());
    m_shapeView->lower();
    updateViewBoundsWhenMenuPageChanged();
}

QRectF MenuEditCanvasView::menuCanvasRect() const
{
    auto controller = ControllerFunction::menuEditController();
    return controller ? controller->menuCanvasRect() : QRectF();
}

std::shared_ptr<DVDPage> MenuEditCanvasView::currentMenu() const
{
    auto controller = ControllerFunction::menuEditController();
    return controller ? controller->currentMenu() : nullptr;
}

void MenuEditCanvasView::updateViewBoundsWhenMenuPageChanged()
{
    removeOtherSubViewsExceptShpaeViewAndControlView();
    refit();
}

void MenuEditCanvasView::refit()
{
    const QRectF page = menuCanvasRect();
    const QRectF frame(QPointF(0, 0), QSizeF(size()));
    const QRectF fitted = CommonFunction::scaleRectIn(page, frame.adjusted(8, 8, -8, -8));
    // Page units per view point.
    const float scale = float(page.width() / std::max(fitted.width(), 1.0));
    if (scale > 0) {
        QRectF bounds = CommonFunction::convertRect(frame, scale);
        bounds.moveCenter(page.center());
        m_bounds = bounds;
        // The view's lower left shows the bounds' origin; widget rows count downwards.
        m_pageToView
            = QTransform(1 / scale, 0, 0, -1 / scale, -bounds.x() / scale, frame.height() + bounds.y() / scale);
    } else {
        // Without a page nothing is drawn; keep the overlay's points sensible all the same.
        m_bounds = frame;
        m_pageToView = QTransform(1, 0, 0, -1, 0, frame.height());
    }
    if (m_shapeView)
        m_shapeView->setGeometry(rect());
    update();
}

void MenuEditCanvasView::removeOtherSubViewsExceptShpaeViewAndControlView()
{
    for (QObject* child : children()) {
        auto* view = qobject_cast<QWidget*>(child);
        if (view && view != m_shapeView)
            view->setParent(nullptr);
    }
}

void MenuEditCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Same page, new size: what lies on the canvas stays and the pane places it anew.
    refit();
    if (auto controller = ControllerFunction::menuEditController())
        controller->canvasFrameDidChange(this);
}

void MenuEditCanvasView::paintEvent(QPaintEvent*)
{
    const auto page = currentMenu();
    const QRectF canvas = menuCanvasRect();
    if (!page || canvas.isEmpty())
        return;
    // The model draws in page points from the lower left of its picture, so the page is drawn
    // at its own size and then fitted into the view.
    QImage picture(canvas.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        pf::GraphicsContext::Focus focus(picture);
        if (page->use_menu_drawer()) {
            if (auto drawer = page->menu_drawer())
                drawer->drawInRect(canvas, DVDPage::kStillTime);
        }
        if (page->use_back_video()) {
            if (auto video = page->videoBackData())
                video->drawInRect(canvas, DVDPage::kStillTime);
        }
        page->drawDVDPageInDVDRectWithImage(DVDPage::kStillTime);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(m_pageToView.mapRect(canvas), picture);
}
