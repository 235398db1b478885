// The crop rectangle of the photo crop sheet: a transparent view whose frame surrounds the crop
// rectangle by a 6 pt margin that holds the handles. Dragging its inside moves it, dragging a
// corner or an edge resizes it (from the state at the press, never incrementally), the arrow
// keys nudge it, and it can reshape itself to a preset aspect ratio. It never leaves its limit,
// which is the photo grown by the margin, and the crop rectangle never gets below 24 x 24 pt.
#pragma once

#include "KZ/UI/LimitedDraggingView.h"

#include <QCursor>
#include <QSizeF>

class CropFrameViewDelegate {
public:
    virtual ~CropFrameViewDelegate();
    // After every drag step (and every nudge).
    virtual void updateCropRatioRectInformation() = 0;
    // After it, so the superview can redraw what depends on the crop rectangle.
    virtual void setCropRectDisplayOnSuperview() { }
};

class CropFrameView : public LimitedDraggingView {
    Q_OBJECT

public:
    static constexpr double kMargin = 6;
    static constexpr double kHandle = 12;
    static constexpr double kMinSide = 24;

    enum MouseDragType { DragMove = 0, DragResize = 1 };
    enum ResizeType { ResizeCorner = 0, ResizeLeftRight = 1, ResizeTopBottom = 2 };
    enum StationaryPoint { BottomLeft = 0, TopLeft = 1, TopRight = 2, BottomRight = 3 };

    explicit CropFrameView(QWidget* parent = nullptr);
    ~CropFrameView() override;

    CropFrameViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(CropFrameViewDelegate* delegate) { m_delegate = delegate; }

    // Stores the photo rectangle grown by the margin.
    void setLimitedRect(const QRectF& rect) override;
    // The crop rectangle: sets the ratio from it and the frame around it.
    void setDisplayRect(const QRectF& rect);
    QRectF getDisplayRect() const;
    QSizeF minSize() const { return QSizeF(kMinSide, kMinSide); }

    double cropRatio() const { return m_cropRatio; }
    void setCropRatio(double ratio) { m_cropRatio = ratio; }
    bool customized() const { return m_customized; }
    void setCustomized(bool customized) { m_customized = customized; }
    bool isDragging() const { return m_isDragging; }
    bool canDrawCenterLines() const { return m_canDrawCenterLines; }
    void setCanDrawCenterLines(bool can);
    bool canDrawDiagonals() const { return m_canDrawDiagonals; }
    void setCanDrawDiagonals(bool can);
    bool canDrawTrisectionLines() const { return m_canDrawTrisectionLines; }
    void setCanDrawTrisectionLines(bool can);
    int enumMouseDragType() const { return m_enumMouseDragType; }
    int enumResizeType() const { return m_enumResizeType; }
    int enumStationaryPointType() const { return m_enumStationaryPointType; }
    QPointF pntOffsetToBoundary() const { return m_pntOffsetToBoundary; }

    // Presets; each sets the ratio and reshapes the frame around its centre.
    void cropRatioFor1_1();
    void cropRatioFor4_3();
    void cropRatioFor16_9();
    void cropRatioFor2_1();
    void cropRatioForCustomize();
    // 0 to 4 for the presets above in that order; other values do nothing.
    void displayWithNewCropFrameRatioType(int type);
    void resizeSelfWithNewRatio();

    // Grows the frame recorded at the press by the outward movement of the dragged sides.
    void resizeViewWithOffset(QPointF offset);
    // Origin += offset, kept inside the limit.
    void transformViewWithOffset(QPointF offset);

    // The cursor over a point of the view (y up), as the cursor rectangles give it.
    QCursor cursorAt(const QPointF& local) const;

    // The vertical (x) and horizontal (y) centring guides are shown now.
    bool showsVerticalCentreLine() const;
    bool showsHorizontalCentreLine() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void reportStep();
    void resetCursorRects(const QPointF& local);

    CropFrameViewDelegate* m_delegate = nullptr;
    double m_cropRatio = 1.0;
    bool m_customized = true;
    bool m_isDragging = false;
    bool m_canDrawCenterLines = false;
    bool m_canDrawDiagonals = false;
    bool m_canDrawTrisectionLines = false;
    int m_enumMouseDragType = DragMove;
    int m_enumResizeType = ResizeCorner;
    int m_enumStationaryPointType = TopLeft;
    QPointF m_pntLastPointInWindow;
    QPointF m_pntLastViewOriginInWindow;
    QRectF m_rctLastSelfFrame;
    QPointF m_pntOffsetToBoundary;
};
