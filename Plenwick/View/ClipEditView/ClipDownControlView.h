// The chapter sheet's lower control bar: a slight gradient, lighter at the top, under a dark
// top edge with a light line just beneath it.
#pragma once

#include <QWidget>

class ClipDownControlView : public QWidget {
    Q_OBJECT

public:
    explicit ClipDownControlView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
