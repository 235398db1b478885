// The makers as tool runners: what each tool is given (file names, arguments, environment),
// how failures and cancels end (no partial product, a failure text), and the size-based
// progress. Fake tools found first on PATH stand in where a real run cannot show it.
#include "DiscBuilders.h"
#include "MakerSupport.h"

#include "DVDLibrary/DVDFSMake.h"
#include "DVDLibrary/DVDImageMake.h"
#include "DVDLibrary/DVDMenuImageGenerator.h"
#include "DVDLibrary/DVDMenuMake.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// A file that cannot be opened reads as an empty string, so a fake tool that never ran shows up as
// a failed comparison in the test.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The content is filler, since the tests look at sizes. A failed assertion in here leaves only
// this helper, and the calling test goes on.
void writeBytes(const QString& path, qint64 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(size, 'x'));
}

// The menu is the same object that the library holds, kept at hand because DVDMenuMake takes the
// page as well as the library.
struct SmallDisc {
    std::shared_ptr<DVDLibrary> dvd;
    std::shared_ptr<DVDMenu> menu;
};

// Builds the smallest disc with a menu: one page and one title of one chapter. The same item
// object goes on the page and into the chapter, which ties the two together.
SmallDisc smallDisc(int64_t format = 0)
{
    auto a = titleItem(QRectF(40, 200, 240, 180));
    auto menu = page({a});
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setFormat(format);
    dvd->setMenus({menu});
    dvd->setTitles({title({chapter(2.0, {a})})});
    return {dvd, menu};
}

// Empty parts are dropped so that the final newline adds no entry. An empty argument printed by a
// fake would vanish too.
QStringList lines(const QString& text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The environment a fake tool saw, without the PWD its shell adds.
QStringList environmentSeen(const QString& path)
{
    QStringList out;
    for (const QString& line : lines(readText(path)))
        if (!line.startsWith(QLatin1String("PWD=")))
            out << line;
    return out;
}

} // namespace

TEST(ToolRunner, RunnerFindsTheToolAndGivesOnlyTheVideoFormat)
{
    // Only format 1 gives PAL. Formats 0 and 2 both give NTSC, so the value is not a plain yes or
    // no.
    for (int64_t format : {0, 1, 2}) {
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setFormat(format);
        auto task = dvd->task(QStringLiteral("dvdauthor"), QStringLiteral("/tmp"), {QStringLiteral("-x"), QStringLiteral("author.xml")});
        // The task is built but never started here, so the check covers only how the tool is found
        // and set up.
        EXPECT_EQ(task->program(), QStringLiteral("/usr/bin/dvdauthor"));
        EXPECT_EQ(task->arguments(), (QStringList{QStringLiteral("-x"), QStringLiteral("author.xml")}));
        EXPECT_EQ(task->workingDirectory(), QStringLiteral("/tmp"));
        // The key list must match exactly, so not even PATH reaches the tool. This is why the fake
        // scripts below call their helpers by absolute path.
        EXPECT_EQ(task->processEnvironment().keys(), QStringList{QStringLiteral("VIDEO_FORMAT")});
        EXPECT_EQ(task->processEnvironment().value(QStringLiteral("VIDEO_FORMAT")), format == 1 ? QStringLiteral("PAL") : QStringLiteral("NTSC"));
    }
    // Debian's mkisofs is genisoimage; either name found on PATH will do.
    auto image = std::make_shared<DVDImageMake>()->task(QStringLiteral("mkisofs"), QStringLiteral("/tmp"), {});
    // The exact path is left open because the program may be installed under either name.
    EXPECT_TRUE(QFileInfo(image->program()).isExecutable()) << image->program().toStdString();
    EXPECT_TRUE(image->processEnvironment().isEmpty()); // inherits ours
}

