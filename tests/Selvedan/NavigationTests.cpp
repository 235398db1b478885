/*
 * Builds small discs in memory and checks which object follows a disc start, a page time-out, an
 * activated element or a title end, and which command text comes out of that. Lookups such as
 * jumpForActionItem yield an object, actionForDVDElement turns an object into a numbered jump, and
 * authorContent combines both into the full description. Apart from one full comparison, the
 * description is tested by exact substrings, so single and double spaces matter. Menu, title and
 * chapter numbers in commands start at 1, while file and button names start at 0.
 */
#include "DiscBuilders.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pieces are joined with no separator, so each newline in the expected text has to be written
// inside a piece.
QString join(std::initializer_list<const char*> pieces)
{
    QString s;
    for (const char* p : pieces)
        s += QString::fromUtf8(p);
    return s;
}

} // namespace

TEST(Navigation, WorkedExampleComesOutByteForByte)
{
    // The two frames do not overlap: a spans x 60 to 260, b spans 360 to 560. Each item is listed
    // by the first chapter of its title, which is why the buttons lead to title 1 chapter 1 and
    // title 2 chapter 1.
    auto a = titleItem(QRectF(60, 200, 200, 150));
    auto b = titleItem(QRectF(360, 200, 200, 150));
    // Only chapter starts after the first are written. Title 1 has lengths 10 and 20, so it gets
    // the single mark 00:00:10.00. Title 2 has one chapter and gets no chapters attribute, which
    // leaves two spaces in its vob tag.
    auto c1 = chapter(10, {a});
    auto c2 = chapter(20);
    auto c3 = chapter(15, {b});
    auto t1 = title({c1, c2});
    auto t2 = title({c3});
    auto dvd = std::make_shared<DVDLibrary>();
    // With the loop on, the page's post command leads back to the page itself: jump menu 1.
    dvd->setMenuLoop(true);
    dvd->setMenus({page({a, b})});
    dvd->setTitles({t1, t2});

    // The button register counts in steps of 1024. If the second button was selected, g3 reads
    // 2048, is divided to 2, lies within 1 to 2 and is written back as 2048; a reading of 0 or
    // 3072 falls back to button 1, written as 1024. The page also stores its number in g1, and the
    // root chain keeps g1 only when g2 is 1, the value a title sets at its end. So a finished
    // title returns to the page it was started from.
    const QString expected = join({
        "<dvdauthor>\n",
        "<vmgm><fpc>g1=0;g2=0;g3=0;g4=0;g5=0; jump titleset 1 menu entry root;</fpc></vmgm>",
        "\n<titleset><menus>\n",
        "<video aspect=\"4:3\" resolution=\"720x480\"   />", "<audio lang=\"en\" />",
        "<pgc><pre>g1=1;g3=0;g4=0;g3=button;g3=g3/1024; if ( g3 lt 1 || g3 gt 2 ) g3=1;g3=g3*1024;button=g3; </pre><vob file=\"menu0.dvd\" />",
        "<button name=\"b00\"> g4=0;jump title 1 chapter 1; </button><button name=\"b01\"> g4=0;jump title 2 chapter 1; </button><post>jump menu 1;</post></pgc>\n",
        "<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;if (g1 == 1) jump menu 1;if (g1 == 0 || g1 > 1) jump menu 1;</pre></pgc>\n",
        "\n</menus><titles>\n",
        "<video aspect=\"4:3\" resolution=\"720x480\" />", "<audio lang=\"en\" />",
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title0.dvd\" chapters=\"00:00:10.00\" /><post>g4=0;g2=1;call menu entry root;</post></pgc>\n",
        "<pgc><pre> if (g5 != 93) g3=0; </pre><vob file=\"title1.dvd\"  /><post>g4=0;g2=1;call menu entry root;</post></pgc>\n",
        "\n</titles></titleset>\n</dvdauthor>",
    });
    // As std::string, both sides are printed as readable text when they differ.
    EXPECT_EQ(dvd->authorContent().toStdString(), expected.toStdString());
    // Pure: asking again gives the same text.
    EXPECT_EQ(dvd->authorContent(), dvd->authorContent());
}

