// The DVD structure dump over a disc authored by dvdauthor, and the time profiler's reports.
#include "DVDStreamSupport.h"

#include "Korrafin/Extras/LMDVDIO.h"
#include "Korrafin/Extras/LMHelper.h"
#include "support/MessageLog.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace dvdstreams;

namespace {

// The same authored disc in two forms, a folder and an image file. Both paths are empty when the
// disc could not be made.
struct Disc {
    QString folder;
    QString iso;
};

// Title 1: one stream with chapters at 0 and 1 s, which makes two cells; title 2 plays the
// same VOB twice (four cells, one VOB on the disc).
Disc dumpDisc()
{
    // The builder works in steps that depend on each other: write the stream, author the folder
    // from it, then pack that folder into an image. It returns false at the first step that fails,
    // and an empty root then tells the caller that there is no disc.
    const QString root = fixtureFolder(QStringLiteral("dvd-dump-v1"), [](const QDir& work) {
        if (!writeDVDStream(work.filePath(QStringLiteral("a.dvd")), titleFormat(false, false), 2.0)) {
            ADD_FAILURE() << "cannot write the title stream";
            return false;
        }
        const QString xml
            = QStringLiteral("<dvdauthor dest=\"disc\">\n<vmgm/>\n<titleset><titles>\n"
                             "<video format=\"ntsc\" aspect=\"4:3\"/>\n"
                             "<pgc><vob file=\"a.dvd\" chapters=\"0,1\"/></pgc>\n"
                             "<pgc><vob file=\"a.dvd\" chapters=\"0\"/><vob file=\"a.dvd\" chapters=\"0\"/></pgc>\n"
                             "</titles></titleset>\n</dvdauthor>\n");
        if (!authorCleanly(work.path(), xml))
            return false;
        QString err;
        // Needs the authored folder, so it runs after dvdauthor. The volume name given here is the
        // one the dump of the image is expected to show in its first line.
        if (testsupport::runTool(QStringLiteral("genisoimage"),
                { QStringLiteral("-quiet"), QStringLiteral("-dvd-video"), QStringLiteral("-V"),
                    QStringLiteral("DUMPDISC"), QStringLiteral("-o"), work.filePath(QStringLiteral("disc.iso")),
                    work.filePath(QStringLiteral("disc")) },
                nullptr, &err)
            != 0) {
            ADD_FAILURE() << "genisoimage: " << err.toStdString();
            return false;
        }
        // Removed last: dvdauthor has read the stream by now, and the tests use only the folder
        // and the image.
        QFile::remove(work.filePath(QStringLiteral("a.dvd")));
        return true;
    });
    if (root.isEmpty())
        return {};
    return { root + QStringLiteral("/disc"), root + QStringLiteral("/disc.iso") };
}

// Returns the lines that match as a whole, in their logged order, so comparing with a list checks
// content, number and order together. The anchors are simply joined on, so a pattern with
// alternatives has to put them in a group.
QStringList matching(const QStringList& lines, const QString& pattern)
{
    const QRegularExpression expression(QStringLiteral("^") + pattern + QStringLiteral("$"));
    QStringList found;
    for (const QString& line : lines)
        if (expression.match(line).hasMatch())
            found << line;
    return found;
}

} // namespace