TEST(ToolRunner, EachToolGetsTheFileNamesArgumentsAndEnvironmentOfItsMaker)
{
    // The authored disc is read back, so the fake leaves a real one of one title behind.
    const QString realDisc = makers::oneTitleDisc();
    // Without a real disc the fake dvdauthor would have nothing to copy, and the later size checks
    // would have no meaning.
    ASSERT_FALSE(realDisc.isEmpty());
    // The fake copies this folder unchanged, so its size is also the size of what the authoring
    // step will have produced.
    const int64_t discSize = DVDMaker::fileSizeForItem(realDisc + QStringLiteral("/VIDEO_TS"));
    makers::FakeTools tools;
    // Each fake records what it got; the work folder is its current directory.
    tools.add(QStringLiteral("dvdauthor"),
              "printf '%s\\n' \"$@\" > dvdauthor-args.txt\n/usr/bin/env > dvdauthor-env.txt\n"
              "/bin/cp author.xml author-seen.xml\n/bin/mkdir -p dvd.dvdmedia\n"
              "/bin/cp -R '" + QFile::encodeName(realDisc) + "/VIDEO_TS' dvd.dvdmedia/\n"
              "echo 'WARN: First cell is not marked as a chapter in PGC 0, setting chapter flag' >&2\n");
    // The sed line pulls the three mask names out of the description and ls lists them, so a name
    // is recorded only if its file exists while the tool runs. The cat passes the stream through,
    // and the closing INFO line is needed because a run that reports no added subtitle counts as
    // failed.
    tools.add(QStringLiteral("spumux"),
              "printf '%s\\n' \"$@\" > spumux-args.txt\n/usr/bin/env > spumux-env.txt\n/bin/cp \"$1\" spumux-seen.xml\n"
              "for m in $(/bin/sed -n 's/.*highlight=\"\\([^\"]*\\)\" select=\"\\([^\"]*\\)\" image=\"\\([^\"]*\\)\".*/\\1 \\2 \\3/p' \"$1\"); "
              "do /bin/ls \"$m\"; done > spumux-masks.txt\n/bin/cat\n"
              "echo 'INFO: 1 subtitles added, 0 subtitles skipped, stream: 32, offset: 0.53' >&2\n");
    // The image is exactly three bytes long, which gives the progress checks below a known
    // numerator.
    tools.add(QStringLiteral("mkisofs"), "printf '%s\\n' \"$@\" > mkisofs-args.txt\n/usr/bin/env > mkisofs-env.txt\nprintf 'ISO' > dvd.iso\n");
    // The mark is set in the test's own environment, to tell a tool that inherits it from one that
    // gets a closed set of variables.
    qputenv("PLENWICK_MAKER_MARK", "inherited");

    // Format 1 is used because it leads to PAL. With the default, a maker that ignored the disc's
    // format could pass.
    const SmallDisc d = smallDisc(1);
    QTemporaryDir work;
    const QString w = work.path();
    writeBytes(w + QStringLiteral("/input.dvd"), 5000);

    auto menuMake = std::make_shared<DVDMenuMake>();
    // The three makers run in one work folder and in this order: the image step reads the
    // dvd.dvdmedia that the authoring step leaves, and the authoring step counts the menu stream
    // made here.
    menuMake->makeMenu(d.menu, d.dvd, w + QStringLiteral("/menu0.dvd"), w + QStringLiteral("/input.dvd"), w);
    EXPECT_EQ(menuMake->progress(), 0.0);
    ASSERT_TRUE(menuMake->start()) << menuMake->failureText().toStdString();
    const QStringList spumuxArgs = lines(readText(w + QStringLiteral("/spumux-args.txt")));
    // The description is the only argument, so no stream path is passed on the command line.
    ASSERT_EQ(spumuxArgs.size(), 1);
    // The folder is escaped because a path may hold characters with a meaning in a pattern. The
    // digits in the name keep runs in one folder apart.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^%1/menu\\d+\\.\\d{6}\\.xml$").arg(QRegularExpression::escape(w))).match(spumuxArgs[0]).hasMatch())
        << spumuxArgs[0].toStdString();
    // The description names this run's own masks, after its own name.
    const QString stem = QFileInfo(spumuxArgs[0]).completeBaseName();
    // The stem loses only the last suffix, so menu12.000345.xml gives menu12.000345 and the first
    // mask is menu12.000345_highlight.png.
    const QStringList masks{stem + QStringLiteral("_highlight.png"), stem + QStringLiteral("_select.png"), stem + QStringLiteral("_image.png")};
    // A fresh maker given the same mask names must produce the same text. The comparison uses the
    // copy the fake took, since the original is deleted after the run.
    EXPECT_EQ(readText(w + QStringLiteral("/spumux-seen.xml")), DVDMenuMake().xmlConfigForMenu(d.menu, d.dvd, masks));
    EXPECT_EQ(lines(readText(w + QStringLiteral("/spumux-masks.txt"))), masks);
    EXPECT_EQ(environmentSeen(w + QStringLiteral("/spumux-env.txt")), QStringList{QStringLiteral("VIDEO_FORMAT=PAL")});
    // The stream went through standard input and output; description and masks are gone.
    EXPECT_EQ(QFileInfo(w + QStringLiteral("/menu0.dvd")).size(), 5000);
    // 5000 bytes came out of 5000 that went in, so the run counts as complete.
    EXPECT_DOUBLE_EQ(menuMake->progress(), 1.0);
    EXPECT_FALSE(QFileInfo::exists(spumuxArgs[0]));
    for (const QString& mask : masks)
        EXPECT_FALSE(QFileInfo::exists(w + QLatin1Char('/') + mask)) << mask.toStdString();
    EXPECT_TRUE(menuMake->warnings().isEmpty());

    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, w);
    EXPECT_EQ(fsMake->progress(), 0.0);
    // A stale folder from an earlier run would get a second title set appended.
    ASSERT_TRUE(QDir(w).mkpath(QStringLiteral("dvd.dvdmedia/VIDEO_TS")));
    // The high set number cannot come from the one-title disc the fake copies, so finding this
    // file afterwards would mean the old folder was kept.
    writeBytes(w + QStringLiteral("/dvd.dvdmedia/VIDEO_TS/VTS_09_0.IFO"), 10);
    ASSERT_TRUE(fsMake->start()) << fsMake->failureText().toStdString();
    // Both names are relative because the tool runs inside the work folder.
    EXPECT_EQ(lines(readText(w + QStringLiteral("/dvdauthor-args.txt"))),
              (QStringList{QStringLiteral("-x"), QStringLiteral("author.xml"), QStringLiteral("-o"), QStringLiteral("dvd.dvdmedia")}));
    EXPECT_EQ(environmentSeen(w + QStringLiteral("/dvdauthor-env.txt")), QStringList{QStringLiteral("VIDEO_FORMAT=PAL")});
    // The text is compared through the fake's copy, because author.xml itself must be gone once
    // the run is over.
    EXPECT_EQ(readText(w + QStringLiteral("/author-seen.xml")), d.dvd->authorContent());
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/author.xml")));
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/dvd.dvdmedia/VIDEO_TS/VTS_09_0.IFO")));
    // A successful run keeps the tool's warnings for the caller to show.
    EXPECT_EQ(fsMake->warnings(), QStringList{QStringLiteral("WARN: First cell is not marked as a chapter in PGC 0, setting chapter flag")});
    EXPECT_EQ(fsMake->output(), w + QStringLiteral("/dvd.dvdmedia/VIDEO_TS"));
    // The input streams are the files directly in the work folder (10000 bytes and the records).
    EXPECT_GT(fsMake->totalSize(), 10000);
    // The numerator is the finished VIDEO_TS and the divisor the streams that went in, so the
    // value need not be exactly 1 at the end.
    EXPECT_DOUBLE_EQ(fsMake->progress(), double(discSize) / double(fsMake->totalSize()));

    auto imageMake = std::make_shared<DVDImageMake>();
    imageMake->volume(QStringLiteral("MY DISC"), w);
    ASSERT_TRUE(imageMake->start()) << imageMake->failureText().toStdString();
    // Here the output name is relative while the input folder is passed as a full path.
    EXPECT_EQ(lines(readText(w + QStringLiteral("/mkisofs-args.txt"))),
              (QStringList{QStringLiteral("-dvd-video"), QStringLiteral("-input-charset"), QStringLiteral("utf-8"), QStringLiteral("-V"),
                           QStringLiteral("MY DISC"), QStringLiteral("-o"), QStringLiteral("dvd.iso"), w + QStringLiteral("/dvd.dvdmedia")}));
    const QString env = readText(w + QStringLiteral("/mkisofs-env.txt"));
    // This maker sets no environment of its own, so the mark comes through. VIDEO_FORMAT must then
    // be absent, which holds as long as the test itself was started without it.
    EXPECT_TRUE(env.contains(QLatin1String("PLENWICK_MAKER_MARK=inherited")));
    EXPECT_FALSE(env.contains(QLatin1String("VIDEO_FORMAT=")));
    EXPECT_EQ(imageMake->output(), w + QStringLiteral("/dvd.iso"));
    EXPECT_EQ(imageMake->totalSize(), discSize);
    // The divisor is the size of the input VIDEO_TS, against the three bytes the fake wrote.
    EXPECT_DOUBLE_EQ(imageMake->progress(), 3.0 / double(discSize));

    // An empty input path means the work folder's dvd.dvdmedia too; another is used as given.
    auto other = std::make_shared<DVDImageMake>();
    // The path is set before volume() is called, and that call must leave it alone because it is
    // not empty.
    other->setInputPath(QStringLiteral("/some/where.dvdmedia"));
    other->volume(QStringLiteral("V"), w);
    ASSERT_TRUE(other->start());
    EXPECT_EQ(lines(readText(w + QStringLiteral("/mkisofs-args.txt"))).last(), QStringLiteral("/some/where.dvdmedia"));
    // The result is 3 divided by 1. Progress is not capped at 1, so a caller can see larger
    // values.
    EXPECT_EQ(other->progress(), 3.0); // divisor 1: nothing in that VIDEO_TS
    qunsetenv("PLENWICK_MAKER_MARK");
}

