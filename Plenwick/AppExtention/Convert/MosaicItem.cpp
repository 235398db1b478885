/*
 * Holds two rectangles and a mode, with mosaicRect as the view that reads or writes whichever one
 * the mode selects. Each access takes m_lock, and the key table exposes the same accessors by
 * name, so access by key follows the same rules.
 */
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

PF_LOCKED_PROPERTY(MosaicItem, int, mosaicMode, setMosaicMode, m_mosaicMode)
PF_LOCKED_GETTER(MosaicItem, QRectF, rectForMode0, m_rectForMode0)
PF_LOCKED_SETTER(MosaicItem, const QRectF&, setRectForMode0, m_rectForMode0)
PF_LOCKED_GETTER(MosaicItem, QRectF, rectForMode1, m_rectForMode1)
PF_LOCKED_SETTER(MosaicItem, const QRectF&, setRectForMode1, m_rectForMode1)

QRectF MosaicItem::mosaicRect() const
{
    // Mode and rectangle are read under one lock, so a mode change on another thread cannot fall
    // between choosing the region and copying it.
    std::lock_guard guard(m_lock);
    return m_mosaicMode == 0 ? m_rectForMode0 : m_rectForMode1;
}

void MosaicItem::setMosaicRect(const QRectF& rect)
{
    std::lock_guard guard(m_lock);
    (m_mosaicMode == 0 ? m_rectForMode0 : m_rectForMode1) = rect;
}

PF_LOCKED_PROPERTY(MosaicItem, fftime, startTime, setStartTime, m_startTime)
PF_LOCKED_PROPERTY(MosaicItem, fftime, endTime, setEndTime, m_endTime)

QStringList MosaicItem::allCoderKeys() const
{
    // The mode is not listed. A fresh item starts in mode 0, so a region saved from mode 1 and set
    // on it through mosaicRect lands in m_rectForMode0.
    return { QStringLiteral("mosaicRect"), QStringLiteral("startTime"), QStringLiteral("endTime") };
}
