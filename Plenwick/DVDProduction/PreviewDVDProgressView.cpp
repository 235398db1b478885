/*
 * Maps between positions along the bar and times in the player's list, one way for painting the
 * knob and the other for mouse seeks. Both directions use progressSeekRect(), so the knob's centre
 * lands under the pointer that sought there. The position is read from the player at each paint
 * and not stored; only the drag flag lives here.
 */
#include "DVDProduction/PreviewDVDProgressView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/SlicedImage.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

PreviewDVDProgressView::PreviewDVDProgressView(QWidget* parent)
    : QWidget(parent)
{
}

PreviewDVDProgressView::~PreviewDVDProgressView() = default;

std::shared_ptr<MoviePlayer> PreviewDVDProgressView::player() const
{
    const auto controller = DVDPlayCtrl::controllerOf(this);
    return controller ? controller->player() : nullptr;
}

QRectF PreviewDVDProgressView::progressSeekRect() const
{
    return QRectF(rect()).adjusted(6, 0, -6, 0);
}

double PreviewDVDProgressView::progress() const
{
    const auto p = player();
    if (!p)
        return 0;
    double duration = double(p->duration());
    // Keeps the division below defined for an empty list.
    if (duration < 2)
        duration = 1;
    return double(p->currentTime()) / duration;
}

void PreviewDVDProgressView::seekProgress(double progress)
{
    const auto p = player();
    if (!p)
        return;
    // A drag can leave the bar, so a fraction such as -0.2 becomes 0 and 1.3 becomes 1.
    progress = std::clamp(progress, 0.0, 1.0);
    p->seek(fftime(double(p->duration()) * progress));
    update();
}

void PreviewDVDProgressView::seekPointX(double x)
{
    const QRectF seek = progressSeekRect();
    // In a view 400 wide the seek range starts at 6 and is 388 wide, so x = 200 gives 194 / 388 =
    // 0.5. The floor of 1 avoids dividing by zero in a view 12 wide or less.
    seekProgress((x - seek.x()) / std::max(seek.width(), 1.0));
}

void PreviewDVDProgressView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_tracking = true;
    seekPointX(event->position().x());
}

void PreviewDVDProgressView::mouseMoveEvent(QMouseEvent* event)
{
    // Moves seek only after a left press that began on this bar.
    if (m_tracking && (event->buttons() & Qt::LeftButton))
        seekPointX(event->position().x());
}

void PreviewDVDProgressView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_tracking = false;
}

void PreviewDVDProgressView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF seek = progressSeekRect();
    const double h = height();
    // The design places pictures from the lower left; Qt's rows run down.
    const QImage track = SlicedImage::named(QStringLiteral("TimelineBack"));
    if (!track.isNull())
        painter.drawImage(QRectF(seek.x() - 1, h - track.height(), seek.width() + 2, track.height()), track);
    const QImage knob = SlicedImage::named(QStringLiteral("PlayBtn2"));
    if (!knob.isNull()) {
        // Half the knob's width is taken off to centre it on the position; its bottom edge sits 6
        // above the view's.
        const double left = progress() * seek.width() + seek.x() - knob.width() / 2.0;
        painter.drawImage(QPointF(left, h - 6 - knob.height()), knob);
    }
}