TEST(ToolRunner, FileSizesCountOnlyTheFilesDirectlyInAFolder)
{
    QTemporaryDir work;
    const QString w = work.path();
    writeBytes(w + QStringLiteral("/menu0.dvd"), 1234);
    writeBytes(w + QStringLiteral("/title0.dvd"), 4321);
    writeBytes(w + QStringLiteral("/.hidden"), 5);
    ASSERT_TRUE(QDir(w).mkpath(QStringLiteral("dvd.dvdmedia/VIDEO_TS")));
    writeBytes(w + QStringLiteral("/dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB"), 999);
    // The sum is 5560: the hidden file counts, while the 999 bytes two folders down do not.
    EXPECT_EQ(DVDMaker::fileSizeForItem(w), 1234 + 4321 + 5);
    // A path that is missing or null gives 0 and not an error, so progress can be asked for before
    // a product exists.
    EXPECT_EQ(DVDMaker::fileSizeForItem(w + QStringLiteral("/missing")), 0);
    EXPECT_EQ(DVDMaker::fileSizeForItem(QString()), 0);
    EXPECT_EQ(DVDMaker::fileSizeForFile(w + QStringLiteral("/menu0.dvd")), 1234);
    EXPECT_EQ(DVDMaker::fileSizeForFile(w + QStringLiteral("/missing")), 0);
}

