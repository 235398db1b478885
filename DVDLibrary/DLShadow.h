// A drop shadow under a menu element: colour, offset in menu points (positive height goes
// up, as menu coordinates do) and blur radius.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

class __attribute__((visibility("default"))) DLShadow {
public:
    DLShadow() = default;
    DLShadow(const QColor& color, const QSizeF& offset, double blurRadius)
        : m_color(color), m_offset(offset), m_blurRadius(blurRadius) {}

    QColor color() const { return m_color; }
    QSizeF offset() const { return m_offset; }
    double blurRadius() const { return m_blurRadius; }

    // Draws the shadow that the image would cast when drawn into target (device
    // coordinates of the painter, under its current transform).
    void drawUnder(QPainter& painter, const QImage& image, const QRectF& target) const;

    bool operator==(const DLShadow& other) const = default;

private:
    QColor m_color = QColor(0, 0, 0, 85);
    QSizeF m_offset;
    double m_blurRadius = 0;
};
