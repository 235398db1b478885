/*
 * Paints a thumbnail over a soft shadow, with a frame while it is chosen, and reports left presses
 * on the picture. Painting and hit testing both use p_displayFrame, so the clickable area is
 * exactly the picture's rectangle. A press does not change the chosen state; the callback's owner
 * does that through setBIsChosen.
 */
#include "View/SlideshowEditView/KZRenderThumbView.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

constexpr double kMargin = 10.0;
constexpr double kFrameWidth = 2.0;

// A soft halo standing in for a blurred copy of the rectangle: rings fading out over the radius.
void drawSoftShadow(QPainter& painter, const QRectF& rect, const KZRenderThumbView::Shadow& shadow)
{
    if (!shadow.color.isValid() || shadow.blurRadius <= 0)
        return;
    const QRectF base = rect.translated(shadow.offset);
    const int rings = std::max(1, int(std::ceil(shadow.blurRadius)));
    painter.save();
    painter.setPen(Qt::NoPen);
    // Drawn from the outermost ring inwards, each a filled shape, so the layers add up towards the
    // picture. A radius of 4 gives four rings grown by 4, 3, 2 and 1; for an opaque colour their
    // alphas are 0.0625, 0.125, 0.1875 and 0.25.
    for (int i = rings; i >= 1; --i) {
        QColor color = shadow.color;
        color.setAlphaF(shadow.color.alphaF() * 0.5 * (1.0 - double(i - 1) / rings) / rings * 2);
        painter.setBrush(color);
        const double grow = shadow.blurRadius * i / rings;
        painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), grow, grow);
    }
    painter.restore();
}

} // namespace

KZRenderThumbView::KZRenderThumbView(QWidget* parent)
    : QWidget(parent)
{
}

KZRenderThumbView* KZRenderThumbView::thumbViewOf(const QString& hashID, const QImage& thumb)
{
    if (thumb.isNull())
        return nullptr;
    // The cell has no parent, so the caller must delete it or give it one.
    auto* view = new KZRenderThumbView;
    view->m_strID = hashID;
    view->m_imgThumb = thumb;
    view->setGeometry(QRect());
    return view;
}

void KZRenderThumbView::setImgThumb(const QImage& image)
{
    m_imgThumb = image;
    update();
}

void KZRenderThumbView::setClColor(const QColor& color)
{
    m_clColor = color;
    update();
}

void KZRenderThumbView::setOShadow(const Shadow& shadow)
{
    m_oShadow = shadow;
    update();
}

void KZRenderThumbView::setBIsChosen(bool chosen)
{
    if (chosen == m_bIsChosen)
        return;
    m_bIsChosen = chosen;
    update();
}

QRectF KZRenderThumbView::p_displayFrame() const
{
    if (m_imgThumb.isNull() || m_imgThumb.height() <= 0)
        return {};
    const float aspect = float(m_imgThumb.width()) / float(m_imgThumb.height());
    const QRectF inner = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (inner.width() <= 0 || inner.height() <= 0 || !(aspect > 0))
        return {};
    QSizeF size;
    // A 200 by 100 thumbnail in a 120 by 100 cell has 100 by 80 inside the margins. As 1.25 is
    // below the aspect of 2, the width limits it: the picture is 100 by 50, moved down by 15.
    if (float(inner.width()) / float(inner.height()) < aspect)
        size = QSizeF(inner.width(), inner.width() / aspect);
    else
        size = QSizeF(inner.height() * aspect, inner.height());
    const double dx = (inner.width() - size.width()) / 2;
    const double dy = (inner.height() - size.height()) / 2;
    return inner.adjusted(dx, dy, -dx, -dy);
}

void KZRenderThumbView::p_feedback()
{
    // Calling an empty std::function throws, so a cell without a callback ignores the click.
    if (m_blkClick)
        m_blkClick(this);
}

void KZRenderThumbView::paintEvent(QPaintEvent*)
{
    const QRectF picture = p_displayFrame();
    if (picture.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    drawSoftShadow(painter, picture, m_oShadow);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(picture, m_imgThumb);
    if (m_bIsChosen) {
        // The pen is centred on the picture's edge, so half of its width falls on the picture and
        // half on the margin.
        painter.setPen(QPen(m_clColor, kFrameWidth));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(picture);
    }
}

void KZRenderThumbView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Without a thumbnail the rectangle is empty and contains no point, so such a cell reports
    // nothing.
    if (p_displayFrame().contains(event->position()))
        p_feedback();
}