TEST(DVDStructureDump, LogsTheAuthoredStructureOfAFolderAndAnImage)
{
    const Disc disc = dumpDisc();
    ASSERT_FALSE(disc.folder.isEmpty());
    // Measured from the authored file instead of written down as a constant; the expected sizes
    // and sector numbers below are derived from it.
    const qint64 vobBytes = QFileInfo(disc.folder + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")).size();
    ASSERT_GT(vobBytes, 0);

    for (const QString& path : { disc.folder, disc.iso }) {
        SCOPED_TRACE(path.toStdString());
        // Created inside the loop, so the lines of the folder do not mix with those of the image.
        testsupport::MessageLog log("korrafin.extras");
        LMDVDIO io;
        EXPECT_TRUE(io.test(path));
        // the library's own messages aside
        const QStringList lines = log.lines().filter(QRegularExpression(QStringLiteral("^(?!dvdread: )")));
        ASSERT_FALSE(lines.isEmpty());
        // A folder has no volume name, so its first line is expected to end right after the space
        // that follows the hexadecimal number.
        const QString volume = path == disc.iso ? QStringLiteral("DUMPDISC") : QString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^dvd (0x)?[0-9a-f]+ ") + volume + QStringLiteral("$"))
                        .match(lines[0])
                        .hasMatch())
            << lines[0].toStdString();
        // value() gives an empty string when the line is missing, so a short log fails the
        // comparison instead of indexing out of range.
        EXPECT_EQ(lines.value(1), QStringLiteral("title_sets 1 Region 0xff"));
        EXPECT_EQ(matching(lines, QStringLiteral("title_set_nr .*")),
            (QStringList {
                QStringLiteral("title_set_nr 1 1 2 angle:1"), QStringLiteral("title_set_nr 1 2 2 angle:1") }));
        // Whole mebibytes, rounded down by the integer division: 3000000 bytes would be logged as
        // 2.
        EXPECT_EQ(matching(lines, QStringLiteral("-----title_set .*")),
            QStringList { QStringLiteral("-----title_set 1 size %1 part 1").arg(vobBytes / 1048576) });
        EXPECT_EQ(matching(lines, QStringLiteral("\\+\\+\\+\\+\\+\\+\\+title_set .*")),
            (QStringList { QStringLiteral("+++++++title_set 1 program:2 cell:2 pgc:0"),
                QStringLiteral("+++++++title_set 1 program:2 cell:4 pgc:1") }));
        // each chain lists its cells, then its BCD playing time (2 s and 4 s)
        const QStringList cells
            = matching(lines, QStringLiteral("vob_id:\\d+ cell_nr:\\d+ sector:\\d+ \\d+ time:00:0\\d"));
        // Two cells for the first chain and four for the second, since a cell is listed each time
        // it is played.
        EXPECT_EQ(cells.size(), 6);
        EXPECT_TRUE(cells.value(0).startsWith(QStringLiteral("vob_id:1 cell_nr:1 sector:0 ")))
            << cells.value(0).toStdString();
        // Matching whole lines keeps the cell lines out, which also contain a time. The second
        // chain lasts 4 s because it plays the 2 s stream twice.
        EXPECT_EQ(matching(lines, QStringLiteral("time:\\d\\d:\\d\\d:\\d\\d")),
            (QStringList { QStringLiteral("time:00:00:02"), QStringLiteral("time:00:00:04") }));
        const QStringList addresses = matching(lines, QStringLiteral("vob:1 cell:\\d cell:\\d+ \\d+"));
        // Only two address lines against six cell lines: these describe what is stored on the
        // disc, where the VOB and its two cells exist once.
        ASSERT_EQ(addresses.size(), 2);
        EXPECT_TRUE(addresses[0].startsWith(QStringLiteral("vob:1 cell:1 cell:0 ")));
        // Sectors hold 2048 bytes and count from 0, so a VOB of 2048000 bytes has 1000 sectors and
        // ends at 999. The block count checked next is the full number, without the subtraction.
        EXPECT_TRUE(addresses[1].endsWith(QStringLiteral(" %1").arg(vobBytes / 2048 - 1)));
        EXPECT_EQ(matching(lines, QStringLiteral("media (0x)?[0-9a-f]+ blocks %1").arg(vobBytes / 2048)).size(), 1);
        EXPECT_TRUE(lines.last().startsWith(QStringLiteral("media ")));
    }
}

