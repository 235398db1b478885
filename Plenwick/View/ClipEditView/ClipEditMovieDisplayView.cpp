#include "View/ClipEditView/ClipEditMovieDisplayView.h"

#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ImageExtention.h"

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

const QColor kGround = QColor::fromRgbF(0.12f, 0.12f, 0.12f, 1.0f);

} // namespace

ClipEditMovieDisplayView::ClipEditMovieDisplayView(QWidget* parent)
    : QWidget(parent)
{
}

ClipEditMovieDisplayView::~ClipEditMovieDisplayView() = default;

pf::image::Image ClipEditMovieDisplayView::composition(
    const QString& filterName, const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::composition(filterName, image, background);
}

pf::image::Image ClipEditMovieDisplayView::sourceOverImage(
    const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::sourceOverImage(image, background);
}

void ClipEditMovieDisplayView::setPlayer(std::shared_ptr<MoviePlayer> player)
{
    m_player = std::move(player);
    update();
}

void ClipEditMovieDisplayView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), kGround);
    const auto frame = m_player ? m_player->currentMovieImage() : nullptr;
    if (!frame)
        return;
    QSizeF size = frame->outputSize();
    pf::image::Image image = frame->currentEffectImage();
    if (m_showOrigin || size.isEmpty()) {
        image = frame->currentCIImage();
        size = frame->displaySize().width() < 1 ? frame->originSize() : frame->displaySize();
    }
    const QRectF target = CommonFunction::scaleRectIn(QRectF(QPointF(0, 0), size), rect());
    if (image.isNull()) {
        painter.fillRect(target, Qt::black);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image.render(ImageExtention::drawableExtent(image, size)));
}
