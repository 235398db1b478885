// The background of the main window's burn controls: draws nothing of its own; a click on it
// ends any text editing in the window.
#pragma once

#include <QWidget>

class BurnToDVDBackView : public QWidget {
public:
    explicit BurnToDVDBackView(QWidget* parent = nullptr);
    ~BurnToDVDBackView() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
