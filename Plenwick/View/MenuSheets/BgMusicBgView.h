// The music sheet's warm dark ground. A click on it takes the focus, ending any editing in the
// sheet's fields.
#pragma once

#include <QWidget>

class BgMusicBgView : public QWidget {
    Q_OBJECT

public:
    explicit BgMusicBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
