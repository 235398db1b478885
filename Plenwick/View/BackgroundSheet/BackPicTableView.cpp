/*
 * Lays out the controller's pictures as a grid of cells and lets the user reorder, delete and add
 * them by dragging. Changes edit the controller's arrays first, then call reloadView to place the
 * cells, then tell the controller. A drag of the grid's own runs inside startDrag: its events only
 * move the marker and record the drop point, and the reorder or deletion follows once the drag has
 * ended. Dropped files go to the controller's import instead. m_insertIndex is the marker's place,
 * -1 for none.
 */
#include "View/BackgroundSheet/BackPicTableView.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/MultiListImageItemView.h"

#include "Core/KeyedArchive.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

// One hook shared by all grids; while it is empty, drags run through QDrag::exec.
BackPicTableView::DragRunner& dragRunnerHook()
{
    static BackPicTableView::DragRunner hook;
    return hook;
}

} // namespace

void BackPicTableView::setDragRunner(DragRunner runner)
{
    dragRunnerHook() = std::move(runner);
}

QPixmap BackPicTableView::disappearingItemCursor()
{
    // An arrow whose tip is the middle (where a drag cursor's hot spot is) over a small puff of
    // smoke: what is let go here goes up in smoke.
    static const QImage picture = [] {
        QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(60, 60, 60), 1));
        painter.setBrush(QColor(235, 235, 235));
        for (const auto& [x, y, r] : { std::tuple { 7.0, 24.0, 4.0 }, { 12.0, 21.0, 4.5 }, { 12.0, 27.0, 3.5 },
                 { 4.0, 28.0, 3.0 } })
            painter.drawEllipse(QPointF(x, y), r, r);
        QPainterPath arrow;
        arrow.moveTo(16, 16);
        arrow.lineTo(16, 29);
        arrow.lineTo(19, 26);
        arrow.lineTo(21.5, 31);
        arrow.lineTo(23.5, 30);
        arrow.lineTo(21, 25);
        arrow.lineTo(25, 25);
        arrow.closeSubpath();
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawPath(arrow);
        return image;
    }();
    return QPixmap::fromImage(picture);
}

BackPicTableView::BackPicTableView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
}

// Looked up anew on each call and possibly null, so the methods here test it before use.
std::shared_ptr<BackgroundPictureWindowController> BackPicTableView::controller()
{
    return ControllerFunction::bgPictureController();
}

// Climbs the whole parent chain, since a scroll area's content is a child of its viewport and not
// of the area itself.
QScrollArea* BackPicTableView::enclosingScrollView() const
{
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        if (auto* scroll = qobject_cast<QScrollArea*>(up))
            return scroll;
    }
    return nullptr;
}

void BackPicTableView::setInsertIndex(int64_t index)
{
    m_insertIndex = index;
    update();
}

// Works out the margin and the row count that reloadView, the hit test and the marker rely on, so
// it must run after the number of pictures or the scroll view's size changes.
void BackPicTableView::adjustSelfFrame()
{
    auto sheet = controller();
    const int64_t n = sheet ? int64_t(sheet->multiSourceArray().size()) : 0;
    QScrollArea* scroll = enclosingScrollView();
    const double scrollWidth = scroll ? scroll->width() : width();
    const double scrollHeight = scroll ? scroll->height() : height();
    // What the columns leave over is split between left and right, and the same gap is used above
    // and below the rows.
    m_gap = float((scrollWidth - double(m_columeCount) * kCellWidth) / 2);
    // Rounds up: 7 pictures in 3 columns need 2 full rows and 1 more.
    m_rowCount = n / m_columeCount + (n % m_columeCount ? 1 : 0);
    // At least the scroll view's height, so that the empty space under a few rows still belongs to
    // the grid and takes drops.
    const double needed = std::max(2.0 * m_gap + double(m_rowCount) * kCellHeight, scrollHeight);
    // The grid fills the scroll view's width.
    resize(scroll ? scroll->viewport()->width() : width(), int(std::ceil(needed)));
}

