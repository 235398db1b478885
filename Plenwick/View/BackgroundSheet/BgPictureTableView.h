// The container of the library background tiles of the background-picture sheet, laid out
// from the top left: grey 35/255. The sheet adds and places the tiles.
#pragma once

#include <QWidget>

class BgPictureTableView : public QWidget {
    Q_OBJECT

public:
    explicit BgPictureTableView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Takes the keyboard focus, which ends any text editing in the window.
    void mousePressEvent(QMouseEvent* event) override;
};
