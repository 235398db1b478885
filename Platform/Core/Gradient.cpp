/*
 * Spaces colours evenly along a line and lays that line across a rectangle as a Qt gradient.
 */
#include "Core/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pf {

Gradient::Gradient(const QList<QColor>& colors)
{
    const qsizetype n = colors.size();
    // Three colours land at 0, 0.5 and 1; a single one goes to 0, which avoids dividing by zero.
    for (qsizetype i = 0; i < n; ++i)
        m_stops.append({ colors[i], n > 1 ? double(i) / double(n - 1) : 0.0 });
}

QLinearGradient Gradient::linearGradientInRect(const QRectF& rect, double angle) const
{
    const double radians = angle * std::numbers::pi / 180.0;
    // Up on the screen is down in Qt's pixels.
    const double dx = std::cos(radians);
    const double dy = -std::sin(radians);
    // Half the rectangle's extent along the line: 200 by 100 gives 100 at 0 degrees and 50 at 90.
    const double half = (std::fabs(rect.width() * dx) + std::fabs(rect.height() * dy)) / 2.0;
    const QPointF c = rect.center();
    QLinearGradient gradient(
        QPointF(c.x() - dx * half, c.y() - dy * half), QPointF(c.x() + dx * half, c.y() + dy * half));
    gradient.setSpread(QGradient::PadSpread);
    for (const Stop& stop : m_stops) {
        // clamp would let a NaN through, so non-finite locations are left out first.
        if (std::isfinite(stop.location))
            gradient.setColorAt(std::clamp(stop.location, 0.0, 1.0), stop.color);
    }
    return gradient;
}

} // namespace pf
