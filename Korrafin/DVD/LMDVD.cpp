#include "Korrafin/DVD/LMDVD.h"

#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LibMedia.h"
#include "Korrafin/DVD/LMDVDFile.h"
#include "Korrafin/DVD/LMDVDMedia.h"
#include "Korrafin/DVD/LMDVDReader.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/DVD/LMDVDTitle.h"
#include "Korrafin/DVD/LMDVDTitleSet.h"

#include "Core/Application.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <mutex>

extern "C" {
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/ifo_types.h>
}

namespace {

// The environment the decryption helper libdvdread may load reads: set once, before the
// first disc is opened.
void setUpOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const QString folder = LMDVD::cacheFolderPath();
        QDir().mkpath(folder);
        qputenv("DVDCSS_CACHE", QFile::encodeName(folder));
        qputenv("DVDCSS_VERBOSE", "0");
    });
}

QString languageName(uint16_t code)
{
    if (code == 0xFFFF)
        code = 0;
    QString text;
    const char high = char(code >> 8);
    const char low = char(code & 0xff);
    if (high)
        text += QLatin1Char(high);
    if (low)
        text += QLatin1Char(low);
    return LibMedia::displayStringForLanguage(text);
}

// Of the first `count` sectors of the title VOBs, how many can be read: all of them when the
// last one can, else the end of the readable start (a cut image holds a start of its bytes).
uint64_t readableSectors(dvd_file_t* file, uint64_t count)
{
    unsigned char sector[DVD_VIDEO_LB_LEN];
    auto readable = [&](uint64_t s) { return DVDReadBlocks(file, int(s), 1, sector) == 1; };
    if (count == 0 || readable(count - 1))
        return count;
    uint64_t good = 0; // sectors [0, good) readable
    uint64_t bad = count - 1;
    while (good < bad) {
        const uint64_t middle = good + (bad - good) / 2;
        if (readable(middle))
            good = middle + 1;
        else
            bad = middle;
    }
    return good;
}

} // namespace

LMDVD::LMDVD(dvd_reader_s* reader, const QString& path) : m_dvd(reader), m_path(path) {}

LMDVD::~LMDVD()
{
    if (m_dvd)
        DVDClose(m_dvd);
}

QString LMDVD::cacheFolderPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share/") + pf::Application::identifier();
    return base + QStringLiteral("/dvdcss");
}

std::shared_ptr<LMDVD> LMDVD::open(const QString& path, QString* reason)
{
    setUpOnce();
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (reason)
            *reason = QStringLiteral("no such file or folder: %1").arg(path);
        return nullptr;
    }
    dvd_reader_t* reader = lm_dvd_open(path, lcLMMedia());
    if (!reader) {
        if (reason)
            *reason = QStringLiteral("not a DVD-Video disc image or folder: %1").arg(path);
        return nullptr;
    }
    auto dvd = std::make_shared<LMDVD>(reader, path);
    dvd->readStructure();
    if (reason)
        *reason = dvd->m_problems.join(QLatin1Char('\n'));
    return dvd;
}

void LMDVD::readStructure()
{
    char volid[33] = {};
    if (DVDUDFVolumeInfo(m_dvd, volid, sizeof volid, nullptr, 0) == 0 && volid[0])
        m_volume = QString::fromLatin1(volid);
    if (m_volume.isEmpty()) {
        QFileInfo info(m_path);
        if (info.isDir() && info.fileName().toLower() == QLatin1String("video_ts"))
            info = QFileInfo(info.absolutePath());
        // The file manager shows a folder by its name; a ".dvdmedia" folder by its base name.
        m_volume = info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName();
    }

    ifo_handle_t* manager = ifoOpen(m_dvd, 0);
    if (!manager || !manager->vmgi_mat) {
        if (manager)
            ifoClose(manager);
        m_problems << QStringLiteral("the video manager information (VIDEO_TS.IFO) cannot be read");
        qCWarning(lcLMMedia) << "DVD" << m_path << ":" << m_problems.last();
        return;
    }
    const int titleSetCount = manager->vmgi_mat->vmg_nr_of_title_sets;
    m_titleSetCount = titleSetCount;
    m_region = int32_t((manager->vmgi_mat->vmg_category >> 16) & 0xff);
    qCInfo(lcLMMedia, "title_sets %d Region 0x%02x", titleSetCount, unsigned(~m_region & 0xff));
    ifoClose(manager);
    for (int n = 1; n <= titleSetCount; ++n)
        readTitleSet(n);
}