// Covers two depths of failure, a path that cannot be opened and a disc folder without its
// information files, then the variant of test() that takes its path from the environment.
TEST(DVDStructureDump, LogsWhatCannotBeOpenedAndStops)
{
    QTemporaryDir dir;
    // With an empty VIDEO_TS the folder opens as a disc, so the failure moves on to reading the
    // first information file.
    QDir(dir.path()).mkpath(QStringLiteral("VIDEO_TS"));
    struct Case {
        QString path;
        QString message;
    };
    const Case cases[] = {
        { dir.filePath(QStringLiteral("missing")),
            QStringLiteral("dvd open error ") + dir.filePath(QStringLiteral("missing")) },
        { dir.path(), QStringLiteral("dvd ifo error 0") },
    };
    for (const Case& c : cases) {
        testsupport::MessageLog log("korrafin.extras");
        LMDVDIO io;
        EXPECT_FALSE(io.test(c.path));
        ASSERT_FALSE(log.lines().isEmpty());
        // Only the last line is compared, because the DVD library may log messages of its own
        // before it. The next check makes sure that no part of the structure was dumped.
        EXPECT_EQ(log.lines().last(), c.message);
        EXPECT_TRUE(matching(log.lines(), QStringLiteral("title_sets.*")).isEmpty());
    }

    // the sample disc of the development environment comes from the environment
    const QByteArray saved = qgetenv(LMDVDIO::kSamplePathVariable);
    qunsetenv(LMDVDIO::kSamplePathVariable);
    EXPECT_FALSE(LMDVDIO().test());
    const Disc disc = dumpDisc();
    // Encoded the way Qt encodes file names, so that a path with non-ASCII characters survives the
    // trip through the environment.
    qputenv(LMDVDIO::kSamplePathVariable, QFile::encodeName(disc.folder));
    EXPECT_TRUE(LMDVDIO().test());
    if (saved.isNull())
        qunsetenv(LMDVDIO::kSamplePathVariable);
    else
        qputenv(LMDVDIO::kSamplePathVariable, saved);
}

// Drives the profiler with a clock that moves only when the test moves it, so the reported figures
// can be checked to the last digit. Its totals are shared by all callers, hence the resets at the
// start and the end.
TEST(TimeProfile, ReportsOnTheFirstCallAndThenAtMostEveryFiveSeconds)
{
    double clock = 1000;
    // Captures the variable by reference: a block that adds to it appears to take that long.
    LMHelper::setTimeProfileClock([&] { return clock; });
    LMHelper::resetTimeProfile();
    testsupport::MessageLog log("korrafin.extras");

    int runs = 0;
    LMHelper::timeProfileBlock([&] {
        ++runs;
        clock += 0.5;
    });
    // The reset puts the last report at time 0, so the first call, ending at 1000.5, is far past
    // the five-second limit and reports at once.
    ASSERT_EQ(log.lines().size(), 1);
    // mean 0.5 s over one call; elapsed counted from 0
    EXPECT_EQ(log.lines()[0], QString::asprintf("%f %f %f %d", 0.5, 1 / 1000.5, 1000.5, 1));

    for (int i = 0; i < 3; ++i)
        LMHelper::timeProfileBlock([&] {
            ++runs;
            clock += 1.0;
        });
    // The three calls end 1, 2 and 3 seconds after the report, so they are only added up.
    EXPECT_EQ(log.lines().size(), 1);
    // Time spent outside any block. It counts towards the interval between reports but not towards
    // the mean.
    clock += 2.0;
    LMHelper::timeProfileBlock([&] {
        ++runs;
        clock += 0.5;
    });
    EXPECT_EQ(runs, 5);
    ASSERT_EQ(log.lines().size(), 2);
    // four calls, 3.5 s in all, 5.5 s since the last report
    EXPECT_EQ(log.lines()[1], QStringLiteral("0.875000 0.727273 5.500000 4"));

    // exactly five seconds later is not yet "more than five"
    clock += 5.0;
    // An empty block is accepted and takes no time, so this call ends at 1011.0, exactly 5 s after
    // the last report. Halves are exact in a double, so the comparison really meets the boundary.
    LMHelper::timeProfileBlock({});
    EXPECT_EQ(log.lines().size(), 2);

    LMHelper::setTimeProfileClock(nullptr);
    LMHelper::resetTimeProfile();
    // With the test clock removed the profiler still has a time to read, and after the reset its
    // first call reports again.
    LMHelper::timeProfileBlock([] {});
    EXPECT_EQ(log.lines().size(), 3);
    // Leaves no totals behind for other tests in the same process.
    LMHelper::resetTimeProfile();
}
