// A raw pixel image: bytes, size, row length, FFmpeg pixel format and how long the picture
// lasts when encoded. Decoded frames become data images and the file writer encodes them.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QRectF>

#include <functional>
#include <memory>

namespace pf::image {
class Image;
}

struct AVFrame;

class LMDataImage : public CodingBase {
    PF_OBJECT(LMDataImage, CodingBase)

public:
    LMDataImage();
    ~LMDataImage() override;

    QStringList allCoderKeys() const override;

    int32_t width() const { return m_width; }
    void setWidth(int32_t v) { m_width = v; }
    int32_t height() const { return m_height; }
    void setHeight(int32_t v) { m_height = v; }
    int32_t bytes_per_row() const { return m_bytesPerRow; }
    void setBytes_per_row(int32_t v) { m_bytesPerRow = v; }
    int32_t format() const { return m_format; }
    void setFormat(int32_t v) { m_format = v; }
    int32_t duration() const { return m_duration; }
    void setDuration(int32_t v) { m_duration = v; }
    // The pixels. Copies of the image share the same bytes (implicit sharing).
    QByteArray data() const { return m_data; }
    void setData(QByteArray data) { m_data = std::move(data); }
    // Direct access for writers that fill the pixels in place.
    QByteArray& mutableData() { return m_data; }

    QSizeF size() const { return QSizeF(m_width, m_height); }
    QRectF drawRect() const { return QRectF(QPointF(0, 0), size()); }
    // Width, height and row length above 0 and at least height x row length bytes.
    bool isImageValid() const;

    // The picture for the four packed RGB formats (RGBA and BGRA over the bytes without a
    // copy; ARGB and ABGR converted); a null image otherwise.
    QImage cgImageRef() const;
    static QImage cgImageForData(const QByteArray& data, int32_t width, int32_t height, int32_t bytesPerRow,
                                 int32_t format);

    // The filter layer's form of cgImageRef() (null without one).
    pf::image::Image ciimage() const;
    // RGBA only: the filter layer's image made straight from the bytes (null otherwise).
    pf::image::Image ciimage_raw() const;
    // A picture holding cgImageRef(); here both are the same QImage.
    QImage bitmapImageRep() const { return cgImageRef(); }
    QImage nsimage() const { return cgImageRef(); }
    // A drawing surface over the image's own bytes (premultiplied alpha): drawing into it
    // changes the pixels in place. Null for a format Qt cannot paint in that byte order
    // (ARGB, ABGR) or when the bytes are too short.
    QImage cgContextRef();
    // Runs the block with a painter on cgContextRef() current (pf::GraphicsContext), origin at
    // the lower left; what
    // the block throws is caught and dropped. Nothing is drawn without a surface or block.
    void drawInImage(const std::function<void()>& block);

    // The row length of each plane and the byte count of the picture the numbers describe:
    // a packed picture takes bytes_per_row, which must hold a whole row of its format; planar
    // ones lie plane after plane at their natural row lengths. -1 when the numbers describe
    // no picture of a known format or the bytes are too few for it, as the scaler would then
    // read past them.
    int frameLayout(int linesizes[4]) const;
    // Points the frame's planes into the bytes; the frame borrows them and must not outlive
    // this image. False, and the frame left empty, when frameLayout() refuses the numbers.
    bool fillAVFrame(AVFrame* frame) const;
    // Takes over another image's bytes and numbers, reusing the buffer when the sizes match.
    void cacheFromDataImage(const LMDataImage& other);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bytesPerRow = 0;
    int32_t m_format = 0;
    int32_t m_duration = 0;
    QByteArray m_data;
};
