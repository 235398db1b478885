/*
 * Keeps a bitmap whose pixels are made at the first drawing. drawInImage creates the store if
 * there is none, focuses a painter on it and runs the caller's block, in which drawImage and
 * applyDrawInRect find that painter as the current one. The getters read the same store back
 * through getCGImageRef. Size and alpha shape the store only when it is created, so they have to
 * be set before the first drawing.
 */
#include "Korrafin/Image/LMBitmapImage.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Image/LMDataImage.h"
#include "Korrafin/Image/LMPictureFit.h"

#include "Core/GraphicsContext.h"

#include <QPainter>

#include <cmath>

LMBitmapImage::LMBitmapImage() = default;
LMBitmapImage::~LMBitmapImage() = default;

std::shared_ptr<LMBitmapImage> LMBitmapImage::imageWithSize(const QSizeF& size)
{
    // Written as a negation so that a NaN side is refused too, since comparisons with NaN are
    // false.
    if (!(size.width() > 0.99 && size.height() > 0.99))
        return nullptr;
    auto image = std::make_shared<LMBitmapImage>();
    image->m_imageSize = size;
    return image;
}

std::shared_ptr<LMBitmapImage> LMBitmapImage::imageWithCGContext(const QImage& context)
{
    auto image = imageWithSize(QSizeF(context.size()));
    if (!image)
        return nullptr;
    image->m_hasAlpha = context.hasAlphaChannel();
    image->m_context = context;
    // Only these two layouts are kept as they are; straight-alpha RGBA8888 is converted as well.
    // Both are 32 bits deep, which getDataImageFromCGImage requires.
    if (context.format() != QImage::Format_RGBA8888_Premultiplied && context.format() != QImage::Format_RGBX8888)
        image->m_context = context.convertToFormat(image->m_hasAlpha ? QImage::Format_RGBA8888_Premultiplied
                                                                     : QImage::Format_RGBX8888);
    image->m_storeKind = StoreKind::CGContext;
    return image;
}

std::shared_ptr<LMBitmapImage> LMBitmapImage::imageWithImage(const LMImageObject& image)
{
    auto bitmap = std::make_shared<LMBitmapImage>();
    bitmap->m_dataImage = image;
    return bitmap;
}

void LMBitmapImage::create_cg_context_ref()
{
    // An existing store is never replaced here, so its pixels survive repeated calls.
    if (m_storeKind != StoreKind::None)
        return;
    // Rounds to the nearest pixel: a side of 0.995, which imageWithSize accepts, becomes 1, and
    // 99.6 becomes 100, where create_bitmap_rep truncates to 99.
    const int w = int(std::lround(m_imageSize.width())), h = int(std::lround(m_imageSize.height()));
    if (w <= 0 || h <= 0)
        return;
    QImage pixels(w, h, m_hasAlpha ? QImage::Format_RGBA8888_Premultiplied : QImage::Format_RGBX8888);
    // QImage is null when its memory cannot be had; the kind then stays None, which tells
    // drawInImage to try the other store.
    if (pixels.isNull())
        return;
    // a new context starts clear (black without alpha)
    pixels.fill(m_hasAlpha ? Qt::transparent : Qt::black);
    pixels.setColorSpace(lm_default_generic_rgb_color_space());
    m_context = pixels;
    m_storeKind = StoreKind::CGContext;
}

void LMBitmapImage::create_bitmap_rep()
{
    if (m_storeKind != StoreKind::None)
        return;
    const int w = int(m_imageSize.width()), h = int(m_imageSize.height());
    if (w <= 0 || h <= 0)
        return;
    QImage pixels(w, h, QImage::Format_RGBA8888);
    if (pixels.isNull())
        return;
    pixels.fill(Qt::transparent);
    m_context = pixels;
    m_storeKind = StoreKind::BitmapRep;
}

QImage* LMBitmapImage::get_cg_context_ref()
{
    return m_storeKind == StoreKind::CGContext ? &m_context : nullptr;
}

QImage* LMBitmapImage::get_bitmap_rep()
{
    return m_storeKind == StoreKind::BitmapRep ? &m_context : nullptr;
}

void LMBitmapImage::drawInImage(const DrawBlock& block)
{
    if (m_storeKind == StoreKind::None)
        create_cg_context_ref();
    if (m_storeKind == StoreKind::None)
        create_bitmap_rep();
    // Both attempts fail for a bitmap from imageWithImage, for example, until it is given a size.
    if (m_storeKind == StoreKind::None) {
        qCWarning(lcLMMedia, "draw image empty");
        return;
    }
    pf::GraphicsContext::Focus focus(m_context);
    QPainter* painter = focus.painter();
    if (!painter || !painter->isActive()) {
        qCWarning(lcLMMedia, "draw image empty");
        return;
    }
    // the engine draws with its origin at the lower left
    painter->translate(0, m_context.height());
    // The order matters: in a bitmap 100 high, y = 10 is first mirrored to -10 and then moved to
    // 90 from the top.
    painter->scale(1, -1);
    // Undoes whatever transform, clip or pen the block leaves behind, also when it throws, as the
    // exception ends before restore.
    painter->save();
    if (block) {
        try {
            block();
        } catch (...) {
        }
    }
    painter->restore();
}

QImage LMBitmapImage::getCGImageRef() const
{
    // a shallow copy: the next drawing detaches the store, so this stays a snapshot
    return m_storeKind == StoreKind::None ? QImage() : m_context;
}

pf::image::Image LMBitmapImage::getCIImage() const
{
    const QImage picture = getCGImageRef();
    return picture.isNull() ? pf::image::Image() : pf::image::Image::fromQImage(picture);
}