// Gives each picture a cell and each cell its slot, in array order. Cells whose picture has gone
// are not removed here; whoever takes out a picture must drop its cell first, as
// deleteItemsWithIndexSet does.
void BackPicTableView::reloadView()
{
    adjustSelfFrame();
    auto sheet = controller();
    if (sheet) {
        auto& pictures = sheet->multiSourceArray();
        auto& cells = sheet->multiSourceViewArray();
        for (size_t i = 0; i < pictures.size(); ++i) {
            const auto& picture = pictures[i];
            const int64_t column = int64_t(i) % m_columeCount;
            const int64_t row = int64_t(i) / m_columeCount;
            MultiListImageItemView* cell = sheet->b_findImageDataViewWithData(picture);
            if (!cell) {
                cell = new MultiListImageItemView(this);
                // A new cell starts just above the grid in its own column, so in a visible grid it
                // slides down into its slot.
                cell->setGeometry(int(m_gap + column * kCellWidth), -kCellHeight, kCellWidth, kCellHeight);
                cell->setData(picture);
                cells.push_back(cell);
            }
            if (cell->parentWidget() != this)
                cell->setParent(this);
            // Needed for new cells and after setParent, which hides a widget.
            cell->show();
            // Keeps the selected cell above the others while they slide past each other.
            if (picture == sheet->selectedImageItem())
                cell->raise();
            placeCell(cell,
                QRect(int(std::lround(m_gap + double(column) * kCellWidth)),
                    int(std::lround(m_gap + double(row) * kCellHeight)), kCellWidth, kCellHeight));
        }
    }
    m_insertIndex = -1;
    update();
}

// Each cell owns at most one animation, found again by its name and reused.
void BackPicTableView::placeCell(QWidget* cell, const QRect& slot)
{
    auto* slide = cell->findChild<QPropertyAnimation*>(QStringLiteral("slide"), Qt::FindDirectChildrenOnly);
    // Stopped before anything else, or a slide still running would go on moving the cell away from
    // the slot set below.
    if (slide)
        slide->stop();
    if (!isVisible() || cell->geometry() == slot) {
        cell->setGeometry(slot);
        return;
    }
    if (!slide) {
        slide = new QPropertyAnimation(cell, "geometry", cell);
        slide->setObjectName(QStringLiteral("slide"));
        slide->setDuration(kSlideMilliseconds);
        slide->setEasingCurve(QEasingCurve::OutCubic);
    }
    // Starts from where the cell is now, so a slide redirected halfway goes on without a jump.
    slide->setStartValue(cell->geometry());
    slide->setEndValue(slot);
    slide->start();
}

// Turns a point in the grid into the index before which something would be inserted; the picture
// count means at the end.
int64_t BackPicTableView::getSupposedInsertIndex(const QPointF& point) const
{
    auto sheet = controller();
    const int64_t count = sheet ? int64_t(sheet->multiSourceArray().size()) : 0;
    const double x = point.x() - m_gap;
    const double y = point.y() - m_gap;
    const int64_t row = int64_t(std::trunc(y / kCellHeight));
    int64_t column = int64_t(std::trunc(x / kCellWidth));
    // Past the middle of a cell the place after it is meant. If cells were 100 wide, x 260 would
    // be column 2 with 60 over, giving 3. In a grid of 3 columns that is the first place of the
    // next row, the same index.
    if (int64_t(std::trunc(x)) % kCellWidth > kCellWidth / 2)
        column += 1;
    // Points in the margins or beyond the last picture fall back to the nearest valid place.
    return std::clamp<int64_t>(column + row * m_columeCount, 0, count);
}

// Compares by identity, not by content, and is empty when nothing is selected.
std::set<int64_t> BackPicTableView::getSelectedIndexset() const
{
    std::set<int64_t> indexes;
    auto sheet = controller();
    if (!sheet || !sheet->selectedImageItem())
        return indexes;
    const auto& pictures = sheet->multiSourceArray();
    for (size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i] == sheet->selectedImageItem())
            indexes.insert(int64_t(i));
    }
    return indexes;
}