TEST(ToolRunner, MissingAndFailingToolsEndAsFailuresWithTheirText)
{
    const SmallDisc d = smallDisc();
    // Each case pairs what the tool does with two pieces of text that must both appear in the
    // failure text: how it ended, and the detail that explains it.
    struct Case {
        const char* name;
        QByteArray script; // empty: no dvdauthor anywhere
        QString expected[2];
    };
    // The "signal" script first makes the output folder and then kills its own shell with SIGABRT,
    // number 6. It leaves a partial product behind, so the cleanup has something to remove.
    const Case cases[] = {
        {"missing", {}, {QStringLiteral("dvdauthor did not run"), QStringLiteral("dvdauthor was not found beside the executable or on PATH")}},
        {"status", "echo 'INFO: reading' >&2\necho 'ERR:  Cannot open VOB' >&2\nexit 1\n",
         {QStringLiteral("dvdauthor exited with status 1:\n"), QStringLiteral("ERR:  Cannot open VOB")}},
        {"signal", "/bin/mkdir -p dvd.dvdmedia/VIDEO_TS\necho 'half way' >&2\nkill -ABRT $$\n",
         {QStringLiteral("dvdauthor was ended by signal 6"), QStringLiteral("half way")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An installed dvdauthor on the usual PATH would otherwise step in and spoil the "missing"
        // case.
        makers::FakeTools tools(true); // PATH holds only the fakes
        if (!c.script.isEmpty())
            tools.add(QStringLiteral("dvdauthor"), c.script);
        QTemporaryDir work;
        auto fsMake = std::make_shared<DVDFSMake>();
        fsMake->dvd(d.dvd, work.path());
        EXPECT_FALSE(fsMake->start());
        for (const QString& part : c.expected)
            EXPECT_TRUE(fsMake->failureText().contains(part)) << fsMake->failureText().toStdString();
        // Whatever the reason for the failure, neither the product nor the description may remain
        // in the work folder.
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("dvd.dvdmedia"))));
        EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("author.xml"))));
    }

    // Real tools failing: genisoimage without VIDEO_TS, spumux fed something that is no MPEG
    // stream (it exits 0 but adds no subtitle).
    QTemporaryDir work;
    const QString w = work.path();
    // The input folder exists but is empty, so it is the real tool that fails, and its own message
    // has to reach the failure text.
    ASSERT_TRUE(QDir(w).mkpath(QStringLiteral("dvd.dvdmedia")));
    auto imageMake = std::make_shared<DVDImageMake>();
    imageMake->volume(QStringLiteral("EMPTY"), w);
    EXPECT_FALSE(imageMake->start());
    // The text uses the name that was asked for, mkisofs, even when genisoimage is the program
    // that ran.
    EXPECT_TRUE(imageMake->failureText().startsWith(QLatin1String("mkisofs exited with status 255:\n"))) << imageMake->failureText().toStdString();
    EXPECT_TRUE(imageMake->failureText().contains(QLatin1String("VIDEO_TS"))) << imageMake->failureText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/dvd.iso")));

    writeBytes(w + QStringLiteral("/not-mpeg.dvd"), 20000);
    auto menuMake = std::make_shared<DVDMenuMake>();
    menuMake->makeMenu(d.menu, d.dvd, w + QStringLiteral("/menu0.dvd"), w + QStringLiteral("/not-mpeg.dvd"), w);
    EXPECT_FALSE(menuMake->start());
    // Only the tool's name is required here, since the rest of the text depends on how the real
    // program reacts to the filler.
    EXPECT_TRUE(menuMake->failureText().startsWith(QLatin1String("spumux "))) << menuMake->failureText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/menu0.dvd")));

    // An "ERR:" line fails a run that exits 0 and claims its subtitle.
    {
        makers::FakeTools tools;
        // The last echo makes the script exit 0, and its INFO line claims one subtitle. That
        // leaves the ERR line as the only reason for the run to fail.
        tools.add(QStringLiteral("spumux"), "/bin/cat\necho 'ERR:  Unable to open file menu_select.png' >&2\n"
                                            "echo 'INFO: 1 subtitles added, 0 subtitles skipped' >&2\n");
        writeBytes(w + QStringLiteral("/menu-input.dvd"), 3000);
        auto errLine = std::make_shared<DVDMenuMake>();
        errLine->makeMenu(d.menu, d.dvd, w + QStringLiteral("/menu0.dvd"), w + QStringLiteral("/menu-input.dvd"), w);
        EXPECT_FALSE(errLine->start());
        EXPECT_TRUE(errLine->failureText().startsWith(QLatin1String("spumux reported an error:\nERR:  Unable to open file")))
            << errLine->failureText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/menu0.dvd")));
        // The input is removed so that the listing at the end of the test can expect a single
        // file.
        QFile::remove(w + QStringLiteral("/menu-input.dvd"));
    }

    // A missing menu stream is reported without starting spumux; authoring then fails on it.
    auto noInput = std::make_shared<DVDMenuMake>();
    // The real failure would only show in spumux's own words, so the text checked below has to
    // come from the maker and name the absent file.
    noInput->makeMenu(d.menu, d.dvd, w + QStringLiteral("/menu0.dvd"), w + QStringLiteral("/nothing.dvd"), w);
    EXPECT_FALSE(noInput->start());
    EXPECT_TRUE(noInput->failureText().contains(QLatin1String("nothing.dvd is missing"))) << noInput->failureText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/menu0.dvd")));
    // Only plain files are listed, so the empty dvd.dvdmedia folder does not count. A description,
    // mask or product left by any of the failed runs would show up.
    EXPECT_EQ(QDir(w).entryList(QDir::Files), QStringList{QStringLiteral("not-mpeg.dvd")});
}

