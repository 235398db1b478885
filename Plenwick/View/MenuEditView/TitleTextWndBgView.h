// The dark ground of the title and static-text editor windows; a click on it ends any text
// editing in the window.
#pragma once

#include "View/FocusGroundView.h"

class TitleTextWndBgView : public FocusGroundView {
    Q_OBJECT

public:
    explicit TitleTextWndBgView(QWidget* parent = nullptr);
};
