// A plain ground of one colour that takes the keyboard focus when clicked, which ends any text
// editing in its window; the click goes no further.
#pragma once

#include <QColor>
#include <QWidget>

class FocusGroundView : public QWidget {
    Q_OBJECT

public:
    FocusGroundView(const QColor& ground, QWidget* parent);

    // A grey of the level (0 .. 1), opaque.
    static QColor grey(double level) { return QColor::fromRgbF(float(level), float(level), float(level), 1.0f); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QColor m_ground;
};
