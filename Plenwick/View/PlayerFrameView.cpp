/*
 * Fetches the player's current frame at each paint, picks its edited or unedited picture, and
 * draws it fitted into the widget. The picture and its size are chosen together in currentPicture,
 * which both painting and pictureRect use, so the reported rectangle matches what is drawn. Only
 * the setters ask for a repaint here; a new frame in the player needs an update call from outside.
 */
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

QSizeF PlayerFrameView::originSizeOf(const LMMovieImageInterface& frame) const
{
    // A display width below 1 counts as not set, and the original size is used.
    return frame.displaySize().width() < 1 ? frame.originSize() : frame.displaySize();
}

PlayerFrameView::Picture PlayerFrameView::currentPicture() const
{
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
    if (!frame)
        return {};
    Picture picture { frame->currentEffectImage(), frame->outputSize() };
    // Picture and size are replaced together, so the unedited image is never fitted with the
    // edited output size.
    if (m_showOrigin || picture.size.isEmpty())
        picture = { frame->currentCIImage(), originSizeOf(*frame) };
    return picture;
}

QRectF PlayerFrameView::pictureRect() const
{
    return pictureTarget(currentPicture().size, rect());
}

void PlayerFrameView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), m_ground);
    const Picture picture = currentPicture();
    const QRectF target = pictureTarget(picture.size, rect());
    // Nothing shows without a frame size.
    if (target.isEmpty())
        return;
    // The frame has a size but no image, so its area is blacked out and drawOverFrame is not
    // called.
    if (picture.image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The same source rectangle goes to drawOverFrame, which lets an override map picture
    // positions onto the target.
    const QRectF source = ImageExtention::drawableExtent(picture.image, picture.size);
    painter.drawImage(target, picture.image.render(source));
    drawOverFrame(painter, target, source);
}

void PlayerFrameView::drawOverFrame(QPainter&, const QRectF&, const QRectF&) { }
