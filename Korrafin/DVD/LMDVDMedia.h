// One run of consecutive 2048-byte sectors in a title set's title VOBs (taken as one file).
#pragma once

#include "Core/Object.h"

#include <QString>

#include <cstdint>
#include <memory>

class LMDVDMedia : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDVDMedia, pf::Object)

public:
    LMDVDMedia() = default;
    LMDVDMedia(uint32_t start, uint32_t count, int32_t vobId) : m_start(start), m_count(count), m_vobId(vobId) {}
    ~LMDVDMedia() override;

    // Unsigned: a VOB without cells keeps the start 2147483647 and count 0.
    uint32_t start_sector() const { return m_start; }
    void setStart_sector(uint32_t v) { m_start = v; }
    uint32_t sector_count() const { return m_count; }
    void setSector_count(uint32_t v) { m_count = v; }
    int32_t vob_id() const { return m_vobId; }
    void setVob_id(int32_t v) { m_vobId = v; }
    // One past the last sector.
    uint64_t end_sector() const { return uint64_t(m_start) + m_count; }

    // The overlap of [start, start + count) with this run, as a new run without a VOB id;
    // nil when they do not overlap.
    std::shared_ptr<LMDVDMedia> subMediaAt(uint32_t start, uint32_t count) const;
    QString description() const;

private:
    uint32_t m_start = 0;
    uint32_t m_count = 0;
    int32_t m_vobId = 0;
};
