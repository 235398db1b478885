// The middle area of a dark window: grey 0.1.
#pragma once

#include <QWidget>

class KZUIMidBackView : public QWidget {
    Q_OBJECT

public:
    explicit KZUIMidBackView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
