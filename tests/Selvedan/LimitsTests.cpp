// The DVD limits: every problem of a disc is named before anything is encoded, and the
// authoring maker refuses such a disc before any tool runs.
#include "DiscBuilders.h"
#include "MakerSupport.h"

#include "DVDLibrary/DVDFSMake.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Each title has one chapter and there is no menu, so the number of titles is the only limit such
// a disc can reach.
std::shared_ptr<DVDLibrary> withTitles(int count)
{
    std::vector<pf::ObjectRef> titles;
    for (int i = 0; i < count; ++i)
        titles.push_back(title({ chapter(1.0) }));
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setNoMenu(true);
    dvd->setTitles(titles);
    return dvd;
}

// Takes chapter lengths, not marks. With streamSeconds left at -1 the end of the stream is the sum
// of the lengths: 1.7 and 0.3 are reported as a 2.00 s stream.
std::shared_ptr<DVDLibrary> withChapters(std::vector<double> chapterSeconds, double streamSeconds = -1)
{
    auto t = title({});
    for (double s : chapterSeconds)
        t->chapterList.push_back(chapter(s));
    t->streamSeconds = streamSeconds;
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setNoMenu(true);
    dvd->setTitles({ t });
    return dvd;
}

// The buttons sit on the second page behind an empty one, so a message must name page 2 to match.
// The static text in front must not be counted: 12 buttons plus the text are still within a limit
// of 12.
std::shared_ptr<DVDLibrary> withButtons(int count, int64_t aspect, bool moreTitles)
{
    std::vector<pf::ObjectRef> items { staticText() };
    // Six buttons go in a row: the seventh (i = 6) starts again at x 10, with y 80. Thirty-six
    // fill six rows, the last from y 360 to 420.
    for (int i = 0; i < count; ++i)
        items.push_back(titleItem(QRectF(10 + (i % 6) * 100, 10 + (i / 6) * 70, 90, 60)));
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setAspectType(aspect);
    dvd->setUse_more_titles(moreTitles);
    auto second = page({});
    second->setItems(items);
    dvd->setMenus({ page({}), second });
    dvd->setTitles({ title({ chapter(1.0) }) });
    return dvd;
}

// The disc is a function, so it is built only when its case runs.
struct LimitCase {
    const char* name;
    std::function<std::shared_ptr<DVDLibrary>()> disc;
    const char* problem; // nullptr: within the limits
};

// The count limits come in pairs, the largest number allowed and one more. DVD-Video has 36 button
// places per menu, shared by the display modes: 16:9 with wide, letterbox and pan-scan leaves 36 /
// 3 = 12, without pan-scan 36 / 2 = 18, and 4:3 keeps all 36.
std::vector<LimitCase> limitCases()
{
    return {
        { "99 titles", [] { return withTitles(99); }, nullptr },
        { "100 titles", [] { return withTitles(100); }, "the disc has 100 titles; DVD-Video allows at most 99" },
        { "99 chapters", [] { return withChapters(std::vector<double>(99, 1.0)); }, nullptr },
        { "100 chapters", [] { return withChapters(std::vector<double>(100, 1.0)); },
            "title 1 has 100 chapters; a title holds at most 99" },
        { "12 buttons at 16:9", [] { return withButtons(12, 1, false); }, nullptr },
        { "13 buttons at 16:9", [] { return withButtons(13, 1, false); },
            "page 2 has 13 buttons; a 16:9 menu shows at most 12" },
        { "18 buttons at 16:9 with more titles", [] { return withButtons(18, 1, true); }, nullptr },
        { "19 buttons at 16:9 with more titles", [] { return withButtons(19, 1, true); },
            "page 2 has 19 buttons; a 16:9 menu without pan-scan shows at most 18" },
        { "36 buttons at 4:3", [] { return withButtons(36, 0, false); }, nullptr },
        { "36 buttons at 4:3 ignore more titles", [] { return withButtons(36, 0, true); }, nullptr },
        { "37 buttons at 4:3", [] { return withButtons(37, 0, false); },
            "page 2 has 37 buttons; a 4:3 menu shows at most 36" },
        { "marks one GOP apart",
            [] {
                // Starts at 0, 1.0 and 1.6 s with the end at 2.2 s: a distance of exactly one GOP
                // is accepted, both between marks and before the end.
                return withChapters({ 1.0, 0.6, 0.6 });
            },
            nullptr },
        { "marks 0.1 s apart",
            [] {
                // The middle length is the distance between marks 2 and 3, which fall at 1.0 and
                // 1.1 s.
                return withChapters({ 1.0, 0.1, 1.0 });
            },
            "chapter 3 of title 1 starts 0.10 s after chapter 2; chapter marks must be at least 0.60 s (one GOP) "
            "apart" },
        { "first mark 0.3 s after the start",
            [] {
                // The first chapter starts at 0, so its length alone sets how far away chapter 2
                // is.
                return withChapters({ 0.3, 1.0 });
            },
            "chapter 2 of title 1 starts 0.30 s after chapter 1; chapter marks must be at least 0.60 s (one GOP) "
            "apart" },
        { "equal marks",
            [] {
                // A zero length puts chapters 2 and 3 both at 1.0 s. This has its own message and
                // must not be reported as a short distance too.
                return withChapters({ 1.0, 0.0, 1.0 });
            },
            "chapter 3 of title 1 starts at 00:00:01.00, the same time as chapter 2" },
        { "mark past the end",
            [] {
                // The given stream length of 2.0 s counts here, not the sum of 3.5 s: chapter 3
                // starts at 1.0 + 1.5 = 2.5 s.
                return withChapters({ 1.0, 1.5, 1.0 }, 2.0);
            },
            "chapter 3 of title 1 starts at 00:00:02.50, past the end of its 2.00 s stream" },
        { "mark too close to the end",
            [] {
                // Chapter 2 is far enough from chapter 1, but only 0.3 s remain after it.
                return withChapters({ 1.7, 0.3 });
            },
            "chapter 2 of title 1 starts at 00:00:01.70, less than one GOP (0.60 s) before the end of its 2.00 s "
            "stream" },
        { "chapter without a duration",
            [] {
                // The NaN makes every later start unknown, yet only the chapter that causes it may
                // be reported.
                return withChapters({ 1.0, std::nan(""), 1.0 });
            },
            "chapter 2 of title 1 has no usable duration (nan)" },
    };
}

} // namespace

