// The play-mode sheet's bottom band: a gradient darkening downwards, with a dark line and a
// lighter one along its top edge.
#pragma once

#include <QWidget>

class QPainter;

class PlayModeBottomBackView : public QWidget {
    Q_OBJECT

public:
    explicit PlayModeBottomBackView(QWidget* parent = nullptr);

    // The dark line and the lighter one under it along the top edge, shared with the middle band.
    static void drawTopLines(QPainter& painter, int width);

protected:
    void paintEvent(QPaintEvent* event) override;
};
