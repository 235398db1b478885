// The bar above the menu canvas: a dark gradient with a darker line along its top.
#pragma once

#include <QWidget>

class MenuUpBgView : public QWidget {
    Q_OBJECT

public:
    explicit MenuUpBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes the keyboard focus, which ends any text editing in the window.
    void mousePressEvent(QMouseEvent* event) override;
};