// A disc with every kind of navigation object: two top-level pages, two sub-pages of an
// element, three normal titles and a warning title.
struct NavDisc {
    // Members are initialised in the order of declaration, and later lines use earlier ones:
    // chapters take items, titles take chapters, sub-pages take x. Moving a line above the ones it
    // uses would read members that are not yet constructed.
    std::shared_ptr<DVDMenuItem> a = titleItem(), b = titleItem(), x = titleItem(), q1Item = titleItem();
    std::shared_ptr<ChapterDouble> c1 = chapter(10, {a}), c2 = chapter(5), c3 = chapter(7, {b}), c4 = chapter(3);
    // Kept out of every title, for the cases where a chapter has no title to jump to.
    std::shared_ptr<ChapterDouble> stray = chapter(4);
    // The second argument marks w as a warning title. It stands last in the list, so it is title
    // 4, yet t3 counts as the last normal title.
    std::shared_ptr<TitleDouble> t1 = title({c1, c2}), t2 = title({c3}), t3 = title({c4}), w = title({chapter(2)}, true);
    // The second argument of page is the parent element. p1 and p2 have none and are top-level; q1
    // and q2 are siblings below x.
    std::shared_ptr<DVDMenu> p1 = page({a, b, x}), p2 = page({}), q1 = page({q1Item}, x), q2 = page({}, x);
    std::shared_ptr<DVDLibrary> dvd = std::make_shared<DVDLibrary>();

    NavDisc()
    {
        // This order gives the menu numbers used in commands: p1 is 1, p2 is 2, q1 is 3 and q2 is
        // 4.
        dvd->setMenus({p1, p2, q1, q2});
        dvd->setTitles({t1, t2, t3, w});
        // a and b are left alone because a new title item jumps to itself, which stands for "play
        // my chapter". Only x, which opens a page, and q1Item, which leads nowhere, need an
        // explicit jump.
        x->setJump(q1);
        q1Item->setJump(nullptr);
    }
};

