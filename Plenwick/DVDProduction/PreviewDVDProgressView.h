// The disc preview's scrub bar: a track over the bar's width less 6 points each side and a
// knob at the play position. Pressing and dragging seeks, clamped to the list's ends; a seek
// to the end ends the list and the disc's navigation follows. It reaches the player through
// its window's controller.
#pragma once

#include <QRectF>
#include <QWidget>

#include <memory>

class MoviePlayer;

class PreviewDVDProgressView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewDVDProgressView(QWidget* parent = nullptr);
    ~PreviewDVDProgressView() override;

    // Bounds less 6 on the left and right (the same in Qt's and the design's axes).
    QRectF progressSeekRect() const;
    // Current time over duration; a duration below 2 counts as 1.
    double progress() const;
    void seekProgress(double progress);
    // x in view coordinates.
    void seekPointX(double x);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<MoviePlayer> player() const;

    bool m_tracking = false;
};
