// Keeps one slideshow renderer alive while the requested time moves forward, so that its
// caches and segment preloading serve a whole run of frames. A request before the time the
// renderer was built at, at another size or for another section builds a new one, as does the
// first request after clearRenderCache.
//
// Requests from several threads (a preview's thumbnails, a transcoder) wait for each other:
// the renderer and the section's timeline serve one thread at a time.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QSizeF>

#include <memory>
#include <mutex>

class KZSectionRenderItem;
class KZSlideshowRenderController;

class ImageItemRenderCtrl : public pf::Object {
    PF_OBJECT_NO_KEYS(ImageItemRenderCtrl, pf::Object)

public:
    ImageItemRenderCtrl();
    ~ImageItemRenderCtrl() override;

    // The section's frame at the time, at the size; nil for an empty section.
    pf::image::Image render(const std::shared_ptr<KZSectionRenderItem>& section, const QSizeF& size, fftime time);
    // The next request builds a new renderer.
    void clearRenderCache();
    // Drops the renderer and its section.
    void clear();

    std::shared_ptr<KZSlideshowRenderController> render() const;
    void setRender(std::shared_ptr<KZSlideshowRenderController> render);
    // The section the current renderer was built for.
    std::shared_ptr<KZSectionRenderItem> renderItem() const;
    void setRenderItem(std::shared_ptr<KZSectionRenderItem> item);
    // Seconds: the time the current renderer was built at.
    double renderTime() const;
    void setRenderTime(double seconds);
    QSizeF imageSize() const;
    void setImageSize(QSizeF size);

private:
    std::mutex m_requestLock;
    mutable std::mutex m_lock;
    std::shared_ptr<KZSlideshowRenderController> m_render;
    std::shared_ptr<KZSectionRenderItem> m_renderItem;
    double m_renderTime = 0;
    QSizeF m_imageSize;
};