TEST(Navigation, RuleTable)
{
    // Source and expected are functions of the disc, not objects, because each rule runs on a disc
    // that does not exist until the loop builds it.
    struct Rule {
        const char* name;
        std::function<void(DVDLibrary&)> options;
        std::function<pf::ObjectRef(NavDisc&)> source;
        std::function<pf::ObjectRef(NavDisc&)> expected;
    };
    auto none = [](DVDLibrary&) {};
    // A null source stands for the disc start, and a null result means there is no target. A disc
    // start yields a page or a title, while a title end yields the first chapter of the title that
    // follows.
    const std::vector<Rule> rules = {
        {"disc start with menus", none, [](NavDisc&) { return pf::ObjectRef(); }, [](NavDisc& d) { return d.p1; }},
        {"disc start without menus", [](DVDLibrary& l) { l.setNoMenu(true); }, [](NavDisc&) { return pf::ObjectRef(); },
         [](NavDisc& d) { return d.t1; }},
        {"disc start playing the first title", [](DVDLibrary& l) { l.setPlayFirstTitle(true); },
         [](NavDisc&) { return pf::ObjectRef(); }, [](NavDisc& d) { return d.t1; }},
        {"menu time-out, loop", [](DVDLibrary& l) { l.setMenuLoop(true); }, [](NavDisc& d) { return d.p2; },
         [](NavDisc& d) { return d.p2; }},
        {"menu time-out, auto-jump wins over loop",
         [](DVDLibrary& l) {
             // The loop alone would give p1 again. The auto-jump takes the page's first element,
             // a, and gives its chapter c1.
             l.setMenuLoop(true);
             l.setMenuAutoJumpVideo(true);
         },
         [](NavDisc& d) { return d.p1; }, [](NavDisc& d) { return d.c1; }},
        {"menu time-out, auto-jump on an empty page", [](DVDLibrary& l) { l.setMenuAutoJumpVideo(true); },
         [](NavDisc& d) { return d.p2; }, [](NavDisc&) { return pf::ObjectRef(); }},
        {"menu time-out goes to the next top-level page", none, [](NavDisc& d) { return d.p1; }, [](NavDisc& d) { return d.p2; }},
        {"menu time-out wraps to the first top-level page", none, [](NavDisc& d) { return d.p2; }, [](NavDisc& d) { return d.p1; }},
        {"sub-page time-out goes to its next sibling", none, [](NavDisc& d) { return d.q1; }, [](NavDisc& d) { return d.q2; }},
        {"last sub-page wraps to the first sibling", none, [](NavDisc& d) { return d.q2; }, [](NavDisc& d) { return d.q1; }},
        {"element leading to itself gives its chapter", none, [](NavDisc& d) { return d.b; }, [](NavDisc& d) { return d.c3; }},
        {"element leading to a page gives the page", none, [](NavDisc& d) { return d.x; }, [](NavDisc& d) { return d.q1; }},
        {"element without a jump", none, [](NavDisc& d) { return d.q1Item; }, [](NavDisc&) { return pf::ObjectRef(); }},
        {"chapter", none, [](NavDisc& d) { return d.c1; }, [](NavDisc&) { return pf::ObjectRef(); }},
        {"title end, nothing set", none, [](NavDisc& d) { return d.t1; }, [](NavDisc&) { return pf::ObjectRef(); }},
        {"title end with sequence", [](DVDLibrary& l) { l.setPlayTitleSequence(true); }, [](NavDisc& d) { return d.t1; },
         [](NavDisc& d) { return d.c3; }},
        {"last title with sequence only", [](DVDLibrary& l) { l.setPlayTitleSequence(true); }, [](NavDisc& d) { return d.t3; },
         [](NavDisc&) { return pf::ObjectRef(); }},
        {"last title with sequence and loop",
         [](DVDLibrary& l) {
             // Both options are needed to wrap: t3 is the last normal title, so sequence alone
             // ends there and loop alone does not chain titles. Together they lead to c1; the
             // warning title after t3 is passed over.
             l.setPlayTitleSequence(true);
             l.setLoopVideo(true);
         },
         [](NavDisc& d) { return d.t3; }, [](NavDisc& d) { return d.c1; }},
        {"last title with loop only", [](DVDLibrary& l) { l.setLoopVideo(true); }, [](NavDisc& d) { return d.t3; },
         [](NavDisc&) { return pf::ObjectRef(); }},
        {"single loop", [](DVDLibrary& l) { l.setLoopSingleVideo(true); }, [](NavDisc& d) { return d.t2; },
         [](NavDisc& d) { return d.c3; }},
        {"title end without menus", [](DVDLibrary& l) { l.setNoMenu(true); }, [](NavDisc& d) { return d.t2; },
         [](NavDisc& d) { return d.c4; }},
        {"last title without menus wraps", [](DVDLibrary& l) { l.setNoMenu(true); }, [](NavDisc& d) { return d.t3; },
         [](NavDisc& d) { return d.c1; }},
        {"warning title end counts as the last", [](DVDLibrary& l) { l.setNoMenu(true); }, [](NavDisc& d) { return d.w; },
         [](NavDisc& d) { return d.c1; }},
        {"warning title end with menus", none, [](NavDisc& d) { return d.w; }, [](NavDisc&) { return pf::ObjectRef(); }},
        {"something else", none, [](NavDisc& d) { return d.dvd; }, [](NavDisc&) { return pf::ObjectRef(); }},
    };
    for (const Rule& rule : rules) {
        // A new disc for each rule keeps the options of one row from leaking into the next.
        NavDisc d;
        rule.options(*d.dvd);
        // Shared pointers compare by identity, so an equal-looking page or chapter would not pass.
        EXPECT_EQ(d.dvd->jumpForActionItem(rule.source(d)), rule.expected(d)) << rule.name;
    }
}

