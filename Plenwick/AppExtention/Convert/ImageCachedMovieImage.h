// A finished picture (a rendered slideshow frame or menu page) standing where the engine hands
// out a decoded frame. It has no edits: its source, output and display sizes are all its size.
#pragma once

#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "Core/Object.h"

#include <QSizeF>

#include <memory>
#include <mutex>

class ImageCachedMovieImage : public pf::Object, public LMMovieImageInterface, public LMMovieImageBitmapDrawing {
    PF_OBJECT_NO_KEYS(ImageCachedMovieImage, pf::Object)

public:
    ImageCachedMovieImage();
    ~ImageCachedMovieImage() override;

    // Any picture LMBitmapImage::drawImage draws.
    LMImageObject content() const;
    void setContent(LMImageObject content);
    QSizeF image_size() const;
    void setImage_size(QSizeF size);
    // The content rendered once at image_size; null until first asked for.
    pf::image::Image cached_image() const;

    QSizeF originSize() const override { return image_size(); }
    QSizeF outputSize() const override { return image_size(); }
    QSizeF displaySize() const override { return image_size(); }
    // Renders the content on first use and keeps it; later changes of content or size do not
    // refresh it.
    pf::image::Image currentCIImage() const override;
    pf::image::Image currentEffectImage() const override { return currentCIImage(); }
    // Draws the content over the bitmap's whole rectangle, without a filter pass.
    void drawToBitmapImage(const std::shared_ptr<LMBitmapImage>& bitmap) const override;
    // The frame itself.
    std::shared_ptr<LMMovieImageInterface> getReferencedMovieImage() const override;
    void cache_content_image() const;

private:
    mutable std::mutex m_lock;
    LMImageObject m_content;
    QSizeF m_imageSize;
    mutable pf::image::Image m_cachedImage;
};
