// A seek bar over one whole source with one kept range on it. The bar shows the owner's play
// head and the trim start and stop of the edited movie; a press or drag on the bar scrubs, and
// the two handles hanging under it move the trim start and stop (kept at least a second apart,
// but never past the source's ends). Trims are written straight into the edited movie; the
// owner hears every seek through its delegate.
//
// The bar keeps no model: what it edits is asked of the owning sheet at every use, so a change
// of the sheet's media shows at the next redraw. Subclasses say where the edited record is.
// Positions are in the widget's own top-down coordinates; the bar is symmetric about its middle
// line except for the handles, which hang below it.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include <QImage>
#include <QWidget>

#include <memory>

class FileMovieData;
class TQMovie;

// Told where the user put the play head (a press, a scrub or a trim handle step).
class TrimProgressDelegate {
public:
    virtual ~TrimProgressDelegate();
    virtual void seek(fftime time) = 0;
};

class TrimProgressView : public QWidget {
    Q_OBJECT

public:
    enum DragType { DragTrimStart = 1, DragTrimStop = 2, DragBar = 3, DragElsewhere = 4 };

    explicit TrimProgressView(QWidget* parent = nullptr);
    ~TrimProgressView() override;

    // Not retained.
    std::shared_ptr<TrimProgressDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<TrimProgressDelegate> delegate) { m_delegate = std::move(delegate); }
    // The play head; setting it does not redraw.
    fftime currentTime() const { return m_currentTime; }
    void setCurrentTime(fftime time) { m_currentTime = time; }

    // The record being edited; nil while the sheet holds none.
    virtual std::shared_ptr<FileMovieData> currentMedia() const = 0;
    // Its edited movie, whose trim start and stop are the kept range.
    virtual std::shared_ptr<TQMovie> trimItem() const;
    // The whole source's length; 100 without a record.
    virtual fftime duration() const;

    // The bounds inset by 10 left and right and 5 top and bottom.
    QRectF contentRect() const;
    // Not clamped, truncated towards zero.
    fftime pointToTime(float x) const;
    // Times past the end map to the right end; negative times are not clamped.
    float timeToPoint(fftime time) const;
    // Tells the delegate, then redraws.
    void seek(fftime time);
    // The play head to the point's time, clamped to the source.
    void seekToPoint(const QPointF& point);
    // The handles: the start handle's right edge on the trim start, the stop handle's left
    // edge on the trim stop, both hanging 5 below the middle line.
    QRectF leftTrimIconRect() const;
    QRectF rightTrimIconRect() const;
    // First match wins: start handle, stop handle, the bar strip, anything else.
    DragType drayTypeAtPoint(const QPointF& point) const;
    // One step of a handle drag, from the press and the trim positions it saw.
    void actionForType(DragType type, const QPointF& last, const QPointF& mouse, float originStartX, float originEndX);

    // The pictures, drawn in code.
    static QImage namedImage(const QString& name);

protected:
    // After each handle-drag step, before the redraw; nothing here.
    virtual void trimDidChangeByDrag();

    void drawProgressBarImageInCenter(QPainter& painter, const QString& name, const QRectF& rect);
    void drawProgressPointImage(QPainter& painter, const QString& name, const QPointF& point);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::weak_ptr<TrimProgressDelegate> m_delegate;
    fftime m_currentTime = 0;

    // The press a drag is measured from.
    bool m_tracking = false;
    DragType m_pressType = DragElsewhere;
    QPointF m_pressPoint;
    float m_originStartX = 0;
    float m_originEndX = 0;
};
