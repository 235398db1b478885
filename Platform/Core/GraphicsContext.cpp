/*
 * Keeps a stack of painters per thread, the last one current, and turns y-up painters top-down for
 * a scope. Each lockFocus needs an unlockFocus on the same thread, while the image still exists.
 */
#include "Core/GraphicsContext.h"

#include <memory>
#include <vector>

namespace pf::GraphicsContext {

namespace {
thread_local std::vector<std::unique_ptr<QPainter>> t_painters;
}

QPainter* current()
{
    return t_painters.empty() ? nullptr : t_painters.back().get();
}

QPainter* lockFocus(QImage& image)
{
    auto painter = std::make_unique<QPainter>();
    if (!image.isNull())
        painter->begin(&image);
    if (painter->isActive())
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // An inactive painter for a null image is pushed too, so that the matching unlockFocus does
    // not pop an outer focus.
    t_painters.push_back(std::move(painter));
    return t_painters.back().get();
}

void unlockFocus()
{
    if (t_painters.empty())
        return;
    if (t_painters.back()->isActive())
        t_painters.back()->end();
    t_painters.pop_back();
}

int depth()
{
    return int(t_painters.size());
}

} // namespace pf::GraphicsContext

namespace pf {

TopDownDrawing::TopDownDrawing(QPainter& painter) : m_painter(painter)
{
    m_painter.save();
    m_height = m_painter.device() ? m_painter.device()->height() : 0;
    // A y-up painter: turning it once more gives the device's own top-down rows.
    if (m_painter.worldTransform().m22() < 0) {
        // The translation must come before the flip: at height 100, y becomes 100 - y, which the
        // y-up painter maps back to row y.
        m_painter.translate(0, m_height);
        m_painter.scale(1, -1);
    }
}

TopDownDrawing::~TopDownDrawing()
{
    m_painter.restore();
}

} // namespace pf
