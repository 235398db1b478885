#include "DVDProduction/ImageRenderVideo.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/ImageCachedMovieImage.h"
#include "ControllerFunction.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"

#include "Core/ClassRegistry.h"
#include "Core/LockedProperty.h"

#include <QPainter>

#include <cmath>

const pf::KeyTable& ImageRenderVideo::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<ImageRenderVideo>(Super::staticKeyTable())
                                          .property("rotate", &ImageRenderVideo::rotate, &ImageRenderVideo::setRotate)
                                          .build();
    return table;
}

ImageRenderVideo::ImageRenderVideo() = default;
ImageRenderVideo::~ImageRenderVideo() = default;

PF_LOCKED_GETTER(ImageRenderVideo, std::shared_ptr<KZSectionRenderItem>, imageRender, m_section)
PF_LOCKED_SETTER(ImageRenderVideo, std::shared_ptr<KZSectionRenderItem>, setImageRender, m_section)

fftime ImageRenderVideo::duration() const
{
    auto section = imageRender();
    if (!section)
        return 0;
    const float product = section->duration() * 1000000.0f;
    return fftime(product);
}

QSizeF ImageRenderVideo::videoSize() const
{
    if (auto delegate = ControllerFunction::appDelegate()) {
        if (auto dvd = delegate->dvd()) {
            const QSizeF size = dvd->dvdVideoSize();
            if (std::abs(size.width() / std::max(size.height(), 1.0) - 4.0 / 3.0) <= 0.1)
                return QSizeF(960, 720);
        }
    }
    return QSizeF(960, 540);
}

void ImageRenderVideo::decodeImageAtTime(fftime, const LMMovieImageAction& action, bool)
{
    // The slideshow renderer draws here once it exists; an empty section renders no picture.
    auto image = std::make_shared<ImageCachedMovieImage>();
    image->setImage_size(videoSize());
    if (action)
        action(image);
}

void ImageRenderVideo::decodeCurrentImageWithAction(const LMMovieImageAction& action)
{
    decodeImageAtTime(currentTime(), action, true);
}

QImage ImageRenderVideo::thumbnailAtTime(fftime, QSizeF size)
{
    if (size.width() < 1 || size.height() < 1)
        return {};
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

std::shared_ptr<pf::Object> ImageRenderVideo::effectorObject()
{
    return shared_from_this();
}

pf::Value ImageRenderVideo::valueForUndefinedKey(const QString&) const
{
    return {};
}

bool ImageRenderVideo::setValueForUndefinedKey(const pf::Value&, const QString&)
{
    return true;
}

bool ImageRenderVideo::setNilValueForKey(const QString&)
{
    return true;
}
