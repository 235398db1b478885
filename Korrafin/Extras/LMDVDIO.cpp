/*
 * Walks a DVD from the outside in and logs what it finds. The path is opened as a disc, the video
 * manager's information file gives the region, the titles and the number of title sets, and then
 * each set's own information file and title VOBs are opened in turn. Handles from libdvdread are
 * held in owning pointers, so each early return closes what was opened. The reader is declared
 * first and therefore closed last, after the files that depend on it.
 */
#include "Korrafin/Extras/LMDVDIO.h"

#include "Korrafin/DVD/LMDVDReader.h"
#include "Korrafin/Extras/LMExtrasLog.h"

#include <memory>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

namespace {

struct ReaderCloser {
    void operator()(dvd_reader_t* reader) const { DVDClose(reader); }
};
struct IfoCloser {
    void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
struct FileCloser {
    void operator()(dvd_file_t* file) const { DVDCloseFile(file); }
};

using Reader = std::unique_ptr<dvd_reader_t, ReaderCloser>;
using Ifo = std::unique_ptr<ifo_handle_t, IfoCloser>;
using File = std::unique_ptr<dvd_file_t, FileCloser>;

void logProgramChains(int set, const pgcit_t* table)
{
    if (!table)
        return;
    for (int index = 0; index < table->nr_of_pgci_srp; ++index) {
        const pgc_t* pgc = table->pgci_srp[index].pgc;
        // An entry without a loaded chain is passed over; index still counts it, so the logged
        // number is the position in the table.
        if (!pgc)
            continue;
        qCInfo(lcLMExtras, "+++++++title_set %d program:%d cell:%d pgc:%d", set, int(pgc->nr_of_programs),
            int(pgc->nr_of_cells), index);
        for (int cell = 0; cell < pgc->nr_of_cells; ++cell) {
            const cell_position_t* position = pgc->cell_position ? &pgc->cell_position[cell] : nullptr;
            const cell_playback_t* playback = pgc->cell_playback ? &pgc->cell_playback[cell] : nullptr;
            // Both tables belong to the whole chain, so one that is absent is absent for the
            // remaining cells too.
            if (!position || !playback)
                break;
            // DVD times are binary-coded decimal, so hexadecimal output shows the right digits:
            // the byte 0x45 means 45 and prints as 45.
            qCInfo(lcLMExtras, "vob_id:%d cell_nr:%d sector:%d %d time:%02x:%02x", int(position->vob_id_nr),
                int(position->cell_nr), int(playback->first_sector), int(playback->last_sector),
                unsigned(playback->playback_time.minute), unsigned(playback->playback_time.second));
        }
        qCInfo(lcLMExtras, "time:%02x:%02x:%02x", unsigned(pgc->playback_time.hour),
            unsigned(pgc->playback_time.minute), unsigned(pgc->playback_time.second));
    }
}

void logCellAddresses(const c_adt_t* table)
{
    if (!table || !table->cell_adr_table || table->last_byte < 8)
        return;
    // The table starts with an 8-byte header, each entry takes 12 bytes, and last_byte is the
    // offset of the final byte, so the entries fill last_byte + 1 - 8 bytes. With last_byte 247
    // that is 240 bytes, or 20 entries. The check above keeps the count from going negative.
    const int64_t entries = (int64_t(table->last_byte) - 7) / 12;
    for (int64_t i = 0; i < entries; ++i) {
        const cell_adr_t& cell = table->cell_adr_table[i];
        qCInfo(lcLMExtras, "vob:%d cell:%d cell:%d %d", int(cell.vob_id), int(cell.cell_id), int(cell.start_sector),
            int(cell.last_sector));
    }
}

} // namespace

LMDVDIO::LMDVDIO() = default;

LMDVDIO::~LMDVDIO() = default;

bool LMDVDIO::test()
{
    const QString path = qEnvironmentVariable(kSamplePathVariable);
    if (path.isEmpty()) {
        qCWarning(lcLMExtras, "dvd sample: %s is not set", kSamplePathVariable);
        return false;
    }
    return test(path);
}

bool LMDVDIO::test(const QString& path)
{
    const Reader dvd(lm_dvd_open(path, lcLMExtras()));
    if (!dvd) {
        qCWarning(lcLMExtras, "dvd open error %s", qUtf8Printable(path));
        return false;
    }
    // A folder has no UDF volume: its identifier is then empty.
    char volume[33] = {};
    if (DVDUDFVolumeInfo(dvd.get(), volume, 32, nullptr, 0) != 0)
        volume[0] = '\0';
    volume[32] = '\0';
    qCInfo(lcLMExtras, "dvd %p %s", static_cast<void*>(dvd.get()), volume);

    // Number 0 is the video manager; the title sets count from 1, as in the loop below.
    const Ifo vmg(ifoOpen(dvd.get(), 0));
    if (!vmg || !vmg->vmgi_mat) {
        qCWarning(lcLMExtras, "dvd ifo error 0");
        return false;
    }
    const int titleSets = vmg->vmgi_mat->vmg_nr_of_title_sets;
    // Set bits of the stored byte forbid a region; inverted they mark the regions that play.
    const unsigned region = ~(vmg->vmgi_mat->vmg_category >> 16) & 0xffu;
    qCInfo(lcLMExtras, "title_sets %d Region 0x%02x", titleSets, region);
    if (const tt_srpt_t* titles = vmg->tt_srpt; titles && titles->title) {
        for (int i = 0; i < titles->nr_of_srpts; ++i) {
            const title_info_t& title = titles->title[i];
            qCInfo(lcLMExtras, "title_set_nr %d %d %d angle:%d", int(title.title_set_nr), int(title.vts_ttn),
                int(title.nr_of_ptts), int(title.nr_of_angles));
        }
    }

    for (int set = 1; set <= titleSets; ++set) {
        dvd_stat_t stat {};
        // A failed size query is only logged and the dump goes on, unlike the failures to open
        // below, which end it.
        if (DVDFileStat(dvd.get(), set, DVD_READ_TITLE_VOBS, &stat) != 0)
            qCInfo(lcLMExtras, "-----title_set %d error", set);
        else
            qCInfo(lcLMExtras, "-----title_set %d size %lld part %d", set, static_cast<long long>(stat.size / 1048576),
                stat.nr_parts);

        const Ifo vts(ifoOpen(dvd.get(), set));
        if (!vts) {
            qCWarning(lcLMExtras, "dvd ifo error %d", set);
            return false;
        }
        logProgramChains(set, vts->vts_pgcit);
        logCellAddresses(vts->vts_c_adt);

        const File media(DVDOpenFile(dvd.get(), set, DVD_READ_TITLE_VOBS));
        if (!media) {
            qCWarning(lcLMExtras, "dvd vob error %d", set);
            return false;
        }
        qCInfo(lcLMExtras, "media %p blocks %ld", static_cast<void*>(media.get()), long(DVDFileSize(media.get())));
    }
    return true;
}
