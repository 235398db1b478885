// The translucent scroller of the dark panels: a scroll bar without arrows, its slot and knob
// drawn from the "TransparentScroller" pictures over a translucent grey. Interface files name it.
#pragma once

#include <QImage>
#include <QScrollBar>

class QAbstractScrollArea;

class CustomScroller : public QScrollBar {
    Q_OBJECT

public:
    // Vertical when the frame is narrower than it is high, else horizontal; the value starts at 0.
    explicit CustomScroller(const QRect& frame, QWidget* parent = nullptr);
    // For interface files, which give the geometry afterwards: decides from the default size.
    explicit CustomScroller(QWidget* parent = nullptr);

    // Gives a scroll view a scroller of this kind each way.
    static void useIn(QAbstractScrollArea* view);

    bool isVertical() const { return m_vertical; }

    // White 0.53 at alpha 0.555, under slot and knob.
    static QColor backgroundColor();

    // The slot pictures over the rectangle; the highlight is not drawn.
    void drawKnobSlotInRect(QPainter& painter, const QRect& rect, bool highlight) const;
    // The knob pictures over the knob's rectangle.
    void drawKnob(QPainter& painter) const;
    QRect knobRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Images;
    static const Images& images();
    void setUp(const QRect& frame);

    bool m_vertical = false;
};
