// A drop shadow under a menu element: colour, offset in menu points (positive height goes
// up, as menu coordinates do) and blur radius.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <mutex>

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
    // The blurred, coloured shadow of the image drawn at the size, reaching padding() past it
    // on every side; null when nothing would show. Only the image's coverage (alpha) counts.
    QImage shadowImage(const QImage& image, const QSizeF& size) const;
    int padding() const;
    // Draws a shadowImage() made for the target's size as drawUnder() would.
    void drawShadowImage(QPainter& painter, const QImage& shadow, const QRectF& target) const;

    bool operator==(const DLShadow& other) const = default;

private:
    QColor m_color = QColor(0, 0, 0, 85);
    QSizeF m_offset;
    double m_blurRadius = 0;
};

// The last shadow made, for a picture that changes while its coverage stays (a video inside
// a fixed frame or rounded rectangle): the same coverage, size and shadow give the same image.
class __attribute__((visibility("default"))) DLShadowCache {
public:
    QImage shadowImage(const DLShadow& shadow, const QImage& image, const QSizeF& size);

private:
    std::mutex m_lock;
    bool m_made = false;
    DLShadow m_shadow;
    QSizeF m_size;
    QSize m_imageSize;
    qint64 m_imageKey = 0;
    QImage::Format m_format = QImage::Format_Invalid;
    QImage m_coverage;
    QImage m_shadowImage;
};
