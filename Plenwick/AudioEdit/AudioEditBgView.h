// The dark ground of the background-audio window, grey 0.17.
#pragma once

#include <QWidget>

class AudioEditBgView : public QWidget {
    Q_OBJECT

public:
    explicit AudioEditBgView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
