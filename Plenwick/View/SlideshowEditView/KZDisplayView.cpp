/*
 * Holds a plain image and a filter-graph image and paints one of them, fitted and centred. The
 * update overloads clear both before setting one, while the setters used alone leave the other in
 * place. The filter-graph image is rendered to pixels at the first paint that needs it and cached
 * until it is replaced or cleared.
 */
#include "View/SlideshowEditView/KZDisplayView.h"

#include <QPainter>

KZDisplayView::KZDisplayView(QWidget* parent)
    : QWidget(parent)
{
}

void KZDisplayView::clear()
{
    // Noted before the pictures are dropped, so clearing an empty view causes no repaint.
    const bool had = !m_imgDisplay.isNull() || !m_cimgDisplay.isNull();
    m_imgDisplay = QImage();
    m_cimgDisplay = pf::image::Image();
    m_cimgPixels = QImage();
    m_cimgRendered = false;
    if (had)
        update();
}

void KZDisplayView::update(const QImage& image)
{
    clear();
    if (!image.isNull())
        setImgDisplay(image);
}

void KZDisplayView::update(const pf::image::Image& image)
{
    clear();
    if (!image.isNull())
        setCimgDisplay(image);
}

void KZDisplayView::setClBack(const QColor& color)
{
    m_clBack = color;
    update();
}

void KZDisplayView::setImgDisplay(const QImage& image)
{
    // Equal cache keys mean the same image contents, so setting the same picture again costs no
    // repaint.
    if (image.cacheKey() == m_imgDisplay.cacheKey() && image.isNull() == m_imgDisplay.isNull())
        return;
    m_imgDisplay = image;
    update();
}

void KZDisplayView::setCimgDisplay(const pf::image::Image& image)
{
    m_cimgDisplay = image;
    m_cimgPixels = QImage();
    m_cimgRendered = false;
    update();
}

QSizeF KZDisplayView::p_imageSize() const
{
    // The plain image comes first here and in paintEvent; the two orders must agree, or one
    // picture would be drawn at the other's proportions.
    if (!m_imgDisplay.isNull())
        return m_imgDisplay.size();
    if (!m_cimgDisplay.isNull()) {
        const QRectF extent = m_cimgDisplay.extent();
        // An unbounded image has no size to fit, so it counts as no picture.
        if (!pf::image::isInfinite(extent))
            return extent.size();
    }
    return {};
}

const QImage& KZDisplayView::p_renderedCimg() const
{
    if (!m_cimgRendered) {
        // Set before rendering, so an image that yields no pixels is not tried again at each
        // paint.
        m_cimgRendered = true;
        const QRectF extent = m_cimgDisplay.extent();
        if (!m_cimgDisplay.isNull() && !pf::image::isInfinite(extent))
            m_cimgPixels = m_cimgDisplay.render(extent);
    }
    return m_cimgPixels;
}

QRectF KZDisplayView::p_drawnRect() const
{
    const QSizeF size = p_imageSize();
    if (!(size.width() > 0 && size.height() > 0) || width() <= 0 || height() <= 0)
        return {};
    const float a = float(size.width()) / float(size.height());
    const float b = float(width()) / float(height());
    QSizeF drawn;
    // A 400 by 200 picture in a 300 by 300 view has a = 2 and b = 1, so it is drawn 300 by 150
    // with 75 free above and below.
    if (b < a)
        drawn = QSizeF(width(), width() / a);
    else
        drawn = QSizeF(height() * a, height());
    return QRectF(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
}

void KZDisplayView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_clBack.isValid())
        painter.fillRect(rect(), m_clBack);
    const QRectF target = p_drawnRect();
    if (target.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    if (!m_imgDisplay.isNull())
        painter.drawImage(target, m_imgDisplay);
    else if (const QImage& pixels = p_renderedCimg(); !pixels.isNull())
        painter.drawImage(target, pixels);
}
