// A plain view whose subviews are laid out from the top left. Every Qt widget is, so it only
// says so; it draws nothing itself.
#pragma once

#include <QWidget>

class FlippedView : public QWidget {
    Q_OBJECT

public:
    explicit FlippedView(QWidget* parent = nullptr);

    bool isFlipped() const { return true; }
};
