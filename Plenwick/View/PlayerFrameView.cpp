#include "View/PlayerFrameView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ImageExtention.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QPaintEvent>
#include <QPainter>

PlayerFrameView::PlayerFrameView(const QColor& ground, QWidget* parent)
    : QWidget(parent)
    , m_ground(ground)
{
}

PlayerFrameView::~PlayerFrameView() = default;

void PlayerFrameView::setPlayer(std::shared_ptr<MoviePlayer> player)
{
    m_player = std::move(player);
    update();
}

void PlayerFrameView::setShowOrigin(bool show)
{
    m_showOrigin = show;
    update();
}

QRectF PlayerFrameView::pictureTarget(const QSizeF& pictureSize, const QRectF& bounds)
{
    if (pictureSize.isEmpty())
        return {};
    return CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), pictureSize), bounds);
}

void PlayerFrameView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_ground);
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
    const QRectF target = pictureTarget(size, rect());
    if (image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF source = ImageExtention::drawableExtent(image, size);
    painter.drawImage(target, image.render(source));
    drawOverFrame(painter, target, source);
}

void PlayerFrameView::drawOverFrame(QPainter&, const QRectF&, const QRectF&) { }
