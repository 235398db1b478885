/*
 * Paints the title strip and keeps it in step with its window. An event filter on the window
 * resizes the strip, or asks for a repaint when the title changes; painting then fills the
 * gradient and, if allowed, draws the title. The title is drawn twice: first in the shadow colour
 * into a separate picture, which is blurred and placed at an offset, then in the foreground colour
 * on top.
 */
#include "AppTheme/WndTitleBackView.h"

#include "AppExtention/Function/FontHelper.h"
#include "AppTheme/ThemeExtention.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Three box passes approximate a Gaussian blur of the alpha channel.
void blurAlpha(QImage& image, double radius)
{
    // A radius of 3 gives r = 2, so each pass averages 5 neighbouring pixels. The minimum of 1
    // keeps a pass from averaging over a single pixel.
    const int r = std::max(1, int(std::lround(radius / 2)));
    const int w = image.width();
    const int h = image.height();
    std::vector<int> line;
    auto pass = [&](bool horizontal) {
        const int count = horizontal ? w : h;
        const int lines = horizontal ? h : w;
        line.resize(size_t(count));
        for (int l = 0; l < lines; ++l) {
            // The cast to QRgb needs an image with 32 bits per pixel, as drawTitle() makes.
            auto pixel = [&](int i) -> QRgb& {
                return horizontal ? reinterpret_cast<QRgb*>(image.scanLine(l))[i]
                                  : reinterpret_cast<QRgb*>(image.scanLine(i))[l];
            };
            // The alphas are copied first because the loop below overwrites pixels that later sums
            // still need.
            for (int i = 0; i < count; ++i)
                line[size_t(i)] = qAlpha(pixel(i));
            for (int i = 0; i < count; ++i) {
                int sum = 0;
                for (int k = -r; k <= r; ++k)
                    sum += (i + k >= 0 && i + k < count) ? line[size_t(i + k)] : 0;
                const int alpha = sum / (2 * r + 1);
                const QRgb old = pixel(i);
                // Premultiplied: the colour shrinks with the alpha.
                const int a0 = qAlpha(old);
                pixel(i) = a0 > 0
                    ? qRgba(qRed(old) * alpha / a0, qGreen(old) * alpha / a0, qBlue(old) * alpha / a0, alpha)
                    : qRgba(0, 0, 0, 0);
            }
        }
    };
    for (int n = 0; n < 3; ++n) {
        pass(true);
        pass(false);
    }
}

} // namespace

WndTitleBackView::WndTitleBackView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
{
    setGeometry(frame);
    // The strip ignores the mouse, so clicks reach whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_dicFont.foreground = QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f);
    m_dicFont.font = FontHelper::kz_fontWithName(QStringLiteral("Lucida Grande"), 13);
    m_dicFont.shadowOffset = QPointF(0.5, 0.5);
    m_dicFont.shadowBlurRadius = 3.0;
    m_dicFont.shadowColor = QColor::fromRgbF(0.03f, 0.03f, 0.03f, 1.0f);
}

WndTitleBackView::~WndTitleBackView() = default;

void WndTitleBackView::followWindowWidth(QWidget* window)
{
    // The window must be the view's parent, as eventFilter() acts on no other object;
    // ThemeExtention::changeTitleBarTheme() sets the parent first.
    if (window)
        window->installEventFilter(this);
}

bool WndTitleBackView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(0, 0, parentWidget()->width(), height());
        else if (event->type() == QEvent::WindowTitleChange)
            update();
    }
    // The event is only observed; the base class lets it go on to the window.
    return QWidget::eventFilter(watched, event);
}

void WndTitleBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRect(painter);
}

void WndTitleBackView::drawRect(QPainter& painter)
{
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1.0f));
    gradient.setColorAt(1, QColor::fromRgbF(0.25f, 0.25f, 0.25f, 1.0f));
    painter.fillRect(rect(), gradient);
    if (windowBackgoundDrawWindowTitle())
        drawTitle(painter);
}

void WndTitleBackView::drawTitle(QPainter& painter)
{
    const QString title = window()->windowTitle();
    if (title.isEmpty())
        return;
    // A title wider than the view gets a negative left edge below, so it runs off both sides
    // equally.
    const QFontMetricsF metrics(m_dicFont.font);
    const QSizeF size = metrics.size(Qt::TextSingleLine, title);
    // Centred across the view and within its top 25 pixels, whatever its height.
    const QRectF box(
        QPointF((width() - size.width()) / 2, (ThemeExtention::kTitleBarHeight - size.height()) / 2), size);

    // With a blur radius of 3 the margin is 5. It is subtracted again when the picture is placed,
    // so it does not shift the shadow.
    const int margin = int(std::ceil(m_dicFont.shadowBlurRadius)) + 2;
    QImage shadow(QSize(int(std::ceil(size.width())) + 2 * margin, int(std::ceil(size.height())) + 2 * margin),
        QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // This painter ends with its block, before the blur works on the pixels directly.
        QPainter text(&shadow);
        text.setFont(m_dicFont.font);
        text.setPen(m_dicFont.shadowColor);
        text.drawText(QRectF(QPointF(margin, margin), size), Qt::AlignCenter | Qt::TextSingleLine, title);
    }
    blurAlpha(shadow, m_dicFont.shadowBlurRadius);
    painter.save();
    // The stored y points up and the painter's points down, so (0.5, 0.5) becomes (0.5, -0.5):
    // right and up.
    const QPointF offset(m_dicFont.shadowOffset.x(), -m_dicFont.shadowOffset.y());
    painter.drawImage(box.topLeft() + offset - QPointF(margin, margin), shadow);
    painter.setFont(m_dicFont.font);
    painter.setPen(m_dicFont.foreground);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, title);
    painter.restore();
}

bool WndTitleBackView::windowBackgoundDrawWindowTitle() const
{
    return ThemeExtention::windowBackgoundDrawWindowTitle(window());
}