TEST(ToolRunner, PlayFirstTitleNeedsANormalTitleOne)
{
    const SmallDisc d = smallDisc();
    // The second argument makes this the warning title. Placed in front it becomes title 1, which
    // is what clashes with playing the first title at once.
    auto warning = title({chapter(2.0)}, true);
    d.dvd->setTitles({warning, d.dvd->titles().front()});
    d.dvd->setPlayFirstTitle(true);
    makers::FakeTools tools;
    // The fake would succeed if it were called, so the failure must come from the check before it.
    // The file "ran" would give away a start.
    tools.add(QStringLiteral("dvdauthor"), "/bin/mkdir -p dvd.dvdmedia/VIDEO_TS\n/bin/touch ran\n");
    QTemporaryDir work;
    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, work.path());
    EXPECT_FALSE(fsMake->start());
    EXPECT_TRUE(fsMake->failureText().contains(QLatin1String("title 1 is the warning title"))) << fsMake->failureText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("ran"))));
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("author.xml"))));
}

namespace {

// One row per maker, so that both cancel tests go through the same steps for each of the three.
struct CancelCase {
    const char* tool;
    QByteArray script;   // writes part of its product, then waits
    const char* partial; // that product, relative to the work folder
    // Returns a maker that is fully set up but not started, for the given disc and work folder.
    std::function<std::shared_ptr<DVDMaker>(const SmallDisc&, const QString&)> make;
};

std::vector<CancelCase> cancelCases()
{
    // Each script ends with exec, so sleep takes over the shell's process and ending the tool ends
    // the sleep too. Without it the sleep could outlive the shell. Its 30 seconds are well above
    // the 10 second limit in the test, so a tool that merely ran out would be noticed.
    return {
        {"dvdauthor", "/bin/mkdir -p dvd.dvdmedia/VIDEO_TS\nprintf 'part' > dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB\nexec /bin/sleep 30\n",
         // The file, not its folder: the folder has a size before anything is written into it.
         "dvd.dvdmedia/VIDEO_TS/VTS_01_1.VOB",
         [](const SmallDisc& d, const QString& w) {
             auto m = std::make_shared<DVDFSMake>();
             m->dvd(d.dvd, w);
             return std::shared_ptr<DVDMaker>(m);
         }},
        {"spumux", "printf 'part'\nexec /bin/sleep 30\n", "menu0.dvd",
         [](const SmallDisc& d, const QString& w) {
             // The fake prints to standard output, and the maker directs that into menu0.dvd. The
             // partial product therefore appears without the script naming the file.
             auto m = std::make_shared<DVDMenuMake>();
             m->makeMenu(d.menu, d.dvd, w + QStringLiteral("/menu0.dvd"), w + QStringLiteral("/input.dvd"), w);
             return std::shared_ptr<DVDMaker>(m);
         }},
        {"mkisofs", "printf 'part' > dvd.iso\nexec /bin/sleep 30\n", "dvd.iso",
         [](const SmallDisc&, const QString& w) {
             auto m = std::make_shared<DVDImageMake>();
             m->volume(QStringLiteral("V"), w);
             return std::shared_ptr<DVDMaker>(m);
         }},
    };
}

} // namespace

