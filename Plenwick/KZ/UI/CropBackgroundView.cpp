/*
 * Fits the photo inside the margin and paints it with everything but the crop rectangle dimmed. A
 * resize lays the photo out again, while each paint asks the delegate for the current crop.
 * Setting an image only stores it, so makeDisplayImageRect has to run before the new photo's frame
 * is right.
 */
#include "KZ/UI/CropBackgroundView.h"

#include <QPainter>
#include <QPainterPath>

CropBackgroundViewDelegate::~CropBackgroundViewDelegate() = default;

CropBackgroundView::CropBackgroundView(QWidget* parent)
    : QWidget(parent)
{
}

CropBackgroundView::~CropBackgroundView() = default;

void CropBackgroundView::makeDisplayImageRect()
{
    if (m_displayImage.isNull() || m_displayImage.height() <= 0)
        return;
    const double a = double(m_displayImage.width()) / double(m_displayImage.height());
    const double availW = width() - 2 * kMargin;
    const double availH = height() - 2 * kMargin;
    double w;
    double h;
    // A 200 by 100 area has ratio 2, so a 3:1 photo is bound by width and a square one by height.
    if (availH > 0 && availW / availH < a) {
        w = availW;
        h = w / a;
    } else {
        h = availH;
        w = h * a;
    }
    m_displayImageFrame = QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

QRectF CropBackgroundView::getVisualCropFrame() const
{
    return m_delegate ? m_delegate->getVisualCropFrame() : QRectF();
}

QRectF CropBackgroundView::toWidget(const QRectF& rect) const
{
    return QRectF(rect.x(), height() - rect.y() - rect.height(), rect.width(), rect.height());
}

void CropBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgbF(0.17, 0.17, 0.17));
    if (m_displayImage.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF image = toWidget(m_displayImageFrame);
    p.drawImage(image, m_displayImage);
    // Under the odd-even rule the area inside both rectangles counts as outside, so the crop stays
    // undimmed.
    QPainterPath dim;
    dim.setFillRule(Qt::OddEvenFill);
    dim.addRect(image);
    dim.addRect(toWidget(getVisualCropFrame()));
    p.fillPath(dim, QColor::fromRgbF(0, 0, 0, 0.5));
}

void CropBackgroundView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must precede the delegate call, which may read the new frame.
    makeDisplayImageRect();
    if (m_delegate)
        m_delegate->cropBackgroundViewDidLayout();
}
