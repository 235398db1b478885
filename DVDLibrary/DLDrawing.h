// Menu points have the origin at the lower left; Qt draws from the top left. Every
// conversion between the two goes through here.
#pragma once

#include <QPainter>
#include <QRectF>

namespace dl {

// A menu rectangle in the device coordinates of a canvas of the given height.
inline QRectF toDevice(const QRectF& rect, double canvasHeight)
{
    return QRectF(rect.x(), canvasHeight - rect.y() - rect.height(), rect.width(), rect.height());
}

// The height of the painter's device (0 without one).
inline double deviceHeight(const QPainter* painter)
{
    return painter && painter->device() ? painter->device()->height() : 0;
}

} // namespace dl
