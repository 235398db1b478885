/*
 * Keeps a frame in y-up parent coordinates and derives the widget's y-down geometry from it. A
 * left press records the pointer and the frame, each move proposes the start frame shifted by the
 * whole pointer travel, and the clamped result goes through setFrame, which places the widget. A
 * filter on the parent repeats the placing when the parent is resized.
 */
#include "KZ/UI/LimitedDraggingView.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

LimitedDraggingView::LimitedDraggingView(QWidget* parent)
    : QWidget(parent)
{
    if (parent)
        parent->installEventFilter(this);
}

LimitedDraggingView::~LimitedDraggingView() = default;

void LimitedDraggingView::setFrame(const QRectF& frame)
{
    m_frame = frame;
    placeWidget();
    update();
}

// Only stores the limit: the current frame stays where it is until the next inspectNewFrame.
void LimitedDraggingView::setLimitedRect(const QRectF& rect)
{
    m_rctLimitedRect = rect;
}

// The right and top checks come last and so win over the left and bottom ones. With a limit of (0,
// 0, 100, 100), a proposed (90, -5, 30, 20) becomes (70, 0, 30, 20).
QRectF LimitedDraggingView::limitedFrame(const QRectF& proposed, const QRectF& limit)
{
    double x = std::max(proposed.x(), limit.left());
    double y = std::max(proposed.y(), limit.top());
    // QRectF's "right"/"bottom" are x + width and y + height: with y up, bottom is the top side.
    if (x + proposed.width() > limit.right())
        x = limit.right() - proposed.width();
    if (y + proposed.height() > limit.bottom())
        y = limit.bottom() - proposed.height();
    return QRectF(x, y, proposed.width(), proposed.height());
}

void LimitedDraggingView::inspectNewFrame(const QRectF& proposed)
{
    inspectNewFrame(proposed, m_rctLimitedRect);
}

// The proposed size counts only for the clamping; the view keeps the size it has.
void LimitedDraggingView::inspectNewFrame(const QRectF& proposed, const QRectF& limit)
{
    const QRectF clamped = limitedFrame(proposed, limit);
    setFrame(QRectF(clamped.topLeft(), m_frame.size()));
}

// Window coordinates stay put while the widget moves under the pointer; local ones would shift
// with each step of the drag.
QPointF LimitedDraggingView::windowPoint(const QMouseEvent* event) const
{
    const QWidget* top = window();
    const QPointF p = event->scenePosition();
    return QPointF(p.x(), top->height() - p.y());
}

QPointF LimitedDraggingView::localPoint(const QMouseEvent* event) const
{
    const QPointF p = event->position();
    return QPointF(p.x(), m_frame.height() - p.y());
}

// Maps y to height - y, so y 0 is drawn on the bottom edge.
void LimitedDraggingView::flipPainter(QPainter& painter) const
{
    painter.translate(0, m_frame.height());
    painter.scale(1, -1);
}

void LimitedDraggingView::beginMove(const QMouseEvent* event)
{
    m_moving = true;
    m_pntDragStartPoint = windowPoint(event);
    m_rctDragStartRect = m_frame;
}

void LimitedDraggingView::continueMove(const QMouseEvent* event)
{
    if (!m_moving)
        return;
    // Measured from the press, not from the last move, so travel beyond the limit is not lost: the
    // frame leaves the edge only when the pointer has come back as far.
    const QPointF delta = windowPoint(event) - m_pntDragStartPoint;
    inspectNewFrame(m_rctDragStartRect.translated(delta));
}

void LimitedDraggingView::endMove()
{
    m_moving = false;
    m_pntDragStartPoint = QPointF();
    m_rctDragStartRect = QRectF();
}

void LimitedDraggingView::mousePressEvent(QMouseEvent* event)
{
    // Asked only at the press; clearing the flag during a move does not stop it.
    if (event->button() != Qt::LeftButton || !m_bCanDragNow) {
        QWidget::mousePressEvent(event);
        return;
    }
    beginMove(event);
}

void LimitedDraggingView::mouseMoveEvent(QMouseEvent* event)
{
    continueMove(event);
}

void LimitedDraggingView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        endMove();
}

void LimitedDraggingView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::blue);
}

bool LimitedDraggingView::eventFilter(QObject* watched, QEvent* event)
{
    // The y-up frame sits at a different widget row when the superview's height changes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        placeWidget();
    return QWidget::eventFilter(watched, event);
}

void LimitedDraggingView::placeWidget()
{
    // With a parent 200 high, a frame at y 30 and 50 high lands on row 120. Without a parent the
    // frame's own top side serves as the height, which gives row 0. Rounding touches only the
    // widget, so m_frame gathers no error over a drag.
    const QWidget* parent = parentWidget();
    const double parentHeight = parent ? parent->height() : m_frame.bottom();
    const QRectF qt(m_frame.x(), parentHeight - m_frame.y() - m_frame.height(), m_frame.width(), m_frame.height());
    setGeometry(qt.toAlignedRect().isEmpty() ? QRect() : QRect(std::lround(qt.x()), std::lround(qt.y()),
                                                                 std::lround(qt.width()), std::lround(qt.height())));
}
