/*
 * Shows the player's current frame and passes left presses on it to the player. Painting and
 * pressing both fetch the player anew through the window's controller, so the view keeps no
 * playback state and tolerates a missing player. Both place the picture with the display view's
 * static helpers, which spares this class any geometry of its own.
 */
#include "DVDProduction/PreviewDVDBackView.h"

#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"
#include "DVDProduction/PreviewDisplayView.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

std::shared_ptr<DVDPlayer> playerOf(const QWidget* view)
{
    const auto controller = DVDPlayCtrl::controllerOf(view);
    return controller ? controller->player() : nullptr;
}

} // namespace

PreviewDVDBackView::PreviewDVDBackView(QWidget* parent)
    : QWidget(parent)
{
    // Qt does not erase the background of an opaque widget, so paintEvent must cover the whole
    // exposed area; its first fill does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PreviewDVDBackView::~PreviewDVDBackView() = default;

void PreviewDVDBackView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor::fromRgbF(35 / 255.0, 35 / 255.0, 35 / 255.0, 1.0));
    const auto player = playerOf(this);
    const auto frame = player ? player->currentMovieImage() : nullptr;
    const pf::image::Image image = frame ? frame->currentEffectImage() : pf::image::Image();
    const QRectF extent = image.isNull() ? QRectF() : image.extent();
    const QRectF target = PreviewDisplayView::pictureTarget(extent.size(), rect());
    if (image.isNull() || extent.isEmpty()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image.render(extent));
}

void PreviewDVDBackView::mousePressEvent(QMouseEvent* event)
{
    const auto player = playerOf(this);
    const auto frame = player ? player->currentMovieImage() : nullptr;
    // Without a player the frame is null too, so this one test also guards the player used below.
    if (!frame || event->button() != Qt::LeftButton)
        return;
    const auto point = PreviewDisplayView::normalisedPoint(
        event->position(), PreviewDisplayView::pictureTarget(frame->outputSize(), rect()));
    if (point)
        player->clickPoint(*point);
}
