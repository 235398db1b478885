// A plain view that takes the keyboard focus when clicked, away from a text field being edited.
#pragma once

#include <QWidget>

class MouseFirstResponderView : public QWidget {
    Q_OBJECT

public:
    explicit MouseFirstResponderView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
