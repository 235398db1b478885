#include "AppExtention/Function/ImageHelper.h"

#include "Core/GraphicsContext.h"
#include "Core/PictureReader.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QBuffer>
#include <QImageWriter>
#include <QLinearGradient>
#include <QLoggingCategory>
#include <QPainterPath>
#include <QSaveFile>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

Q_LOGGING_CATEGORY(lcImageHelper, "plenwick.image")

// One point a pixel: the written files say 72 dots per inch.
constexpr int kDotsPerMeterAt72 = 2835;

void checkObject(bool present)
{
    if (!present)
        qFatal("bad obj");
}

void checkValue(double value, double minimum, double maximum)
{
    if (!(minimum <= value && value <= maximum))
        qFatal("bad value");
}

void checkSize(const QSizeF& size)
{
    if (!(size.width() > 0 && size.height() > 0))
        qFatal("bad size");
}

void checkRatio(const QRectF& ratio)
{
    const float x = float(ratio.x());
    const float y = float(ratio.y());
    const float width = float(ratio.width());
    const float height = float(ratio.height());
    if (!(x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= 1 && y + height <= 1))
        qFatal("bad rect");
}

// Truncation toward zero; NaN is 0 and sizes past int saturate (QImage then refuses them).
int truncToInt(double value)
{
    if (!(value > 0))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

QPainter* currentPainter()
{
    return pf::GraphicsContext::current();
}

// A lower-left rectangle in the current painter's top-left device.
QRectF toDevice(const QPainter& painter, const QRectF& rect)
{
    const double height = painter.device() ? painter.device()->height() : 0;
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

// The whole picture into the lower-left rectangle, source-over at full opacity.
void drawWhole(const QImage& picture, const QRectF& rect)
{
    QPainter* painter = currentPainter();
    if (!painter || !painter->isActive() || picture.isNull())
        return;
    painter->save();
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->drawImage(toDevice(*painter, rect), picture);
    painter->restore();
}

QImage resized(const QImage& image, const QSizeF& size)
{
    return ImageHelper::kzImageOf(size, [&image](const QRectF& rect) { drawWhole(image, rect); });
}

enum Resize { Fit, Cover };

// The pixels' proportions at the size: the side where the pixels are the wider in proportion
// meets the size for a fit, the other side for a cover.
QSizeF proportionalSize(const QSizeF& pixels, const QSizeF& size, Resize resize)
{
    const float a = float(pixels.width()) / float(pixels.height());
    const float width = float(size.width());
    const float height = float(size.height());
    const float t = width / height;
    const bool byWidth = (a > t) == (resize == Fit);
    return byWidth ? QSizeF(width, width / a) : QSizeF(height * a, height);
}

QImage proportionallyResized(const QImage& image, const QSizeF& size, Resize resize)
{
    checkSize(size);
    if (image.isNull())
        return {};
    if (image.width() == size.width() && image.height() == size.height())
        return image;
    return resized(image, proportionalSize(QSizeF(image.size()), size, resize));
}

// Resized only when wider and higher than the size.
QImage limited(const QImage& image, const QSizeF& size, Resize resize)
{
    checkSize(size);
    if (image.width() > size.width() && image.height() > size.height())
        return proportionallyResized(image, size, resize);
    return image;
}

} // namespace

namespace ImageHelper {

bool writeJpeg(QImage picture, const QString& path, float compress)
{
    picture.setDotsPerMeterX(kDotsPerMeterAt72);
    picture.setDotsPerMeterY(kDotsPerMeterAt72);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(qRound(compress * 100.0f));
    if (!writer.write(picture)) {
        qCWarning(lcImageHelper).noquote() << "cannot write" << path << writer.errorString();
        return false;
    }
    // Unbuffered, so that a short write (a full disk, a file size limit) is seen here; the
    // temporary file is dropped unless committed whole.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && file.write(jpeg) == jpeg.size() && file.commit()
        && QFileInfo(path).size() == jpeg.size())
        return true;
    qCWarning(lcImageHelper).noquote() << "cannot write" << path << file.errorString();
    return false;
}

QSizeF kzValidate(
    const QString& path, const PathBlock& source, const PathBlock& preview, float compress, const QSizeF& previewSize)
{
    checkObject(!path.isNull() && source && preview);
    checkValue(compress, 0, 1);
    const QSizeF none(0, 0);
    const QImage picture = pf::PictureReader::read(path);
    if (picture.isNull() || float(picture.width()) < 1 || float(picture.height()) < 1)
        return none;

    const QString fileName = QFileInfo(path).fileName();
    const QString jpegPath = source(fileName);
    if (!writeJpeg(picture, jpegPath, compress))
        return none;

    const QImage limited = kzLimitInsideImageOf(picture, previewSize);
    if (limited.cacheKey() != picture.cacheKey()) {
        if (limited.isNull() || !writeJpeg(limited, preview(fileName), compress)) {
            // The caller drops a picture answered with the zero size; leave nothing behind.
            QFile::remove(jpegPath);
            return none;
        }
    }
    return QSizeF(picture.size());
}

QImage kzImageOf(const QSizeF& size, const DrawBlock& drawBy)
{
    checkSize(size);
    checkObject(bool(drawBy));
    QImage image(truncToInt(size.width()), truncToInt(size.height()), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    pf::GraphicsContext::Focus focus(image);
    if (!focus.painter()->isActive())
        return {};
    drawBy(QRectF(0, 0, image.width(), image.height()));
    return image;
}

QImage kzGradientImageOf(const QSizeF& size, const QColor& start, const QColor& end, float angle)
{
    checkSize(size);
    return kzImageOf(size, [&](const QRectF& rect) {
        QPainter* painter = currentPainter();
        const double radians = qDegreesToRadians(double(angle));
        // Counter-clockwise with y up is clockwise in the device, whose y points down.
        const QPointF direction(std::cos(radians), -std::sin(radians));
        // The ends are the corners' projections onto the gradient's line through the centre.
        const double half = (rect.width() * std::abs(direction.x()) + rect.height() * std::abs(direction.y())) * 0.5;
        const QPointF centre = rect.center();
        QLinearGradient gradient(centre - direction * half, centre + direction * half);
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, end);
        painter->fillRect(rect, gradient);
    });
}

QImage kzCroppedImageOf(const QImage& image, const QRectF& ratio)
{
    checkRatio(ratio);
    if (image.isNull())
        return {};
    if (ratio == QRectF(0, 0, 1, 1))
        return image;
    const float w = float(image.width());
    const float h = float(image.height());
    const float x = float(ratio.x());
    const float y = float(ratio.y());
    return kzImageOf(QSizeF(w * float(ratio.width()), h * float(ratio.height())),
        [&](const QRectF&) { drawWhole(image, QRectF(-w * x, -h * y, w, h)); });
}

QSizeF kzMaxInsideSizeOf(const QSizeF& pixels, const QSizeF& size)
{
    checkSize(size);
    return proportionalSize(pixels, size, Fit);
}

QImage kzMaxInsideImageOf(const QImage& image, const QSizeF& size)
{
    return proportionallyResized(image, size, Fit);
}

QImage kzMinOutsideImageOf(const QImage& image, const QSizeF& size)
{
    return proportionallyResized(image, size, Cover);
}

QImage kzLimitInsideImageOf(const QImage& image, const QSizeF& size)
{
    return limited(image, size, Fit);
}

QImage kzLimitOutsideImageOf(const QImage& image, const QSizeF& size)
{
    return limited(image, size, Cover);
}

QImage kzLimitCroppedImageOf(const QImage& image, const QSizeF& size)
{
    checkSize(size);
    if (image.isNull())
        return {};
    const float w = float(image.width());
    const float h = float(image.height());
    const float t = float(size.width()) / float(size.height());
    float cropWidth = w;
    float cropHeight = h;
    if (w / h < t)
        cropHeight = w / t;
    else
        cropWidth = h * t;
    // Rounding can make the cut a hair larger than the picture (3 x 43 cut to 3 x 43 gives a
    // width of 3.0000002), which would put the ratio rectangle outside the unit square.
    cropWidth = std::min(cropWidth, w);
    cropHeight = std::min(cropHeight, h);
    const QRectF ratio((w - cropWidth) * 0.5f / w, (h - cropHeight) * 0.5f / h, cropWidth / w, cropHeight / h);
    return kzLimitOutsideImageOf(kzCroppedImageOf(image, ratio), size);
}

QImage kzDragImageOf(const QImage& image, int64_t count, const TextAttributes& attributes, const QColor& background)
{
    if (count <= 1 || image.isNull())
        return image;
    const QString text = QString::number(count);
    // Measured on a picture like the one the badge is drawn on, whatever the screen's resolution.
    const QImage probe(1, 1, QImage::Format_ARGB32_Premultiplied);
    const QFontMetricsF metrics(attributes.font, &probe);
    const float textWidth = float(metrics.horizontalAdvance(text));
    const float textHeight = float(metrics.height());
    const float side = std::max(textWidth, textHeight);
    const QImage badge = kzImageOf(QSizeF(side, side), [&](const QRectF& rect) {
        QPainter* painter = currentPainter();
        QPainterPath oval;
        oval.addEllipse(rect);
        painter->fillPath(oval, background);
        painter->setClipPath(oval);
        painter->setFont(attributes.font);
        painter->setPen(attributes.color);
        const QRectF textRect((side - textWidth) * 0.5f, (side - textHeight) * 0.5f, textWidth, textHeight);
        painter->drawText(toDevice(*painter, textRect), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    });

    const float badgeSide = float(std::min(image.width(), image.height())) / 3.0f;
    return kzImageOf(QSizeF(image.size()), [&](const QRectF& rect) {
        drawWhole(image, rect);
        drawWhole(badge, QRectF(image.width() - badgeSide * 1.05f, badgeSide * 0.05f, badgeSide, badgeSide));
    });
}

} // namespace ImageHelper