void LMDVD::readTitleSet(int n)
{
    ifo_handle_t* ifo = ifoOpen(m_dvd, n);
    if (!ifo || !ifo->vtsi_mat || !ifo->vts_pgcit || !ifo->vts_c_adt) {
        if (ifo)
            ifoClose(ifo);
        m_problems << QStringLiteral("title set %1: its information (VTS_%2_0.IFO) cannot be read")
                          .arg(n)
                          .arg(n, 2, 10, QLatin1Char('0'));
        qCWarning(lcLMMedia) << "DVD" << m_path << ":" << m_problems.last();
        return;
    }
    auto set = std::make_shared<LMDVDTitleSet>();
    set->setTitle_set(n);
    const video_attr_t& video = ifo->vtsi_mat->vts_video_attr;
    set->setDvdFormat(video.video_format == 0 ? QStringLiteral("ntsc")
                      : video.video_format == 1 ? QStringLiteral("pal")
                                                : QString());
    set->setDisplay_aspect_ratio(video.display_aspect_ratio == 0 ? QStringLiteral("4:3")
                                 : video.display_aspect_ratio == 3 ? QStringLiteral("16:9")
                                                                   : QString());
    QStringList audios;
    for (int i = 0; i < std::min<int>(ifo->vtsi_mat->nr_of_vts_audio_streams, 8); ++i)
        audios << languageName(ifo->vtsi_mat->vts_audio_attr[i].lang_code);
    set->setAudioLanguages(audios);
    QStringList subtitles;
    for (int i = 0; i < std::min<int>(ifo->vtsi_mat->nr_of_vts_subp_streams, 32); ++i)
        subtitles << languageName(ifo->vtsi_mat->vts_subp_attr[i].lang_code);
    set->setSubtitleLanguages(subtitles);

    // VOB runs: from each VOB's first cell sector to its last.
    const c_adt_t* cells = ifo->vts_c_adt;
    std::vector<std::shared_ptr<LMDVDMedia>> vobs;
    for (int id = 1; id <= cells->nr_of_vobs; ++id)
        vobs.push_back(std::make_shared<LMDVDMedia>(2147483647u, 0u, id));
    const int64_t entries = cells->last_byte >= 7 ? (int64_t(cells->last_byte) - 7) / 12 : 0;
    for (int64_t i = 0; i < entries && cells->cell_adr_table; ++i) {
        const cell_adr_t& cell = cells->cell_adr_table[i];
        if (cell.vob_id < 1 || cell.vob_id > vobs.size())
            continue;
        LMDVDMedia& run = *vobs[cell.vob_id - 1];
        const uint32_t end = run.sector_count() != 0 ? run.start_sector() + run.sector_count() : 0;
        const uint32_t start = std::min(run.start_sector(), cell.start_sector);
        run.setStart_sector(start);
        run.setSector_count(std::max(end, cell.last_sector + 1) - start);
    }
    set->setMedias(vobs);

    // Titles: every program chain with cells, its cells merged into runs.
    std::vector<std::shared_ptr<LMDVDTitle>> titles;
    const pgcit_t* chains = ifo->vts_pgcit;
    for (int i = 0; i < chains->nr_of_pgci_srp && chains->pgci_srp; ++i) {
        const pgc_t* pgc = chains->pgci_srp[i].pgc;
        if (!pgc || !pgc->cell_playback || !pgc->cell_position)
            continue;
        std::vector<LMDVDTitle::Cell> playback;
        for (int c = 0; c < pgc->nr_of_cells; ++c)
            playback.push_back({pgc->cell_playback[c].first_sector, pgc->cell_playback[c].last_sector,
                                int32_t(pgc->cell_position[c].vob_id_nr)});
        auto title = std::make_shared<LMDVDTitle>();
        title->setTitle_id(i + 1);
        uint32_t palette[16];
        for (int k = 0; k < 16; ++k)
            palette[k] = pgc->palette[k]; // packed in the table
        title->setPalette(palette);
        title->setMedias(LMDVDTitle::runsFromCells(playback));
        titles.push_back(title);
    }
    set->setTitles(titles);
    ifoClose(ifo);

    // A truncated or missing VOB file shows here, not in the information files. A disc image
    // cut short still lists the files at their full size: a probe read tells where its bytes
    // end.
    uint64_t needed = 0;
    for (const auto& title : titles)
        for (const auto& run : title->medias())
            needed = std::max(needed, run->end_sector());
    uint32_t blocks = 0;
    uint64_t readable = 0;
    if (dvd_file_t* file = DVDOpenFile(m_dvd, n, DVD_READ_TITLE_VOBS)) {
        const ssize_t size = DVDFileSize(file);
        blocks = size > 0 ? uint32_t(size) : 0;
        readable = readableSectors(file, std::min<uint64_t>(needed, blocks));
        DVDCloseFile(file);
    }
    set->setVob_sector_count(blocks);
    for (const auto& title : titles) {
        uint64_t end = 0;
        for (const auto& run : title->medias())
            end = std::max(end, run->end_sector());
        if (end > blocks) {
            title->setDamaged(true);
            m_problems << QStringLiteral("title set %1, title %2: its cells reach sector %3 but the VOB files hold "
                                         "%4 sectors")
                              .arg(n)
                              .arg(title->title_id())
                              .arg(end)
                              .arg(blocks);
            qCWarning(lcLMMedia) << "DVD" << m_path << "damaged:" << m_problems.last();
        } else if (end > readable) {
            title->setDamaged(true);
            m_problems << QStringLiteral("title set %1, title %2: its cells reach sector %3 but reading stops at "
                                         "sector %4")
                              .arg(n)
                              .arg(title->title_id())
                              .arg(end)
                              .arg(readable);
            qCWarning(lcLMMedia) << "DVD" << m_path << "damaged:" << m_problems.last();
        }
    }
    m_titleSets.push_back(set);
}

