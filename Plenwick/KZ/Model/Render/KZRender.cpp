/*
 * Turns a composition into offscreen frames. The factories lead to prepare, which asks the engine
 * for a renderer, and an object is built only when that succeeds, so the other methods use
 * m_renderer without a null check. Both snapshot methods first render through renderAt and then
 * read the frame, and the image-layer one may pass it through the sharpening filter the object
 * keeps.
 */
#include "KZ/Model/Render/KZRender.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcRender, "plenwick.slideshow.render")

namespace {

const QString kSharpenFilterName = QStringLiteral("SharpenLuminance");

// The engine draws whole pixels; a side that rounds below 1 or is no number gives no size.
QSize pixelSizeOf(const QSizeF& size)
{
    // lround takes halves away from zero, so 0.5 gives 1 and 99.5 gives 100. A NaN fails both
    // comparisons and gives 0, and the upper bound keeps the value within int.
    const auto side = [](double value) { return value >= 0.5 && value < 1.0e6 ? int(std::lround(value)) : 0; };
    return QSize(side(size.width()), side(size.height()));
}

} // namespace

KZRender::KZRender(Passkey, Setup setup)
    : m_size(setup.size)
    , m_type(setup.type)
    , m_name(std::move(setup.name))
    , m_sharpen(setup.type != kTypeText)
    , m_filter(pf::image::Filter::filterWithName(kSharpenFilterName))
    , m_renderer(std::move(setup.renderer))
{
    if (!m_filter)
        qCWarning(lcRender) << "no" << kSharpenFilterName << "filter: snapshots stay unsharpened";
}

KZRender::~KZRender() = default;

KZRender::Setup KZRender::prepare(const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
{
    Setup setup;
    // The unrounded size is what szSize reports; rounding is applied just for the engine. 100.4 x
    // 75.5 is kept as given but drawn at 100 x 76.
    setup.size = type == kTypeIndexes ? previewSize() : size;
    setup.type = type;
    setup.name = name;
    // Leaves the renderer null, which make takes as failure. This case is not logged, unlike an
    // engine refusal below.
    if (!composition)
        return setup;
    setup.renderer = pf::composition::Renderer::create(pixelSizeOf(setup.size), std::move(composition));
    if (!setup.renderer)
        qCWarning(lcRender).noquote() << "no renderer for" << name << "at" << setup.size.width() << "x"
                                      << setup.size.height();
    return setup;
}

std::shared_ptr<KZRender> KZRender::initWithSize(
    const QSizeF& size, int64_t type, const QString& name, CompositionRef composition)
{
    return make<KZRender>(size, type, name, std::move(composition));
}

std::shared_ptr<KZRender> KZRender::initWithSize(const QSizeF&, const QString&, CompositionRef)
{
    return nullptr;
}

std::shared_ptr<KZRender> KZRender::initPreviewlyWithType(int64_t type, const QString& name, CompositionRef composition)
{
    return initWithSize(previewSize(), type, name, std::move(composition));
}

std::shared_ptr<KZRender> KZRender::initPreviewlyWithName(const QString&, CompositionRef)
{
    return nullptr;
}

bool KZRender::renderAt(float time)
{
    m_renderer->setValue(kRenderKeyTime, QVariant(time));
    return m_renderer->renderAtTime(0);
}

void KZRender::setImageInput(const QString& inputKey, const pf::image::Image& image)
{
    m_renderer->setValue(inputKey, image.isNull() ? QVariant() : QVariant::fromValue(image));
}

QImage KZRender::snapshotNSImageAt(float time)
{
    if (!renderAt(time))
        return {};
    return m_renderer->snapshotQImage();
}

pf::image::Image KZRender::snapshotCIImageAt(float time)
{
    if (!renderAt(time))
        return {};
    const pf::image::Image frame = m_renderer->snapshotImage();
    if (frame.isNull() || !m_sharpen || !m_filter)
        return frame;
    // One filter serves all snapshots of this object, so the frame and the sharpness are set anew
    // each time; a changed sharpness shows in the next snapshot.
    m_filter->setInputImage(frame);
    m_filter->setValue(pf::image::kInputSharpnessKey, double(m_sharpeness));
    const pf::image::Image sharpened = m_filter->outputImage();
    // The filter lets go of the frame, so that the next render need not copy it.
    m_filter->setInputImage({});
    if (sharpened.isNull())
        return frame;
    // Cuts to the engine's pixel size, not m_size, which may be fractional.
    return sharpened.cropped(QRectF(QPointF(0, 0), QSizeF(m_renderer->size())));
}
