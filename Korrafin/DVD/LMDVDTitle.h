// One program chain of a DVD title set: its sector runs in playback order and its
// subpicture palette.
#pragma once

#include "Core/Object.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LMDVDMedia;

class LMDVDTitle : public pf::Object {
    PF_OBJECT_NO_KEYS(LMDVDTitle, pf::Object)

public:
    LMDVDTitle();
    ~LMDVDTitle() override;

    int32_t title_id() const { return m_titleId; }
    void setTitle_id(int32_t v) { m_titleId = v; }
    const std::vector<std::shared_ptr<LMDVDMedia>>& medias() const { return m_medias; }
    void setMedias(std::vector<std::shared_ptr<LMDVDMedia>> medias) { m_medias = std::move(medias); }
    // 16 Y/Cr/Cb words.
    const uint32_t* palette() const { return m_palette.data(); }
    const std::array<uint32_t, 16>& paletteEntries() const { return m_palette; }
    void setPalette(const uint32_t* entries);

    int64_t sector_count() const;
    // Its runs reach past the end of the title set's VOB files, or past what can be read
    // of them: the title cannot be read whole.
    bool isDamaged() const { return m_damaged; }
    void setDamaged(bool v) { m_damaged = v; }

    QString description() const;

    // Cells (first sector, last sector, VOB id) in playback order as runs: a cell that
    // continues the previous one in the same VOB lengthens it.
    struct Cell {
        uint32_t first;
        uint32_t last;
        int32_t vobId;
    };
    static std::vector<std::shared_ptr<LMDVDMedia>> runsFromCells(const std::vector<Cell>& cells);

private:
    int32_t m_titleId = 0;
    std::vector<std::shared_ptr<LMDVDMedia>> m_medias;
    std::array<uint32_t, 16> m_palette{};
    bool m_damaged = false;
};
