/*
 * Gives a built-in renderer its view of one frame and supplies the lookup and drawing helpers that
 * renderers share. A pass borrows the inputs, arguments, outputs, frame and two picture maps by
 * reference, so these must outlive it. A picture asked for during a pass is taken from the earlier
 * map or drawn once, then recorded in the map of this pass, which the renderer keeps for the next
 * frame.
 */
#include "Composition/Program.h"

#include <QPainter>

#include <cmath>

namespace pf::composition {

Program::~Program() = default;

RenderPass::RenderPass(double time, const QVariantMap& inputs, const QVariantMap& arguments, QVariantMap& outputs,
                       QImage& frame, QHash<const void*, QImage>& pictures, QHash<const void*, QImage>& seen)
    : m_time(0)
    , m_inputs(inputs)
    , m_arguments(arguments)
    , m_outputs(outputs)
    , m_frame(frame)
    , m_pictures(pictures)
    , m_seen(seen)
{
    // The references are bound by now, so number() can read the inputs. A "Time" of 2 and a render
    // time of 0.5 give 2.5; a render time that is not finite counts as 0.
    const double input = number(QStringLiteral("Time"), 0);
    m_time = input + (std::isfinite(time) ? time : 0);
}

double RenderPass::number(const QString& key, double fallback) const
{
    const QVariant value = m_inputs.value(key);
    if (!value.isValid() || value.isNull())
        return fallback;
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : fallback;
}

pf::image::Image RenderPass::imageOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<pf::image::Image>())
        return value.value<pf::image::Image>();
    return {};
}

pf::image::Image RenderPass::image(const QString& key) const
{
    return imageOf(m_inputs.value(key));
}

QImage RenderPass::picture(const pf::image::Image& image)
{
    if (image.isNull())
        return {};
    // Images that share a node share one entry. The address is a valid key only while something
    // holds that node.
    const void* id = image.node().get();
    if (const auto kept = m_seen.constFind(id); kept != m_seen.constEnd())
        return *kept;
    QImage pixels;
    if (const auto kept = m_pictures.constFind(id); kept != m_pictures.constEnd()) {
        pixels = *kept;
    } else {
        const QRectF extent = image.extent();
        if (pf::image::isInfinite(extent) || extent.isEmpty())
            return {};
        pixels = image.render(extent);
    }
    // Pictures found in the earlier map are recorded too; otherwise the renderer would drop them
    // after this pass and draw them again.
    m_seen.insert(id, pixels);
    return pixels;
}

QRectF fittedRect(const QSizeF& size, const QRectF& bounds)
{
    if (size.isEmpty() || bounds.isEmpty())
        return {};
    // The smaller ratio wins: 400 × 200 in 100 × 100 scales by 0.25 to 100 × 50, placed 25 down.
    const double scale = std::min(bounds.width() / size.width(), bounds.height() / size.height());
    const QSizeF fitted = size * scale;
    return QRectF(bounds.x() + (bounds.width() - fitted.width()) * 0.5,
                  bounds.y() + (bounds.height() - fitted.height()) * 0.5, fitted.width(), fitted.height());
}

void drawFitted(QPainter& painter, const QImage& picture, const QRectF& bounds)
{
    if (picture.isNull())
        return;
    const QRectF target = fittedRect(QSizeF(picture.size()), bounds);
    if (target.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform, target.size() != QSizeF(picture.size()));
    painter.drawImage(target, picture);
}

void fillBackground(QImage& frame, const QImage& background)
{
    frame.fill(Qt::black);
    if (background.isNull())
        return;
    QPainter painter(&frame);
    drawFitted(painter, background, QRectF(QPointF(0, 0), QSizeF(frame.size())));
}

const std::vector<RendererKind>& rendererKinds()
{
    // Built on first use and never changed afterwards, so pointers handed out by rendererKind()
    // stay valid.
    static const std::vector<RendererKind> kinds = [] {
        std::vector<RendererKind> all;
        addTransitionRenderers(all);
        addSlideshowRenderers(all);
        return all;
    }();
    return kinds;
}

const RendererKind* rendererKind(const QString& name)
{
    for (const RendererKind& kind : rendererKinds()) {
        if (kind.name == name)
            return &kind;
    }
    return nullptr;
}

} // namespace pf::composition