TEST(DVDLimits, EachProblemIsNamedAndRefusedBeforeAnyToolRuns)
{
    for (const LimitCase& c : limitCases()) {
        SCOPED_TRACE(c.name);
        const auto dvd = c.disc();
        const QStringList problems = dvd->limitProblems();
        if (!c.problem) {
            EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        // Comparing the whole joined list also proves that no second problem is reported.
        EXPECT_EQ(problems.join(QLatin1Char('\n')).toStdString(), c.problem);

        // Only a fake dvdauthor is on PATH: it would leave a mark if it ran.
        makers::FakeTools tools(true);
        // The script names touch by its full path, because PATH offers only the fake tools.
        tools.add(QStringLiteral("dvdauthor"), "/bin/touch ran\n");
        QTemporaryDir work;
        ASSERT_TRUE(work.isValid());
        auto fsMake = std::make_shared<DVDFSMake>();
        fsMake->dvd(dvd, work.path());
        EXPECT_FALSE(fsMake->start());
        // The maker passes on the text of limitProblems unchanged, below a line saying that
        // dvdauthor was not run.
        EXPECT_EQ(fsMake->failureText().toStdString(), std::string("dvdauthor was not run:\n") + c.problem);
        EXPECT_TRUE(QDir(work.path()).isEmpty()) << "a tool ran or a file was written";
    }
}

TEST(DVDLimits, EveryProblemOfADiscIsListed)
{
    auto dvd = withButtons(13, 1, false);
    // The cast holds because title() makes a TitleDouble. The title is shared, so it can be
    // changed here and put back into the library below.
    auto t = std::static_pointer_cast<TitleDouble>(dvd->titles().front());
    // Starts at 0, 1.0 and 1.2 s: only the 0.2 s distance is too short for the usual GOP, but with
    // one of 1.5 s the 1.0 s distance is too short as well.
    t->chapterList = { chapter(1.0), chapter(0.2), chapter(1.0) };
    dvd->setPlayFirstTitle(true);
    // The warning title goes in front, which clashes with starting at the first title and makes
    // the changed title number 2 in the messages.
    dvd->setTitles({ title({ chapter(1.0) }, true), t });
    // The order is checked too: the disc as a whole, then its titles, then its pages.
    const QStringList expected {
        QStringLiteral("the disc starts with title 1, but title 1 is the warning title"),
        QStringLiteral("chapter 3 of title 2 starts 0.20 s after chapter 2; chapter marks must be at least 0.60 s (one "
                       "GOP) apart"),
        QStringLiteral("page 2 has 13 buttons; a 16:9 menu shows at most 12"),
    };
    EXPECT_EQ(
        dvd->limitProblems().join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // A longer GOP of the streams asks for wider marks.
    EXPECT_TRUE(dvd->limitProblems(1.5).contains(QStringLiteral(
        "chapter 2 of title 2 starts 1.00 s after chapter 1; chapter marks must be at least 1.50 s (one GOP) apart")));
}

TEST(DVDLimits, CellTimesOfNaNOrHugeDurationsStayInRange)
{
    // NaN fails every ordered comparison, so a plain range check could let it through; it must
    // give zero, as negative times do.
    EXPECT_EQ(DVDLibrary::dvdCellTimeString(std::nan("")), QStringLiteral("00:00:00.00"));
    EXPECT_EQ(DVDLibrary::dvdCellTimeString(-5), QStringLiteral("00:00:00.00"));
    // The cap is 2147483 s = 596 h 31 min 23 s, the last whole second whose milliseconds fit a
    // signed 32-bit integer.
    EXPECT_EQ(DVDLibrary::dvdCellTimeString(std::numeric_limits<double>::infinity()), QStringLiteral("596:31:23.00"));
    EXPECT_EQ(DVDLibrary::dvdCellTimeString(1e300), QStringLiteral("596:31:23.00"));
    EXPECT_EQ(DVDLibrary::dvdCellTimeString(2147483.0), QStringLiteral("596:31:23.00"));
    // Half a second below the cap the time is still exact, with its hundredths kept.
    EXPECT_EQ(DVDLibrary::dvdCellTimeString(2147482.5), QStringLiteral("596:31:22.50"));
}
