// A custom drawer of a menu background; it draws into the current graphics context
// (pf::GraphicsContext), rectangles in menu points with the origin at the lower left.
#pragma once

#include <QRectF>

#include <cstdint>

class __attribute__((visibility("default"))) DLCustomDrawer {
public:
    virtual ~DLCustomDrawer();
    virtual void drawInRect(const QRectF& rect) = 0;
    virtual void drawInRect(const QRectF& rect, int64_t atTime) = 0;
};
