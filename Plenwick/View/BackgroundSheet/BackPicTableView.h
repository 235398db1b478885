// The photo grid of the background slideshow: one cell per photo of the sheet's list, in rows
// of six centred across the scroll view. A click selects a photo; dragging a photo moves it to
// the slot under the pointer, or deletes it when dropped outside the scroll view; image files
// dropped on the grid are imported at the slot under the pointer. The list, the cells and the
// selection are the sheet's.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <set>

class BackgroundPictureWindowController;
class QDrag;
class QScrollArea;

class BackPicTableView : public QWidget {
    Q_OBJECT

public:
    static constexpr const char* kIndexType = "private.BackPicMediaIndexType";
    static constexpr int kCellWidth = 100;
    static constexpr int kCellHeight = 90;
    // How long a cell takes to slide into its slot.
    static constexpr int kSlideMilliseconds = 200;

    // Runs a drag in place of QDrag::exec (tests stand in for the platform's drag loop); none
    // runs the real one.
    using DragRunner = std::function<Qt::DropAction(QDrag* drag)>;
    static void setDragRunner(DragRunner runner);
    // What the pointer shows while a dragged photo is over no place that takes it: dropped
    // there, the photo disappears.
    static QPixmap disappearingItemCursor();

    explicit BackPicTableView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }
    int64_t columeCount() const { return m_columeCount; }
    void setColumeCount(int64_t count) { m_columeCount = std::max<int64_t>(1, count); }
    int64_t rowCount() const { return m_rowCount; }
    float back_Pic_Gap() const { return m_gap; }
    int64_t insertIndex() const { return m_insertIndex; }
    void setInsertIndex(int64_t index);

    static std::shared_ptr<BackgroundPictureWindowController> controller();
    QScrollArea* enclosingScrollView() const;

    // Cells made for photos without one, everything moved to its slot, marker cleared.
    void reloadView();
    // Margin, rows and height from the photo count and the scroll view.
    void adjustSelfFrame();
    // The slot a point (grid coordinates) falls in: after a cell when in its right half.
    int64_t getSupposedInsertIndex(const QPointF& point) const;
    std::set<int64_t> getSelectedIndexset() const;
    void deleteSelectedItems();
    void deleteItemsWithIndexSet(const std::set<int64_t>& indexes);
    // Files dropped at the marker (the end when there is none) go to the sheet's import.
    void addFilesToSource(const QStringList& paths);
    // The end of an internal drag at a global point: a reorder inside the scroll view, a
    // delete outside it.
    void doOwnDragEndedAt(const QPoint& globalPoint, const std::set<int64_t>& indexes);
    // While an own drag runs, the scroll view around the grid (its scroll bar and frame) takes
    // it as the grid does.
    bool eventFilter(QObject* watched, QEvent* event) override;

    static QByteArray archivedIndexes(const std::set<int64_t>& indexes);
    static std::set<int64_t> unarchivedIndexes(const QByteArray& data);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool dropsRefused() const;
    void startDrag();
    // Moves a cell to its slot, sliding while the grid is shown.
    void placeCell(QWidget* cell, const QRect& slot);
    // An own drag over the grid or its scroll view: the slot under the pointer, and where it
    // was dropped (global).
    bool isOwnDrag(const QDropEvent* event) const;
    void ownDragMovedTo(QDragMoveEvent* event, const QPointF& point);
    void ownDragDroppedAt(QDropEvent* event, const QPoint& globalPoint);

    int64_t m_columeCount = 6;
    int64_t m_rowCount = 1;
    float m_gap = 0;
    int64_t m_insertIndex = -1;
    bool m_pressInCell = false;
    QPoint m_pressPoint;
    bool m_ownDragRunning = false;
    std::optional<QPoint> m_ownDropPoint;
};
