// The play-mode sheet's ground.
#pragma once

#include <QWidget>

// Overrides painting alone; in all else it behaves as a plain QWidget.
class PlayModeBgView : public QWidget {
    Q_OBJECT

public:
    explicit PlayModeBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
