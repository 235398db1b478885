// The slideshow editor's preview: one picture, a plain image or a filter-graph image, fitted to
// the bounds and centred over an optional background colour.
#pragma once

#include "ImageFilter/Image.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class KZDisplayView : public QWidget {
    Q_OBJECT

public:
    explicit KZDisplayView(QWidget* parent = nullptr);

    using QWidget::update;
    // Both pictures are dropped first, so the latest one shows; a null picture leaves only the
    // background.
    void update(const QImage& image);
    void update(const pf::image::Image& image);
    void clear();

    // An invalid colour draws no background.
    QColor clBack() const { return m_clBack; }
    void setClBack(const QColor& color);
    QImage imgDisplay() const { return m_imgDisplay; }
    void setImgDisplay(const QImage& image);
    pf::image::Image cimgDisplay() const { return m_cimgDisplay; }
    void setCimgDisplay(const pf::image::Image& image);

    // The rectangle the current picture is drawn into; empty without one.
    QRectF p_drawnRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF p_imageSize() const;
    // The filter-graph image rendered once to pixels.
    const QImage& p_renderedCimg() const;

    QColor m_clBack;
    QImage m_imgDisplay;
    pf::image::Image m_cimgDisplay;
    mutable QImage m_cimgPixels;
    mutable bool m_cimgRendered = false;
};
