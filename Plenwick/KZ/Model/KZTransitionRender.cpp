/*
 * Renders single frames of a transition between two stored pictures. The pictures can be replaced
 * from another thread while a snapshot is made, as m_lock guards both; size, type and composition
 * are fixed at construction and need no lock.
 */
#include "KZ/Model/KZTransitionRender.h"

#include "KZ/Model/TransitionManager.h"

KZTransitionRender::KZTransitionRender(
    const QSizeF& size, int64_t type, const QString& name, std::shared_ptr<TransitionComposition> composition)
    : m_size(type == 1 ? QSizeF(120, 90) : size)
    , m_type(type)
    , m_name(name)
    , m_composition(std::move(composition))
{
}

KZTransitionRender::~KZTransitionRender() = default;

void KZTransitionRender::updateImageA(const pf::image::Image& image)
{
    std::lock_guard lock(m_lock);
    m_imageA = image;
}

void KZTransitionRender::updateImageB(const pf::image::Image& image)
{
    std::lock_guard lock(m_lock);
    m_imageB = image;
}

bool KZTransitionRender::hasImageA() const
{
    std::lock_guard lock(m_lock);
    return !m_imageA.isNull();
}

bool KZTransitionRender::hasImageB() const
{
    std::lock_guard lock(m_lock);
    return !m_imageB.isNull();
}

pf::image::Image KZTransitionRender::snapshotCIImageAt(float time) const
{
    // Written as a negated test so that a NaN size is refused as well.
    if (!m_composition || !(m_size.width() >= 1 && m_size.height() >= 1))
        return {};
    pf::image::Image a, b;
    {
        // Both pictures are copied together under the lock and rendered after its release, so a
        // slow render does not hold up updateImageA or updateImageB.
        std::lock_guard lock(m_lock);
        a = m_imageA;
        b = m_imageB;
    }
    pf::image::Image frame = m_composition->render(a, b, time, m_size);
    if (frame.isNull())
        return {};
    if (m_type != 3)
        frame = frame.sharpenLuminance(0.4f);
    // Sharpening may reach past the frame; the snapshot is the frame only.
    return frame.cropped(QRectF(QPointF(0, 0), m_size));
}
