// The inside of the engine: what a built-in renderer implements and how the engine finds it.
// Not for callers of the engine; they load compositions and drive renderers.
#pragma once

#include "Composition/Composition.h"
#include "ImageFilter/Image.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSize>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace pf::composition {

// One frame being drawn: the inputs as they stand, the frame to fill, the outputs to set.
class RenderPass {
public:
    RenderPass(double time, const QVariantMap& inputs, const QVariantMap& arguments, QVariantMap& outputs,
               QImage& frame, QHash<const void*, QImage>& pictures, QHash<const void*, QImage>& seen);

    // The "Time" input plus the render time (0 when the input is missing or no number).
    double time() const { return m_time; }
    const QVariantMap& inputs() const { return m_inputs; }
    const QVariantMap& arguments() const { return m_arguments; }
    QVariantMap& outputs() { return m_outputs; }
    // Premultiplied RGBA8888 of the renderer's size, row 0 on top. Its contents are the last
    // frame's: a program fills every pixel it answers for.
    QImage& frame() { return m_frame; }

    // A number input, or the fallback when it is missing or no number.
    double number(const QString& key, double fallback = 0) const;
    // An image input (null when the input is no image).
    pf::image::Image image(const QString& key) const;
    static pf::image::Image imageOf(const QVariant& value);

    // The pixels of an input image over its extent (premultiplied RGBA8888, row 0 on top),
    // drawn once and kept while the image stays among the inputs. Null for a null image or an
    // unbounded one.
    QImage picture(const pf::image::Image& image);

private:
    double m_time;
    const QVariantMap& m_inputs;
    const QVariantMap& m_arguments;
    QVariantMap& m_outputs;
    QImage& m_frame;
    QHash<const void*, QImage>& m_pictures;
    QHash<const void*, QImage>& m_seen;
};

class Program {
public:
    virtual ~Program();
    // False when no frame could be drawn.
    virtual bool render(RenderPass& pass) = 0;
    // Programs that only compute outputs (an index composition) keep no frame.
    virtual bool drawsFrame() const { return true; }
};

struct RendererKind {
    QString name;
    // Whether the parameters suit the renderer; error says why not.
    std::function<bool(const ValueDictionary& parameters, QString* error)> accepts;
    std::function<std::unique_ptr<Program>(const Composition& composition, const QSize& size)> make;
};

// Every built-in renderer kind; looked up by name.
const RendererKind* rendererKind(const QString& name);
const std::vector<RendererKind>& rendererKinds();

// Each family of built-in renderers lists its kinds here.
void addTransitionRenderers(std::vector<RendererKind>& kinds);
void addSlideshowRenderers(std::vector<RendererKind>& kinds);

// Helpers shared by the programs.
// The rectangle of the size fitted into the bounds, centred, keeping its aspect.
QRectF fittedRect(const QSizeF& size, const QRectF& bounds);
// Fills the frame opaque black, or with the picture fitted and centred over black.
void fillBackground(QImage& frame, const QImage& background);
// Draws the picture fitted and centred in the bounds.
void drawFitted(QPainter& painter, const QImage& picture, const QRectF& bounds);

} // namespace pf::composition
