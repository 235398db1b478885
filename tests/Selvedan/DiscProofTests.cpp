// The authored disc, played as a player would: the makers run the real spumux, dvdauthor and
// genisoimage, and libdvdnav follows the navigation program on the folder and on the image.
#include "DiscBuilders.h"
#include "MakerSupport.h"

#include "DVDLibrary/DVDFSMake.h"
#include "DVDLibrary/DVDImageMake.h"
#include "DVDLibrary/DVDMenuMake.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <iostream>

namespace {

struct Disc {
    std::shared_ptr<DVDLibrary> dvd;
    std::shared_ptr<DVDMenu> menu;
};

// One page with two title buttons; title 1 has a chapter mark at 2 s (the worked example of
// the description, cut down to a few seconds of video).
Disc workedExample(double firstChapter = 2.0, std::vector<double> moreChapters = {1.0}, int buttonChapter = 0)
{
    auto a = titleItem(QRectF(40, 200, 240, 180));
    auto b = titleItem(QRectF(360, 200, 240, 180));
    auto menu = page({a, b});
    menu->setDuration(3);
    auto t1 = title({});
    t1->chapterList.push_back(chapter(firstChapter, buttonChapter == 0 ? std::initializer_list<pf::ObjectRef>{a} : std::initializer_list<pf::ObjectRef>{}));
    for (size_t i = 0; i < moreChapters.size(); ++i)
        t1->chapterList.push_back(chapter(moreChapters[i], int(i) + 1 == buttonChapter ? std::initializer_list<pf::ObjectRef>{a}
                                                                                        : std::initializer_list<pf::ObjectRef>{}));
    auto t2 = title({chapter(3.0, {b})});
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenuLoop(true);
    dvd->setMenus({menu});
    dvd->setTitles({t1, t2});
    return {dvd, menu};
}

// Lays the encoded title streams into the work folder and multiplexes the menu.
void prepareStreams(const Disc& d, const QString& work, const QString& titleStream = makers::titleStream())
{
    const QString titleSource = titleStream;
    const QString menuSource = makers::menuStream();
    ASSERT_FALSE(titleSource.isEmpty());
    ASSERT_FALSE(menuSource.isEmpty());
    for (size_t k = 0; k < d.dvd->titles().size(); ++k)
        ASSERT_TRUE(QFile::copy(titleSource, work + QStringLiteral("/title%1.dvd").arg(k)));
    auto menuMake = std::make_shared<DVDMenuMake>();
    menuMake->makeMenu(d.menu, d.dvd, work + QStringLiteral("/menu0.dvd"), menuSource, work);
    ASSERT_TRUE(menuMake->start()) << menuMake->failureText().toStdString();
    EXPECT_GT(QFileInfo(work + QStringLiteral("/menu0.dvd")).size(), QFileInfo(menuSource).size());
}

// Authors the disc into the work folder's dvd.dvdmedia.
void author(const Disc& d, const QString& work)
{
    ASSERT_NO_FATAL_FAILURE(prepareStreams(d, work));
    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, work);
    ASSERT_TRUE(fsMake->start()) << fsMake->failureText().toStdString();
}

// What a player went through: menus, activations, waits and the titles played (the cells in
// between are the menu's loop).
QStringList playedPath(const QString& disc, const QString& script)
{
    const makers::ProbeResult played = makers::probeDisc(disc, script);
    EXPECT_EQ(played.exitCode, 0) << played.lines.join(QLatin1Char('\n')).toStdString();
    if (qEnvironmentVariableIsSet("SELVEDAN_SHOW_PROBE"))
        std::cout << played.lines.join(QLatin1Char('\n')).toStdString() << std::endl;
    QStringList path;
    for (const QString& line : played.lines)
        if (line.startsWith(QLatin1String("MENU")) || line.startsWith(QLatin1String("ACTIVATE")) || line.startsWith(QLatin1String("WAIT"))
            || line.startsWith(QLatin1String("DONE")) || line.startsWith(QLatin1String("STOP")) || line.startsWith(QLatin1String("CELL domain=VTS ")))
            path << line;
    return path;
}

// A title item whose media went missing: it leads to itself, no chapter lists it, and its
// title has no chapters (what the disc builder makes of it).
std::shared_ptr<DVDMenuItem> deadItem(const QRectF& frame, std::shared_ptr<TitleDouble>& itsTitle)
{
    auto item = titleItem(frame);
    itsTitle = title({});
    return item;
}

QStringList buttonLines(const QString& xml)
{
    QStringList out;
    static const QRegularExpression button(QStringLiteral("x0=\"(\\d+)\" y0=\"(\\d+)\" x1=\"(\\d+)\" y1=\"(\\d+)\""));
    for (auto it = button.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        out << QStringLiteral("x0=%1 y0=%2 x1=%3 y1=%4").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    }
    return out;
}

} // namespace