QImage LMBitmapImage::getBitmapImageRep() const
{
    return getCGImageRef();
}

QImage LMBitmapImage::getNSImage() const
{
    return getBitmapImageRep();
}

std::shared_ptr<LMDataImage> LMBitmapImage::getDataImage() const
{
    return getDataImageFromCGImage(getCGImageRef());
}

namespace {

// Draws a picture upright into a bottom-left rectangle of whatever painter is current.
void drawPicture(QPainter* painter, const QImage& picture, const QRectF& rect)
{
    if (picture.isNull() || rect.isEmpty())
        return;
    // Picture rows run from the top, so under the flipped painter they would come out upside down;
    // the canvas also converts the rectangle.
    const pf::TopDownDrawing canvas(*painter);
    // Set outright, so a mode or opacity chosen earlier in the block does not affect the picture.
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->drawImage(canvas.fromBottomLeft(rect), picture);
}

} // namespace

void LMBitmapImage::drawImage(const LMImageObject& image, const QRectF& rect)
{
    QPainter* painter = pf::GraphicsContext::current();
    // Outside a drawing there is no current painter and the call does nothing.
    if (!painter || !painter->isActive())
        return;
    if (const auto* filtered = std::get_if<pf::image::Image>(&image)) {
        const QRectF extent = filtered->extent();
        if (filtered->isNull() || extent.isEmpty() || pf::image::isInfinite(extent))
            return;
        // A picture shown smaller is made at the size it shows: its sources are resampled
        // first, instead of every pixel being made and then scaled down by the painter.
        const pf::TopDownDrawing canvas(*painter);
        const QTransform device = painter->deviceTransform();
        const QRectF shown = device.mapRect(canvas.fromBottomLeft(rect));
        const QSize size(qRound(shown.width()), qRound(shown.height()));
        // A 4000x2000 image shown at 1000x500 is rendered at 1000x500. Both sides must shrink, and
        // rotation or shear rules this out, because mapRect then gives the bounding box and not
        // the picture's own size.
        const bool smaller = device.type() <= QTransform::TxScale && size.width() >= 1 && size.height() >= 1
            && size.width() < extent.width() && size.height() < extent.height();
        drawPicture(painter, smaller ? filtered->render(extent, size) : filtered->render(extent), rect);
    } else if (const auto* picture = std::get_if<QImage>(&image)) {
        drawPicture(painter, *picture, rect);
    } else if (const auto* object = std::get_if<std::shared_ptr<pf::Object>>(&image)) {
        // An object without usable pixels yields a null picture, which drawPicture skips.
        if (auto data = std::dynamic_pointer_cast<LMDataImage>(*object))
            drawPicture(painter, data->cgImageRef(), rect);
        else if (auto bitmap = std::dynamic_pointer_cast<LMBitmapImage>(*object))
            drawPicture(painter, bitmap->getNSImage(), rect);
    }
}

std::shared_ptr<LMDataImage> LMBitmapImage::getDataImageFromCGImage(const QImage& image)
{
    if (image.isNull() || image.depth() != 32)
        return nullptr;
    const char* code = nullptr;
    switch (image.format()) {
    case QImage::Format_RGBA8888:
    case QImage::Format_RGBA8888_Premultiplied:
    // Can share the code with RGBA because Qt keeps the fourth byte at 255, which reads as opaque.
    case QImage::Format_RGBX8888:
        code = "RGBA"; // alpha last, bytes in order
        break;
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        // alpha first in a native 32-bit word
        code = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? "BGRA" : nullptr;
        if (!code)
            return nullptr;
        break;
    default:
        return nullptr;
    }
    // The first letter goes into the top byte: "RGBA" becomes 0x52474241.
    const uint32_t fourcc = (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16)
        | (uint32_t(uint8_t(code[2])) << 8) | uint32_t(uint8_t(code[3]));
    auto data = std::make_shared<LMDataImage>();
    data->setFormat(lm_get_pix_fmt_by_pix_code(fourcc));
    data->setDuration(100);
    data->setWidth(image.width());
    data->setHeight(image.height());
    // The stride travels with the bytes, so any row padding is copied along and height times
    // stride matches the data size.
    data->setBytes_per_row(int32_t(image.bytesPerLine()));
    data->setData(QByteArray(reinterpret_cast<const char*>(image.constBits()), qsizetype(image.sizeInBytes())));
    return data;
}

QRectF LMBitmapImage::scaleRectIn(const QRectF& a, const QRectF& r)
{
    return lm_scale_rect_in(a, r, 0.01f);
}

QRectF LMBitmapImage::scaleRectFull(const QRectF& a, const QRectF& r)
{
    return lm_scale_rect_full(a, r, 0.01f);
}

void LMBitmapImage::applyDrawInRect(const QRectF& target, const QRectF& source)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter)
        return;
    // Points pass through these steps from last to first. With source (0, 0, 100, 50) and target
    // (10, 10, 200, 100), the corner (0, 0) moves to (-50, -25), doubles to (-100, -50) and lands
    // on (10, 10). The transform stays on the painter after the call, until the caller restores
    // it.
    painter->translate(target.center());
    // A source side of 0.1 or less would give a huge or infinite factor, so the content is then
    // only centred.
    if (source.width() > 0.1 && source.height() > 0.1)
        painter->scale(target.width() / source.width(), target.height() / source.height());
    painter->translate(-source.center());
}

QColorSpace lm_default_generic_rgb_color_space()
{
    return QColorSpace(QColorSpace::SRgb);
}
