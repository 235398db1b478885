// The ground of the background-picture sheet: grey 50/255.
#pragma once

#include "View/FocusGroundView.h"

class BgPictureBgView : public FocusGroundView {
    Q_OBJECT

public:
    explicit BgPictureBgView(QWidget* parent = nullptr);
};