TEST(DiscProof, MenuButtonsPlayTheirTitleAndReturnToTheMenuOnFolderAndImage)
{
    const Disc d = workedExample();
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();
    ASSERT_NO_FATAL_FAILURE(prepareStreams(d, w));

    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, w);
    ASSERT_TRUE(fsMake->start()) << fsMake->failureText().toStdString();
    EXPECT_TRUE(QFileInfo(w + QStringLiteral("/dvd.dvdmedia/VIDEO_TS/VIDEO_TS.IFO")).isFile());
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/author.xml")));
    EXPECT_GT(fsMake->progress(), 0.5);

    auto imageMake = std::make_shared<DVDImageMake>();
    imageMake->volume(QStringLiteral("PROOF"), w);
    ASSERT_TRUE(imageMake->start()) << imageMake->failureText().toStdString();
    EXPECT_GT(imageMake->progress(), 0.9);

    // The button rectangles a player reads are those of the description.
    QStringList expectedButtons;
    int n = 0;
    for (const QString& rect : buttonLines(DVDMenuMake().xmlConfigForMenu(d.menu, d.dvd)))
        expectedButtons << QStringLiteral("BUTTON %1 %2").arg(++n).arg(rect);
    ASSERT_EQ(expectedButtons.size(), 2);

    for (const QString& disc : {w + QStringLiteral("/dvd.dvdmedia"), w + QStringLiteral("/dvd.iso")}) {
        SCOPED_TRACE(disc.toStdString());
        const makers::ProbeResult played = makers::probeDisc(disc, QStringLiteral("2"));
        ASSERT_EQ(played.exitCode, 0) << played.lines.join(QLatin1Char('\n')).toStdString();
        if (qEnvironmentVariableIsSet("SELVEDAN_SHOW_PROBE"))
            std::cout << played.lines.join(QLatin1Char('\n')).toStdString() << std::endl;
        // Only menus, activations and the title domain matter: the cells in between are the menu's loop.
        QStringList path;
        for (const QString& line : played.lines)
            if (line.startsWith(QLatin1String("MENU")) || line.startsWith(QLatin1String("ACTIVATE")) || line.startsWith(QLatin1String("DONE"))
                || line.startsWith(QLatin1String("CELL domain=VTS ")))
                path << line;
        const QStringList expected{QStringLiteral("MENU domain=VTSM buttons=2 highlighted=1"), QStringLiteral("ACTIVATE 2"),
                                   QStringLiteral("CELL domain=VTS title=2 part=1"),
                                   QStringLiteral("MENU domain=VTSM buttons=2 highlighted=2"), QStringLiteral("DONE")};
        EXPECT_EQ(path, expected) << played.lines.join(QLatin1Char('\n')).toStdString();
        // First play went through the titleset's root chain straight to the menu, nothing else first.
        ASSERT_FALSE(played.lines.isEmpty());
        EXPECT_TRUE(played.lines.first().startsWith(QLatin1String("CELL domain=VTSM"))) << played.lines.first().toStdString();
        QStringList buttons;
        for (const QString& line : played.lines)
            if (line.startsWith(QLatin1String("BUTTON")))
                buttons << line;
        ASSERT_GE(buttons.size(), 2);
        EXPECT_EQ(buttons.mid(0, 2), expectedButtons);

        // Chapter starts are the marks moved to the nearest VOBU (half a GOP at most).
        const auto chapters = makers::readChapterStarts(disc);
        ASSERT_EQ(chapters.size(), 2u);
        ASSERT_EQ(chapters[0].size(), 2u);
        EXPECT_DOUBLE_EQ(chapters[0][0], 0.0);
        EXPECT_NEAR(chapters[0][1], 2.0, 0.31);
        EXPECT_EQ(chapters[1].size(), 1u);
    }
}

