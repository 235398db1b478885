// One slideshow section's frame renderer at one size: frames come out at the full requested
// size, one at a time, rendered on the caller's thread.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QSizeF>

#include <memory>

class KZSectionRenderItem;
class KZTimelineRender;

class KZSlideshowRenderController : public pf::Object {
    PF_OBJECT_NO_KEYS(KZSlideshowRenderController, pf::Object)

public:
    KZSlideshowRenderController();
    ~KZSlideshowRenderController() override;

    // A new renderer for the section's timeline at the size, with the library's style and
    // transition pools. The time is not used: the renderer starts wherever the first frame is.
    void setupWith(const std::shared_ptr<KZSectionRenderItem>& section, const QSizeF& size, float seconds);
    // Moves the section's timeline to the time (clamped into its length) and renders that
    // frame; nil for an empty timeline or before any setup.
    pf::image::Image imageAtTime(double seconds);

    std::shared_ptr<KZSectionRenderItem> oItem() const { return m_oItem; }
    void setOItem(std::shared_ptr<KZSectionRenderItem> item) { m_oItem = std::move(item); }
    std::shared_ptr<KZTimelineRender> oRender() const { return m_oRender; }
    void setORender(std::shared_ptr<KZTimelineRender> render) { m_oRender = std::move(render); }

private:
    std::shared_ptr<KZSectionRenderItem> m_oItem;
    std::shared_ptr<KZTimelineRender> m_oRender;
};
