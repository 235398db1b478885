// The bar under the menu pane: the plain view's drawing with a dark line along its top edge.
#pragma once

#include <QWidget>

class MenuBackgroundBottomView : public QWidget {
public:
    explicit MenuBackgroundBottomView(QWidget* parent = nullptr);
    ~MenuBackgroundBottomView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
