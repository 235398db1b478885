#include "View/BackgroundSheet/BgPicVideoDisplayView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ImageExtention.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

BgPicVideoDisplayView::BgPicVideoDisplayView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

BgPicVideoDisplayView::~BgPicVideoDisplayView() = default;

void BgPicVideoDisplayView::setPlayer(std::shared_ptr<MoviePlayer> player)
{
    m_player = std::move(player);
    update();
}

void BgPicVideoDisplayView::setShowOrigin(bool value)
{
    m_showOrigin = value;
    update();
}

void BgPicVideoDisplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.1, 0.1, 0.1, 1.0));
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
    QSizeF size;
    pf::image::Image image;
    if (frame) {
        size = frame->outputSize();
        image = frame->currentEffectImage();
        if (m_showOrigin || size.isEmpty()) {
            image = frame->currentCIImage();
            size = frame->displaySize().width() < 1 ? frame->originSize() : frame->displaySize();
        }
    }
    const QRectF target = size.isEmpty() ? QRectF() : CommonFunction::scaleRectIn(QRectF(QPointF(), size), rect());
    if (image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image.render(ImageExtention::drawableExtent(image, size)));
}

bool BgPicVideoDisplayView::dropsRefused() const
{
    QWidget* modal = QApplication::activeModalWidget();
    return modal && modal != window();
}

void BgPicVideoDisplayView::dragEnterEvent(QDragEnterEvent* event)
{
    if (!dropsRefused() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void BgPicVideoDisplayView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!dropsRefused() && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void BgPicVideoDisplayView::dragLeaveEvent(QDragLeaveEvent*)
{
    update();
}

void BgPicVideoDisplayView::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    // Only the first file counts.
    if (auto sheet = ControllerFunction::bgPictureController())
        sheet->createBackVideoDataWithPath(urls.front().toLocalFile());
}
