// The offscreen drawing surface of menu pages, elements and subpicture masks: an 8-bit RGBA
// image whose focus goes through the per-thread current graphics context.
#pragma once

#include "Core/Object.h"

#include <QImage>
#include <QSizeF>

#include <memory>
#include <mutex>

class __attribute__((visibility("default"))) DLBitmapImage : public pf::Object {
    PF_OBJECT_NO_KEYS(DLBitmapImage, pf::Object)

public:
    DLBitmapImage();
    ~DLBitmapImage() override;

    // Pixel size is the given size rounded to the nearest whole number; nil when either
    // side rounds below 1.
    static std::shared_ptr<DLBitmapImage> imageWithSize(const QSizeF& size);

    // Makes a painter on the bitmap the current context of this thread until unlockFocus.
    void lockFocus();
    void unlockFocus();

    QSizeF size() const;
    QImage bitmapImageRep() const;
    void setBitmap_image(const QImage& image);
    // A copy of the pixels; null when there is no bitmap.
    QImage nsimage() const;

private:
    mutable std::mutex m_mutex;
    QImage m_bitmap;
};
