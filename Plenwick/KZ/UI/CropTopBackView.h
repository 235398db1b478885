// The top bar of the photo crop sheet: a gradient from grey 0.12 at the top to 0.19 at the
// bottom over two lines along the bottom edge, a dark one under a lighter one.
#pragma once

#include <QWidget>

class CropTopBackView : public QWidget {
    Q_OBJECT

public:
    explicit CropTopBackView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
