// The ground shown in place of the canvas when the disc has no menu: grey 0.1.
#pragma once

#include "View/FocusGroundView.h"

class NoMenuView : public FocusGroundView {
    Q_OBJECT

public:
    explicit NoMenuView(QWidget* parent = nullptr);
};
