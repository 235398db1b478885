#include "Korrafin/Movie/LMSubtitleText.h"

#include "Korrafin/Image/LMBitmapImage.h"

#include "Core/GraphicsContext.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

using pf::image::Image;

namespace {

constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// The text in the shadow colour, offset (y up) and blurred, on a clear layer of the canvas size.
QImage shadowLayer(
    const QString& text, const QFont& font, const LMShadow& shadow, const QRectF& box, const QSize& canvas)
{
    QImage layer(canvas, QImage::Format_RGBA8888_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(font);
        painter.setPen(shadow.shadowColor);
        painter.drawText(box.translated(shadow.shadowOffset.width(), -shadow.shadowOffset.height()), kTextFlags, text);
    }
    const double blur = shadow.shadowBlurRadius / 2;
    if (blur <= 0.001)
        return layer;
    return Image::fromQImage(layer).gaussianBlur(float(blur)).render(QRectF(QPointF(0, 0), QSizeF(canvas)));
}

} // namespace

Image lm_subtitle_text_image(const QString& text, const QFont& font, const QColor& color,
    const std::optional<LMShadow>& shadow, const QSizeF& area, double maxHeight, const QColor& background,
    double backgroundRadius)
{
    const QFontMetricsF metrics(font);
    const QRectF bounds = metrics.boundingRect(QRectF(QPointF(0, 0), area), kTextFlags, text);
    const double width = bounds.width();
    const double height = std::min(bounds.height(), maxHeight);
    const auto bitmap = LMBitmapImage::imageWithSize(QSizeF(width, height));
    if (!bitmap)
        return {};
    bitmap->setHasAlpha(true);
    bitmap->drawInImage([&] {
        QPainter* painter = pf::GraphicsContext::current();
        if (!painter)
            return;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::TextAntialiasing);
        if (background.isValid()) {
            const double r = std::clamp(backgroundRadius, 0.0, height / 2);
            QPainterPath box;
            box.addRoundedRect(QRectF(0, 0, width, height), r, r);
            painter->fillPath(box, background);
        }
        // Text reads top-down: flip back locally so it does not come out mirrored.
        painter->translate(0, height);
        painter->scale(1, -1);
        const QRectF box(0, 0, width, height);
        if (shadow) {
            const QSize canvas(int(std::ceil(width)), int(std::ceil(height)));
            painter->drawImage(QPointF(0, 0), shadowLayer(text, font, *shadow, box, canvas));
        }
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(box, kTextFlags, text);
    });
    return bitmap->getCIImage();
}
