// A project's menus and titles made into a disc and played as a player would: the menu model
// laid out from the source list, the disc object built from it, the titles transcoded, each
// menu page written as one second of its own pictures, the button subpictures multiplexed,
// dvdauthor run, and libdvdnav following the buttons in a child process.
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQVideoConverter.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "DVDLibrary/DVDMenuMake.h"

#include "DvdnavProbe.h"
#include "MenuDiscSupport.h"
#include "ProjectModelFixtures.h"
#include "QuickAuthoring.h"

#include <QRegularExpression>

#include <iostream>

using namespace modelfixtures;

namespace {

// 2 s of 160x90 at 30 fps with a tone.
QString shortClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("menu_disc_clip_2s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x90:r=30:d=2", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=2", "-ac", "2",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

using menudisc::titleOn;

// A styled text on an item, the item's frame taking the text's size about its centre.
void giveText(const std::shared_ptr<DVDPageItem>& item, const QString& words)
{
    auto text = std::make_shared<EffectTextImage>();
    text->setTextString(words);
    text->setMedia(item);
    item->setTextSource(text);
    text->updaeDVDPageItemFrameWhenSizeChanged(text);
}

// The button rectangles of each page as spumux is told them, in the probe's words.
QStringList buttonRects(const std::shared_ptr<DVDPage>& page, const std::shared_ptr<DVDLibrary>& dvd)
{
    static const QRegularExpression button(QStringLiteral("x0=\"(\\d+)\" y0=\"(\\d+)\" x1=\"(\\d+)\" y1=\"(\\d+)\""));
    QStringList rects;
    int n = 0;
    for (auto it = button.globalMatch(DVDMenuMake().xmlConfigForMenu(page, dvd)); it.hasNext();) {
        const auto m = it.next();
        rects << QStringLiteral("BUTTON %1 x0=%2 y0=%3 x1=%4 y1=%5")
                     .arg(++n)
                     .arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    }
    return rects;
}

// The probe's run in short: which menu page (told by its button rectangles) with how many
// buttons and which one lit, the buttons pressed and the titles played.
QStringList walk(const QString& disc, const QString& script, const std::vector<QStringList>& pageButtons, QString* raw)
{
    static const QRegularExpression menu(QStringLiteral("^MENU domain=VTSM buttons=(\\d+) highlighted=(\\d+)$"));
    return dvdnavprobe::shortened(
        dvdnavprobe::run({ disc, script }, raw), [&](const QStringList& lines, qsizetype at) -> std::optional<QString> {
            const auto m = menu.match(lines[at]);
            if (!m.hasMatch())
                return std::nullopt;
            QStringList shown;
            for (qsizetype j = at + 1; j < lines.size() && lines[j].startsWith(QLatin1String("BUTTON")); ++j)
                shown << lines[j];
            int page = 0;
            for (size_t p = 0; p < pageButtons.size(); ++p)
                if (pageButtons[p] == shown)
                    page = int(p) + 1;
            return QStringLiteral("menu %1 buttons %2 lit %3").arg(page).arg(m.captured(1), m.captured(2));
        });
}

using MenuDiscWalk = ProjectModelTest;

} // namespace

// List page A: T1 (one clip, shown as a text title), T2 (two clips, so a sub-page S of two
// chapter buttons) and a static text; list page B: T3 (one clip). NTSC 16:9 with the play
// button shown.
TEST_F(MenuDiscWalk, ButtonsOfEveryPageLeadWhereTheMenuModelSays)
{
    auto project = m_delegate->dvd();
    project->setAspectType(1);
    project->setDvdFormat(0);
    project->setShowPlayButton(true);

    const QString clip = shortClip();
    ASSERT_FALSE(clip.isEmpty());
    std::vector<std::shared_ptr<MediaData>> clips;
    for (int i = 0; i < 4; ++i) {
        clips.push_back(importClip(clip));
        ASSERT_TRUE(clips.back());
    }
    auto listA = std::make_shared<DVDPageData>();
    auto listB = std::make_shared<DVDPageData>();
    auto t1 = titleOn(listA, { clips[0] });
    auto t2 = titleOn(listA, { clips[1], clips[2] });
    auto t3 = titleOn(listB, { clips[3] });
    listA->setTitleDataArray({ t1, t2 });
    listB->setTitleDataArray({ t3 });
    m_delegate->dateResource()->addDvdPageToArray(listA);
    m_delegate->dateResource()->addDvdPageToArray(listB);

    // The user added a static text in menu mode; the list is synchronised again after it.
    menudisc::flushDVDResourceBeforeEdit();
    auto pageA = listA->menuPage();
    ASSERT_TRUE(pageA);
    auto caption = std::make_shared<DVDPageItem>();
    caption->setType(DVDPageItem::StaticText);
    caption->setFrame(QRectF(327, 180, 200, 60));
    giveText(caption, QStringLiteral("Holiday"));
    auto itemsA = pageA->itemArray();
    itemsA.push_back(caption);
    pageA->setItemArray(itemsA);
    menudisc::flushDVDResourceBeforeEdit();
    for (const auto& page : project->pageArray())
        menudisc::flushMenuItemsFrameInPage(page);
    auto t1Item = t1->menuItem();
    ASSERT_TRUE(t1Item);
    EXPECT_EQ(t1Item->frame(), project->initialPageItemFrameAtIndex(0));
    t1Item->setType(DVDPageItem::TextTitle);
    giveText(t1Item, QStringLiteral("First"));

    // Pages A, S, B; title buttons, static texts, then the buttons.
    auto pageS = t2->menuItem()->subPage();
    auto pageB = listB->menuPage();
    ASSERT_TRUE(pageS && pageB);
    EXPECT_EQ(project->pageArray(), (DVDResource::PageList { pageA, pageS, pageB }));
    EXPECT_EQ(pageA->itemArray(),
        (DVDPage::ItemList { t1Item, t2->menuItem(), caption, pageA->nextButtonItem(), pageA->playButtonItem() }));
    EXPECT_EQ(pageS->itemArray(),
        (DVDPage::ItemList {
            clips[1]->menuItem(), clips[2]->menuItem(), pageS->preButtonItem(), pageS->playButtonItem() }));
    EXPECT_EQ(
        pageB->itemArray(), (DVDPage::ItemList { t3->menuItem(), pageB->preButtonItem(), pageB->playButtonItem() }));
    EXPECT_EQ(clips[2]->menuItem()->frame(), project->initialPageItemFrameAtIndex(1));
    // A 2 s chapter shows its last frame, not 5.5 s in.
    EXPECT_EQ(clips[1]->menuItem()->titleVideoImageTime(), clips[1]->sectionItem()->endTimeInMedia());

    auto dvd = menudisc::getDVDObj();
    ASSERT_EQ(dvd->menus().size(), 3u);
    ASSERT_EQ(dvd->titles().size(), 4u);
    ASSERT_TRUE(dvd->limitProblems().isEmpty()) << dvd->limitProblems().join(QLatin1Char('\n')).toStdString();

    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString w = work.path();

    const QString problem = quickauthoring::author(dvd, w);
    ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    // The button rectangles spumux was told, to tell the pages apart in the probe's run.
    std::vector<QStringList> pageButtons;
    for (const auto& menu : dvd->menus())
        pageButtons.push_back(buttonRects(std::dynamic_pointer_cast<DVDPage>(menu), dvd));

    QString raw;
    const QStringList path
        = walk(w + QStringLiteral("/dvd.dvdmedia"), QStringLiteral("2,3,3,1,2,4"), pageButtons, &raw);
    if (qEnvironmentVariableIsSet("PLENWICK_SHOW_PROBE"))
        std::cout << raw.toStdString() << std::endl;
    const QStringList expected {
        "menu 1 buttons 4 lit 1",
        "press 2",
        "menu 2 buttons 4 lit 2",
        "press 3",
        "menu 1 buttons 4 lit 3",
        "press 3",
        "menu 3 buttons 3 lit 3",
        "press 1",
        "title 4",
        "menu 3 buttons 3 lit 1",
        "press 2",
        "menu 1 buttons 4 lit 2",
        "press 4",
        "title 1",
        "title 2",
        "title 3",
        "title 4",
        "menu 1 buttons 4 lit 4",
        "DONE",
    };
    EXPECT_EQ(path.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString())
        << raw.toStdString();
}
