#include "View/VideoEditView/VEMoviePlayerDisplayView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ImageExtention.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QPaintEvent>
#include <QPainter>

VEMoviePlayerDisplayView::VEMoviePlayerDisplayView(QWidget* parent)
    : QWidget(parent)
{
}

VEMoviePlayerDisplayView::~VEMoviePlayerDisplayView() = default;

void VEMoviePlayerDisplayView::setPlayer(std::shared_ptr<MoviePlayer> player)
{
    m_player = std::move(player);
    update();
}

namespace {

struct Picture {
    pf::image::Image image;
    QSizeF size;
};

Picture pictureOf(const LMMovieImageInterface& frame, bool origin)
{
    Picture picture { frame.currentEffectImage(), frame.outputSize() };
    if (origin || picture.size.isEmpty())
        picture = { frame.currentCIImage(), frame.originSize() };
    return picture;
}

} // namespace

QRectF VEMoviePlayerDisplayView::pictureRect() const
{
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
    if (!frame)
        return {};
    const QSizeF size = pictureOf(*frame, m_showOrigin).size;
    if (size.isEmpty())
        return {};
    return CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), size), rect());
}

void VEMoviePlayerDisplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
    if (!frame)
        return;
    const Picture picture = pictureOf(*frame, m_showOrigin);
    if (picture.size.isEmpty())
        return;
    const QRectF target = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), picture.size), rect());
    if (picture.image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture.image.render(ImageExtention::drawableExtent(picture.image, picture.size)));
}
