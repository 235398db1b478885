// A still of the scrub bar for layouts: the track across the whole width, the knob and three
// chapter marks at fixed places.
#pragma once

#include <QWidget>

class ProgressBackView : public QWidget {
    Q_OBJECT

public:
    explicit ProgressBackView(QWidget* parent = nullptr);
    ~ProgressBackView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
