/*
 * Takes a drop in two stages: dragEnterEvent looks only at what kind of data is offered, and
 * dropEvent does the decoding. A decoded picture is stored before imageDropped goes out;
 * setImage() alone emits nothing.
 */
#include "View/MenuItemEditors/ImageWell.h"

#include "AppExtention/Function/CommonFunction.h"
#include "ControllerFunction.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

namespace {

// Picture data wins over files. Among the files the first local one that decodes is used, and the
// rest are ignored; with none, the result is a null image.
QImage droppedImage(const QMimeData* data)
{
    if (!data)
        return {};
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull())
            return image;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QImage image = ControllerFunction::getNSImageFromPath(url.toLocalFile());
        if (!image.isNull())
            return image;
    }
    return {};
}

} // namespace

ImageWell::ImageWell(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setMinimumSize(60, 60);
}

void ImageWell::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void ImageWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset centres the one-pixel outline on the pixel grid, so its right and
    // bottom edges stay inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.fillRect(rect(), QColor(28, 28, 28));
    if (!m_image.isNull()) {
        const QRectF inside = frame.adjusted(4, 4, -4, -4);
        painter.drawImage(CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), QSizeF(m_image.size())), inside), m_image);
    }
    painter.setPen(QColor(80, 80, 80));
    painter.drawRect(frame);
}

void ImageWell::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* data = event->mimeData();
    if (isEnabled() && data && (data->hasImage() || data->hasUrls()))
        event->acceptProposedAction();
}

void ImageWell::dropEvent(QDropEvent* event)
{
    const QImage image = droppedImage(event->mimeData());
    // A file that is no picture passes the check on entering and ends here, leaving the shown
    // picture as it was.
    if (image.isNull())
        return;
    event->acceptProposedAction();
    setImage(image);
    emit imageDropped(image);
}
