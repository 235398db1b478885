// A view that shows the current frame of a movie player fitted into it on a dark ground: the
// frame with its video edits at its output size, or the unedited frame at its display size
// when showOrigin is set or the edited one has no size. A frame without a picture shows as
// black.
#pragma once

#include "ImageFilter/Image.h"

#include <QColor>
#include <QWidget>

#include <memory>

class LMMovieImageInterface;
class MoviePlayer;

class PlayerFrameView : public QWidget {
    Q_OBJECT

public:
    ~PlayerFrameView() override;

    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<MoviePlayer> player);
    // The unedited source frame rather than the edited one.
    bool showOrigin() const { return m_showOrigin; }
    void setShowOrigin(bool show);

    // The largest centred rectangle of the picture's proportions in the bounds; empty for an
    // empty picture.
    static QRectF pictureTarget(const QSizeF& pictureSize, const QRectF& bounds);
    // Where the current picture is drawn in the view; empty without a frame size.
    QRectF pictureRect() const;

protected:
    PlayerFrameView(const QColor& ground, QWidget* parent);

    // The unedited frame's size; its display size unless it has none.
    virtual QSizeF originSizeOf(const LMMovieImageInterface& frame) const;

    void paintEvent(QPaintEvent* event) override;
    // Draws over the frame just drawn into target from source, the part of the frame's
    // picture that shows.
    virtual void drawOverFrame(QPainter& painter, const QRectF& target, const QRectF& source);

private:
    struct Picture {
        pf::image::Image image;
        QSizeF size;
    };
    // The picture the view shows now, and the size it is shown at.
    Picture currentPicture() const;

    QColor m_ground;
    std::shared_ptr<MoviePlayer> m_player;
    bool m_showOrigin = false;
};
