// A rectangular mosaic region of a video with a start and an end time. It keeps two regions and
// a mode choosing the current one; only the current region and the times are archived.
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include <QRectF>

#include <mutex>

class MosaicItem : public CodingBase {
    PF_OBJECT(MosaicItem, CodingBase)

public:
    MosaicItem();
    ~MosaicItem() override;

    // 0 selects rectForMode0, any other value rectForMode1.
    int mosaicMode() const;
    void setMosaicMode(int mode);
    QRectF rectForMode0() const;
    void setRectForMode0(const QRectF& rect);
    QRectF rectForMode1() const;
    void setRectForMode1(const QRectF& rect);
    // The region the mode selects.
    QRectF mosaicRect() const;
    void setMosaicRect(const QRectF& rect);

    fftime startTime() const;
    void setStartTime(fftime time);
    fftime endTime() const;
    void setEndTime(fftime time);

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    int m_mosaicMode = 0;
    QRectF m_rectForMode0 { 0, 0, 0, 0 };
    QRectF m_rectForMode1 { 0, 0, 0, 0 };
    fftime m_startTime = 0;
    fftime m_endTime = 0;
};
