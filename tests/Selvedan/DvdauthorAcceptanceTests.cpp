// The real dvdauthor must accept the description, and libdvdread must read back what it made.
#include "DiscBuilders.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <gtest/gtest.h>

#include <iostream>

namespace {

// Drops the messages of libdvdread, since the test judges the disc by the structures it reads
// back.
void quietLog(void*, dvd_logger_level_t, const char*, va_list) {}

// One row for each TV standard. The size, rate and target shape the ffmpeg streams, format goes to
// DVDLibrary::setFormat, and videoFormat reaches spumux and dvdauthor through their environment.
// All of them must describe the same standard.
struct Format {
    const char* name;
    int64_t format;
    const char* target;
    const char* size;
    const char* rate;
    const char* videoFormat;
};

// Test names and failure messages show the format by name.
[[maybe_unused]] void PrintTo(const Format& f, std::ostream* os)
{
    *os << f.name;
}

QStringList streamArgs(const Format& f, bool withAudio)
{
    QStringList args{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1:rate=%2:duration=2").arg(QLatin1String(f.size), QLatin1String(f.rate))};
    // The sine input must come before the output options below, because ffmpeg applies options to
    // the next file named after them. A GOP of 6 frames lasts about 0.2 s for NTSC and 0.24 s for
    // PAL, well under the shortest chapter of 0.6 s.
    if (withAudio)
        args += {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2")};
    // Short GOPs so that every chapter point falls on its own I-frame.
    args += {QStringLiteral("-target"), QLatin1String(f.target), QStringLiteral("-g"), QStringLiteral("6"), QStringLiteral("-aspect"), QStringLiteral("4:3")};
    return args;
}

// Masks of the coded frame size with one opaque rectangle per button, few colours as spumux wants.
void writeMask(const QString& path, const QList<QRect>& buttons, const QColor& colour)
{
    QImage mask(720, 480, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so the area outside the buttons must be cleared
    // explicitly.
    mask.fill(Qt::transparent);
    QPainter p(&mask);
    for (const QRect& r : buttons)
        p.fillRect(r, colour);
    // The painter has to let go of the image before it is saved.
    p.end();
    ASSERT_TRUE(mask.save(path, "PNG"));
}

// Returns the exit code of the tool, or -1 if it did not start or crashed. With a stdoutPath the
// output string receives stderr alone; otherwise it receives both channels merged.
int runWithFormat(const QString& tool, const QStringList& args, const QString& workDir, const char* videoFormat,
                  QString* output, const QString& stdinPath = {}, const QString& stdoutPath = {})
{
    QProcess process;
    QProcessEnvironment env; // nothing of ours: only the video format
    env.insert(QStringLiteral("VIDEO_FORMAT"), QLatin1String(videoFormat));
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workDir);
    if (!stdinPath.isEmpty())
        process.setStandardInputFile(stdinPath);
    // spumux writes the multiplexed stream to stdout, so messages merged into it would corrupt the
    // video. Only without a target file are the channels joined.
    if (!stdoutPath.isEmpty())
        process.setStandardOutputFile(stdoutPath);
    else
        process.setProcessChannelMode(QProcess::MergedChannels);
    // The tool is looked up in the PATH of the test, as the environment built above has none. A
    // tool that is not found gives an empty name, which fails to start and yields -1.
    process.start(QStandardPaths::findExecutable(tool), args);
    if (!process.waitForStarted(10000))
        return -1;
    process.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(stdoutPath.isEmpty() ? process.readAll() : process.readAllStandardError());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace

class DvdauthorAcceptance : public ::testing::TestWithParam<Format> {};

TEST_P(DvdauthorAcceptance, AuthorsTheDescriptionAndReadsBackTitlesAndChapters)
{
    const Format f = GetParam();
    const QString menuStream = testsupport::ffmpegFixture(QStringLiteral("selvedan-%1-menu-43.dvd").arg(QLatin1String(f.name)), streamArgs(f, true));
    const QString titleStream = testsupport::ffmpegFixture(QStringLiteral("selvedan-%1-title-43.dvd").arg(QLatin1String(f.name)), streamArgs(f, true));
    ASSERT_FALSE(menuStream.isEmpty());
    ASSERT_FALSE(titleStream.isEmpty());

    // Two menus and three titles with 2, 1 and 3 chapters.
    auto a = titleItem(QRectF(40, 240, 240, 180));
    auto b = titleItem(QRectF(360, 240, 240, 180));
    auto next = button(QStringLiteral("arrow-next"), QRectF(540, 20, 80, 50));
    auto c = titleItem(QRectF(200, 200, 240, 180));
    auto pre = button(QStringLiteral("arrow-pre"), QRectF(20, 20, 80, 50));
    auto p1 = page({a, b, next});
    auto p2 = page({c, pre});
    // The chapters of each title add up to the 2 s of its stream. The third title has marks at 0,
    // 0.6 and 1.2 s, with 0.8 s left after the last one.
    auto t1 = title({chapter(0.8, {a}), chapter(1.2)});
    auto t2 = title({chapter(2.0, {b})});
    auto t3 = title({chapter(0.6, {c}), chapter(0.6), chapter(0.8)});
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setFormat(f.format);
    dvd->setMenuLoop(true);
    dvd->setPlayTitleSequence(true);
    dvd->setMenus({p1, p2});
    dvd->setTitles({t1, t2, t3});
    // This has to follow setMenus, because the arrows get their targets from the order of the
    // pages: next on page 1 leads to page 2, and pre on page 2 leads back to page 1.
    dvd->updateDVDMenuJump(nullptr);
    ASSERT_EQ(next->jump(), p2);
    ASSERT_EQ(pre->jump(), p1);

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();
    // Written by hand with y counted from the top, one list per page in the order of its items.
    // The int is the button's index on its page. The title items follow from their frames, such as
    // 480 - 200 - 180 = 100 on the second page.
    const std::vector<std::vector<std::pair<int, QRect>>> buttons = {
        {{0, QRect(40, 60, 240, 180)}, {1, QRect(360, 60, 240, 180)}, {2, QRect(540, 400, 80, 50)}},
        {{0, QRect(200, 100, 240, 180)}, {1, QRect(20, 400, 80, 50)}}};
    for (size_t k = 0; k < buttons.size(); ++k) {
        QList<QRect> rects;
        QString xml = QStringLiteral("<subpictures><stream><spu start=\"00:00:00.00\" highlight=\"menu_highlight.png\" "
                                     "select=\"menu_select.png\" image=\"menu_image.png\" force=\"yes\" >\n");
        for (const auto& [index, r] : buttons[k]) {
            rects.append(r);
            // The names must match those in the authored description, since dvdauthor pairs
            // buttons by name: page index, then button index, so b00 to b02 and b10 to b11. Left
            // plus width gives 40 + 240 = 280, while QRect::right() would give 279.
            xml += QStringLiteral("<button name=\"b%1%2\" x0=\"%3\" y0=\"%4\" x1=\"%5\" y1=\"%6\" />\n")
                       .arg(k).arg(index).arg(r.left()).arg(r.top()).arg(r.left() + r.width()).arg(r.top() + r.height());
        }
        xml += QStringLiteral("</spu></stream></subpictures>");
        // Each round overwrites the same XML and mask files, so spumux must have run for one page
        // before the next is written.
        QFile xmlFile(w + QStringLiteral("/menu.xml"));
        ASSERT_TRUE(xmlFile.open(QIODevice::WriteOnly));
        xmlFile.write(xml.toUtf8());
        // Closing flushes the text, which spumux opens from disk in its own process.
        xmlFile.close();
        writeMask(w + QStringLiteral("/menu_highlight.png"), rects, QColor(50, 50, 180, 180));
        writeMask(w + QStringLiteral("/menu_select.png"), rects, QColor(255, 0, 0, 80));
        writeMask(w + QStringLiteral("/menu_image.png"), rects, QColor(255, 255, 255, 20));
        QString out;
        const QString target = w + QStringLiteral("/menu%1.dvd").arg(k);
        ASSERT_EQ(runWithFormat(QStringLiteral("spumux"), {QStringLiteral("menu.xml")}, w, f.videoFormat, &out, menuStream, target), 0) << out.toStdString();
        // The exit code alone does not show that a stream was written.
        ASSERT_GT(QFileInfo(target).size(), 0);
    }
    // File names count from 0, while titles in the description count from 1.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(QFile::copy(titleStream, w + QStringLiteral("/title%1.dvd").arg(k)));

    QFile author(w + QStringLiteral("/author.xml"));
    ASSERT_TRUE(author.open(QIODevice::WriteOnly));
    author.write(dvd->authorContent().toUtf8());
    author.close();

    QString log;
    // The relative names resolve in the work folder, where the streams lie too, so the disc ends
    // up in its out folder.
    const int rc = runWithFormat(QStringLiteral("dvdauthor"), {QStringLiteral("-x"), QStringLiteral("author.xml"), QStringLiteral("-o"), QStringLiteral("out")},
                                 w, f.videoFormat, &log);
    ASSERT_EQ(rc, 0) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("ERR:"))) << log.toStdString();
    if (qEnvironmentVariableIsSet("SELVEDAN_SHOW_DVDAUTHOR_LOG"))
        std::cout << log.toStdString();

    // dvdauthor exits 0 on some broken input: what libdvdread reads back is the check.
    dvd_logger_cb logger{quietLog};
    dvd_reader_t* reader = DVDOpen2(nullptr, &logger, QFile::encodeName(w + QStringLiteral("/out")).constData());
    ASSERT_NE(reader, nullptr);
    // Number 0 opens the video manager, whose title table lists the titles of the whole disc.
    ifo_handle_t* vmg = ifoOpen(reader, 0);
    ASSERT_NE(vmg, nullptr);
    ASSERT_NE(vmg->tt_srpt, nullptr);
    ASSERT_EQ(vmg->tt_srpt->nr_of_srpts, 3);
    const int expectedChapters[] = {2, 1, 3};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(vmg->tt_srpt->title[i].nr_of_ptts, expectedChapters[i]) << "title " << i + 1;
    // Number 1 opens the first titleset, whose menu table holds the chains of the pages.
    ifo_handle_t* vts = ifoOpen(reader, 1);
    ASSERT_NE(vts, nullptr);
    ASSERT_NE(vts->pgci_ut, nullptr);
    // Two menu chains and the root chain.
    EXPECT_EQ(vts->pgci_ut->lu[0].pgcit->nr_of_pgci_srp, 3);
    // The command count the limits are checked with is what dvdauthor wrote; a button to
    // another page is one command kept in the button itself.
    for (int k = 0; k < 2; ++k) {
        // Chains and menuCommandCount both count pages from 0, and the loop stops before the root
        // chain. The three parts are summed because the table stores pre, post and cell commands
        // separately.
        const pgc_command_tbl_t* commands = vts->pgci_ut->lu[0].pgcit->pgci_srp[k].pgc->command_tbl;
        ASSERT_NE(commands, nullptr);
        EXPECT_EQ(commands->nr_of_pre + commands->nr_of_post + commands->nr_of_cell, dvd->menuCommandCount(size_t(k))) << "page " << k + 1;
    }
    // In the IFO, 0 stands for NTSC and 1 for PAL.
    EXPECT_EQ(vts->vtsi_mat->vts_video_attr.video_format, f.format == 1 ? 1 : 0);
    // The IFO handles read through the reader, so they are closed before it.
    ifoClose(vts);
    ifoClose(vmg);
    DVDClose(reader);
}

// The generator makes the format's name the test suffix, so a failing run ends in /ntsc or /pal.
// The names must therefore be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Formats, DvdauthorAcceptance,
                         ::testing::Values(Format{"ntsc", 0, "ntsc-dvd", "720x480", "30000/1001", "NTSC"},
                                           Format{"pal", 1, "pal-dvd", "720x576", "25", "PAL"}),
                         [](const auto& info) { return std::string(info.param.name); });
