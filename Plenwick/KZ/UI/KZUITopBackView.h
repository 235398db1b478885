// The dark top bar of a window: a gradient from grey 0.13 at the top to 0.14, a dark line along
// its top edge and a dark line under a lighter one along its bottom edge.
#pragma once

#include <QWidget>

class KZUITopBackView : public QWidget {
    Q_OBJECT

public:
    explicit KZUITopBackView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
