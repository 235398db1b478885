#include "View/BackgroundSheet/SingleBackgroundView.h"

#include "AppExtention/Function/CommonFunction.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"

#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include <QMouseEvent>
#include <QPainter>

SingleBackgroundView::SingleBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

void SingleBackgroundView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

QRectF SingleBackgroundView::imageRect() const
{
    return QRectF(rect()).adjusted(10, 10, -10, -10);
}

bool SingleBackgroundView::isChosen() const
{
    auto sheet = ControllerFunction::bgPictureController();
    auto source = backSource();
    if (!sheet || !source || !sheet->templateSource())
        return false;
    return sheet->templateSource()->fullPath() == source->fullPath()
        && (sheet->localPath().isEmpty() || !sheet->useLocal());
}

void SingleBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_image.isNull())
        painter.drawImage(CommonFunction::scaleRectIn(QRectF(QPointF(), m_image.size()), imageRect()), m_image);
    if (isChosen()) {
        const QRectF mark = QRectF(rect()).adjusted(3, 3, -3, -3);
        QColor fill(Qt::yellow);
        fill.setAlphaF(0.1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(mark, 5, 5);
        painter.setPen(QPen(Qt::yellow, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(mark, 5, 5);
    }
}

void SingleBackgroundView::mousePressEvent(QMouseEvent* event)
{
    auto sheet = ControllerFunction::bgPictureController();
    auto source = backSource();
    if (event->button() != Qt::LeftButton || !sheet || !source)
        return;
    sheet->setUseLocal(false);
    sheet->setTemplateSource(source);
    if (parentWidget())
        parentWidget()->update();
    sheet->flushCanvasImageWhenChanged(source->backgroundImage());
}
