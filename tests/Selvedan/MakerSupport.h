// Helpers for the tool-runner tests: the encoded streams they author from, a PATH that puts
// fake tools first, the DVD navigator run in its own process and libdvdread's chapter list.
#pragma once

#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <gtest/gtest.h>

#include <cstdarg>
#include <vector>

namespace makers {

// A few seconds of a plain colour with silence, as production encodes a still menu page.
inline QString menuStream()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("selvedan-makers-menu-ntsc.dvd"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("color=c=0x203060:size=720x480:rate=30000/1001:duration=3"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("anullsrc=r=48000:cl=stereo"), QStringLiteral("-t"),
         QStringLiteral("3"), QStringLiteral("-target"), QStringLiteral("ntsc-dvd"), QStringLiteral("-aspect"), QStringLiteral("4:3")});
}

// A 3 s title at the DVD GOP of 18 frames (about 0.6 s per VOBU).
inline QString titleStream()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("selvedan-makers-title-ntsc.dvd"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=720x480:rate=30000/1001:duration=3"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=3"),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-target"), QStringLiteral("ntsc-dvd"), QStringLiteral("-aspect"),
         QStringLiteral("4:3")});
}

inline void quietLog(void*, dvd_logger_level_t, const char*, va_list);

// The same 3 s title with a GOP of 45 frames (1.5 s per VOBU): chapter marks more than the
// usual GOP apart can still fall into one VOBU.
inline QString longGopTitleStream()
{
    return testsupport::ffmpegFixture(
        QStringLiteral("selvedan-makers-title-ntsc-gop45.dvd"),
        {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=720x480:rate=30000/1001:duration=3"),
         QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=3"),
         QStringLiteral("-ac"), QStringLiteral("2"), QStringLiteral("-target"), QStringLiteral("ntsc-dvd"), QStringLiteral("-g"),
         QStringLiteral("45"), QStringLiteral("-aspect"), QStringLiteral("4:3")});
}

