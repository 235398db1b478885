// The ground shown in place of the canvas when the disc has no menu: grey 0.1.
#pragma once

#include <QWidget>

class NoMenuView : public QWidget {
    Q_OBJECT

public:
    explicit NoMenuView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes the keyboard focus, which ends any text editing in the window.
    void mousePressEvent(QMouseEvent* event) override;
};
