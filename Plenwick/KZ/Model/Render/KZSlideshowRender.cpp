/*
 * Feeds a segment's photos and background into a composition, while KZRender does the drawing. The
 * factories all lead to the first one, which alone calls make; the preview ones pass
 * previewSize(), and those without a type pass kTypeSlideshow.
 */
#include "KZ/Model/Render/KZSlideshowRender.h"

KZSlideshowRender::KZSlideshowRender(Passkey key, Setup setup)
    : KZRender(key, std::move(setup))
{
}

KZSlideshowRender::~KZSlideshowRender() = default;

std::shared_ptr<KZSlideshowRender> KZSlideshowRender::initWithSize(
    const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
{
    return make<KZSlideshowRender>(size, type, name, std::move(composition));
}

std::shared_ptr<KZSlideshowRender> KZSlideshowRender::initWithSize(
    const QSizeF& size, const QString& name, CompositionRef composition)
{
    return initWithSize(size, kTypeSlideshow, name, std::move(composition));
}

std::shared_ptr<KZSlideshowRender> KZSlideshowRender::initPreviewlyWithType(
    int64_t type, const QString& name, CompositionRef composition)
{
    return initWithSize(previewSize(), type, name, std::move(composition));
}

std::shared_ptr<KZSlideshowRender> KZSlideshowRender::initPreviewlyWithName(
    const QString& name, CompositionRef composition)
{
    return initPreviewlyWithType(kTypeSlideshow, name, std::move(composition));
}

pf::image::Image KZSlideshowRender::snapshotCIImageAt(float time)
{
    // Counted before the base call, so a snapshot counts towards repeatOver whatever picture comes
    // back.
    ++m_repeat;
    return KZRender::snapshotCIImageAt(time);
}

void KZSlideshowRender::updateImages(const std::optional<QVariantList>& images)
{
    // An invalid QVariant takes the input away, so nullopt differs from an empty list, which stays
    // set as an input with no photos.
    setValue(kRenderKeyImages, images ? QVariant(*images) : QVariant());
}

void KZSlideshowRender::updateBackground(const pf::image::Image& background)
{
    setImageInput(kRenderKeyBackgroundImage, background);
}

bool KZSlideshowRender::hasBackground() const
{
    return valueForInputKey(kRenderKeyBackgroundImage).isValid();
}

void KZSlideshowRender::clear()
{
    updateBackground({});
    updateImages(std::nullopt);
}