void BackPicTableView::deleteSelectedItems()
{
    deleteItemsWithIndexSet(getSelectedIndexset());
}

// Removes pictures and their cells together. Indexes out of range are skipped, and an empty set
// changes nothing.
void BackPicTableView::deleteItemsWithIndexSet(const std::set<int64_t>& indexes)
{
    auto sheet = controller();
    if (!sheet || indexes.empty())
        return;
    auto& pictures = sheet->multiSourceArray();
    auto& cells = sheet->multiSourceViewArray();
    // Collected while the indexes still fit the array; the erasing below goes by identity, so
    // shifting positions do not matter.
    std::vector<std::shared_ptr<BackPictureItem>> gone;
    std::vector<MultiListImageItemView*> goneCells;
    for (int64_t index : indexes) {
        if (index < 0 || index >= int64_t(pictures.size()))
            continue;
        gone.push_back(pictures[size_t(index)]);
        if (MultiListImageItemView* cell = sheet->b_findImageDataViewWithData(pictures[size_t(index)])) {
            cell->hide();
            cell->setParent(nullptr);
            goneCells.push_back(cell);
        }
    }
    // Moves the selection on while the pictures are still in the array, since after the erasing
    // their place would be unknown.
    if (std::find(gone.begin(), gone.end(), sheet->selectedImageItem()) != gone.end())
        sheet->b_selectNextImageDataWhenDelete();
    // Takes out the cells of this deletion and also entries whose widget has already been
    // destroyed.
    std::erase_if(cells, [&](const QPointer<MultiListImageItemView>& cell) {
        return !cell || std::find(goneCells.begin(), goneCells.end(), cell.data()) != goneCells.end();
    });
    std::erase_if(
        pictures, [&](const auto& picture) { return std::find(gone.begin(), gone.end(), picture) != gone.end(); });
    // Without a parent nobody else would free these cells; deleteLater keeps them alive until
    // control is back in the event loop.
    for (MultiListImageItemView* cell : goneCells)
        cell->deleteLater();
    m_insertIndex = -1;
    reloadView();
    sheet->b_imageSourceHasChanged();
}

void BackPicTableView::addFilesToSource(const QStringList& paths)
{
    auto sheet = controller();
    if (!sheet)
        return;
    const int64_t count = int64_t(sheet->multiSourceArray().size());
    // Read as unsigned, no marker (-1) lies past the end too: such a drop appends.
    int64_t index = m_insertIndex;
    // With 5 pictures, a marker at 2 stays 2, while -1 turns into a huge unsigned number and so
    // becomes 5.
    if (uint64_t(index) > uint64_t(count))
        index = count;
    m_insertIndex = index;
    sheet->setInsertIndex(index);
    sheet->importImageDataFromFileWithSheet(paths);
}

// Finishes a drag that was dropped on the grid or its scroll view. A point outside the scroll
// view's rectangle deletes instead; without a scroll view each point counts as inside.
void BackPicTableView::doOwnDragEndedAt(const QPoint& globalPoint, const std::set<int64_t>& indexes)
{
    auto sheet = controller();
    QScrollArea* scroll = enclosingScrollView();
    if (!sheet)
        return;
    const bool inside = !scroll || scroll->rect().contains(scroll->mapFromGlobal(globalPoint));
    if (!inside) {
        deleteItemsWithIndexSet(indexes);
        return;
    }
    // Taken before the pictures are removed, so it counts places in the full array.
    const int64_t target = getSupposedInsertIndex(mapFromGlobal(globalPoint));
    auto& pictures = sheet->multiSourceArray();
    std::vector<std::shared_ptr<BackPictureItem>> moved;
    int64_t below = 0;
    for (int64_t index : indexes) {
        if (index < 0 || index >= int64_t(pictures.size()))
            continue;
        moved.push_back(pictures[size_t(index)]);
        if (index < target)
            ++below;
    }
    std::erase_if(
        pictures, [&](const auto& picture) { return std::find(moved.begin(), moved.end(), picture) != moved.end(); });
    // Each moved picture that stood before the target shifts it down by one. Moving index 1 of A B
    // C D E to target 4 leaves A C D E and inserts at 3, giving A C D B E.
    const int64_t at = std::clamp<int64_t>(target - below, 0, int64_t(pictures.size()));
    pictures.insert(pictures.begin() + at, moved.begin(), moved.end());
    reloadView();
    sheet->b_imageSourceHasChanged();
}

