/*
 * Draws one photo cell and handles presses on it. The cell holds its photo weakly and asks the
 * sheet controller which photo is selected, both when painting and when pressed. A left press
 * inside the content area selects the photo, stores a picture of the cell in it and then lets the
 * event travel on to the parent.
 */
#include "View/BackgroundSheet/MultiListImageItemView.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"
#include "View/MenuEditView/LibraryTileView.h"

#include <QMouseEvent>
#include <QPainter>

MultiListImageItemView::MultiListImageItemView(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

MultiListImageItemView::~MultiListImageItemView() = default;

void MultiListImageItemView::setData(const std::shared_ptr<BackPictureItem>& data)
{
    m_data = data;
    update();
}

QRectF MultiListImageItemView::contentRect() const
{
    return QRectF(rect()).adjusted(5, 5, -5, -5);
}

// geometry() is in the parent's coordinates, unlike rect(), which starts at (0, 0).
QRectF MultiListImageItemView::contentFrame() const
{
    return QRectF(geometry()).adjusted(5, 5, -5, -5);
}

// A cell of 100 by 80 has a content area of 90 by 70 at (5, 5) and an image area of 80 by 60 at
// (10, 10).
QRectF MultiListImageItemView::imageRect() const
{
    return contentRect().adjusted(5, 5, -5, -5);
}

void MultiListImageItemView::setDraggedImage()
{
    if (auto item = data())
        item->setDraggedImage(grab().toImage());
}

void MultiListImageItemView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    auto item = data();
    if (!item)
        return;
    const QImage preview = item->previewImage();
    if (!preview.isNull())
        painter.drawImage(CommonFunction::scaleRectIn(QRectF(QPointF(), preview.size()), imageRect()), preview);
    auto sheet = ControllerFunction::bgPictureController();
    if (sheet && sheet->selectedImageItem() == item)
        LibraryTileView::drawChosenMark(painter, rect());
}

void MultiListImageItemView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    // Accepting stops the event here, so a press in the 5-point margin or with another button does
    // not reach the grid.
    if (event->button() != Qt::LeftButton || !contentRect().contains(event->position())) {
        event->accept();
        return;
    }
    auto sheet = ControllerFunction::bgPictureController();
    auto item = data();
    if (sheet && item && sheet->selectedImageItem() != item)
        sheet->b_selectBackImageItem(item);
    // Comes after the selection because grab() paints the cell anew, and paintEvent asks the sheet
    // for the selected photo.
    setDraggedImage();
    // Unhandled, the press goes on to the grid, which decides whether a drag begins.
    event->ignore();
}
