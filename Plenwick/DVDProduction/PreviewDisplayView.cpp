#include "DVDProduction/PreviewDisplayView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ImageExtention.h"
#include "DVDProduction/DVDPlayer.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kGround = QColor::fromRgbF(35 / 255.0, 35 / 255.0, 35 / 255.0, 1.0);

} // namespace

PreviewDisplayView::PreviewDisplayView(QWidget* parent)
    : QWidget(parent)
{
    setMouseTracking(true);
}

PreviewDisplayView::~PreviewDisplayView() = default;

void PreviewDisplayView::setPlayer(std::shared_ptr<MoviePlayer> player)
{
    m_player = std::move(player);
    update();
}

QRectF PreviewDisplayView::pictureTarget(const QSizeF& pictureSize, const QRectF& bounds)
{
    if (pictureSize.isEmpty())
        return {};
    return CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), pictureSize), bounds);
}

std::optional<QPointF> PreviewDisplayView::normalisedPoint(const QPointF& point, const QRectF& target)
{
    if (target.isEmpty() || !target.contains(point))
        return std::nullopt;
    return QPointF((point.x() - target.x()) / target.width(), (target.bottom() - point.y()) / target.height());
}

void PreviewDisplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), kGround);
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
    auto dvdPlayer = std::dynamic_pointer_cast<DVDPlayer>(m_player);
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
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
    const auto dvdPlayer = std::dynamic_pointer_cast<DVDPlayer>(m_player);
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
