/*
 * Draws the bar and turns mouse input into seeks and trim changes. A press picks the action from
 * the point; moves and the release run it through seekToPointX, which updates the trims, tells the
 * delegate and repaints. Painting and hit-testing share the same y-up rectangles, flipped only for
 * drawing. A seek does not move the play head by itself: it stays at the stored current time until
 * setCurrentTime is called and the bar repaints.
 */
#include "AudioEdit/EditPlayerProgressView.h"

#include "KZ/UI/SlideshowWindowImages.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

EditPlayerProgressDelegate::~EditPlayerProgressDelegate() = default;

EditPlayerProgressView::EditPlayerProgressView(QWidget* parent)
    : QWidget(parent)
{
}

EditPlayerProgressView::~EditPlayerProgressView() = default;

// The floor of 0.1 keeps the divisions defined while the duration is still 0.
double EditPlayerProgressView::divisor() const
{
    return std::max(m_duration, 0.1);
}

QRectF EditPlayerProgressView::progressRect() const
{
    const double inset = (height() - 7) / 2.0;
    return QRectF(10, inset, width() - 20, height() - 2 * inset);
}

// In a view 220 wide the bar runs from 10 to 210; with a duration of 100 and trims at 25 and 75
// the handles span 52 to 60 and 160 to 168. With equal trims they sit side by side.
QRectF EditPlayerProgressView::trimButtonRect(bool left) const
{
    const QRectF bar = progressRect();
    if (left) {
        const double x = bar.left() + m_trimLeft / divisor() * bar.width();
        return QRectF(x - 8, 0, 8, 12);
    }
    const double x = bar.left() + m_trimRight / divisor() * bar.width();
    return QRectF(x, 0, 8, 12);
}

double EditPlayerProgressView::currentTimeRate() const
{
    return m_currentTime / divisor();
}

double EditPlayerProgressView::timeAtPointX(double x) const
{
    const QRectF bar = progressRect();
    const double t = bar.width() > 0 ? (x - bar.left()) / bar.width() * m_duration : 0;
    return std::max(std::min(t, m_duration), 0.0);
}

void EditPlayerProgressView::seekToPointX(float x, int action)
{
    const double t = timeAtPointX(x);
    switch (action) {
    case ActionSeek:
        if (m_delegate)
            m_delegate->seek(t, this);
        break;
    case ActionTrimRight:
        // Each trim stops at the other: with the start at 25, dragging the end to 10 leaves it at
        // 25.
        m_trimRight = std::max(t, m_trimLeft);
        if (m_delegate)
            m_delegate->trimSeek(int64_t(m_trimRight), this);
        break;
    case ActionTrimLeft:
        m_trimLeft = std::min(t, m_trimRight);
        if (m_delegate)
            m_delegate->trimSeek(int64_t(m_trimLeft), this);
        break;
    default:
        break;
    }
    update();
}

int EditPlayerProgressView::actionAtPoint(const QPointF& p) const
{
    // The handles are tested before the bar, so they win where a low view makes them overlap it.
    if (trimButtonRect(true).contains(p))
        return ActionTrimLeft;
    if (trimButtonRect(false).contains(p))
        return ActionTrimRight;
    if (progressRect().contains(p))
        return ActionSeek;
    return ActionNone;
}

QPointF EditPlayerProgressView::upPoint(const QPointF& p) const
{
    return QPointF(p.x(), height() - p.y());
}

QRectF EditPlayerProgressView::toWidget(const QRectF& r) const
{
    // In a view 31 high, a rectangle at y 0 with height 12 lands at y 19.
    return QRectF(r.x(), height() - r.y() - r.height(), r.width(), r.height());
}

void EditPlayerProgressView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_disabled)
        return;
    m_lastPoint = upPoint(event->position());
    // The action is fixed for the whole drag, so a handle pulled across the bar does not turn into
    // a seek.
    m_action = actionAtPoint(m_lastPoint);
    m_tracking = true;
}

void EditPlayerProgressView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_tracking)
        return;
    m_lastPoint = upPoint(event->position());
    seekToPointX(float(m_lastPoint.x()), m_action);
}

void EditPlayerProgressView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_tracking)
        return;
    m_tracking = false;
    // A plain click seeks when the button comes up.
    seekToPointX(float(m_lastPoint.x()), m_action);
}

void EditPlayerProgressView::drawSegment(
    QPainter& p, const QRectF& r, double from, double to, const QColor& colour) const
{
    p.save();
    // Clipping to the whole track rounds a segment only where it reaches the track's ends.
    QPainterPath clip;
    clip.addRoundedRect(r, 3, 3);
    p.setClipPath(clip);
    const QRectF segment(r.left() + r.width() * from, r.top(), r.width() * (to - from), r.height());
    QColor faint = colour;
    faint.setAlphaF(0.9 * colour.alphaF());
    QLinearGradient gradient(0, r.bottom(), 0, r.top());
    gradient.setColorAt(0, faint);
    gradient.setColorAt(0.5, colour);
    gradient.setColorAt(1, faint);
    p.fillRect(segment.normalized(), gradient);
    p.restore();
}

void EditPlayerProgressView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = toWidget(progressRect());
    const double d = divisor();
    // Later layers cover earlier ones: track, played part, kept range, handles, play head.
    drawSegment(p, bar, 0, 1, QColor::fromRgbF(0.1, 0.1, 0.1, 1));
    drawSegment(p, bar, 0, currentTimeRate(), QColor(80, 150, 220));
    drawSegment(p, bar, m_trimLeft / d, m_trimRight / d, QColor(0, 250, 40));
    if (m_duration > 1) {
        p.drawImage(toWidget(trimButtonRect(true)), SlideshowWindowImages::image(QStringLiteral("player_trim_left")));
        p.drawImage(toWidget(trimButtonRect(false)), SlideshowWindowImages::image(QStringLiteral("player_trim_right")));
    }
    const QPointF head(bar.left() + bar.width() * currentTimeRate(), bar.center().y());
    p.drawImage(QRectF(head.x() - 5, head.y() - 5, 10, 10),
        SlideshowWindowImages::image(QStringLiteral("player_progress_point")));
}
