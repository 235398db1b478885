// The top bar of the slideshow editor's menu: grey 0.13 with a dark and a lighter line
// along its bottom and its right edge.
#pragma once

#include <QWidget>

class SlideshowMenuTopView : public QWidget {
    Q_OBJECT

public:
    explicit SlideshowMenuTopView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