// Writes the indexes as a list in ascending order, the order in which the set is walked;
// unarchivedIndexes reads the same form.
QByteArray BackPicTableView::archivedIndexes(const std::set<int64_t>& indexes)
{
    pf::ValueArray list;
    for (int64_t index : indexes)
        list.push_back(pf::Value(int64_t(index)));
    return pf::KeyedArchiver::archivedData(pf::Value(list));
}

std::set<int64_t> BackPicTableView::unarchivedIndexes(const QByteArray& data)
{
    std::set<int64_t> indexes;
    const pf::Value root = pf::KeyedUnarchiver::unarchivedValue(data);
    for (const pf::Value& value : root.toArray())
        indexes.insert(value.toInt64());
    return indexes;
}

void BackPicTableView::paintEvent(QPaintEvent*)
{
    if (m_insertIndex == -1)
        return;
    QPainter painter(this);
    // The marker is the left edge of the slot at the index, so index 6 in 3 columns is drawn at
    // the start of the third row, not at the end of the second.
    const double x = m_gap + double(m_insertIndex % m_columeCount) * kCellWidth;
    const double y = m_gap + double(m_insertIndex / m_columeCount) * kCellHeight;
    painter.setPen(QPen(Qt::green, 3));
    painter.drawLine(QPointF(x, y), QPointF(x, y + kCellHeight));
}

void BackPicTableView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    m_pressInCell = false;
    auto sheet = controller();
    if (!sheet || event->button() != Qt::LeftButton)
        return;
    for (const auto& cell : sheet->multiSourceViewArray()) {
        // The cell's content frame is tested against a point in grid coordinates, so a press in
        // the gaps between contents starts no drag.
        if (cell && cell->parentWidget() == this && cell->contentFrame().contains(event->position())) {
            m_pressInCell = true;
            m_pressPoint = event->position().toPoint();
            return;
        }
    }
}

void BackPicTableView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressInCell || !(event->buttons() & Qt::LeftButton))
        return;
    // A shorter movement still counts as a click.
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared first, so that one press starts at most one drag.
    m_pressInCell = false;
    startDrag();
}

void BackPicTableView::mouseReleaseEvent(QMouseEvent*)
{
    m_pressInCell = false;
    setInsertIndex(-1);
}

void BackPicTableView::startDrag()
{
    auto sheet = controller();
    // Kept from before the drag and used for the reorder or deletion after it.
    const std::set<int64_t> indexes = getSelectedIndexset();
    if (!sheet || indexes.empty())
        return;
    auto* mime = new QMimeData;
    mime->setData(kIndexType, archivedIndexes(indexes));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    const auto& picture = sheet->multiSourceArray()[size_t(*indexes.begin())];
    if (!picture->draggedImage().isNull()) {
        drag->setPixmap(QPixmap::fromImage(picture->draggedImage()));
        drag->setHotSpot(QPoint(kCellWidth / 2, kCellHeight / 2));
    }
    // Only the grid and its scroll view take the drag; anywhere else the pointer tells that
    // letting go there deletes the photo.
    drag->setDragCursor(disappearingItemCursor(), Qt::IgnoreAction);

    // The drag runs its own event loop, in which the grid or the scroll view may be destroyed;
    // both are tested before being touched again.
    QPointer<BackPicTableView> self(this);
    QPointer<QScrollArea> scroll = enclosingScrollView();
    const bool scrollTookDrops = scroll && scroll->acceptDrops();
    if (scroll) {
        scroll->setAcceptDrops(true);
        // Lets a drop beside the grid but still on the scroll view count as a reorder. The filter
        // and the accept flag are put back after the drag.
        scroll->installEventFilter(this);
    }
    // Set before the drag runs, because its events arrive during the call below and are recognised
    // by this flag.
    m_ownDragRunning = true;
    m_ownDropPoint.reset();
    if (const auto& runner = dragRunnerHook()) {
        runner(drag);
        // As Qt does with a drag it ran.
        drag->deleteLater();
    } else {
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    }
    if (!self)
        return;
    m_ownDragRunning = false;
    if (scroll) {
        scroll->removeEventFilter(this);
        scroll->setAcceptDrops(scrollTookDrops);
    }
    setInsertIndex(-1);
    // Where the drag ended is what its own events told: dropped on the grid or its scroll view,
    // a reorder at that point; let go anywhere else, a deletion. The pointer's position after
    // the drag is not asked, since not every platform keeps it.
    if (m_ownDropPoint)
        doOwnDragEndedAt(*m_ownDropPoint, indexes);
    else
        deleteItemsWithIndexSet(indexes);
}

