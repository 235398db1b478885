// A preview of the video sheet: the player's current frame fitted into the view on a grey
// ground, edited, or unedited when showOrigin is set.
#pragma once

#include <QWidget>

#include <memory>

class MoviePlayer;

class VEMoviePlayerDisplayView : public QWidget {
    Q_OBJECT

public:
    explicit VEMoviePlayerDisplayView(QWidget* parent = nullptr);
    ~VEMoviePlayerDisplayView() override;

    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<MoviePlayer> player);
    bool showOrigin() const { return m_showOrigin; }
    void setShowOrigin(bool origin) { m_showOrigin = origin; }
    // Where the picture is drawn in the view; empty without a frame size.
    QRectF pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<MoviePlayer> m_player;
    bool m_showOrigin = false;
};