// A real VIDEO_TS of one title with one chapter and no menu, made once per build tree by
// dvdauthor, for fake tools that must leave a readable disc behind. Answers the folder
// holding VIDEO_TS.
inline QString oneTitleDisc()
{
    const QString target = testsupport::fixtureDirectory() + QStringLiteral("/selvedan-one-title.dvdmedia");
    if (QFileInfo::exists(target + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")))
        return target;
    const QString title = titleStream();
    if (title.isEmpty())
        return {};
    QTemporaryDir work(testsupport::fixtureDirectory() + QStringLiteral("/.partial-disc-XXXXXX"));
    work.setAutoRemove(true);
    QFile xml(work.filePath(QStringLiteral("author.xml")));
    if (!xml.open(QIODevice::WriteOnly))
        return {};
    xml.write("<dvdauthor><vmgm><menus><video format=\"ntsc\" /></menus></vmgm><titleset><titles><video format=\"ntsc\" "
              "aspect=\"4:3\" resolution=\"720x480\" /><pgc><vob file=\""
              + QFile::encodeName(title) + "\" /></pgc></titles></titleset></dvdauthor>");
    xml.close();
    QString err;
    if (testsupport::runTool(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("author.xml"), QStringLiteral("-o"),
                                                           QStringLiteral("disc")},
                             nullptr, &err, work.path())
        != 0) {
        ADD_FAILURE() << "dvdauthor failed: " << err.toStdString();
        return {};
    }
    // Several test processes may ask at once: the first rename wins.
    QDir().rename(work.filePath(QStringLiteral("disc")), target);
    return QFileInfo::exists(target + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")) ? target : QString();
}

// The navigation commands of each menu chain of the first title set, as dvdauthor wrote them.
inline std::vector<int> readMenuCommandCounts(const QString& disc)
{
    std::vector<int> counts;
    dvd_logger_cb logger{quietLog};
    dvd_reader_t* reader = DVDOpen2(nullptr, &logger, QFile::encodeName(disc).constData());
    if (!reader)
        return counts;
    if (ifo_handle_t* vts = ifoOpen(reader, 1)) {
        if (vts->pgci_ut && vts->pgci_ut->nr_of_lus > 0) {
            const pgcit_t* menus = vts->pgci_ut->lu[0].pgcit;
            for (int i = 0; i < menus->nr_of_pgci_srp; ++i) {
                const pgc_t* pgc = menus->pgci_srp[i].pgc;
                const pgc_command_tbl_t* table = pgc ? pgc->command_tbl : nullptr;
                counts.push_back(table ? table->nr_of_pre + table->nr_of_post + table->nr_of_cell : 0);
            }
        }
        ifoClose(vts);
    }
    DVDClose(reader);
    return counts;
}

// Puts a folder of fake tools in front of PATH (or makes it the whole PATH) for one test.
class FakeTools {
public:
    explicit FakeTools(bool only = false) : m_saved(qgetenv("PATH"))
    {
        const QString dir = m_dir.path();
        qputenv("PATH", only ? QFile::encodeName(dir) : QFile::encodeName(dir) + ':' + m_saved);
    }
    ~FakeTools() { qputenv("PATH", m_saved); }
    FakeTools(const FakeTools&) = delete;
    FakeTools& operator=(const FakeTools&) = delete;

    // A /bin/sh script; the tools get no PATH, so it names programs by their full path.
    void add(const QString& name, const QByteArray& body)
    {
        QFile file(m_dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

struct ProbeResult {
    int exitCode = -1;
    QStringList lines;
};

// Follows the disc from first play, pressing the scripted buttons, in a child process.
inline ProbeResult probeDisc(const QString& disc, const QString& script)
{
    QProcess process;
    process.start(QStringLiteral(DVDNAV_PROBE_PATH), {disc, script});
    ProbeResult result;
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.lines = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return result;
}

inline void quietLog(void*, dvd_logger_level_t, const char*, va_list) {}

inline double bcdTime(const dvd_time_t& t)
{
    auto bcd = [](uint8_t v) { return double((v >> 4) * 10 + (v & 0x0f)); };
    const double fps = ((t.frame_u & 0xc0) >> 6) == 1 ? 25.0 : 30000.0 / 1001.0;
    return bcd(t.hour) * 3600 + bcd(t.minute) * 60 + bcd(t.second) + bcd(t.frame_u & 0x3f) / fps;
}

// The chapter start times of every title, as a player reads them from the IFO files.
inline std::vector<std::vector<double>> readChapterStarts(const QString& disc)
{
    std::vector<std::vector<double>> titles;
    dvd_logger_cb logger{quietLog};
    dvd_reader_t* reader = DVDOpen2(nullptr, &logger, QFile::encodeName(disc).constData());
    if (!reader)
        return titles;
    if (ifo_handle_t* vmg = ifoOpen(reader, 0)) {
        for (int i = 0; vmg->tt_srpt && i < vmg->tt_srpt->nr_of_srpts; ++i) {
            const title_info_t& info = vmg->tt_srpt->title[i];
            std::vector<double> starts;
            if (ifo_handle_t* vts = ifoOpen(reader, info.title_set_nr)) {
                const ttu_t& ttu = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
                const pgc_t* pgc = vts->vts_pgcit->pgci_srp[ttu.ptt[0].pgcn - 1].pgc;
                for (int c = 0; c < info.nr_of_ptts; ++c) {
                    const int firstCell = pgc->program_map[ttu.ptt[c].pgn - 1] - 1;
                    double start = 0;
                    for (int k = 0; k < firstCell; ++k)
                        start += bcdTime(pgc->cell_playback[k].playback_time);
                    starts.push_back(start);
                }
                ifoClose(vts);
            }
            titles.push_back(starts);
        }
        ifoClose(vmg);
    }
    DVDClose(reader);
    return titles;
}

} // namespace makers
