/*
 * Keeps one QImage behind a mutex and lends it out as a drawing target. imageWithSize() rounds and
 * checks the wanted size, then hands a cleared image to setBitmap_image(). Drawing is bracketed by
 * lockFocus() and unlockFocus() on the same thread, because the focus belongs to the thread's
 * current context.
 */
#include "DVDLibrary/DLBitmapImage.h"

#include "Core/GraphicsContext.h"
#include "DVDLibrary/DLLog.h"

#include <cmath>

DLBitmapImage::DLBitmapImage() = default;
DLBitmapImage::~DLBitmapImage() = default;

bool DLBitmapImage::isAcceptableSize(const QSizeF& size)
{
    const double w = size.width(), h = size.height();
    // Both sides can pass while the area fails: 8192 x 4096 is twice kMaxPixels. NaN fails every
    // comparison and is refused.
    return w >= 0 && h >= 0 && w <= kMaxSide && h <= kMaxSide && w * h <= kMaxPixels;
}

std::shared_ptr<DLBitmapImage> DLBitmapImage::imageWithSize(const QSizeF& size)
{
    // Rounded the way the pixel grid wants it: x + 0.5, truncated.
    const double w = size.width() + 0.5, h = size.height() + 0.5;
    // A side of 0.5 becomes 1 and passes, 0.4 becomes 0.9 and fails; the negated form also catches
    // NaN.
    if (!(w >= 1) || !(h >= 1))
        return {};
    if (!isAcceptableSize(QSizeF(std::floor(w), std::floor(h)))) {
        qCWarning(lcSelvedan) << "refused a bitmap of" << size.width() << "x" << size.height() << "pixels: larger than"
                              << kMaxSide << "on a side or" << qint64(kMaxPixels) << "pixels";
        return {};
    }
    QImage image(int(w), int(h), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    auto bitmap = std::make_shared<DLBitmapImage>();
    bitmap->setBitmap_image(image);
    return bitmap;
}

void DLBitmapImage::lockFocus()
{
    std::lock_guard lock(m_mutex);
    pf::GraphicsContext::lockFocus(m_bitmap);
}

void DLBitmapImage::unlockFocus()
{
    pf::GraphicsContext::unlockFocus();
}

QSizeF DLBitmapImage::size() const
{
    std::lock_guard lock(m_mutex);
    return QSizeF(m_bitmap.size());
}

QImage DLBitmapImage::bitmapImageRep() const
{
    std::lock_guard lock(m_mutex);
    return m_bitmap;
}

void DLBitmapImage::setBitmap_image(const QImage& image)
{
    std::lock_guard lock(m_mutex);
    m_bitmap = image;
}

QImage DLBitmapImage::nsimage() const
{
    std::lock_guard lock(m_mutex);
    // copy() detaches the pixels, while bitmapImageRep() returns an implicitly shared image.
    return m_bitmap.isNull() ? QImage() : m_bitmap.copy();
}
