// The play-mode sheet's middle band: a flat grey with a dark line and a lighter one along its
// top edge.
#pragma once

#include <QWidget>

class PlayModeMiddleBackView : public QWidget {
    Q_OBJECT

public:
    explicit PlayModeMiddleBackView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