TEST(ToolRunner, CancelBeforeStartRunsNothing)
{
    makers::FakeTools tools;
    const SmallDisc d = smallDisc();
    for (const CancelCase& c : cancelCases()) {
        SCOPED_TRACE(c.tool);
        // The marker comes before the normal script, so even a tool that was started and ended at
        // once would leave a trace.
        tools.add(QLatin1String(c.tool), "/bin/touch ran\n" + c.script);
        QTemporaryDir work;
        // DVDMenuMake needs this stream to exist, or it would fail for a missing input and not for
        // the cancel. The other makers leave it alone.
        writeBytes(work.filePath(QStringLiteral("input.dvd")), 100);
        auto maker = c.make(d, work.path());
        // The cancel comes first and has to be remembered, so that the later start() refuses to
        // run.
        maker->cancel();
        EXPECT_FALSE(maker->start());
        EXPECT_FALSE(maker->hasTask());
        EXPECT_TRUE(maker->failureText().contains(QLatin1String("cancelled"))) << maker->failureText().toStdString();
        // The whole folder is listed, so a marker, a description, a mask or a product would each
        // fail the check.
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("input.dvd")});
    }
}

TEST(ToolRunner, CancelDuringTheRunEndsTheToolAndLeavesNoPartialProduct)
{
    makers::FakeTools tools;
    const SmallDisc d = smallDisc();
    for (const CancelCase& c : cancelCases()) {
        SCOPED_TRACE(c.tool);
        tools.add(QLatin1String(c.tool), c.script);
        QTemporaryDir work;
        writeBytes(work.filePath(QStringLiteral("input.dvd")), 100);
        const QString partial = work.filePath(QLatin1String(c.partial));
        auto maker = c.make(d, work.path());

        // It starts as true so that the false expected later can only have been stored by the
        // worker.
        std::atomic<bool> result{true};
        QElapsedTimer timer;
        timer.start();
        // The thread uses these locals by reference, so it must be joined before the loop body
        // ends.
        std::thread worker([&] { result = maker->start(); });
        // Progress and cancel come from this thread while the worker waits on the tool.
        bool running = false;
        // Waits at most about 5 seconds, 500 rounds of 10 ms, and goes on as soon as the tool is
        // seen at work.
        for (int i = 0; i < 500 && !running; ++i) {
            // Both conditions are needed: a task alone may not have written anything yet, and then
            // there would be no partial product to clean up.
            running = maker->hasTask() && QFileInfo(partial).size() > 0;
            if (!running)
                QThread::msleep(10);
        }
        // Only EXPECT is used until the join. An ASSERT would return from the test with the thread
        // still joinable, and destroying it then ends the whole program.
        EXPECT_TRUE(running);
        EXPECT_GT(maker->progress(), 0.0);
        maker->cancel();
        worker.join();
        // The time includes the wait for the tool to start. Staying below 10 seconds shows that
        // the sleep was cut short.
        EXPECT_LT(timer.elapsed(), 10000);
        EXPECT_FALSE(result.load());
        EXPECT_FALSE(maker->hasTask());
        EXPECT_TRUE(maker->failureText().startsWith(QLatin1String(c.tool) + QStringLiteral(" was cancelled"))) << maker->failureText().toStdString();
        EXPECT_FALSE(QFileInfo::exists(partial));
        // The descriptions and masks written before the tool started must be gone as well, not
        // just the product.
        EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("input.dvd")});
    }
}

namespace {

// Runs a test body in another current folder and comes back however it ends.
class CurrentFolder {
public:
    // The old folder is saved by the member initialiser, which runs before the body changes it.
    // The current folder belongs to the whole process, so other threads see the change too.
    explicit CurrentFolder(const QString& path) : m_saved(QDir::currentPath()) { QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(m_saved); }
    // A copy would switch the folder back a second time, at a moment nobody expects.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    QString m_saved;
};

} // namespace