TEST(Navigation, AutoPlayChain)
{
    NavDisc d;
    auto t4 = title({chapter(6)});
    // The warning title is replaced by a fourth normal one, giving positions 0 to 3. A count of 3
    // admits positions 0 to 2, so t1 and t2 have a successor and t3, at position 2, has none.
    d.dvd->setTitles({d.t1, d.t2, d.t3, t4});
    d.dvd->setAutoPlayVideos(3);
    EXPECT_EQ(d.dvd->jumpForAutoPlayVideoPostItem(d.t1), d.c3);
    EXPECT_EQ(d.dvd->jumpForAutoPlayVideoPostItem(d.t2), d.c4);
    EXPECT_EQ(d.dvd->jumpForAutoPlayVideoPostItem(d.t3), nullptr) << "position 3 is outside the count";
    // The loop closes the chain at its last admitted title, so t3 leads to the first title and not
    // to t4.
    d.dvd->setLoopAutoPlayVideos(true);
    EXPECT_EQ(d.dvd->jumpForAutoPlayVideoPostItem(d.t3), d.c1);
    d.dvd->setLoopAutoPlayVideos(false);
    // The loop is switched off first, so the step from t3 to t4 can only come from the negative
    // count.
    d.dvd->setAutoPlayVideos(-1);
    EXPECT_EQ(d.dvd->jumpForAutoPlayVideoPostItem(d.t3), t4->chapters().front()) << "a negative count admits every position";

    // In the description: titles 1 and 2 follow the chain, title 3 ends the chain, title 4 is outside it.
    d.dvd->setAutoPlayVideos(3);
    // Playing the first title at the start sets g4 to 1, which marks an automatic run. Titles in
    // the chain test g4 at their end, and menu buttons clear it, so a title chosen from a menu
    // returns to the menu.
    d.dvd->setPlayFirstTitle(true);
    const QString text = d.dvd->authorContent();
    EXPECT_TRUE(text.contains(QStringLiteral("title0.dvd\" chapters=\"00:00:10.00\" /><post>if ( g4 gt 0 ){jump title 2 chapter 1;}else{g2=1;call menu entry root;}</post>")));
    EXPECT_TRUE(text.contains(QStringLiteral("title1.dvd\"  /><post>if ( g4 gt 0 ){jump title 3 chapter 1;}else{g2=1;call menu entry root;}</post>")));
    // The chain has no next title here, so the branch for g4 gt 0 gets the same return to the
    // menus as the else branch.
    EXPECT_TRUE(text.contains(QStringLiteral("title2.dvd\"  /><post>if ( g4 gt 0 ){g2=1;call menu entry root;}else{g2=1;call menu entry root;}</post>")));
    // A title beyond the count has no test and clears g4, which ends any automatic run.
    EXPECT_TRUE(text.contains(QStringLiteral("title3.dvd\"  /><post>g4=0;g2=1;call menu entry root;</post>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<fpc>g1=0;g2=0;g3=0;g4=0;g5=0; g4=1;jump title 1;</fpc>")));
    d.dvd->setLoopAutoPlayVideos(true);
    // With the loop on, only the branch for an automatic run changes: title 3 now goes on to title
    // 1.
    EXPECT_TRUE(d.dvd->authorContent().contains(QStringLiteral("title2.dvd\"  /><post>if ( g4 gt 0 ){jump title 1 chapter 1;}")));
}

TEST(Navigation, Commands)
{
    NavDisc d;
    // "g3=0;" is the command for anything that cannot be reached, so a missing target still gives
    // valid text.
    EXPECT_EQ(d.dvd->actionForDVDElement(nullptr), "g3=0;");
    EXPECT_EQ(d.dvd->actionForDVDElement(d.q1), "jump menu 3;");
    EXPECT_EQ(d.dvd->actionForDVDElement(page({})), "g3=0;") << "a page not on the disc";
    EXPECT_EQ(d.dvd->actionForDVDElement(d.c2), "jump title 1 chapter 2;");
    EXPECT_EQ(d.dvd->actionForDVDElement(d.stray), "g3=0;") << "a chapter in no title";
    EXPECT_EQ(d.dvd->actionForDVDElement(d.t3), "jump title 3;");
    // The number is the place among all titles, warning titles included. Counting normal titles
    // only would shift the jumps on a disc whose warning title stands earlier.
    EXPECT_EQ(d.dvd->actionForDVDElement(d.w), "jump title 4;");
    EXPECT_EQ(d.dvd->actionForDVDElement(title({})), "g3=0;");
    // An element has to be resolved to its chapter or page by jumpForActionItem before a jump can
    // be written.
    EXPECT_EQ(d.dvd->actionForDVDElement(d.a), "g3=0;") << "an element is no target";
    EXPECT_EQ(d.dvd->actionForChapterVideo(d.c1), "g3=0;");
    // g2=1 tells the root chain that a title has ended, so it keeps the page number in g1 and does
    // not reset it to 0.
    EXPECT_EQ(d.dvd->actionForTitlePostJump(nullptr), "g2=1;call menu entry root;");
    d.dvd->setNoMenu(true);
    // Without menus there is no root menu to call, so only the registers are set.
    EXPECT_EQ(d.dvd->actionForTitlePostJump(nullptr), "g1=1;g2=1;");

    // A button leading to a chapter that no title holds does nothing.
    auto orphan = titleItem();
    d.stray->leadingElements = {orphan};
    // Undoes the option set above, so the button is tested on a disc with menus.
    d.dvd->setNoMenu(false);
    EXPECT_EQ(d.dvd->actionForJumpButton(orphan), "g3=0;");
}

