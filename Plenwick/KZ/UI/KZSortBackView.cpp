/*
 * Turns pointer positions over a grid of cells into an insertion place, and reports presses and
 * drops through callbacks. While a drag is over the view, draggingUpdated stores a row, a gap and
 * the column count; paintEvent draws the bar from the row and gap, and performDragOperation
 * combines all three into one index. A drop therefore needs an earlier update, and draggingEnded
 * must come after it because it clears the row and gap. Qt's drag events and direct calls go
 * through the same methods.
 */
#include "KZ/UI/KZSortBackView.h"

#include "KZ/UI/KZSortThumbView.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

const QString SortBackInsidePboardType = QStringLiteral("SortBackInsidePboardType");

namespace {

// The grid's type travels as a MIME format of the same name.
QStringList typesOf(const QMimeData* data)
{
    return data ? data->formats() : QStringList();
}

} // namespace

KZSortBackView::KZSortBackView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

KZSortBackView::~KZSortBackView() = default;

int64_t KZSortBackView::columnsOf(float width, float ratio)
{
    // Written as a negation so that NaN is refused along with zero and negatives, before the
    // division.
    if (!(ratio > 0))
        return 1;
    // One gap of 5r comes off before dividing by the pitch, since n columns need n + 1 gaps: 640
    // wide at zoom 1 gives 635 / 125, so 5.
    const float columns = std::floor((width - 5.0f * ratio) / (125.0f * ratio));
    return columns >= 1 ? int64_t(columns) : 1;
}

void KZSortBackView::setUpMouseDown(MouseBlock down, MouseBlock drag, MouseBlock up, DropBlock drop)
{
    m_blkDown = std::move(down);
    m_blkDrag = std::move(drag);
    m_blkUp = std::move(up);
    m_blkDrop = std::move(drop);
}

void KZSortBackView::setRctDrag(const QRectF& rect)
{
    if (rect == m_rctDrag)
        return;
    m_rctDrag = rect;
    update();
}

void KZSortBackView::setIDropIndexX(int64_t index)
{
    if (index == m_iDropIndexX)
        return;
    m_iDropIndexX = index;
    update();
}

void KZSortBackView::setIDropIndexY(int64_t index)
{
    if (index == m_iDropIndexY)
        return;
    m_iDropIndexY = index;
    update();
}

QList<KZSortThumbView*> KZSortBackView::cells() const
{
    return findChildren<KZSortThumbView*>(Qt::FindDirectChildrenOnly);
}

bool KZSortBackView::draggingEntered(const QStringList& types, const QPointF& location)
{
    return draggingUpdated(types, location);
}

bool KZSortBackView::draggingUpdated(const QStringList& types, const QPointF& location)
{
    if (!types.contains(SortBackInsidePboardType))
        return false;
    const float r = m_dRatio;
    const float width = float(this->width());
    const int64_t n = cells().size();
    const int64_t columns = columnsOf(width, r);
    m_iDropMode = columns;
    const int64_t rows = (n + columns - 1) / columns;
    // With 7 cells in 3 columns there are 3 rows and the last holds 1; a full last row counts as
    // columns, not 0.
    const int64_t lastRowCount = n == 0 ? 0 : (n % columns == 0 ? columns : n % columns);
    // Rows count from the top, which is y = 0 here.
    const float distance = std::max(1.0f, float(location.y()));
    // The distance is at least 1, so rows start at 1; an empty grid has no rows and gives 0.
    const int64_t row = std::min<int64_t>(rows, int64_t(std::ceil(distance / (95.0f * r))));
    // The gap changes at a cell's middle: at zoom 1 the first cell spans 5 to 125, and x = 64
    // gives gap 0 while x = 65 gives 1.
    int64_t gap = int64_t(std::floor((float(location.x()) + 60.0f * r) / (125.0f * r)));
    gap = std::clamp<int64_t>(gap, 0, row == rows ? lastRowCount : columns);
    setIDropIndexY(row);
    setIDropIndexX(gap);
    return true;
}

bool KZSortBackView::performDragOperation(const QStringList& types)
{
    if (!types.contains(SortBackInsidePboardType))
        return false;
    const int64_t n = cells().size();
    // In 3 columns, row 2 and gap 1 give 3 + 1 = 4. An empty grid's row 0 makes this negative,
    // which the clamp turns into 0.
    const int64_t index = (m_iDropIndexY - 1) * m_iDropMode + m_iDropIndexX;
    p_mouseDropAt(std::clamp<int64_t>(index, 0, n));
    return true;
}

void KZSortBackView::draggingExited()
{
    setIDropIndexX(-1);
    setIDropIndexY(-1);
}

void KZSortBackView::draggingEnded()
{
    setIDropIndexX(-1);
    setIDropIndexY(-1);
}

void KZSortBackView::p_mouseDropAt(int64_t index)
{
    if (m_blkDrop)
        m_blkDrop(this, index);
}

void KZSortBackView::p_mouseDown(QMouseEvent* event)
{
    if (m_blkDown)
        m_blkDown(this, event);
}

void KZSortBackView::p_mouseDrag(QMouseEvent* event)
{
    if (m_blkDrag)
        m_blkDrag(this, event);
}

void KZSortBackView::p_mouseUp(QMouseEvent* event)
{
    if (m_blkUp)
        m_blkUp(this, event);
}

void KZSortBackView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    p_mouseDown(event);
}

void KZSortBackView::mouseMoveEvent(QMouseEvent* event)
{
    // button() is NoButton during a move, so the held buttons are tested instead.
    if (!(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    p_mouseDrag(event);
}

void KZSortBackView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    p_mouseUp(event);
}

void KZSortBackView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // isNull needs both sides to be zero, so a band with only one zero side is still drawn.
    if (!m_rctDrag.isNull()) {
        painter.setPen(QPen(Qt::yellow, 2.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_rctDrag);
    }
    if (m_iDropIndexX >= 0 && m_iDropIndexY >= 0) {
        const float r = m_dRatio;
        const float w = float(width());
        const float h = float(height());
        // Half a gap in from the start of the column pitch, so the bar stands in the middle of the
        // gap.
        const float x = std::clamp(2.5f * r + 125.0f * r * float(m_iDropIndexX), 1.0f, std::max(1.0f, w - 1));
        // The bar's lower edge, measured upwards from the bottom, then turned into a top.
        const float bottomUp
            = std::clamp(h - (2.5f * r + 95.0f * r * float(m_iDropIndexY)), 1.0f, std::max(1.0f, h - 1));
        const float barHeight = 95.0f * r;
        // At zoom 1, height 300 and row 1, the lower edge is 202.5 up and the top is 300 - 202.5 -
        // 95 = 2.5.
        painter.fillRect(QRectF(x, h - bottomUp - barHeight, 2, barHeight), Qt::green);
    }
}

void KZSortBackView::dragEnterEvent(QDragEnterEvent* event)
{
    if (draggingEntered(typesOf(event->mimeData()), event->position())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KZSortBackView::dragMoveEvent(QDragMoveEvent* event)
{
    if (draggingUpdated(typesOf(event->mimeData()), event->position())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void KZSortBackView::dragLeaveEvent(QDragLeaveEvent*)
{
    draggingExited();
}

void KZSortBackView::dropEvent(QDropEvent* event)
{
    if (performDragOperation(typesOf(event->mimeData()))) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // Qt sends no leave event after a drop, so the bar is cleared here, whether or not the drop
    // was taken.
    draggingEnded();
}
