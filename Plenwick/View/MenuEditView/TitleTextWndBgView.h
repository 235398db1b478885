// The dark ground of the title and static-text editor windows; a click on it ends any text
// editing in the window.
#pragma once

#include <QWidget>

class TitleTextWndBgView : public QWidget {
    Q_OBJECT

public:
    explicit TitleTextWndBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
