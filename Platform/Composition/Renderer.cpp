/*
 * Drives one program over a frame of fixed size. Values set by key last between renders, and each
 * render lends them to the program with the arguments, outputs, frame and stored pictures. Outputs
 * and frame are not cleared between renders, so whatever a program leaves untouched keeps its last
 * value. The picture store is pruned after each change of input and after each render.
 */
#include "Composition/Renderer.h"

#include "Composition/Program.h"

#include <QSet>

namespace pf::composition {

namespace {

// The image nodes an input holds, also inside lists and dictionaries.
void collectNodes(const QVariant& value, QSet<const void*>& nodes)
{
    if (value.metaType() == QMetaType::fromType<pf::image::Image>()) {
        const pf::image::Image image = value.value<pf::image::Image>();
        if (!image.isNull())
            nodes.insert(image.node().get());
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QVariantList:
        for (const QVariant& item : value.toList())
            collectNodes(item, nodes);
        break;
    case QMetaType::QVariantMap:
        for (const QVariant& item : value.toMap())
            collectNodes(item, nodes);
        break;
    case QMetaType::QVariantHash:
        for (const QVariant& item : value.toHash())
            collectNodes(item, nodes);
        break;
    default:
        break;
    }
}

} // namespace

std::unique_ptr<Renderer> Renderer::create(const QSize& pixelSize, std::shared_ptr<const Composition> composition)
{
    // Checked before the program is made, so make() only meets sizes from 1 to 8192 on a side.
    if (!composition || pixelSize.width() < 1 || pixelSize.height() < 1 || pixelSize.width() > 8192
        || pixelSize.height() > 8192)
        return nullptr;
    const RendererKind* kind = rendererKind(composition->rendererName());
    if (!kind)
        return nullptr;
    std::unique_ptr<Program> program = kind->make(*composition, pixelSize);
    if (!program)
        return nullptr;
    // The constructor is private, out of reach of std::make_unique. The composition is moved only
    // now, after make() has read it.
    return std::unique_ptr<Renderer>(new Renderer(pixelSize, std::move(composition), std::move(program)));
}

Renderer::Renderer(const QSize& size, std::shared_ptr<const Composition> composition, std::unique_ptr<Program> program)
    : m_size(size)
    , m_composition(std::move(composition))
    , m_program(std::move(program))
{
    // A new QImage has undefined pixels, so it is cleared for snapshots taken before the first
    // render. Without a frame, snapshots are null.
    if (m_program->drawsFrame()) {
        m_frame = QImage(size, QImage::Format_RGBA8888_Premultiplied);
        m_frame.fill(Qt::transparent);
    }
}

Renderer::~Renderer() = default;

void Renderer::setValue(const QString& inputKey, const QVariant& value)
{
    if (value.isValid())
        m_inputs.insert(inputKey, value);
    else
        m_inputs.remove(inputKey);
    // Waiting for the next render would be too late: the replaced image could be freed and another
    // created at its address before then.
    forgetPicturesNotAmongInputs();
}

void Renderer::forgetPicturesNotAmongInputs()
{
    // Pictures are kept by the address of their image; once no input holds that image it may
    // be freed and its address reused by another picture, which must not find these pixels.
    if (m_pictures.isEmpty())
        return;
    // Gathered from all inputs, since an image replaced under one key may still be held under
    // another or inside a list.
    QSet<const void*> held;
    for (const QVariant& value : std::as_const(m_inputs))
        collectNodes(value, held);
    m_pictures.removeIf([&](const auto& entry) { return !held.contains(entry.key()); });
}

QVariant Renderer::valueForInputKey(const QString& inputKey) const
{
    return m_inputs.value(inputKey);
}

QVariant Renderer::valueForOutputKey(const QString& outputKey) const
{
    return m_outputs.value(outputKey);
}

bool Renderer::renderAtTime(double time, const QVariantMap& arguments)
{
    QHash<const void*, QImage> seen;
    RenderPass pass(time, m_inputs, arguments, m_outputs, m_frame, m_pictures, seen);
    const bool drawn = m_program->render(pass);
    // Pictures no longer among the inputs are let go.
    m_pictures = std::move(seen);
    // A program may also have asked for pictures of images that are not inputs, such as ones from
    // the arguments. Nothing here keeps those alive, so their entries must go as well.
    forgetPicturesNotAmongInputs();
    return drawn;
}

pf::image::Image Renderer::snapshotImage() const
{
    if (m_frame.isNull())
        return {};
    return pf::image::Image::fromQImage(m_frame);
}

} // namespace pf::composition
