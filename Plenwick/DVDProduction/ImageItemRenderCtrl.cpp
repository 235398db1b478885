/*
 * Decides for each frame request whether the current renderer can go on or has to be set up again.
 * One lock covers a whole request, while the other guards the fields only briefly, so setters and
 * clear do not wait for a frame to finish.
 */
#include "DVDProduction/ImageItemRenderCtrl.h"

#include "DVDProduction/KZSlideshowRenderController.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"

ImageItemRenderCtrl::ImageItemRenderCtrl()
    : m_render(std::make_shared<KZSlideshowRenderController>())
{
}

ImageItemRenderCtrl::~ImageItemRenderCtrl()
{
    clear();
}

pf::image::Image ImageItemRenderCtrl::render(
    const std::shared_ptr<KZSectionRenderItem>& section, const QSizeF& size, fftime time)
{
    std::lock_guard request(m_requestLock);
    const double t = lm_ff_time_to_double(time);
    std::shared_ptr<KZSlideshowRenderController> controller;
    bool build = false;
    {
        std::lock_guard lock(m_lock);
        // Not below the build time also catches a time that is no number.
        build = section != m_renderItem || !(t - m_renderTime >= 0) || size != m_imageSize;
        if (build) {
            m_imageSize = size;
            m_renderItem = section;
            m_renderTime = t;
        }
        controller = m_render;
    }
    if (!controller)
        return {};
    if (build)
        controller->setupWith(section, size, float(t));
    return controller->imageAtTime(t);
}

void ImageItemRenderCtrl::clearRenderCache()
{
    // Forgetting the section is enough, as the next one asked for then differs from it.
    setRenderItem(nullptr);
}

void ImageItemRenderCtrl::clear()
{
    std::lock_guard lock(m_lock);
    // Without a renderer, render returns a nil image until setRender supplies one.
    m_render.reset();
    m_renderItem.reset();
}

PF_LOCKED_PROPERTY(ImageItemRenderCtrl, std::shared_ptr<KZSlideshowRenderController>, render, setRender, m_render)
PF_LOCKED_PROPERTY(ImageItemRenderCtrl, std::shared_ptr<KZSectionRenderItem>, renderItem, setRenderItem, m_renderItem)
PF_LOCKED_PROPERTY(ImageItemRenderCtrl, double, renderTime, setRenderTime, m_renderTime)
PF_LOCKED_PROPERTY(ImageItemRenderCtrl, QSizeF, imageSize, setImageSize, m_imageSize)
