// The container of the library background tiles of the background-picture sheet, laid out
// from the top left: grey 35/255. The sheet adds and places the tiles.
#pragma once

#include "View/FocusGroundView.h"

class BgPictureTableView : public FocusGroundView {
    Q_OBJECT

public:
    explicit BgPictureTableView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }
};
