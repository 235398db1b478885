#include "AppExtention/Convert/MosaicItem.h"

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

int MosaicItem::mosaicMode() const
{
    std::lock_guard guard(m_lock);
    return m_mosaicMode;
}

void MosaicItem::setMosaicMode(int mode)
{
    std::lock_guard guard(m_lock);
    m_mosaicMode = mode;
}

QRectF MosaicItem::rectForMode0() const
{
    std::lock_guard guard(m_lock);
    return m_rectForMode0;
}

void MosaicItem::setRectForMode0(const QRectF& rect)
{
    std::lock_guard guard(m_lock);
    m_rectForMode0 = rect;
}

QRectF MosaicItem::rectForMode1() const
{
    std::lock_guard guard(m_lock);
    return m_rectForMode1;
}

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

fftime MosaicItem::startTime() const
{
    std::lock_guard guard(m_lock);
    return m_startTime;
}

void MosaicItem::setStartTime(fftime time)
{
    std::lock_guard guard(m_lock);
    m_startTime = time;
}

fftime MosaicItem::endTime() const
{
    std::lock_guard guard(m_lock);
    return m_endTime;
}

void MosaicItem::setEndTime(fftime time)
{
    std::lock_guard guard(m_lock);
    m_endTime = time;
}

QStringList MosaicItem::allCoderKeys() const
{
    return { QStringLiteral("mosaicRect"), QStringLiteral("startTime"), QStringLiteral("endTime") };
}
