/*
 * Paints a capacity bar in layers: outline, groove, dark wash, coloured fill cut off at the value,
 * gloss and last the text. The setters store their value and ask for a repaint, and paintEvent
 * works the picture out again from those fields and the current size. The layers share one rounded
 * path, so the fill and the gloss follow the groove's corners.
 */
#include "View/CustomCapacityView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// The groove under the fill: darker at the bottom, as if cut into the window.
// Both pictures have the groove's rounded shape, so the outline stays visible at the corners.
void drawLevelBottom(QPainter& painter, const QRectF& rect, const QPainterPath& groove)
{
    QLinearGradient shade(rect.topLeft(), rect.bottomLeft());
    shade.setColorAt(0, QColor::fromRgbF(0.32, 0.32, 0.32));
    shade.setColorAt(1, QColor::fromRgbF(0.18, 0.18, 0.18));
    painter.fillPath(groove, shade);
}

// A faint gloss over the upper half of the bar.
void drawLevelTop(QPainter& painter, const QRectF& rect, const QPainterPath& groove)
{
    QLinearGradient gloss(rect.topLeft(), rect.center());
    gloss.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.18));
    gloss.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0.02));
    QPainterPath upper;
    upper.addRect(QRectF(rect.left(), rect.top(), rect.width(), rect.height() / 2));
    // Intersecting with the upper half keeps the gloss inside the rounded corners.
    painter.fillPath(groove.intersected(upper), gloss);
}

} // namespace

CustomCapacityView::CustomCapacityView(QWidget* parent)
    : QWidget(parent)
{
    m_gradient = {
        { 0.0, QColor::fromRgbF(1, 242 / 255.0, 7 / 255.0, 1) },
        { 0.33, QColor::fromRgbF(1, 175 / 255.0, 11 / 255.0, 1) },
        { 0.66, QColor::fromRgbF(1, 121 / 255.0, 8 / 255.0, 1) },
        { 1.0, QColor::fromRgbF(1, 0, 0, 1) },
    };
}

CustomCapacityView::~CustomCapacityView() = default;

void CustomCapacityView::setCapacityValue(float value)
{
    m_capacityValue = value;
    update();
}

void CustomCapacityView::setShowString(const QString& text)
{
    m_showString = text;
    update();
}

void CustomCapacityView::setGradient(const QGradientStops& stops)
{
    m_gradient = stops;
    update();
}

QRectF CustomCapacityView::contentRect() const
{
    return QRectF(rect()).adjusted(5, 4, -5, -4);
}

QFont CustomCapacityView::textFont()
{
    QFont font = QApplication::font();
    font.setPointSizeF(14);
    return font;
}

QColor CustomCapacityView::textColor()
{
    return QColor::fromRgbF(0.9, 0.9, 0.9, 1);
}

QSizeF CustomCapacityView::textSize(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

QSize CustomCapacityView::sizeHint() const
{
    return QSize(400, 34);
}

void CustomCapacityView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF content = contentRect();
    if (content.width() <= 0 || content.height() <= 0)
        return;

    QPainterPath path;
    // At the hinted 400 by 34 the content is 390 by 26 and this path 388 by 22, so the radius of
    // 10 makes nearly round ends.
    path.addRoundedRect(content.adjusted(1, 2, -1, -2), 10, 10);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPath(path);

    drawLevelBottom(painter, content, path);
    // The wash darkens the groove before the fill goes on, so only the empty part looks dark.
    painter.fillPath(path, QColor::fromRgbF(0, 0, 0, 0.7));

    const float value = m_capacityValue;
    // NaN and infinity are drawn as an empty bar, as are zero and negative values.
    if (std::isfinite(value) && value > 0) {
        painter.save();
        // The value moves only the clip edge: 0.5 of a content 390 wide shows the first 195. Above
        // 1 the clip reaches past the path, which is then filled whole.
        painter.setClipRect(QRectF(content.left(), content.top(), double(value) * content.width(), content.height()));
        const QRectF bounds = path.boundingRect();
        // The gradient spans the whole path whatever the value, so a colour belongs to a place on
        // the bar and the red end shows only when the bar is nearly full.
        QLinearGradient fill(bounds.left(), 0, bounds.right(), 0);
        fill.setStops(m_gradient);
        painter.fillPath(path, fill);
        painter.restore();
    }

    drawLevelTop(painter, content, path);

    if (!m_showString.isEmpty()) {
        const QFont font = textFont();
        const QSizeF size = textSize(m_showString, font);
        // At the right end, 10 from the edge, centred and one up.
        const QRectF textRect(content.right() - size.width() - 10,
            content.top() + (content.height() - size.height()) * 0.5 - 1, size.width(), size.height());
        painter.setFont(font);
        painter.setPen(textColor());
        // The rectangle is as wide as the measured text; the extra 1 keeps rounding from eliding a
        // text that just fits.
        const QString shown = QFontMetricsF(font).elidedText(m_showString, Qt::ElideMiddle, textRect.width() + 1);
        painter.drawText(textRect, Qt::AlignCenter, shown);
    }
}
