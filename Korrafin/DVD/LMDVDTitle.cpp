/*
 * Builds the sector runs a title is read from and answers totals over them. runsFromCells is
 * static and stores nothing, so its result reaches a title only through setMedias.
 */
#include "Korrafin/DVD/LMDVDTitle.h"

#include "Korrafin/DVD/LMDVDMedia.h"

#include <algorithm>

LMDVDTitle::LMDVDTitle() = default;
LMDVDTitle::~LMDVDTitle() = default;

void LMDVDTitle::setPalette(const uint32_t* entries)
{
    // Exactly 16 words are copied, so a shorter array would be read past its end.
    if (entries)
        std::copy(entries, entries + 16, m_palette.begin());
    else
        m_palette.fill(0);
}

int64_t LMDVDTitle::sector_count() const
{
    int64_t total = 0;
    for (const auto& m : m_medias)
        total += m->sector_count();
    return total;
}

QString LMDVDTitle::description() const
{
    return QStringLiteral("title:%1 count:%2").arg(m_titleId).arg(sector_count());
}

std::vector<std::shared_ptr<LMDVDMedia>> LMDVDTitle::runsFromCells(const std::vector<Cell>& cells)
{
    std::vector<std::shared_ptr<LMDVDMedia>> runs;
    std::shared_ptr<LMDVDMedia> current;
    for (const Cell& c : cells) {
        // Both ends are inclusive: cell 100 to 149 holds 50 sectors. Reversed ends count as 0
        // instead of wrapping around.
        const uint32_t length = c.last >= c.first ? c.last - c.first + 1 : 0;
        // Cells 100-149 and 150-199 of one VOB become a single run of 100 sectors; a gap or
        // another VOB id starts a new run.
        if (current && current->end_sector() == c.first && current->vob_id() == c.vobId) {
            current->setSector_count(current->sector_count() + length);
            continue;
        }
        if (current)
            runs.push_back(current);
        current = std::make_shared<LMDVDMedia>(c.first, length, c.vobId);
    }
    if (current)
        runs.push_back(current);
    return runs;
}
