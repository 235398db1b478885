/*
 * Wraps one composition engine renderer and passes values, times and frames through to it. The
 * factory stores the size and composition, then loads; a failed load gives the caller null, so a
 * renderer from the factory holds an engine object. One made with the plain constructor holds
 * none, and its methods then answer false or an empty result. The filter image and the data image
 * are both made from the plain snapshot.
 */
#include "Korrafin/Extras/LMQCRender.h"

#include "Korrafin/Extras/LMExtrasLog.h"
#include "Korrafin/Image/LMBitmapImage.h"
#include "Korrafin/Image/LMDataImage.h"

#include <cmath>

LMQCRender::LMQCRender() = default;

LMQCRender::~LMQCRender() = default;

std::shared_ptr<LMQCRender> LMQCRender::renderWithSize(const QSizeF& size, std::shared_ptr<LMQCComposition> composition)
{
    auto renderer = std::make_shared<LMQCRender>();
    renderer->m_renderSize = size;
    renderer->m_composition = std::move(composition);
    if (!renderer->loadRender())
        return nullptr;
    return renderer;
}

bool LMQCRender::loadRender()
{
    if (!m_composition)
        return false;
    // The fraction is cut off before the range test: 0.9 becomes 0 and is refused, while 640.7 by
    // 480.2 draws frames of 640 by 480.
    const double width = std::trunc(m_renderSize.width());
    const double height = std::trunc(m_renderSize.height());
    // Also refuses NaN and sizes past what an int holds; the engine sets its own upper limit.
    if (!(width >= 1 && height >= 1 && width <= 1 << 16 && height <= 1 << 16))
        return false;
    auto composition = m_composition->getComposition();
    if (!composition) {
        qCWarning(lcLMExtras, "composition error %s", qUtf8Printable(m_composition->path()));
        return false;
    }
    m_render = pf::composition::Renderer::create(QSize(int(width), int(height)), std::move(composition));
    return m_render != nullptr;
}

QSize LMQCRender::pixelSize() const
{
    return m_render ? m_render->size() : QSize();
}

bool LMQCRender::setValue(const QVariant& value, const QString& inputKey)
{
    if (!m_render || inputKey.isEmpty())
        return false;
    // True means only that the value was passed on; what the engine made of the key is not
    // reported.
    m_render->setValue(inputKey, value);
    return true;
}

QVariant LMQCRender::valueForInputKey(const QString& inputKey) const
{
    return m_render ? m_render->valueForInputKey(inputKey) : QVariant();
}

QVariant LMQCRender::valueForOutputKey(const QString& outputKey) const
{
    return m_render ? m_render->valueForOutputKey(outputKey) : QVariant();
}

bool LMQCRender::renderAtTime(double time, const QVariantMap& arguments)
{
    return m_render && m_render->renderAtTime(time, arguments);
}

QImage LMQCRender::snapshotImage() const
{
    return m_render ? m_render->snapshotQImage() : QImage();
}

pf::image::Image LMQCRender::snapshotCIImage() const
{
    const QImage frame = snapshotImage();
    return frame.isNull() ? pf::image::Image() : pf::image::Image::fromQImage(frame);
}

std::shared_ptr<LMDataImage> LMQCRender::snapshotDataImage() const
{
    const QImage frame = snapshotImage();
    return frame.isNull() ? nullptr : LMBitmapImage::getDataImageFromCGImage(frame);
}
