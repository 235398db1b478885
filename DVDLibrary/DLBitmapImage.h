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
    // side rounds below 1 or the size is beyond the bound below (logged).
    static std::shared_ptr<DLBitmapImage> imageWithSize(const QSizeF& size);

    // The largest bitmap a page, an element or a mask may ask for: sizes come from archives
    // too, and a DVD menu is 854 x 480 at most.
    static constexpr double kMaxSide = 8192;
    static constexpr double kMaxPixels = 4096.0 * 4096.0;
    // A finite, non-negative size within the bound.
    static bool isAcceptableSize(const QSizeF& size);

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
