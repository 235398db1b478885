// The photo-ordering grid's content view: its cells are its children. It hands presses, drags
// and releases outside the cells to its owner, draws the rubber band and the insertion bar,
// takes drags of the grid's own type only and turns the drop location into a drop index.
//
// The grid geometry at zoom r: cells of 120r x 90r points, gaps of 5r, column pitch 125r, row
// pitch 95r, rows counted from the top.
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>

class KZSortThumbView;
class QMouseEvent;

// The one drag type of the grid.
extern const QString SortBackInsidePboardType;

class KZSortBackView : public QWidget {
public:
    using MouseBlock = std::function<void(KZSortBackView*, QMouseEvent*)>;
    using DropBlock = std::function<void(KZSortBackView*, int64_t)>;

    explicit KZSortBackView(QWidget* parent = nullptr);
    ~KZSortBackView() override;

    // The number of whole columns in a width at a zoom; at least 1, so that a grid narrower
    // than one cell still shows its cells, one a row.
    static int64_t columnsOf(float width, float ratio);

    float dRatio() const { return m_dRatio; }
    // Does not redraw: the owner lays the grid out again.
    void setDRatio(float ratio) { m_dRatio = ratio; }

    void setUpMouseDown(MouseBlock down, MouseBlock drag, MouseBlock up, DropBlock drop);

    // The rubber band in this view's coordinates; the null rectangle means none.
    QRectF rctDrag() const { return m_rctDrag; }
    void setRctDrag(const QRectF& rect);
    int64_t iDropIndexX() const { return m_iDropIndexX; }
    void setIDropIndexX(int64_t index);
    int64_t iDropIndexY() const { return m_iDropIndexY; }
    void setIDropIndexY(int64_t index);
    int64_t iDropMode() const { return m_iDropMode; }

    // The cells, in child order.
    QList<KZSortThumbView*> cells() const;

    // Drag destination. A drag whose types lack the grid's is refused and changes nothing;
    // otherwise the insertion bar follows the location (in this view's coordinates).
    bool draggingEntered(const QStringList& types, const QPointF& location);
    bool draggingUpdated(const QStringList& types, const QPointF& location);
    // Calls the drop callback with the drop index; false, calling nothing, without the type.
    bool performDragOperation(const QStringList& types);
    void draggingExited();
    void draggingEnded();

    void p_mouseDropAt(int64_t index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void p_mouseDown(QMouseEvent* event);
    void p_mouseDrag(QMouseEvent* event);
    void p_mouseUp(QMouseEvent* event);

    float m_dRatio = 1.0f;
    MouseBlock m_blkDown;
    MouseBlock m_blkDrag;
    MouseBlock m_blkUp;
    DropBlock m_blkDrop;
    QRectF m_rctDrag;
    int64_t m_iDropIndexX = -1;
    int64_t m_iDropIndexY = -1;
    int64_t m_iDropMode = 0;
};
