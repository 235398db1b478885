/*
 * Feeds a transition's composition its two pictures and its background as image inputs, and keeps
 * a flag for each picture telling whether the last one given was non-null. The factories end in
 * one make call and differ only in the size and type they fill in.
 */
#include "KZ/Model/Render/KZTransitionRender.h"

KZTransitionRender::KZTransitionRender(Passkey key, Setup setup)
    : KZRender(key, std::move(setup))
{
}

KZTransitionRender::~KZTransitionRender() = default;

std::shared_ptr<KZTransitionRender> KZTransitionRender::initWithSize(
    const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
{
    return make<KZTransitionRender>(size, type, name, std::move(composition));
}

std::shared_ptr<KZTransitionRender> KZTransitionRender::initWithSize(
    const QSizeF& size, const QString& name, CompositionRef composition)
{
    return initWithSize(size, kTypeTransition, name, std::move(composition));
}

std::shared_ptr<KZTransitionRender> KZTransitionRender::initPreviewlyWithType(
    int64_t type, const QString& name, CompositionRef composition)
{
    return initWithSize(previewSize(), type, name, std::move(composition));
}

std::shared_ptr<KZTransitionRender> KZTransitionRender::initPreviewlyWithName(
    const QString& name, CompositionRef composition)
{
    return initPreviewlyWithType(kTypeTransition, name, std::move(composition));
}

void KZTransitionRender::updateImageA(const pf::image::Image& image)
{
    setImageInput(kRenderKeyImageA, image);
    m_hasImageA = !image.isNull();
}

void KZTransitionRender::updateImageB(const pf::image::Image& image)
{
    setImageInput(kRenderKeyImageB, image);
    m_hasImageB = !image.isNull();
}

void KZTransitionRender::updateBackground(const pf::image::Image& background)
{
    setImageInput(kRenderKeyBackgroundImage, background);
}

bool KZTransitionRender::hasBackground() const
{
    // The background has no flag of its own; the answer is read back from the renderer's input.
    return valueForInputKey(kRenderKeyBackgroundImage).isValid();
}

void KZTransitionRender::clear()
{
    // Clearing goes through the update methods so that the picture flags drop together with the
    // inputs; emptying the inputs directly would leave bHasImageA and bHasImageB true.
    updateBackground({});
    updateImageA({});
    updateImageB({});
}
