// A linear colour gradient: colour stops at locations along its line, 0 at the start and 1 at
// the end, drawn into a rectangle at an angle as the platform's gradients are.
#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QRectF>

namespace pf {

class Gradient {
public:
    struct Stop {
        QColor color;
        double location = 0;
        bool operator==(const Stop& other) const = default;
    };

    // No stops: the empty gradient, which draws nothing.
    Gradient() = default;
    // The colours spaced evenly, the first at 0 and the last at 1.
    explicit Gradient(const QList<QColor>& colors);
    explicit Gradient(QList<Stop> stops)
        : m_stops(std::move(stops))
    {
    }

    bool isNull() const { return m_stops.isEmpty(); }
    const QList<Stop>& stops() const { return m_stops; }

    // The gradient laid over a rectangle of Qt's top-down pixel space. The angle is in degrees,
    // counter-clockwise as seen, so 0 runs from left to right and 270 from the top down. The
    // line runs through the centre and is long enough that the colours at its ends reach the
    // rectangle's corners; beyond the ends the end colours go on.
    QLinearGradient linearGradientInRect(const QRectF& rect, double angle) const;

    bool operator==(const Gradient& other) const = default;

private:
    QList<Stop> m_stops;
};

} // namespace pf