TEST(ToolRunner, ARelativeWorkFolderReachesEveryToolAsAnAbsolutePath)
{
    // The source streams are fetched before the current folder changes, so that step is not
    // affected by it.
    const QString titleSource = makers::titleStream();
    const QString menuSource = makers::menuStream();
    ASSERT_FALSE(titleSource.isEmpty());
    ASSERT_FALSE(menuSource.isEmpty());
    QTemporaryDir base;
    ASSERT_TRUE(base.isValid());
    // Declared after the temporary folder and therefore destroyed first, so the process has left
    // the folder by the time it is deleted.
    CurrentFolder inBase(base.path());
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("work")));
    // The title stream gets the name title0.dvd in the work folder, ready for the authoring step.
    // The menu stream stays outside and is added by the menu step.
    ASSERT_TRUE(QFile::copy(titleSource, QStringLiteral("work/title0.dvd")));
    ASSERT_TRUE(QFile::copy(menuSource, QStringLiteral("menu-input.dvd")));
    const SmallDisc d = smallDisc();

    // The real tools, each running in the work folder, given relative paths by the caller.
    auto menuMake = std::make_shared<DVDMenuMake>();
    // The input lies in the caller's folder and not in "work". If the path were passed on
    // unresolved, a tool running in "work" would look for it in the wrong place.
    menuMake->makeMenu(d.menu, d.dvd, QStringLiteral("work/menu0.dvd"), QStringLiteral("menu-input.dvd"), QStringLiteral("work"));
    ASSERT_TRUE(menuMake->start()) << menuMake->failureText().toStdString();
    EXPECT_EQ(menuMake->output(), base.path() + QStringLiteral("/work/menu0.dvd"));
    EXPECT_EQ(menuMake->input(), base.path() + QStringLiteral("/menu-input.dvd"));

    auto fsMake = std::make_shared<DVDFSMake>();
    // This step relies on menu0.dvd from the run above and on the copied title0.dvd, both in the
    // work folder.
    fsMake->dvd(d.dvd, QStringLiteral("work"));
    ASSERT_TRUE(fsMake->start()) << fsMake->failureText().toStdString();
    EXPECT_EQ(fsMake->output(), base.path() + QStringLiteral("/work/dvd.dvdmedia/VIDEO_TS"));

    auto imageMake = std::make_shared<DVDImageMake>();
    imageMake->volume(QStringLiteral("RELATIVE"), QStringLiteral("work"));
    ASSERT_TRUE(imageMake->start()) << imageMake->failureText().toStdString();
    EXPECT_EQ(imageMake->output(), base.path() + QStringLiteral("/work/dvd.iso"));
    // The image is read back to show that it holds a usable disc: one entry is expected for its
    // single title of one chapter.
    EXPECT_EQ(makers::readChapterStarts(base.path() + QStringLiteral("/work/dvd.iso")).size(), 1u);

    // An input folder given relative to the caller's folder, too.
    auto other = std::make_shared<DVDImageMake>();
    // Resolved against the caller's folder this is the disc made above. Resolved from the work
    // folder it would become work/work/dvd.dvdmedia, which does not exist.
    other->setInputPath(QStringLiteral("work/dvd.dvdmedia"));
    other->volume(QStringLiteral("AGAIN"), QStringLiteral("work"));
    EXPECT_TRUE(other->start()) << other->failureText().toStdString();
}

TEST(ToolRunner, AFailedWriteOfADescriptionRunsNoTool)
{
    makers::FakeTools tools(true);
    // Either fake would succeed and leave its own marker, so a failure without a marker means that
    // the tool was never started.
    tools.add(QStringLiteral("dvdauthor"), "/bin/touch ran-dvdauthor\n/bin/mkdir -p dvd.dvdmedia/VIDEO_TS\n");
    tools.add(QStringLiteral("spumux"), "/bin/touch ran-spumux\n/bin/cat\n");
    const SmallDisc d = smallDisc();

    // Something that cannot be replaced stands where the description goes.
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    // A folder with something in it takes the name author.xml, so it can be neither opened for
    // writing nor removed like a file.
    ASSERT_TRUE(QDir(work.path()).mkpath(QStringLiteral("author.xml/left-over")));
    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, work.path());
    EXPECT_FALSE(fsMake->start());
    EXPECT_TRUE(fsMake->failureText().startsWith(QStringLiteral("dvdauthor was not run: cannot write %1/author.xml").arg(work.path())))
        << fsMake->failureText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("ran-dvdauthor"))));
    // The maker must stop without leaving an output folder behind that could be taken for a disc.
    EXPECT_FALSE(QFileInfo::exists(work.filePath(QStringLiteral("dvd.dvdmedia"))));

    // A work folder that is not there: neither the description nor a mask can be written.
    QTemporaryDir outside;
    // The input exists and the output folder is there too, so the absent work folder is the only
    // thing that can go wrong.
    writeBytes(outside.filePath(QStringLiteral("input.dvd")), 100);
    auto menuMake = std::make_shared<DVDMenuMake>();
    menuMake->makeMenu(d.menu, d.dvd, outside.filePath(QStringLiteral("menu0.dvd")), outside.filePath(QStringLiteral("input.dvd")),
                       outside.filePath(QStringLiteral("missing")));
    EXPECT_FALSE(menuMake->start());
    EXPECT_TRUE(menuMake->failureText().startsWith(QStringLiteral("spumux was not run: cannot write its description in %1").arg(outside.filePath(QStringLiteral("missing")))))
        << menuMake->failureText().toStdString();
    // The absent folder must not be created along the way, and no empty menu0.dvd may remain.
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("input.dvd")});
}

