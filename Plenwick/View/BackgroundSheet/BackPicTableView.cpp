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
#include <QScrollArea>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <thread>

BackPicTableView::BackPicTableView(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
}

std::shared_ptr<BackgroundPictureWindowController> BackPicTableView::controller()
{
    return ControllerFunction::bgPictureController();
}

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

void BackPicTableView::adjustSelfFrame()
{
    auto sheet = controller();
    const int64_t n = sheet ? int64_t(sheet->multiSourceArray().size()) : 0;
    QScrollArea* scroll = enclosingScrollView();
    const double scrollWidth = scroll ? scroll->width() : width();
    const double scrollHeight = scroll ? scroll->height() : height();
    m_gap = float((scrollWidth - double(m_columeCount) * kCellWidth) / 2);
    m_rowCount = n / m_columeCount + (n % m_columeCount ? 1 : 0);
    const double needed = std::max(2.0 * m_gap + double(m_rowCount) * kCellHeight, scrollHeight);
    // The grid fills the scroll view's width.
    resize(scroll ? scroll->viewport()->width() : width(), int(std::ceil(needed)));
}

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
                cell->setGeometry(int(m_gap + column * kCellWidth), -kCellHeight, kCellWidth, kCellHeight);
                cell->setData(picture);
                cells.push_back(cell);
            }
            if (cell->parentWidget() != this)
                cell->setParent(this);
            cell->show();
            if (picture == sheet->selectedImageItem())
                cell->raise();
            cell->setGeometry(int(std::lround(m_gap + double(column) * kCellWidth)),
                int(std::lround(m_gap + double(row) * kCellHeight)), kCellWidth, kCellHeight);
        }
    }
    m_insertIndex = -1;
    update();
}

int64_t BackPicTableView::getSupposedInsertIndex(const QPointF& point) const
{
    auto sheet = controller();
    const int64_t count = sheet ? int64_t(sheet->multiSourceArray().size()) : 0;
    const double x = point.x() - m_gap;
    const double y = point.y() - m_gap;
    const int64_t row = int64_t(std::trunc(y / kCellHeight));
    int64_t column = int64_t(std::trunc(x / kCellWidth));
    if (int64_t(std::trunc(x)) % kCellWidth > kCellWidth / 2)
        column += 1;
    return std::clamp<int64_t>(column + row * m_columeCount, 0, count);
}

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

void BackPicTableView::deleteItemsWithIndexSet(const std::set<int64_t>& indexes)
{
    auto sheet = controller();
    if (!sheet || indexes.empty())
        return;
    auto& pictures = sheet->multiSourceArray();
    auto& cells = sheet->multiSourceViewArray();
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
    if (std::find(gone.begin(), gone.end(), sheet->selectedImageItem()) != gone.end())
        sheet->b_selectNextImageDataWhenDelete();
    std::erase_if(cells, [&](const QPointer<MultiListImageItemView>& cell) {
        return !cell || std::find(goneCells.begin(), goneCells.end(), cell.data()) != goneCells.end();
    });
    std::erase_if(
        pictures, [&](const auto& picture) { return std::find(gone.begin(), gone.end(), picture) != gone.end(); });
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
    if (uint64_t(index) > uint64_t(count))
        index = count;
    m_insertIndex = index;
    sheet->setInsertIndex(index);
    sheet->importImageDataFromFileWithSheet(paths);
}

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
    const int64_t at = std::clamp<int64_t>(target - below, 0, int64_t(pictures.size()));
    pictures.insert(pictures.begin() + at, moved.begin(), moved.end());
    reloadView();
    sheet->b_imageSourceHasChanged();
}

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
    if ((event->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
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
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    doOwnDragEndedAt(QCursor::pos(), unarchivedIndexes(mime->data(kIndexType)));
}

bool BackPicTableView::dropsRefused() const
{
    auto sheet = controller();
    QWidget* modal = QApplication::activeModalWidget();
    return (modal && modal != window()) || (sheet && sheet->isImporting());
}

void BackPicTableView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() || event->mimeData()->hasFormat(kIndexType))
        event->acceptProposedAction();
}

void BackPicTableView::dragMoveEvent(QDragMoveEvent* event)
{
    const bool own = event->mimeData()->hasFormat(kIndexType);
    if (!own && dropsRefused()) {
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
    // An own drag is finished by its source, from where it ended.
    if (event->mimeData()->hasFormat(kIndexType)) {
        event->acceptProposedAction();
        return;
    }
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    event->acceptProposedAction();
    if (!paths.isEmpty())
        addFilesToSource(paths);
}
