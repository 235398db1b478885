// The list pane's two plain backgrounds: the dark ground behind the list and the strip above
// it, painted as the window panels are. A click on either takes the keyboard focus from a text
// field being edited.
#pragma once

#include "KZ/UI/KZUIMidBackView.h"
#include "KZ/UI/KZUITopBackView.h"

class ListEditBackgourndView : public KZUIMidBackView {
public:
    explicit ListEditBackgourndView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

class ListUpBgView : public KZUITopBackView {
public:
    explicit ListUpBgView(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
