// The selection overlay laid over the menu page canvas: it draws the outlines and handles of
// the selected items and the rubber band, and turns presses into selections. It works in page
// units (y up), mapped to the widget by its canvas's fit; it keeps the selection, the menu pane
// reads it.
#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <memory>
#include <vector>

class DVDPageItem;
class MenuEditCanvasView;

class MenuEditShapeView : public QWidget {
public:
    using ItemList = std::vector<std::shared_ptr<DVDPageItem>>;

    // What a press lands on: the handle of a rectangle's corner or edge, or its body.
    enum DragKind : unsigned {
        None = 0,
        TopLeft = 1,
        TopRight = 2,
        BottomLeft = 3,
        BottomRight = 4,
        Left = 5,
        Right = 6,
        Top = 7,
        Bottom = 8,
        Body = 9,
    };

    explicit MenuEditShapeView(MenuEditCanvasView* canvas);

    // The rubber band in page units; empty when none is shown.
    QRectF selectionRect() const { return m_selectionRect; }
    void setSelectionRect(const QRectF& rect);
    // The selection, in the order the items were added.
    const ItemList& selectedItemArray() const { return m_selectedItemArray; }
    void setSelectedItemArray(ItemList items);
    // Exactly one item selected.
    bool isSelectedOne() const { return m_selectedItemArray.size() == 1; }

    // The kind the running press drags with, 0 when the press only selected or draws a band.
    unsigned dragKind() const { return m_dragKind; }

    // Hit testing in page units. Both may change the selection.
    unsigned pointHitDragType(const QPointF& point);
    bool isMouseHitMedia(const QPointF& point);
    static QPointF dragTypeCenterPoint(unsigned kind, const QRectF& frame);
    static QRectF makeRectForDragType(unsigned kind, const QRectF& frame);

    // The rectangle cut to the page's size and moved wholly onto it.
    QRectF boundInCanvasLimit(const QRectF& rect) const;

    // Widget points to page units and back, through the canvas's fit.
    QPointF pagePointFromView(const QPointF& point) const;
    QPointF viewPointFromPage(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void mouseDownWithNoCommand(const QPointF& point);
    void mouseDownWithCommand(const QPointF& point);
    void drawDragRect(QPainter& painter, const QRectF& frame);
    void drawDragPoint(QPainter& painter, const QRectF& frame, bool isItemUseFrame);
    bool isSelected(const std::shared_ptr<DVDPageItem>& item) const;
    void selectOnly(const std::shared_ptr<DVDPageItem>& item);
    static ItemList itemsArray();
    static void selectionUpdate();

    MenuEditCanvasView* m_canvas;
    QRectF m_selectionRect;
    ItemList m_selectedItemArray;
    QImage m_dragD;
    unsigned m_dragKind = None;
    bool m_rubberBand = false;
    QPointF m_pressPoint;
};
