// The engine's offscreen drawing surface: a fixed-size 8-bit RGBA bitmap drawn into through a
// block (bottom-left coordinates, as the engine's pictures), read back as a picture, a filter
// image or a raw pixel image for the encoder. Its class functions draw any of the engine's
// picture kinds into a rectangle and fit rectangles into one another.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QColorSpace>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <variant>

class LMDataImage;

// Any picture the drawing functions accept: a filter image, a bitmap, or an engine object
// (LMDataImage, LMBitmapImage; any other object draws nothing).
using LMImageObject = std::variant<std::monostate, pf::image::Image, QImage, std::shared_ptr<pf::Object>>;

class LMBitmapImage : public pf::Object {
    PF_OBJECT_NO_KEYS(LMBitmapImage, pf::Object)

public:
    using DrawBlock = std::function<void()>;
    enum class StoreKind { None, CGContext, BitmapRep };

    LMBitmapImage();
    ~LMBitmapImage() override;

    // Null unless both sides exceed 0.99; no pixels until the first drawing.
    static std::shared_ptr<LMBitmapImage> imageWithSize(const QSizeF& size);
    // A bitmap whose store is the given picture (its size; RGBA8888 kinds keep their pixels).
    static std::shared_ptr<LMBitmapImage> imageWithCGContext(const QImage& context);
    // Holds any picture object as data_image, without size or pixels.
    static std::shared_ptr<LMBitmapImage> imageWithImage(const LMImageObject& image);

    // Draws into the bitmap: the current painter (pf::GraphicsContext::current()) has its
    // origin at the lower left, y upwards. An exception in the block is dropped.
    void drawInImage(const DrawBlock& block);

    QRectF drawRect() const { return QRectF(QPointF(0, 0), m_imageSize); }
    QSizeF size() const { return m_imageSize; }

    // Snapshots of the current pixels (later drawing does not change them); null without pixels.
    QImage getCGImageRef() const;
    pf::image::Image getCIImage() const;
    QImage getBitmapImageRep() const;
    QImage getNSImage() const;
    // A raw pixel image of the current pixels for the encoder.
    std::shared_ptr<LMDataImage> getDataImage() const;

    // The store as that kind, or null.
    QImage* get_cg_context_ref();
    QImage* get_bitmap_rep();
    bool is_context_empty() const { return m_storeKind == StoreKind::None; }
    void create_cg_context_ref();
    void create_bitmap_rep();

    QSizeF image_size() const { return m_imageSize; }
    void setImage_size(const QSizeF& size) { m_imageSize = size; }
    bool hasAlpha() const { return m_hasAlpha; }
    void setHasAlpha(bool hasAlpha) { m_hasAlpha = hasAlpha; }
    const QImage& context() const { return m_context; }
    StoreKind storeKind() const { return m_storeKind; }
    const LMImageObject& data_image() const { return m_dataImage; }
    void setData_image(const LMImageObject& image) { m_dataImage = image; }

    // Drawing into the current painter, source-over at full opacity; rect in bottom-left
    // coordinates. Other objects draw nothing.
    static void drawImage(const LMImageObject& image, const QRectF& rect);
    // A copy of a 32-bit picture's bytes as a raw pixel image (format from its byte order),
    // duration 100; null for other pictures.
    static std::shared_ptr<LMDataImage> getDataImageFromCGImage(const QImage& image);
    // A's aspect fitted inside R, centred (LMPictureFit.h); these two grow A at most a hundredfold.
    static QRectF scaleRectIn(const QRectF& a, const QRectF& r);
    // A's aspect filling R, centred, overflowing on one axis.
    static QRectF scaleRectFull(const QRectF& a, const QRectF& r);
    // Appends to the current painter a transform mapping the source rectangle onto the target.
    static void applyDrawInRect(const QRectF& target, const QRectF& source);

private:
    QSizeF m_imageSize;
    bool m_hasAlpha = false;
    QImage m_context;
    StoreKind m_storeKind = StoreKind::None;
    LMImageObject m_dataImage;
};

// The colour space of the engine's bitmaps.
QColorSpace lm_default_generic_rgb_color_space();
