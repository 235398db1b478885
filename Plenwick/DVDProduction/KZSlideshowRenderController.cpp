#include "DVDProduction/KZSlideshowRenderController.h"

#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderSizer.h"
#include "KZ/Model/Render/KZTimelineRender.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include <algorithm>

KZSlideshowRenderController::KZSlideshowRenderController() = default;
KZSlideshowRenderController::~KZSlideshowRenderController() = default;

void KZSlideshowRenderController::setupWith(
    const std::shared_ptr<KZSectionRenderItem>& section, const QSizeF& size, float)
{
    // A limit of the longer side keeps the preview sizer from scaling the frames down.
    const auto sizer = KZRenderSizer::renderSizerOf(size, float(std::max(size.width(), size.height())));
    const auto styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
    const auto transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
    const auto timeline = section ? section->oTimeline() : nullptr;
    setORender(KZTimelineRender::timelineRenderOf(timeline, sizer, styles, transitions));
    setOItem(section);
}

pf::image::Image KZSlideshowRenderController::imageAtTime(double seconds)
{
    // The renderer's own timeline: the section's at the time it was built.
    const auto render = oRender();
    const auto timeline = render ? render->oTimeline() : nullptr;
    if (!timeline)
        return {};
    timeline->update(float(seconds));
    return render->renderPreview(nullptr);
}
