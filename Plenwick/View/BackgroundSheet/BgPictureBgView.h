// The ground of the background-picture sheet: grey 50/255.
#pragma once

#include <QWidget>

class BgPictureBgView : public QWidget {
    Q_OBJECT

public:
    explicit BgPictureBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes the keyboard focus, which ends any text editing in the window.
    void mousePressEvent(QMouseEvent* event) override;
};
