/*
 * Paints a tile with its image scaled into the area inside a margin, then lays the chosen mark
 * over it.
 */
#include "View/MenuEditView/LibraryTileView.h"

#include "AppExtention/Function/CommonFunction.h"

#include <QPainter>
#include <QPainterPath>

LibraryTileView::LibraryTileView(QWidget* parent)
    : QWidget(parent)
{
}

void LibraryTileView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

QRectF LibraryTileView::imageRect() const
{
    // A tile of 120 by 90 leaves 100 by 70 for the image.
    return QRectF(rect()).adjusted(10, 10, -10, -10);
}

void LibraryTileView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_image.isNull()) {
        const QRectF target = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), QSizeF(m_image.size())), imageRect());
        painter.drawImage(target, m_image);
    }
    if (isChosen())
        drawChosenMark(painter, rect());
}

void LibraryTileView::drawChosenMark(QPainter& painter, const QRectF& bounds)
{
    QPainterPath mark;
    // The outline is 2 wide and reaches 1 beyond the path, so the inset of 3 keeps it inside the
    // bounds.
    mark.addRoundedRect(bounds.adjusted(3, 3, -3, -3), 5, 5);
    QColor fill(Qt::yellow);
    // At a tenth of full opacity the image stays visible under the mark.
    fill.setAlphaF(0.1);
    painter.fillPath(mark, fill);
    painter.setPen(QPen(QColor(Qt::yellow), 2));
    painter.drawPath(mark);
}
