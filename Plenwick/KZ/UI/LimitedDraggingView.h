// A view that the mouse drags around its superview while its frame stays inside a limit
// rectangle. Frames and limits are kept in the superview's coordinates with y growing upwards
// (the crop sheet's geometry is computed that way); the widget's own geometry follows from them.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

class LimitedDraggingView : public QWidget {
    Q_OBJECT

public:
    explicit LimitedDraggingView(QWidget* parent = nullptr);
    ~LimitedDraggingView() override;

    // The frame in the superview, y up, at full precision.
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame);

    QRectF rctLimitedRect() const { return m_rctLimitedRect; }
    virtual void setLimitedRect(const QRectF& rect);
    bool bCanDragNow() const { return m_bCanDragNow; }
    void setBCanDragNow(bool can) { m_bCanDragNow = can; }
    QPointF pntDragStartPoint() const { return m_pntDragStartPoint; }
    QRectF rctDragStartRect() const { return m_rctDragStartRect; }

    // Takes the proposed frame's size as it is and its origin clamped into the limit; a frame
    // larger than the limit ends flush with its right and top sides.
    void inspectNewFrame(const QRectF& proposed);
    void inspectNewFrame(const QRectF& proposed, const QRectF& limit);
    static QRectF limitedFrame(const QRectF& proposed, const QRectF& limit);

protected:
    // The event's place in window coordinates with y up.
    QPointF windowPoint(const QMouseEvent* event) const;
    // The event's place in this view with y up.
    QPointF localPoint(const QMouseEvent* event) const;
    // Maps the painter so that it draws in this view's y-up coordinates.
    void flipPainter(QPainter& painter) const;

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The move steps, also used by subclasses that choose between moving and resizing.
    void beginMove(const QMouseEvent* event);
    void continueMove(const QMouseEvent* event);
    void endMove();

private:
    void placeWidget();

    QRectF m_frame;
    QRectF m_rctLimitedRect;
    bool m_bCanDragNow = true;
    bool m_moving = false;
    QPointF m_pntDragStartPoint;
    QRectF m_rctDragStartRect;
};
