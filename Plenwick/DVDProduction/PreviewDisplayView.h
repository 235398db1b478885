// The disc preview's picture: the player's current frame fitted into the view on a dark grey
// ground, with the lit menu button drawn over it. The pointer lights and presses the buttons
// of a playing menu page; points beside the picture do nothing.
#pragma once

#include "ImageFilter/Image.h"

#include <QWidget>

#include <memory>
#include <optional>

class MoviePlayer;

class PreviewDisplayView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewDisplayView(QWidget* parent = nullptr);
    ~PreviewDisplayView() override;

    std::shared_ptr<MoviePlayer> player() const { return m_player; }
    void setPlayer(std::shared_ptr<MoviePlayer> player);
    // Show the unedited frame at its display size.
    bool showOrigin() const { return m_showOrigin; }
    void setShowOrigin(bool show) { m_showOrigin = show; }

    // Window points (this widget's top-left pixels), as the mouse events give them.
    void moveAtPoint(const QPointF& point);
    void clickPoint(const QPointF& point);
    enum class Action { Click, Move };
    void doDVDActionWithPoint(const QPointF& point, Action action);
    // The player's highlight when it has one to offer.
    pf::image::Image getDVDHighlightImage() const;

    static pf::image::Image composition(
        const QString& filterName, const pf::image::Image& image, const pf::image::Image& background);
    static pf::image::Image sourceOverImage(const pf::image::Image& image, const pf::image::Image& background);

    // The one place widget points become the player's points: the largest centred rectangle
    // of the picture's proportions in the bounds, and a point inside it normalised to 0..1
    // from its lower left (nothing for an empty rectangle or a point outside it).
    static QRectF pictureTarget(const QSizeF& pictureSize, const QRectF& bounds);
    static std::optional<QPointF> normalisedPoint(const QPointF& point, const QRectF& target);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<MoviePlayer> m_player;
    bool m_showOrigin = false;
};
