/*
 * Paints a picture over a title and passes hover and press events to the callbacks it was given.
 * The constructor fixes both areas from the frame, and the first paint builds the title outline
 * and the shadows from them for reuse. Later paints take the live frame if there is one, else the
 * thumbnail, and lay the highlight on top.
 */
#include "KZ/UI/KZQuartzPreviewView.h"

#include "AppExtention/Function/FontHelper.h"
#include "KZ/UI/KZDropShadow.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

KZQuartzPreviewView::KZQuartzPreviewView(
    const QRectF& frame, const QString& title, const QImage& preview, QWidget* parent)
    : QWidget(parent)
    , m_strTitle(title)
    , m_imgStatic(preview)
{
    setGeometry(frame.toRect());
    const double w = frame.width();
    const double h = frame.height();
    // A 4:3 band at the top less 5 points a side; the title takes what is left below it.
    const double band = 0.75 * w;
    m_rctImage = QRectF(5, 5, w - 10, band - 10);
    // The 5 added back is the margin under the picture, so the title begins where the picture
    // ends: 115 - 97.5 + 5 = 22.5, starting at y = 92.5.
    const double titleHeight = h - band + 5;
    m_rctTitle = titleHeight > 0 ? QRectF(0, h - titleHeight, w, titleHeight) : QRectF();
}

KZQuartzPreviewView* KZQuartzPreviewView::quartzPreviewViewOf(
    const QRectF& frame, const QString& title, const QImage& preview, QWidget* parent)
{
    return new KZQuartzPreviewView(frame, title, preview, parent);
}

void KZQuartzPreviewView::setBIsChosen(bool chosen)
{
    if (chosen == m_bIsChosen)
        return;
    m_bIsChosen = chosen;
    update();
}

void KZQuartzPreviewView::setUpMouseEnter(Block enter, Block down, Block exit)
{
    m_blkEnter = std::move(enter);
    m_blkDown = std::move(down);
    m_blkExit = std::move(exit);
}

void KZQuartzPreviewView::update(const QImage& frame)
{
    if (frame.isNull() && m_imgDynamic.isNull())
        return;
    // Copies of a QImage share a cache key until one is modified, so an equal key means the same
    // pixels without comparing them.
    if (!frame.isNull() && frame.cacheKey() == m_imgDynamic.cacheKey())
        return;
    m_imgDynamic = frame;
    // The class's using declaration keeps this overload visible; otherwise update(const QImage&)
    // would hide it.
    update();
}

void KZQuartzPreviewView::p_prepareDecoration()
{
    m_bDecorated = true;
    if (!m_rctImage.isEmpty()) {
        QPainterPath area;
        area.addRect(m_rctImage);
        m_oImageShadow = KZDropShadow::shadowOf(area, 3);
    }
    if (!m_rctTitle.isEmpty() && !m_strTitle.isEmpty()) {
        const QFont font = FontHelper::kz_fontWithName(QStringLiteral("Times New Roman"), 14);
        const QFontMetricsF metrics(font);
        const double textWidth = metrics.horizontalAdvance(m_strTitle);
        const double x = m_rctTitle.x() + (m_rctTitle.width() - textWidth) / 2;
        // addText places text by its baseline, so the ascent is added to the top of the centred
        // line.
        const double y = m_rctTitle.y() + (m_rctTitle.height() - metrics.height()) / 2 + metrics.ascent();
        m_pathTitle.addText(QPointF(x, y), font, m_strTitle);
        m_oTitleShadow = KZDropShadow::shadowOf(m_pathTitle, 2, QPointF(1, -1)); // a point right and up
    }
}

void KZQuartzPreviewView::paintEvent(QPaintEvent*)
{
    if (!m_bDecorated)
        p_prepareDecoration();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage& picture = m_imgDynamic.isNull() ? m_imgStatic : m_imgDynamic;
    if (!picture.isNull() && !m_rctImage.isEmpty()) {
        m_oImageShadow.paint(painter);
        painter.drawImage(m_rctImage, picture);
    }
    if (!m_pathTitle.isEmpty()) {
        m_oTitleShadow.paint(painter);
        painter.fillPath(m_pathTitle, Qt::white);
    }
    if (m_bIsChosen) {
        QPainterPath whole;
        whole.addRoundedRect(QRectF(rect()), 3, 3);
        painter.fillPath(whole, QColor::fromRgbF(1, 1, 0, 0.1f));
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 0, 1), 2));
        painter.setBrush(Qt::NoBrush);
        // A 2-wide pen is centred on its path, so the inset of 1 keeps the whole stroke inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 3, 3);
    }
}

void KZQuartzPreviewView::enterEvent(QEnterEvent*)
{
    if (m_bCanPreview && m_blkEnter)
        m_blkEnter(this);
}

void KZQuartzPreviewView::leaveEvent(QEvent*)
{
    if (m_bCanPreview && m_blkExit)
        m_blkExit(this);
}

void KZQuartzPreviewView::mousePressEvent(QMouseEvent* event)
{
    // Accepted for every button, so a press on the cell does not go on to the parent widget.
    event->accept();
    if (event->button() == Qt::LeftButton && m_bCanChoose && m_blkDown)
        m_blkDown(this);
}
