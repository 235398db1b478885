/*
 * Draws pictures or blocks through the current painter with opacity and clipping. Pictures go from
 * drawWithImage() to drawObject(), which unwraps engine objects and comes back to drawWithImage()
 * until it has something to paint. Blocks go through drawWithAlpha(), which makes an off-screen
 * layer the current context, so code inside the block must fetch its painter there. Both routes
 * restore the painter's state when they finish, even after an exception.
 */
#include "Korrafin/Extras/LMDrawer.h"

#include "Korrafin/Extras/LMExtrasLog.h"
#include "Korrafin/Image/LMDataImage.h"

#include "Core/GraphicsContext.h"

#include <QPainter>

#include <algorithm>
#include <exception>

namespace {

// Saves the painter's state for a scope, so that a throwing block cannot leave it unbalanced.
class SavedState {
public:
    explicit SavedState(QPainter& painter)
        : m_painter(painter)
    {
        m_painter.save();
    }
    ~SavedState() { m_painter.restore(); }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    QPainter& m_painter;
};

QPainter* activePainter()
{
    QPainter* painter = pf::GraphicsContext::current();
    return painter && painter->isActive() ? painter : nullptr;
}

void drawPicture(QPainter& painter, const QImage& picture, const QRectF& rect, double alpha)
{
    if (picture.isNull() || rect.isEmpty())
        return;
    const pf::TopDownDrawing canvas(painter);
    // Composition mode and opacity are left changed here; drawWithImage() holds the saved state
    // that undoes them.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Multiplied with the opacity already on the painter: 0.5 on the painter and an alpha of 0.5
    // draw at 0.25.
    painter.setOpacity(painter.opacity() * std::clamp(alpha, 0.0, 1.0));
    painter.drawImage(canvas.fromBottomLeft(rect), picture);
}

} // namespace

LMDrawer::LMDrawer() = default;

LMDrawer::~LMDrawer() = default;

std::shared_ptr<LMDrawer> LMDrawer::drawer()
{
    auto drawer = std::make_shared<LMDrawer>();
    drawer->m_alpha = 1.0;
    return drawer;
}

std::shared_ptr<LMDrawer> LMDrawer::copy() const
{
    auto other = std::make_shared<LMDrawer>();
    other->m_alpha = m_alpha;
    other->m_drawRect = m_drawRect;
    other->m_maskRect = m_maskRect;
    other->m_content = m_content;
    return other;
}

QRectF LMDrawer::painterRect(const QPainter& painter, const QRectF& rect)
{
    // A negative vertical scale marks a y-up painter. Otherwise y is counted from the device's
    // bottom: on a device 100 high, a rectangle at y 10 with height 20 moves to 100 - 10 - 20 =
    // 70.
    if (painter.worldTransform().m22() < 0 || !painter.device())
        return rect;
    const double height = painter.device()->height();
    return QRectF(rect.x(), height - rect.y() - rect.height(), rect.width(), rect.height());
}

void LMDrawer::draw()
{
    // Content takes precedence: a block set beside it is not run.
    if (!std::holds_alternative<std::monostate>(m_content))
        drawWithImage(m_content);
    else if (m_drawBlock)
        drawWithBlock(m_drawBlock);
}

void LMDrawer::applyClipMask() const
{
    QPainter* painter = activePainter();
    if (!painter || !(m_maskRect.width() > 0.1 && m_maskRect.height() > 0.1))
        return;
    // Intersecting keeps a clip that is already set, such as the layer's bounds in
    // drawWithAlpha(). The new clip lasts until the painter's state is restored, so callers save
    // it first.
    painter->setClipRect(painterRect(*painter, m_maskRect), Qt::IntersectClip);
}

void LMDrawer::drawWithImage(const LMImageObject& object)
{
    QPainter* painter = activePainter();
    if (!painter)
        return;
    const SavedState saved(*painter);
    try {
        applyClipMask();
        drawObject(*painter, object);
    } catch (const std::exception& error) {
        qCWarning(lcLMExtras, "%s", error.what());
    } catch (...) {
        qCWarning(lcLMExtras, "%s", "unknown exception");
    }
}

