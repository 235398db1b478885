// The list pane's two plain backgrounds: the dark ground behind the list and the strip above
// it. A click on either takes the keyboard focus from a text field being edited.
#pragma once

#include <QWidget>

class ListEditBackgourndView : public QWidget {
public:
    explicit ListEditBackgourndView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class ListUpBgView : public QWidget {
public:
    explicit ListUpBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
