// A plain back for the disc preview: the player's edited frame fitted on the dark grey ground,
// without the highlight. A press on the picture presses the menu button there.
#pragma once

#include <QWidget>

class PreviewDVDBackView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewDVDBackView(QWidget* parent = nullptr);
    ~PreviewDVDBackView() override;

    // Its own press does nothing; presses reach the player from mousePressEvent.
    void clickPoint(const QPointF&) { }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