TEST(DiscProof, MarksDvdauthorWouldMergeAreRefusedBeforeAnyToolRuns)
{
    // Marks at 1.0 s and 1.1 s fall into one VOBU; the button leads to the third chapter.
    const Disc d = workedExample(1.0, {0.1, 1.9}, 2);
    ASSERT_EQ(d.dvd->actionForJumpButton(d.menu->items()[0]), QStringLiteral("jump title 1 chapter 3;"));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();
    ASSERT_NO_FATAL_FAILURE(prepareStreams(d, w));
    const QStringList before = QDir(w).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, w);
    EXPECT_FALSE(fsMake->start());
    const QString reason = fsMake->failureText();
    EXPECT_EQ(reason.toStdString(), std::string("dvdauthor was not run:\nchapter 3 of title 1 starts 0.10 s after chapter 2; chapter marks must be at "
                                     "least 0.60 s (one GOP) apart"));
    EXPECT_EQ(QDir(w).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

TEST(DiscProof, ATitleAuthoredWithFewerChaptersThanAskedFailsTheRun)
{
    // Marks 0.7 s apart pass the check for the usual GOP, but this stream's VOBUs are 1.5 s
    // long: dvdauthor merges the two marks without an error, libdvdread finds two chapters.
    const Disc d = workedExample(1.0, {0.7, 1.3});
    ASSERT_TRUE(d.dvd->limitProblems().isEmpty());
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();
    const QString longGop = makers::longGopTitleStream();
    ASSERT_FALSE(longGop.isEmpty());
    ASSERT_NO_FATAL_FAILURE(prepareStreams(d, w, longGop));

    auto fsMake = std::make_shared<DVDFSMake>();
    fsMake->dvd(d.dvd, w);
    EXPECT_FALSE(fsMake->start());
    EXPECT_EQ(fsMake->failureText().toStdString(), "dvdauthor authored another disc than asked: title 1 holds 2 chapters on the disc, 3 were asked");
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/dvd.dvdmedia")));
    EXPECT_FALSE(QFileInfo::exists(w + QStringLiteral("/author.xml")));
}

TEST(DiscProof, ADeadButtonLeavesThePageAsItWasBetweenTwoLiveOnes)
{
    auto a = titleItem(QRectF(20, 200, 180, 140));
    std::shared_ptr<TitleDouble> deadTitle;
    auto dead = deadItem(QRectF(230, 200, 180, 140), deadTitle);
    auto c = titleItem(QRectF(440, 200, 180, 140));
    auto menu = page({a, dead, c});
    menu->setDuration(3);
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenuLoop(true);
    dvd->setMenus({menu});
    dvd->setTitles({title({chapter(3.0, {a})}), deadTitle, title({chapter(3.0, {c})})});
    const QString text = dvd->authorContent();
    EXPECT_TRUE(text.contains(QStringLiteral("<button name=\"b00\"> g4=0;jump title 1 chapter 1; </button>"
                                             "<button name=\"b01\"> g4=0;g3=0;jump menu 1; </button>"
                                             "<button name=\"b02\"> g4=0;jump title 3 chapter 1; </button><post>jump menu 1;</post>")))
        << text.toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_NO_FATAL_FAILURE(author({dvd, menu}, work.path()));
    // The dead button shows the same page with the same button highlighted and plays
    // nothing; the live one after it still plays its own title.
    const QStringList expected{QStringLiteral("MENU domain=VTSM buttons=3 highlighted=1"), QStringLiteral("ACTIVATE 2"),
                               QStringLiteral("MENU domain=VTSM buttons=3 highlighted=2"), QStringLiteral("ACTIVATE 3"),
                               QStringLiteral("CELL domain=VTS title=3 part=1"), QStringLiteral("MENU domain=VTSM buttons=3 highlighted=3"),
                               QStringLiteral("DONE")};
    // The command count the limits are checked with is what dvdauthor wrote: three two-command
    // buttons behind the dispatch, the dead one a command longer.
    const std::vector<int> commands = makers::readMenuCommandCounts(work.filePath(QStringLiteral("dvd.dvdmedia")));
    ASSERT_EQ(commands.size(), 2u); // the page and the root chain
    EXPECT_EQ(commands[0], dvd->menuCommandCount(0));
    EXPECT_EQ(playedPath(work.filePath(QStringLiteral("dvd.dvdmedia")), QStringLiteral("2,3")).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}

TEST(DiscProof, APageEndWhoseFirstItemIsDeadShowsThePageAgain)
{
    std::shared_ptr<TitleDouble> deadTitle;
    auto dead = deadItem(QRectF(40, 200, 240, 180), deadTitle);
    auto b = titleItem(QRectF(360, 200, 240, 180));
    auto menu = page({dead, b});
    menu->setDuration(3);
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setMenuAutoJumpVideo(true);
    dvd->setMenus({menu});
    dvd->setTitles({deadTitle, title({chapter(3.0, {b})})});
    const QString text = dvd->authorContent();
    EXPECT_TRUE(text.contains(QStringLiteral("<button name=\"b01\"> g4=0;jump title 2 chapter 1; </button><post>g3=0;jump menu 1;</post>")))
        << text.toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    ASSERT_NO_FATAL_FAILURE(author({dvd, menu}, work.path()));
    // The page runs out with nothing to play: the same page again, no title; its live
    // button still plays.
    const QStringList expected{QStringLiteral("MENU domain=VTSM buttons=2 highlighted=1"), QStringLiteral("WAIT"),
                               QStringLiteral("MENU domain=VTSM buttons=2 highlighted=1"), QStringLiteral("ACTIVATE 2"),
                               QStringLiteral("CELL domain=VTS title=2 part=1"), QStringLiteral("MENU domain=VTSM buttons=2 highlighted=2"),
                               QStringLiteral("DONE")};
    EXPECT_EQ(playedPath(work.filePath(QStringLiteral("dvd.dvdmedia")), QStringLiteral("0,2")).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}
