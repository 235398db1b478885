/*
 * Lays the menu highlight over the picture the base class draws, and feeds pointer moves and left
 * presses to the disc player. Both mouse paths meet in doDVDActionWithPoint(), which finds the
 * picture's rectangle, normalises the point and calls the player. The highlight is asked of the
 * player again at each draw, so a move only has to inform the player and request a repaint.
 */
#include "DVDProduction/PreviewDisplayView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/ImageExtention.h"
#include "DVDProduction/DVDPlayer.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QMouseEvent>
#include <QPainter>

PreviewDisplayView::PreviewDisplayView(QWidget* parent)
    : PlayerFrameView(QColor::fromRgbF(35 / 255.0, 35 / 255.0, 35 / 255.0, 1.0), parent)
{
    // Without tracking Qt reports moves only while a button is held, and hovering would light
    // nothing.
    setMouseTracking(true);
}

std::optional<QPointF> PreviewDisplayView::normalisedPoint(const QPointF& point, const QRectF& target)
{
    if (target.isEmpty() || !target.contains(point))
        return std::nullopt;
    // The y axis is flipped because the player's points count from the lower left. For a target at
    // (0, 10) sized 200 x 100, the point (50, 35) gives x = 50 / 200 = 0.25 and y = (110 - 35) /
    // 100 = 0.75.
    return QPointF((point.x() - target.x()) / target.width(), (target.bottom() - point.y()) / target.height());
}

void PreviewDisplayView::drawOverFrame(QPainter& painter, const QRectF& target, const QRectF& source)
{
    // Mask and menu picture share menu coordinates, so the picture's source serves both.
    const pf::image::Image highlight = getDVDHighlightImage();
    if (!highlight.isNull())
        painter.drawImage(target, highlight.render(source));
}

void PreviewDisplayView::mouseMoveEvent(QMouseEvent* event)
{
    moveAtPoint(event->position());
}

void PreviewDisplayView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        clickPoint(event->position());
}

void PreviewDisplayView::moveAtPoint(const QPointF& point)
{
    doDVDActionWithPoint(point, Action::Move);
}

void PreviewDisplayView::clickPoint(const QPointF& point)
{
    doDVDActionWithPoint(point, Action::Click);
}

void PreviewDisplayView::doDVDActionWithPoint(const QPointF& point, Action action)
{
    const auto moviePlayer = player();
    auto dvdPlayer = std::dynamic_pointer_cast<DVDPlayer>(moviePlayer);
    const auto frame = moviePlayer ? moviePlayer->currentMovieImage() : nullptr;
    // player() may hold a plain movie player, which has no menus; the cast then yields null and
    // the pointer does nothing, as it does before a first frame exists.
    if (!dvdPlayer || !frame)
        return;
    const auto normalised = normalisedPoint(point, pictureTarget(frame->outputSize(), rect()));
    if (!normalised)
        return;
    if (action == Action::Click) {
        dvdPlayer->clickPoint(*normalised);
    } else {
        dvdPlayer->moveAtPoint(*normalised);
        // A paused picture gets no new frame to redraw the highlight with.
        update();
    }
}

pf::image::Image PreviewDisplayView::getDVDHighlightImage() const
{
    const auto dvdPlayer = std::dynamic_pointer_cast<DVDPlayer>(player());
    return dvdPlayer ? dvdPlayer->getDVDHighlightImage() : pf::image::Image();
}

pf::image::Image PreviewDisplayView::composition(
    const QString& filterName, const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::composition(filterName, image, background);
}

pf::image::Image PreviewDisplayView::sourceOverImage(const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::sourceOverImage(image, background);
}
