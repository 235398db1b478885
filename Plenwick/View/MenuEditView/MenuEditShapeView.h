// The selection overlay laid over the menu page canvas: it draws the outlines and handles of
// the selected items, the rubber band and the alignment guides, turns presses into selections,
// moves and resizes, and nudges the selection with the arrow keys. It works in page
// units (y up), mapped to the widget by its canvas's fit; it keeps the selection, the menu pane
// reads it.
#pragma once

#include "View/ArrowKeyNudging.h"
#include "View/BackgroundSheet/CropRectView.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <vector>

class DVDPageItem;
class MenuEditCanvasView;

class MenuEditShapeView : public QWidget, public ArrowKeyNudging {
public:
    using ItemList = std::vector<std::shared_ptr<DVDPageItem>>;

    // What a press lands on: the handle of a rectangle's corner or edge, or its body. The
    // crop editors' kinds, so that their handle geometry serves here too.
    using DragKind = CropRect::DragKind;
    using enum CropRect::DragKind;
    static constexpr DragKind Body = CropRect::Move;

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

    // The union of the selected frames; empty when nothing is selected.
    QRectF getValidSelectedItemLargeRect() const;
    // One drag step from the press point to the current point, with the union at the press:
    // a move, or a resize of the single item about its centre keeping its proportions...
    QRectF doDragAction(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& rect) const;
    // ...or a move, or a resize of the dragged corner or edge with the opposite one fixed.
    QRectF doDragActionNotKeep(unsigned kind, const QPointF& from, const QPointF& to, const QRectF& rect) const;
    // Snaps a moving single item to the nearest line of the first other item within 10 points
    // on each axis and sets the guides that show the match.
    QRectF checkForDrawAuxiliaryLine(QRectF rect);
    // Guides for a nudged item, without snapping. The arrow-key nudges (moveUp() and the
    // others) move the selection by one point, kept on the page.
    void checkForDrawAuxiliaryLineForKeyEvent(const QRectF& rect);
    // Hides the nudge guides once they have shown for a second.
    void clearKeyForDrawLine();

    // The alignment guides, in page units.
    bool drawMediaLine() const { return m_drawMediaLine; }
    QPointF mediaPoint1() const { return m_mediaPoint1; }
    QPointF mediaPoint2() const { return m_mediaPoint2; }
    bool drawMediaHLine() const { return m_drawMediaHLine; }
    QPointF mediaHPoint1() const { return m_mediaHPoint1; }
    QPointF mediaHPoint2() const { return m_mediaHPoint2; }
    // The guides came from a nudge and go after a pause; jiangeTime() is when, in seconds of a
    // steady clock (nowSeconds()).
    bool keyForDrawLine() const { return m_keyForDrawLine; }
    double jiangeTime() const { return m_jiangeTime; }
    void setJiangeTime(double seconds) { m_jiangeTime = seconds; }
    static double nowSeconds();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void mouseDownWithNoCommand(const QPointF& point);
    void mouseDownWithCommand(const QPointF& point);
    void drawDragRect(QPainter& painter, const QRectF& frame);
    void drawDragPoint(QPainter& painter, const QRectF& frame, bool isItemUseFrame);
    bool isSelected(const std::shared_ptr<DVDPageItem>& item) const;
    void selectOnly(const std::shared_ptr<DVDPageItem>& item);
    static ItemList itemsArray();
    // The frames of the page's items outside the selection, which the guides line up with.
    std::vector<QRectF> unselectedFrames() const;
    static void selectionUpdate();
    static void markDocumentEdited();

    struct OldItemRect {
        QRectF oldFrame;
        std::shared_ptr<DVDPageItem> menuItem;
    };
    void takeSnapshot();
    void beginDrag();
    void dragTo(const QPointF& point);
    void endDrag();
    void nudge(const QPointF& by) override;
    void drawYellowAuxiliaryLines(QPainter& painter);
    void drawLineWithPoints(QPainter& painter, const QPointF& point1, const QPointF& point2);

    MenuEditCanvasView* m_canvas;
    QRectF m_selectionRect;
    ItemList m_selectedItemArray;
    QImage m_dragD;
    unsigned m_dragKind = None;
    bool m_rubberBand = false;
    QPointF m_pressPoint;

    // Taken when a drag or nudge starts: every step is computed from it.
    std::vector<OldItemRect> m_oldSelectedItemRects;
    QRectF m_dragStartRect;
    bool m_isKeepPorportion = false;
    float m_oldMinScale = 0;
    float m_oldMaxScale = 0;

    bool m_drawMediaLine = false;
    QPointF m_mediaPoint1, m_mediaPoint2;
    bool m_drawMediaHLine = false;
    QPointF m_mediaHPoint1, m_mediaHPoint2;
    bool m_keyForDrawLine = false;
    double m_jiangeTime = 0;
    // Polls until the nudge guides are due to go; one pending check at a time.
    QTimer m_clearLineTimer;
};
