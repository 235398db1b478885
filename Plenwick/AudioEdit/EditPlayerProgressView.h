// The thin bar of an audio card: the whole file as a track, the played part, the kept range and
// the play head. A click or drag on the bar seeks; the two handles below it set the start and
// end of the kept range (they meet but never cross). The bar keeps its own numbers and reports
// every seek and handle move to its delegate. Geometry is in the view's y-up coordinates.
#pragma once

#include <QRectF>
#include <QWidget>

#include <cstdint>

class QPainter;

class EditPlayerProgressView;

class EditPlayerProgressDelegate {
public:
    virtual ~EditPlayerProgressDelegate();
    virtual void seek(double time, EditPlayerProgressView* view) = 0;
    virtual void trimSeek(int64_t time, EditPlayerProgressView* view) = 0;
};

class EditPlayerProgressView : public QWidget {
    Q_OBJECT

public:
    enum Action { ActionNone = 0, ActionTrimLeft = 1, ActionTrimRight = 2, ActionSeek = 3 };

    explicit EditPlayerProgressView(QWidget* parent = nullptr);
    ~EditPlayerProgressView() override;

    EditPlayerProgressDelegate* delegate() const { return m_delegate; }
    void setDelegate(EditPlayerProgressDelegate* delegate) { m_delegate = delegate; }
    double currentTime() const { return m_currentTime; }
    void setCurrentTime(double time) { m_currentTime = time; }
    double duration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double trimLeft() const { return m_trimLeft; }
    void setTrimLeft(double time) { m_trimLeft = time; }
    double trimRight() const { return m_trimRight; }
    void setTrimRight(double time) { m_trimRight = time; }
    bool disabled() const { return m_disabled; }
    void setDisabled(bool disabled) { m_disabled = disabled; }

    // A 7 pt bar centred vertically, 10 pt in from both sides (y up).
    QRectF progressRect() const;
    // The start handle (true) hangs left of the start point, the end handle right of the end.
    QRectF trimButtonRect(bool left) const;
    double currentTimeRate() const;
    // Limited to 0 ... duration.
    double timeAtPointX(double x) const;
    void seekToPointX(float x, int action);
    // The action a press at the y-up point starts.
    int actionAtPoint(const QPointF& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double divisor() const;
    QPointF upPoint(const QPointF& widgetPoint) const;
    QRectF toWidget(const QRectF& rect) const;
    void drawSegment(QPainter& painter, const QRectF& r, double from, double to, const QColor& colour) const;

    EditPlayerProgressDelegate* m_delegate = nullptr;
    double m_currentTime = 0;
    double m_duration = 0;
    double m_trimLeft = 0;
    double m_trimRight = 0;
    bool m_disabled = false;
    int m_action = ActionNone;
    bool m_tracking = false;
    QPointF m_lastPoint;
};