TEST(ToolRunner, TwoMenuRunsInOneFolderAtOnceKeepTheirOwnFiles)
{
    // The fake holds its files for a while so that the two runs overlap, then keeps a copy of
    // the highlight mask its description names.
    makers::FakeTools tools;
    // The copy is made after the sleep, so it fails if the other run has deleted the mask in the
    // meantime, and shows the wrong picture if it was overwritten. The copy is named after the
    // description, which keeps the two results apart.
    tools.add(QStringLiteral("spumux"),
              "mask=$(/bin/sed -n 's/.*highlight=\"\\([^\"]*\\)\".*/\\1/p' \"$1\")\n/bin/sleep 0.5\n"
              "/bin/cp \"$mask\" \"$(/usr/bin/basename \"$1\" .xml)-seen.png\"\n/bin/cat\n"
              "echo 'INFO: 1 subtitles added, 0 subtitles skipped' >&2\n");
    // The two rectangles differ in place and size, so the pages give different masks and a mix-up
    // can be seen.
    auto left = titleItem(QRectF(40, 200, 240, 180));
    auto right = titleItem(QRectF(360, 60, 200, 120));
    auto first = page({left});
    auto second = page({right});
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenus({first, second});
    dvd->setTitles({title({chapter(2.0, {left})}), title({chapter(2.0, {right})})});

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();
    // The different sizes show later that each run passed on its own stream.
    writeBytes(w + QStringLiteral("/input0.dvd"), 3000);
    writeBytes(w + QStringLiteral("/input1.dvd"), 4000);
    std::shared_ptr<DVDMenuMake> makers[2];
    for (int k = 0; k < 2; ++k) {
        makers[k] = std::make_shared<DVDMenuMake>();
        makers[k]->makeMenu(dvd->menus()[size_t(k)], dvd, w + QStringLiteral("/menu%1.dvd").arg(k), w + QStringLiteral("/input%1.dvd").arg(k), w);
    }
    // Each thread writes only its own flag, and the test reads them after the joins.
    std::atomic<bool> ok[2] = {false, false};
    std::thread runs[2];
    // The index is captured by value because the loop changes it while the threads run. Everything
    // else is shared by reference and outlives both joins.
    for (int k = 0; k < 2; ++k)
        runs[k] = std::thread([&, k] { ok[k] = makers[k]->start(); });
    for (std::thread& run : runs)
        run.join();

    QStringList seen;
    for (const QString& name : QDir(w).entryList({QStringLiteral("*-seen.png")}, QDir::Files, QDir::Name))
        seen << w + QLatin1Char('/') + name;
    // A third file cannot appear, since each run makes one copy. A smaller number means that a
    // mask was gone when the fake came to copy it.
    ASSERT_EQ(seen.size(), 2) << "a run lost its mask to the other";
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(ok[k].load()) << makers[k]->failureText().toStdString();
        // The expected sizes are 3000 for run 0 and 4000 for run 1, the sizes of their inputs.
        EXPECT_EQ(QFileInfo(w + QStringLiteral("/menu%1.dvd").arg(k)).size(), 3000 + 1000 * k);
    }
    // Each run's spumux read the mask of its own page.
    auto generator = DVDMenuImageGenerator::create();
    generator->setDvd(dvd);
    QList<QImage> expected;
    // The expected masks are drawn directly from the pages. Both sides are converted to one pixel
    // format because images in different formats do not compare as equal.
    for (const auto& menu : {first, second}) {
        generator->setMenu(menu);
        expected << generator->generatorImageForName(QStringLiteral("menu_highlight")).convertToFormat(QImage::Format_ARGB32);
    }
    // If the two masks were the same, the comparison below could not tell whether the runs had
    // mixed them up.
    ASSERT_NE(expected[0], expected[1]);
    QList<QImage> read;
    for (const QString& path : seen)
        read << QImage(path).convertToFormat(QImage::Format_ARGB32);
    // The copies are sorted by file name, which need not follow the order of the runs, so both
    // pairings are accepted. The same mask twice is not.
    EXPECT_TRUE((read[0] == expected[0] && read[1] == expected[1]) || (read[0] == expected[1] && read[1] == expected[0]));
    // Nothing of either run is left behind.
    for (const QString& name : QDir(w).entryList(QDir::Files))
        EXPECT_TRUE(name.startsWith(QLatin1String("input")) || (name.startsWith(QLatin1String("menu")) && name.endsWith(QLatin1String(".dvd")))
                    || name.endsWith(QLatin1String("-seen.png")))
            << name.toStdString();
}
