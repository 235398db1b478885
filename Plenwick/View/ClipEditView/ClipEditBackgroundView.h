// The chapter sheet's dark ground. A press on it takes the focus back to the sheet, which
// ends any editing in the time field.
#pragma once

#include <QWidget>

class ClipEditBackgroundView : public QWidget {
    Q_OBJECT

public:
    explicit ClipEditBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