std::vector<std::shared_ptr<LMDVDSource>> LMDVD::titleSources()
{
    return m_splitByVob ? titleVobSources() : titleSources_default();
}

std::vector<std::shared_ptr<LMDVDSource>> LMDVD::titleVobSources()
{
    std::vector<std::shared_ptr<LMDVDSource>> sources;
    auto self = std::static_pointer_cast<LMDVD>(shared_from_this());
    for (const auto& set : m_titleSets)
        for (const auto& run : set->medias())
            sources.push_back(std::make_shared<LMDVDSource>(self, set, nullptr, run));
    return sources;
}

std::vector<std::shared_ptr<LMDVDSource>> LMDVD::titleSources_default()
{
    std::vector<std::shared_ptr<LMDVDSource>> sources;
    auto self = std::static_pointer_cast<LMDVD>(shared_from_this());
    for (const auto& set : m_titleSets) {
        for (const auto& title : set->titles()) {
            auto source = std::make_shared<LMDVDSource>(self, set, title, nullptr);
            auto runs = source->dvdMediaSources();
            if (int(runs.size()) < dvdTitleSplitVobCount())
                sources.push_back(source);
            else
                sources.insert(sources.end(), runs.begin(), runs.end());
        }
    }
    return sources;
}

std::vector<std::shared_ptr<LMDVDFile>> LMDVD::dvdFiles()
{
    std::vector<std::shared_ptr<LMDVDFile>> files;
    auto self = std::static_pointer_cast<LMDVD>(shared_from_this());
    for (int t = 0; t <= m_titleSetCount; ++t) {
        for (int d = 0; d <= 3; ++d) {
            if (d == DVD_READ_TITLE_VOBS && t == 0)
                continue;
            dvd_stat_t stat{};
            if (DVDFileStat(m_dvd, t, dvd_read_domain_t(d), &stat) != 0 || stat.nr_parts < 1)
                continue;
            int64_t offset = 0;
            for (int j = 0; j < std::min(stat.nr_parts, 9); ++j) {
                files.push_back(std::make_shared<LMDVDFile>(self, d, t, j, int64_t(stat.parts_size[j]), offset));
                offset += stat.parts_size[j];
            }
        }
    }
    return files;
}

bool LMDVD::isEncryptedDVD() const
{
    const int low = m_region & 0x3f;
    return low != 0 && low != 0x3f;
}

bool LMDVD::isNewEncryptedDVD() const
{
    const int low = m_region & 0x3f;
    return low != 0 && low != 0x3f && !(m_region & 1);
}
