/*
 * Draws part of the picture and translates the crop between overlay and sheet. A flush derives
 * scale and offset from the canvas rectangle and the sheet's picture rectangle, then places the
 * overlay's crop with them; a changed crop goes back through the same two values reversed. The
 * canvas rectangle therefore has to be set before the flush.
 */
#include "View/BackgroundSheet/BgPictureCanvasView.h"

#include "AppExtention/Function/CommonFunction.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/BgPictureShapeView.h"

#include <QPainter>

BgPictureCanvasView::BgPictureCanvasView(QWidget* parent)
    : QWidget(parent)
    , m_shapeView(new BgPictureShapeView(this))
{
    m_shapeView->setGeometry(rect());
}

BgPictureShapeView* BgPictureCanvasView::shapeView() const
{
    return m_shapeView;
}

std::shared_ptr<BackgroundPictureWindowController> BgPictureCanvasView::controller()
{
    return ControllerFunction::bgPictureController();
}

void BgPictureCanvasView::updateViewBoundsWithRect(const QRectF& rect)
{
    // Scale and offset keep their old values here, so a flush has to follow before the sheet's
    // crop is mapped to the new rectangle.
    m_canvasRect = rect;
    m_shapeView->setGeometry(this->rect());
    m_shapeView->setCropRect(rect);
    update();
}

void BgPictureCanvasView::flushCanvasRectDrawWithImage(const QImage& image)
{
    m_image = image;
    auto sheet = controller();
    const QRectF pictureCanvas = sheet ? sheet->imageCanvasRect() : QRectF();
    const QRectF pictureCrop = sheet ? sheet->imageCropRect() : QRectF();
    // Both rectangles are 16:9, so the width ratio serves both axes. A picture that gave no
    // canvas rectangle maps to nothing rather than to infinities.
    m_imageScale = pictureCanvas.width() > 0 ? float(m_canvasRect.width() / pictureCanvas.width()) : 0.0f;
    const QRectF scaled = CommonFunction::convertRect(pictureCanvas, m_imageScale);
    // The offset brings the scaled rectangle's origin onto the canvas rectangle's: a scaled x of
    // 50 and a canvas x of 10 give -40.
    m_imageOffsetPoint = QPointF(m_canvasRect.x() - scaled.x(), m_canvasRect.y() - scaled.y());
    m_shapeView->setCropRect(CommonFunction::convertRect(pictureCrop, m_imageScale).translated(m_imageOffsetPoint));
    update();
}

void BgPictureCanvasView::playerCropDidChanged()
{
    auto sheet = controller();
    if (!sheet || m_imageScale <= 0)
        return;
    // The offset is in canvas points, so it comes off before the scale is undone.
    const QRectF moved = m_shapeView->cropRect().translated(-m_imageOffsetPoint);
    sheet->setImageCropRect(CommonFunction::convertRect(moved, 1.0f / m_imageScale));
}

void BgPictureCanvasView::paintEvent(QPaintEvent*)
{
    auto sheet = controller();
    if (m_image.isNull() || !sheet)
        return;
    const QRectF source = sheet->imageCanvasRect();
    if (source.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Both rectangles count from the lower left; the widget and the picture from the top.
    const QRectF target(m_canvasRect.x(), height() - m_canvasRect.y() - m_canvasRect.height(), m_canvasRect.width(),
        m_canvasRect.height());
    // In a picture 1080 high, a source at y 100 and 500 high starts 480 rows from the top.
    const QRectF from(source.x(), m_image.height() - source.y() - source.height(), source.width(), source.height());
    painter.drawImage(target, m_image, from);
}

void BgPictureCanvasView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_shapeView->setGeometry(rect());
}