void LMDrawer::drawObject(QPainter& painter, const LMImageObject& object)
{
    if (const auto* picture = std::get_if<QImage>(&object)) {
        drawPicture(painter, *picture, m_drawRect, m_alpha);
    } else if (const auto* image = std::get_if<pf::image::Image>(&object)) {
        const QRectF extent = image->extent();
        // Rendering needs a finite area with some size; an endless image, such as a plain colour,
        // is skipped.
        if (!image->isNull() && !extent.isEmpty() && !pf::image::isInfinite(extent))
            drawPicture(painter, image->render(extent), m_drawRect, m_alpha);
    } else if (const auto* held = std::get_if<std::shared_ptr<pf::Object>>(&object)) {
        if (const auto data = std::dynamic_pointer_cast<LMDataImage>(*held)) {
            // Goes round again with the unwrapped picture. The mask is applied a second time,
            // which changes nothing because clips intersect.
            drawWithImage(data->nsimage());
        } else if (const auto bitmap = std::dynamic_pointer_cast<LMBitmapImage>(*held)) {
            drawWithImage(bitmap->getNSImage());
        } else if (const auto inner = std::dynamic_pointer_cast<LMDrawer>(*held)) {
            // Opacities multiply: the inner drawer's content at both alphas, in its own place.
            const auto nested = drawer();
            // An inner alpha of 0.4 under an outer 0.5 gives 0.2. A temporary drawer carries the
            // product, so the inner one is not modified, and the outer mask on the painter still
            // limits it.
            nested->setAlpha(inner->alpha() * m_alpha);
            nested->setDrawRect(inner->drawRect());
            nested->setMaskRect(inner->maskRect());
            nested->drawWithImage(inner->content());
        }
    }
}

void LMDrawer::drawWithBlock(const Block& block)
{
    drawWithAlpha(m_alpha, m_drawRect, [this, &block] {
        // Fetched inside the callback, where the current painter is the layer's and no longer the
        // outer one.
        QPainter* painter = activePainter();
        if (!painter)
            return;
        const SavedState saved(*painter);
        applyClipMask();
        if (block)
            block();
    });
}

void LMDrawer::drawWithAlpha(double alpha, const QRectF& rect, const Block& block)
{
    QPainter* outer = activePainter();
    if (!outer || !outer->device())
        return;
    QPaintDevice* device = outer->device();
    // As large as the whole device, so that the outer painter's transform can be used on it
    // unchanged.
    QImage layer(device->width(), device->height(), QImage::Format_RGBA8888_Premultiplied);
    if (layer.isNull())
        return;
    layer.fill(Qt::transparent);
    {
        // The layer stands in for the context: same space, bounded by the rectangle.
        const pf::GraphicsContext::Focus focus(layer);
        QPainter* painter = focus.painter();
        if (!painter || !painter->isActive())
            return;
        painter->setRenderHints(outer->renderHints());
        // Must come before painterRect(), which reads the transform to tell y-up from top-down.
        painter->setTransform(outer->combinedTransform());
        painter->setClipRect(painterRect(*painter, rect));
        {
            // Undoes any clip, transform or mode the block leaves behind, so that the fade below
            // covers the full rectangle.
            const SavedState saved(*painter);
            try {
                if (block)
                    block();
            } catch (const std::exception& error) {
                qCWarning(lcLMExtras, "draw text %s %s", "drawWithAlpha", error.what());
            } catch (...) {
                qCWarning(lcLMExtras, "draw text %s %s", "drawWithAlpha", "unknown exception");
            }
        }
        {
            // Destination-in with white at the alpha: what was drawn keeps its colour and
            // has its opacity multiplied.
            const SavedState saved(*painter);
            painter->setCompositionMode(QPainter::CompositionMode_DestinationIn);
            painter->fillRect(painterRect(*painter, rect), QColor::fromRgbF(1, 1, 1, std::clamp(alpha, 0.0, 1.0)));
        }
    }
    const SavedState saved(*outer);
    // The layer is already in device pixels; under the outer transform it would be moved and
    // scaled twice.
    outer->resetTransform();
    outer->setCompositionMode(QPainter::CompositionMode_SourceOver);
    outer->drawImage(QPointF(0, 0), layer);
}

void LMDrawer::drawImage(const LMImageObject& object, const QRectF& rect)
{
    const auto drawer = LMDrawer::drawer();
    drawer->setDrawRect(rect);
    drawer->drawWithImage(object);
}
