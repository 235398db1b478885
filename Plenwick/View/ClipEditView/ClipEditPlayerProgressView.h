// The chapter sheet's timeline: a track strip with the play head above it and one flag per
// inner chapter marker hanging under it. A press on the play-head zone scrubs, a press on a
// flag selects that marker and dragging moves it by the pointer's travel since the press.
// The markers live in the sheet controller; the view reads them at every use. Geometry is
// worked out in the view's own top-down coordinates.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class ClipEditWindowController;
class ClipMarker;

class ClipEditPlayerProgressView : public QWidget {
    Q_OBJECT

public:
    enum DragType { DragPlayHead = 0, DragMarker = 1, DragNothing = 2 };

    explicit ClipEditPlayerProgressView(QWidget* parent = nullptr);
    ~ClipEditPlayerProgressView() override;

    // The bounds inset by 10 left and right and 5 at top and bottom.
    QRectF contentRect() const;
    // Not clamped; callers clamp.
    fftime pointToTime(float x) const;
    float timeToPoint(fftime time) const;
    void seek(fftime time);
    std::shared_ptr<ClipEditWindowController> controller() const { return m_delegate.lock(); }

    // The strip stretched over the content's width, centred on its middle.
    QRectF stripRect() const;
    // Where a press moves the play head: 5 points past the strip's ends, from 2.5 strip heights
    // above the middle to 1.5 below it.
    QRectF playHeadZone() const;
    QPointF playHeadCenter() const;
    // The flag of a marker at x: its left edge on x, hanging from the strip's lower edge.
    QRectF markerButtonRect(float x) const;
    // The controller's markers without the first and the last.
    std::vector<std::shared_ptr<ClipMarker>> markerArrayForDraw() const;
    // A marker hit becomes the controller's selected marker.
    DragType drayTypeAtPoint(const QPointF& point);

    std::weak_ptr<ClipEditWindowController> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ClipEditWindowController> delegate) { m_delegate = std::move(delegate); }
    // Setting these does not redraw; the controller redraws.
    fftime duration() const { return m_duration; }
    void setDuration(fftime duration) { m_duration = duration; }
    fftime currentTime() const { return m_currentTime; }
    void setCurrentTime(fftime time) { m_currentTime = time; }

    // The pictures, drawn in code.
    static QImage namedImage(const QString& name);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void drawBackgroundImageInCenterWithRect(QPainter& painter, const QRectF& rect);
    void drawProgressPointImage(QPainter& painter, const QString& name, const QPointF& point);
    void drawClipMarker(QPainter& painter);
    void movePlayHeadTo(float x);

    QImage m_backgroundImage;
    QImage m_markerImage;
    QImage m_markerSelectImage;
    std::weak_ptr<ClipEditWindowController> m_delegate;
    fftime m_duration = 100;
    fftime m_currentTime = 0;

    // The press a drag is measured from.
    bool m_tracking = false;
    DragType m_pressType = DragNothing;
    QPointF m_pressPoint;
    fftime m_markerStart = 0;
};
