// The dark ground of the menu editing pane: grey 0.1.
#pragma once

#include "View/FocusGroundView.h"

class MenuEditBackgroundView : public FocusGroundView {
    Q_OBJECT

public:
    explicit MenuEditBackgroundView(QWidget* parent = nullptr);
};
