// The main window's bottom bar: a dark grey gradient with a dark line and a lighter line
// under it along the top edge. A click on it ends any text editing in the window.
#pragma once

#include <QWidget>

class MainDownView : public QWidget {
public:
    explicit MainDownView(QWidget* parent = nullptr);
    ~MainDownView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