TEST(Navigation, CellTimes)
{
    // Hundredths are cut off, not rounded: 83.456 s gives 23.45 where rounding would give 23.46,
    // and 0.009 s gives zero. 3725.5 s is 1 h, 2 min and 5.5 s.
    const std::vector<std::pair<double, const char*>> cases = {
        {83.456, "00:01:23.45"}, {0.009, "00:00:00.00"}, {3725.5, "01:02:05.50"}, {10, "00:00:10.00"}, {0, "00:00:00.00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(DVDLibrary::dvdCellTimeString(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(Navigation, DescriptionEdgeCases)
{
    // Chapters of 10, 0 and 20 s: the zero-length chapter and the next both start at 10 s.
    {
        auto dvd = std::make_shared<DVDLibrary>();
        // Marks are running sums of the lengths before a chapter: 10, then 10 + 0 = 10. The length
        // of the last chapter, 20, does not appear.
        dvd->setTitles({title({chapter(10), chapter(0), chapter(20)}), title({chapter(5)})});
        dvd->setMenus({page({})});
        const QString text = dvd->authorContent();
        EXPECT_TRUE(text.contains(QStringLiteral("<vob file=\"title0.dvd\" chapters=\"00:00:10.00,00:00:10.00\" />")));
        EXPECT_TRUE(text.contains(QStringLiteral("<vob file=\"title1.dvd\"  />")));
        // The upper bound of the range check is the number of buttons, here 0.
        EXPECT_TRUE(text.contains(QStringLiteral("g3 gt 0 )"))) << "a page without jumps has no buttons";
        EXPECT_FALSE(text.contains(QStringLiteral("<button")));
    }
    // Static text, title item, play button: only the last two are buttons, named by their
    // place among all items.
    {
        auto item = titleItem();
        auto play = button(QStringLiteral("round-play"));
        auto c = chapter(5, {item});
        auto t = title({c});
        play->setJump(t);
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setTitles({t});
        // Places count every item, so the static text takes 0 and the buttons become b01 and b02.
        // The range check counts buttons alone and therefore stops at 2.
        dvd->setMenus({page({staticText(), item, play})});
        const QString text = dvd->authorContent();
        EXPECT_TRUE(text.contains(QStringLiteral("if ( g3 lt 1 || g3 gt 2 )")));
        // A jump to a title that is no title resource resolves through the chapters that list
        // the button, and none does.
        EXPECT_TRUE(text.contains(QStringLiteral("<button name=\"b01\"> g4=0;jump title 1 chapter 1; </button><button name=\"b02\"> g4=0;g3=0;jump menu 1; </button>")));
        EXPECT_FALSE(text.contains(QStringLiteral("b00")));
    }
    // Two top-level pages, no loop: each ends on the other.
    {
        auto p1 = page({}), p2 = page({});
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setMenus({p1, p2});
        dvd->setTitles({title({chapter(3)})});
        const QString text = dvd->authorContent();
        // The file number is one less than the menu number: menu0.dvd is menu 1 and ends on menu
        // 2.
        EXPECT_TRUE(text.contains(QStringLiteral("<vob file=\"menu0.dvd\" /><post>jump menu 2;</post>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<vob file=\"menu1.dvd\" /><post>jump menu 1;</post>")));
        // The root chain goes to the page remembered in g1. A value of 2 opens menu 2, while 0 or
        // 3 matches no page and opens menu 1.
        EXPECT_TRUE(text.contains(QStringLiteral("if (g1 == 1) jump menu 1;if (g1 == 2) jump menu 2;if (g1 == 0 || g1 > 2) jump menu 1;")));
    }
    // No menus: no menu chains, a root chain that starts title 1, titles chained.
    {
        // t2 has no chapters, so the end of t1 finds no target and only sets registers; it does
        // not skip ahead to t3. The end of t2 still leads on to t3, and t3 wraps to t1.
        auto t1 = title({chapter(3)}), t2 = title({}), t3 = title({chapter(2)});
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setNoMenu(true);
        // A page is set on purpose: the option has to suppress it, which the missing menu0.dvd
        // shows.
        dvd->setMenus({page({})});
        dvd->setTitles({t1, t2, t3});
        const QString text = dvd->authorContent();
        EXPECT_FALSE(text.contains(QStringLiteral("menu0.dvd")));
        EXPECT_TRUE(text.contains(QStringLiteral("<pgc entry=\"root\"><pre> if (g2 == 0) g1=0; g2=0; if (g5 != 93) g3=0;jump title 1;</pre></pgc>")));
        EXPECT_TRUE(text.contains(QStringLiteral("title0.dvd\"  /><post>g4=0;g1=1;g2=1;</post>"))) << "the next title has no chapters";
        // The absent chapters attribute leaves a space on each side of its place, so the form with
        // one space must not occur.
        EXPECT_TRUE(text.contains(QStringLiteral("title1.dvd\" /><post>g4=0;jump title 3 chapter 1;</post>")) == false);
        EXPECT_TRUE(text.contains(QStringLiteral("title1.dvd\"  /><post>g4=0;jump title 3 chapter 1;</post>")));
        EXPECT_TRUE(text.contains(QStringLiteral("title2.dvd\"  /><post>g4=0;jump title 1 chapter 1;</post>")));
    }
    // A warning title: guarded everywhere, its end jumps back to the menus.
    {
        auto t1 = title({chapter(3)}), w = title({chapter(1)}, true);
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setMenus({page({})});
        dvd->setTitles({t1, w});
        const QString text = dvd->authorContent();
        // g5 is 93 once the warning has ended. Until then the other title, and the root chain as
        // well, jump to the warning title.
        EXPECT_TRUE(text.contains(QStringLiteral("<pgc><pre> if (g5 != 93) jump title 2; </pre><vob file=\"title0.dvd\"")));
        // The warning title has no pre command; with the guard it would jump to itself before
        // playing.
        EXPECT_TRUE(text.contains(QStringLiteral("<pgc><vob file=\"title1.dvd\"  /><post>g5=93; call menu entry root;</post></pgc>")));
        // The guard stands before the jumps that depend on g1, as those would leave the chain
        // first.
        EXPECT_TRUE(text.contains(QStringLiteral("g2=0; if (g5 != 93) jump title 2;if (g1 == 1)")));
    }
    // A warning title standing first on a disc that plays its first title: starting at
    // title 1 would play the warning for ever, so the start goes to the first normal title.
    {
        auto w = title({chapter(1)}, true), t1 = title({chapter(3)});
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setPlayFirstTitle(true);
        dvd->setMenus({page({})});
        dvd->setTitles({w, t1});
        const QString text = dvd->authorContent();
        EXPECT_TRUE(text.contains(QStringLiteral("<fpc>g1=0;g2=0;g3=0;g4=0;g5=0; g4=1;jump title 2;</fpc>")));
        // g5 has to be set before the jump, or the guard of title 2 would send playback back to
        // the warning.
        EXPECT_TRUE(text.contains(QStringLiteral("<post>g5=93; jump title 2;</post>")));
    }
}

TEST(Navigation, MenuVideoOptions)
{
    DVDLibrary dvd;
    // The lone space is part of the text and is placed between two more, which explains the three
    // spaces in the plain menu video tag.
    EXPECT_EQ(dvd.customDVDMenuVideoOptions(), " ");
    // This option alone changes nothing while the aspect type is still at its default.
    dvd.setUse_more_titles(true);
    EXPECT_EQ(dvd.customDVDMenuVideoOptions(), " ");
    dvd.setAspectType(1);
    EXPECT_EQ(dvd.customDVDMenuVideoOptions(), " widescreen=\"nopanscan\" ");
    // Format 1 changes the height from 480 to 576; the aspect and the widescreen option come from
    // the aspect type.
    dvd.setFormat(1);
    EXPECT_TRUE(dvd.authorContent().contains(QStringLiteral("<video aspect=\"16:9\" resolution=\"720x576\"  widescreen=\"nopanscan\"  />")));
}
