// A picture placed in a bottom-left-origin picture space: the engine's stand-in for an image
// with an extent (a subtitle picture sits at its rectangle inside the video picture).
#pragma once

#include <QImage>
#include <QPointF>

struct LMPlacedImage {
    QImage image;
    QPointF origin; // lower-left corner, bottom-left origin

    bool isNull() const { return image.isNull(); }
};
