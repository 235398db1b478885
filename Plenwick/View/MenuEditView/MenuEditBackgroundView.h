// The dark ground of the menu editing pane: grey 0.1.
#pragma once

#include <QWidget>

class MenuEditBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit MenuEditBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes the keyboard focus, which ends any text editing in the window.
    void mousePressEvent(QMouseEvent* event) override;
};
