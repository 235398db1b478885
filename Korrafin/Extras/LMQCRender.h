// Renders a composition offscreen at a fixed pixel size and hands out each frame as a
// picture, a filter image or a raw pixel image. It draws in software through the composition
// engine, so it needs no display or graphics context. A renderer stays bound to its size and
// composition; make a new one to change either. One thread drives a renderer at a time.
#pragma once

#include "Korrafin/Extras/LMQCComposition.h"

#include "Composition/Renderer.h"
#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QImage>
#include <QSizeF>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class LMDataImage;

class LMQCRender : public pf::Object {
    PF_OBJECT_NO_KEYS(LMQCRender, pf::Object)

public:
    LMQCRender();
    ~LMQCRender() override;

    // A loaded renderer of the size (truncated to whole pixels), or null when the composition
    // is missing or unreadable or the size is not drawable.
    static std::shared_ptr<LMQCRender> renderWithSize(const QSizeF& size, std::shared_ptr<LMQCComposition> composition);

    bool isValid() const { return m_render != nullptr; }
    // The size asked for (the frames are its whole pixels).
    QSizeF size() const { return m_renderSize; }
    // The frame size in pixels; empty while not loaded.
    QSize pixelSize() const;
    const std::shared_ptr<LMQCComposition>& composition() const { return m_composition; }
    pf::composition::Renderer* render() const { return m_render.get(); }

    // The composition's inputs and outputs by key. An invalid value removes the input; false
    // without a renderer or key.
    bool setValue(const QVariant& value, const QString& inputKey);
    QVariant valueForInputKey(const QString& inputKey) const;
    QVariant valueForOutputKey(const QString& outputKey) const;

    // Draws one frame at the time (seconds); false without a renderer or when no frame was drawn.
    bool renderAtTime(double time, const QVariantMap& arguments = {});

    // The last frame drawn (clear before the first render); null without a renderer or for a
    // composition that draws no frame. Later renders do not change an image already handed out.
    QImage snapshotImage() const;
    pf::image::Image snapshotCIImage() const;
    std::shared_ptr<LMDataImage> snapshotDataImage() const;

private:
    bool loadRender();

    QSizeF m_renderSize;
    std::shared_ptr<LMQCComposition> m_composition;
    std::unique_ptr<pf::composition::Renderer> m_render;
};