// The format alone could also come from another grid; the flag tells that the drag is this one's.
bool BackPicTableView::isOwnDrag(const QDropEvent* event) const
{
    return m_ownDragRunning && event->mimeData() && event->mimeData()->hasFormat(kIndexType);
}

void BackPicTableView::ownDragMovedTo(QDragMoveEvent* event, const QPointF& point)
{
    setInsertIndex(getSupposedInsertIndex(point));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Only notes the place; the pictures are rearranged by startDrag after the drag has returned.
void BackPicTableView::ownDragDroppedAt(QDropEvent* event, const QPoint& globalPoint)
{
    m_ownDropPoint = globalPoint;
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Handles the grid's own drag over the scroll view's remaining area. Other events, and drags from
// elsewhere, go on to the scroll view.
bool BackPicTableView::eventFilter(QObject* watched, QEvent* event)
{
    QScrollArea* scroll = enclosingScrollView();
    if (!m_ownDragRunning || !scroll || watched != scroll)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases.
        auto* move = static_cast<QDragMoveEvent*>(event);
        if (!isOwnDrag(move))
            break;
        // The scroll view's point is mapped into the scrolled grid, where the insert index is
        // worked out.
        ownDragMovedTo(move, mapFrom(scroll, move->position()));
        return true;
    }
    case QEvent::DragLeave:
        setInsertIndex(-1);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!isOwnDrag(drop))
            break;
        ownDragDroppedAt(drop, scroll->mapToGlobal(drop->position().toPoint()));
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Refuses files while a modal window other than the grid's own is open or an import is running.
// The grid's own window may be modal itself.
bool BackPicTableView::dropsRefused() const
{
    auto sheet = controller();
    QWidget* modal = QApplication::activeModalWidget();
    return (modal && modal != window()) || (sheet && sheet->isImporting());
}

// File drags are accepted here without asking dropsRefused; each later move asks again, so a drag
// that entered during an import can still be taken once it ends.
void BackPicTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (isOwnDrag(event))
        ownDragMovedTo(event, event->position());
    else if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void BackPicTableView::dragMoveEvent(QDragMoveEvent* event)
{
    if (isOwnDrag(event)) {
        ownDragMovedTo(event, event->position());
        return;
    }
    if (!event->mimeData()->hasUrls() || dropsRefused()) {
        setInsertIndex(-1);
        event->ignore();
        return;
    }
    setInsertIndex(getSupposedInsertIndex(event->position()));
    event->acceptProposedAction();
}

void BackPicTableView::dragLeaveEvent(QDragLeaveEvent*)
{
    setInsertIndex(-1);
}

void BackPicTableView::dropEvent(QDropEvent* event)
{
    // An own drag is finished by its source, from where it was dropped.
    if (isOwnDrag(event)) {
        ownDragDroppedAt(event, mapToGlobal(event->position().toPoint()));
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        // Links that are not local files are skipped; a drop of nothing else imports nothing.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    if (!paths.isEmpty())
        addFilesToSource(paths);
}
