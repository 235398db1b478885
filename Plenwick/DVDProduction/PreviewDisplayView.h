// The disc preview's picture: the player's current frame fitted into the view on a dark grey
// ground, with the lit menu button drawn over it. The pointer lights and presses the buttons
// of a playing menu page; points beside the picture do nothing.
#pragma once

#include "View/PlayerFrameView.h"

#include "ImageFilter/Image.h"

#include <optional>

class PreviewDisplayView : public PlayerFrameView {
    Q_OBJECT

public:
    explicit PreviewDisplayView(QWidget* parent = nullptr);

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

    // The one place widget points become the player's points: a point inside the picture's
    // target (pictureTarget()) normalised to 0..1 from its lower left (nothing for an empty
    // rectangle or a point outside it).
    static std::optional<QPointF> normalisedPoint(const QPointF& point, const QRectF& target);

protected:
    // The lit menu button over the picture.
    void drawOverFrame(QPainter& painter, const QRectF& target, const QRectF& source) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
