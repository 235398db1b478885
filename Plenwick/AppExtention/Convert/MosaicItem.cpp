#include "AppExtention/Convert/MosaicItem.h"

#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(MosaicItem)

const pf::KeyTable& MosaicItem::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<MosaicItem>(Super::staticKeyTable())
              .property("mosaicMode", &MosaicItem::mosaicMode, &MosaicItem::setMosaicMode)
              .property("rectForMode0", &MosaicItem::rectForMode0, &MosaicItem::setRectForMode0)
              .property("rectForMode1", &MosaicItem::rectForMode1, &MosaicItem::setRectForMode1)
              .property("mosaicRect", &MosaicItem::mosaicRect, &MosaicItem::setMosaicRect)
              .property("startTime", &MosaicItem::startTime, &MosaicItem::setStartTime)
              .property("endTime", &MosaicItem::endTime, &MosaicItem::setEndTime)
              .build();
    return table;
}

MosaicItem::MosaicItem() = default;
MosaicItem::~MosaicItem() = default;

PF_LOCKED_GETTER(MosaicItem, int, mosaicMode, m_mosaicMode)

void MosaicItem::setMosaicMode(int mode)
{
    std::lock_guard guard(m_lock);
    m_mosaicMode = mode;
}

PF_LOCKED_GETTER(MosaicItem, QRectF, rectForMode0, m_rectForMode0)

void MosaicItem::setRectForMode0(const QRectF& rect)
{
    std::lock_guard guard(m_lock);
    m_rectForMode0 = rect;
}

PF_LOCKED_GETTER(MosaicItem, QRectF, rectForMode1, m_rectForMode1)

void MosaicItem::setRectForMode1(const QRectF& rect)
{
    std::lock_guard guard(m_lock);
    m_rectForMode1 = rect;
}

QRectF MosaicItem::mosaicRect() const
{
    std::lock_guard guard(m_lock);
    return m_mosaicMode == 0 ? m_rectForMode0 : m_rectForMode1;
}

void MosaicItem::setMosaicRect(const QRectF& rect)
{
    std::lock_guard guard(m_lock);
    (m_mosaicMode == 0 ? m_rectForMode0 : m_rectForMode1) = rect;
}

PF_LOCKED_GETTER(MosaicItem, fftime, startTime, m_startTime)

void MosaicItem::setStartTime(fftime time)
{
    std::lock_guard guard(m_lock);
    m_startTime = time;
}

PF_LOCKED_GETTER(MosaicItem, fftime, endTime, m_endTime)

void MosaicItem::setEndTime(fftime time)
{
    std::lock_guard guard(m_lock);
    m_endTime = time;
}

QStringList MosaicItem::allCoderKeys() const
{
    return { QStringLiteral("mosaicRect"), QStringLiteral("startTime"), QStringLiteral("endTime") };
}
