/*
 * Holds a size, a preview limit and a type behind one mutex and derives from them the size to draw
 * at and the aspect ratio. The factory and the size and limit setters admit only values above 0,
 * but decoding does not, so the derived values deal with a zero side themselves.
 */
#include "KZ/Model/Render/KZRenderSizer.h"

#include "KZ/Model/Render/KZRenderEditValues.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

#include <algorithm>
#include <limits>

PF_REGISTER_CLASS(KZRenderSizer)

namespace {
const QString kNSCodingRenderSize = QStringLiteral("kNSCodingRenderSize");
const QString kNSCodingPreviewLimit = QStringLiteral("kNSCodingPreviewLimit");
} // namespace

std::shared_ptr<KZRenderSizer> KZRenderSizer::renderSizerOf(const QSizeF& size, float previewLimit)
{
    // The test is negated as a whole so that a NaN, which fails every comparison, is refused too.
    if (!(size.width() > 0 && size.height() > 0 && previewLimit > 0))
        return nullptr;
    auto sizer = std::make_shared<KZRenderSizer>();
    // Written without the lock, as no other thread can hold the new sizer yet.
    sizer->m_szRender = size;
    sizer->m_dPreviewLimit = previewLimit;
    return sizer;
}

QSizeF KZRenderSizer::szRender() const
{
    std::lock_guard lock(m_lock);
    return m_szRender;
}

void KZRenderSizer::setSzRender(const QSizeF& size)
{
    if (!(size.width() > 0 && size.height() > 0))
        return;
    std::lock_guard lock(m_lock);
    m_szRender = size;
}

float KZRenderSizer::dPreviewLimit() const
{
    std::lock_guard lock(m_lock);
    return m_dPreviewLimit;
}

void KZRenderSizer::setDPreviewLimit(float limit)
{
    if (!(limit > 0))
        return;
    std::lock_guard lock(m_lock);
    m_dPreviewLimit = limit;
}

PF_LOCKED_PROPERTY(KZRenderSizer, int64_t, enType, setEnType, m_enType)

QSizeF KZRenderSizer::typedRenderSize() const
{
    std::lock_guard lock(m_lock);
    const float w = float(m_szRender.width());
    const float h = float(m_szRender.height());
    const float limit = m_dPreviewLimit;
    // A longer side equal to the limit is left alone. With a limit of 960, 1920 x 1080 has a ratio
    // of about 1.78 and becomes about 960 x 540, while 1080 x 1920 becomes 540 x 960.
    if (m_enType != 0 || !(std::max(w, h) > limit))
        return m_szRender;
    // An archive may hold a zero height: the ratio is then unbounded rather than a division by 0.
    const float r = h != 0 ? w / h : std::numeric_limits<float>::infinity();
    // An unbounded ratio takes this branch and gives a height of 0; a square takes the one below
    // and gives limit x limit.
    if (r > 1)
        return QSizeF(limit, limit / r);
    return QSizeF(limit * r, limit);
}

double KZRenderSizer::renderRatio() const
{
    std::lock_guard lock(m_lock);
    if (!(m_szRender.width() > 0 && m_szRender.height() > 0))
        return 1;
    return m_szRender.width() / m_szRender.height();
}

void KZRenderSizer::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    std::lock_guard lock(m_lock);
    coder.encodeValue(m_szRender, kNSCodingRenderSize);
    coder.encodeValue(m_dPreviewLimit, kNSCodingPreviewLimit);
}

bool KZRenderSizer::initWithCoder(pf::KeyedUnarchiver& coder)
{
    bool ok = false;
    const QSizeF size = coder.decodeValue(kNSCodingRenderSize).toSize(&ok);
    const float limit = KZRenderEditValues::decodeFloat(coder, kNSCodingPreviewLimit, 0);
    std::lock_guard lock(m_lock);
    // A value that does not convert to a size leaves the held size as it was, 0 x 0 in a new
    // sizer, and the archive is still accepted.
    if (ok)
        m_szRender = size;
    m_dPreviewLimit = limit;
    return true;
}
