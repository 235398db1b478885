// The dark bottom bar of a window: grey 0.14 with a dark line along its top edge.
#pragma once

#include <QWidget>

class KZUIBotBackView : public QWidget {
    Q_OBJECT

public:
    explicit KZUIBotBackView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
