#include "Korrafin/DVD/LMDVDMedia.h"

#include <algorithm>

LMDVDMedia::~LMDVDMedia() = default;

std::shared_ptr<LMDVDMedia> LMDVDMedia::subMediaAt(uint32_t start, uint32_t count) const
{
    const uint64_t from = std::max<uint64_t>(start, m_start);
    const uint64_t to = std::min<uint64_t>(uint64_t(start) + count, end_sector());
    if (from >= to)
        return nullptr;
    return std::make_shared<LMDVDMedia>(uint32_t(from), uint32_t(to - from), 0);
}

QString LMDVDMedia::description() const
{
    return QStringLiteral("start:%1 count:%2").arg(int32_t(m_start)).arg(int32_t(m_count));
}
