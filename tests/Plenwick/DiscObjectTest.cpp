// The disc object built from the project: its settings and play modes, one title per playable
// item in menu order (one title for everything without menus), chapters from a clip's marks or
// the clip, the previous, next and play buttons' targets, and a fresh object on every call.
#include "Controller/MainWindowDisc.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "DVDLibrary/DVDLibrary.h"

#include "ProjectModelFixtures.h"

#include <algorithm>
#include <cmath>

using namespace modelfixtures;

namespace {

// A clip of the given length over a stand-in engine movie, placed in its source from `from`.
std::shared_ptr<MediaData> clip(double seconds, double from = 0)
{
    auto section = std::make_shared<MediaSectionItem>();
    section->setStartTimeInMedia(fftime(std::llround(from * kSecond)));
    section->setEndTimeInMedia(fftime(std::llround((from + seconds) * kSecond)));
    auto media = std::make_shared<MediaData>();
    media->setSectionItem(section);
    media->setTqmovie(TQMovie::movieWithEmptyFFMovie());
    return media;
}

// A clip whose chapter marks cut it into pieces of the given lengths.
std::shared_ptr<MediaData> markedClip(const std::vector<double>& pieces)
{
    double total = 0;
    MediaData::MediaList marks;
    for (double seconds : pieces) {
        marks.push_back(clip(seconds, total));
        total += seconds;
    }
    auto media = clip(total);
    media->setHasSubMedia(true);
    media->setSubMediaArray(marks);
    return media;
}

std::shared_ptr<production::DVDTitleVideo> titleAt(const std::shared_ptr<DVDLibrary>& dvd, size_t index)
{
    return index < dvd->titles().size() ? std::dynamic_pointer_cast<production::DVDTitleVideo>(dvd->titles()[index])
                                        : nullptr;
}

std::vector<pf::ObjectRef> refs(std::initializer_list<pf::ObjectRef> list)
{
    return std::vector<pf::ObjectRef>(list);
}

class DiscObject : public ProjectModelTest {
protected:
    // A list page of titles, each holding the given clips, added to the list.
    std::shared_ptr<DVDPageData> listPage(const std::vector<DVDTitleData::MediaList>& titles)
    {
        auto page = std::make_shared<DVDPageData>();
        DVDPageData::TitleList list;
        for (const auto& clips : titles) {
            auto title = std::make_shared<DVDTitleData>();
            title->setSuperPage(page);
            for (const auto& media : clips)
                media->flushSuperTitleData(title);
            title->setMediaDataArray(clips);
            list.push_back(title);
        }
        page->setTitleDataArray(list);
        m_delegate->dateResource()->addDvdPageToArray(page);
        return page;
    }

    std::shared_ptr<DVDTitleData> titleOf(const std::shared_ptr<DVDPageData>& page, size_t index)
    {
        return page->titleDataArray().at(index);
    }

    MainWindowDisc m_disc;
};

// The chapters of each title as (seconds, the elements that lead to it).
struct ChapterShape {
    double seconds;
    std::vector<pf::ObjectRef> titles;
    bool operator==(const ChapterShape&) const = default;
};

std::vector<std::vector<ChapterShape>> shape(const std::shared_ptr<DVDLibrary>& dvd)
{
    std::vector<std::vector<ChapterShape>> titles;
    for (const auto& ref : dvd->titles()) {
        auto title = std::dynamic_pointer_cast<production::DVDTitleVideo>(ref);
        EXPECT_TRUE(title);
        std::vector<ChapterShape> chapters;
        for (const auto& chapter : title ? title->chapterVideos() : production::DVDTitleVideo::ChapterList())
            chapters.push_back({ std::round(chapter->duration() * 1000) / 1000, chapter->titles() });
        titles.push_back(chapters);
    }
    return titles;
}

} // namespace

// Page A: T1 (a 4 s clip), T2 (a clip with marks of 1, 2 and 3 s), T3 (three clips, a sub page)
// and a static text; page B: an item whose clip is gone, T4 (a 5 s clip) and T5 (no clip yet).
TEST_F(DiscObject, TitlesFollowTheMenusAndChaptersTheMarks)
{
    auto listA = listPage({ { clip(4) }, { markedClip({ 1, 2, 3 }) }, { clip(1), clip(2), clip(3) } });
    auto listB = listPage({ { clip(5) }, {} });
    m_disc.flushDVDResourceBeforeEdit();
    auto pageA = listA->menuPage(), pageB = listB->menuPage();
    auto text = std::make_shared<DVDPageItem>();
    text->setType(DVDPageItem::StaticText);
    auto items = pageA->itemArray();
    items.insert(items.begin() + 1, text);
    pageA->setItemArray(items);
    auto orphan = std::make_shared<DVDPageItem>();
    {
        auto gone = clip(1);
        orphan->setMedia(gone);
    }
    items = pageB->itemArray();
    items.insert(items.begin(), orphan);
    pageB->setItemArray(items);

    const auto t1 = titleOf(listA, 0)->menuItem(), t2 = titleOf(listA, 1)->menuItem(),
               t3 = titleOf(listA, 2)->menuItem(), t4 = titleOf(listB, 0)->menuItem();
    const auto c3 = titleOf(listA, 2)->mediaDataArray();
    const auto sub = t3->subPage();
    ASSERT_TRUE(sub);

    const auto dvd = m_disc.getDVDObj();
    EXPECT_EQ(dvd->menus(), refs({ pageA, sub, pageB }));
    const std::vector<std::vector<ChapterShape>> expected {
        { { 4, { t1 } } },
        { { 1, { t2 } }, { 2, { t2 } }, { 3, { t2 } } },
        { { 1, { c3[0]->menuItem() } } },
        { { 2, { c3[1]->menuItem() } } },
        { { 3, { c3[2]->menuItem() } } },
        {},
        { { 5, { t4 } } },
        {},
    };
    EXPECT_EQ(shape(dvd), expected);
    EXPECT_EQ(sub->parent(), t3);
    EXPECT_EQ(dvd->getChaptersForItem(t3).size(), 0u);
    // A chapter's movies are the clip's pieces placed in its source.
    const auto second = titleAt(dvd, 1)->chapterVideos();
    ASSERT_EQ(second.size(), 3u);
    ASSERT_EQ(second[2]->movies().size(), 1u);
    EXPECT_EQ(second[2]->movies()[0]->trimStart(), 3 * kSecond);
    EXPECT_EQ(second[2]->movies()[0]->trimStop(), 6 * kSecond);
    for (size_t i = 0; i < dvd->titles().size(); ++i)
        EXPECT_FALSE(titleAt(dvd, i)->isWarningVideo());
}

// Without menus every chapter of every item goes into one title, in menu order; still one,
// empty, title when no page has items.
TEST_F(DiscObject, WithoutMenusOneTitleHoldsEveryChapter)
{
    m_delegate->dvd()->setUseNoMenu(true);
    m_disc.flushDVDResourceBeforeEdit();
    auto empty = m_disc.getDVDObj();
    EXPECT_TRUE(empty->noMenu());
    EXPECT_EQ(shape(empty), (std::vector<std::vector<ChapterShape>> { {} }));

    auto list = listPage({ { clip(2), clip(3) }, { markedClip({ 1, 1.5 }) } });
    m_disc.flushDVDResourceBeforeEdit();
    const auto clips = titleOf(list, 0)->mediaDataArray();
    const auto marked = titleOf(list, 1)->menuItem();
    const auto dvd = m_disc.getDVDObj();
    const std::vector<std::vector<ChapterShape>> expected { {
        { 1, { marked } },
        { 1.5, { marked } },
        { 2, { clips[0]->menuItem() } },
        { 3, { clips[1]->menuItem() } },
    } };
    EXPECT_EQ(shape(dvd), expected);
}

// The project's settings, and the play modes from looping and playing in sequence.
TEST_F(DiscObject, SettingsAndPlayModes)
{
    struct Case {
        bool loop, sequence;
        bool expectSequence, expectLoop, expectLoopSingle;
    };
    const Case cases[] = {
        { true, true, true, true, false },
        { true, false, false, false, true },
        { false, true, true, false, false },
        { false, false, false, false, false },
    };
    auto project = m_delegate->dvd();
    project->setAspectType(0);
    project->setDvdBitrate(6000);
    project->setAutoPlayFirstTitle(true);
    project->setDvdFormat(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "loop " << c.loop << " sequence " << c.sequence);
        project->setLoopVideo(c.loop);
        project->setPlayTitleSequence(c.sequence);
        const auto dvd = m_disc.getDVDObj();
        EXPECT_EQ(dvd->playTitleSequence(), c.expectSequence);
        EXPECT_EQ(dvd->loopVideo(), c.expectLoop);
        EXPECT_EQ(dvd->loopSingleVideo(), c.expectLoopSingle);
        EXPECT_TRUE(dvd->menuLoop());
        EXPECT_FALSE(dvd->autoMenus());
        EXPECT_FALSE(dvd->noMenu());
        EXPECT_EQ(dvd->aspectType(), 0);
        EXPECT_EQ(dvd->dvdBitrate(), 6000);
        EXPECT_TRUE(dvd->playFirstTitle());
        EXPECT_EQ(dvd->format(), 0);
        EXPECT_EQ(dvd->autoPlayVideos(), 0);
        EXPECT_FALSE(dvd->use_more_titles());
    }
}

// Root pages A, B, C chain without wrapping around; B's sub page goes back to B. A page
// without titles is left out of the disc.
TEST_F(DiscObject, PreviousAndNextTargetsWithoutWrapAround)
{
    auto a = listPage({ { clip(1) } });
    auto b = listPage({ { clip(1), clip(1) } });
    listPage({});
    auto c = listPage({ { clip(1) } });
    m_disc.flushDVDResourceBeforeEdit();
    const auto pageA = a->menuPage(), pageB = b->menuPage(), pageC = c->menuPage();
    const auto sub = titleOf(b, 0)->menuItem()->subPage();
    // Targets of an earlier build are overwritten.
    for (const auto& page : m_delegate->dvd()->pageArray()) {
        page->preButtonItem()->setJumpMenu(page);
        page->nextButtonItem()->setJumpMenu(page);
    }

    const auto dvd = m_disc.getDVDObj();
    EXPECT_EQ(dvd->menus(), refs({ pageA, pageB, sub, pageC }));
    struct Case {
        std::shared_ptr<DVDPage> page, previous, next;
    };
    const Case cases[] = {
        { pageA, nullptr, pageB },
        { pageB, pageA, pageC },
        { pageC, pageB, nullptr },
        { sub, pageB, sub },
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].page->preButtonItem()->jumpMenu(), cases[i].previous);
        EXPECT_EQ(cases[i].page->nextButtonItem()->jumpMenu(), cases[i].next);
    }
}

// The play button goes first into the chapter its page reaches (an item of the page itself
// before any sub page, whatever the order; else one level down), else targets the page.
TEST_F(DiscObject, PlayButtonStartsThePagesFirstChapter)
{
    m_delegate->dvd()->setShowPlayButton(true);
    auto direct = listPage({ { clip(1), clip(2) }, { markedClip({ 1, 1 }) } });
    auto onlySub = listPage({ { clip(3), clip(4) } });
    auto nothing = listPage({ {} });
    m_disc.flushDVDResourceBeforeEdit();

    const auto dvd = m_disc.getDVDObj();
    struct Case {
        const char* name;
        std::shared_ptr<DVDPage> page;
        std::shared_ptr<DVDPageItem> leadsTo; // the item whose first chapter it starts, else nil
        std::shared_ptr<DVDPage> jump;
    };
    const auto marked = titleOf(direct, 1)->menuItem();
    const auto subItem = titleOf(onlySub, 0)->mediaDataArray()[0]->menuItem();
    const auto firstSub = titleOf(direct, 0)->menuItem()->subPage();
    const auto firstSubItem = titleOf(direct, 0)->mediaDataArray()[0]->menuItem();
    const Case cases[] = {
        { "a title of the page before the sub page before it", direct->menuPage(), marked, nullptr },
        { "only a sub page", onlySub->menuPage(), subItem, nullptr },
        { "a sub page", firstSub, firstSubItem, nullptr },
        { "nothing to play", nothing->menuPage(), nullptr, nothing->menuPage() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto play = c.page->playButtonItem();
        EXPECT_EQ(play->jumpMenu(), c.jump);
        const auto reached = dvd->getChaptersForItem(play);
        if (!c.leadsTo) {
            EXPECT_TRUE(reached.empty());
            continue;
        }
        ASSERT_EQ(reached.size(), 1u);
        EXPECT_EQ(reached[0], dvd->getChaptersForItem(c.leadsTo).front());
        const auto chapter = std::dynamic_pointer_cast<production::DVDChapterVideo>(reached[0]);
        // Play buttons go in front of the item; a sub page's own may lead there too.
        const auto leading = chapter->titles();
        ASSERT_GE(leading.size(), 2u);
        EXPECT_NE(std::find(leading.begin(), leading.end() - 1, play), leading.end() - 1);
        EXPECT_EQ(leading.back(), c.leadsTo);
    }

    const auto markedChapters = dvd->getChaptersForItem(marked);
    ASSERT_EQ(markedChapters.size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<production::DVDChapterVideo>(markedChapters[0])->titles(),
        refs({ direct->menuPage()->playButtonItem(), marked }));
    EXPECT_EQ(std::dynamic_pointer_cast<production::DVDChapterVideo>(markedChapters[1])->titles(), refs({ marked }));

    // Hidden play buttons lead to their own page and into no chapter.
    m_delegate->dvd()->setShowPlayButton(false);
    m_disc.updatePreNextButtonForDVDPageArray();
    const auto hidden = m_disc.getDVDObj();
    for (const auto& menu : hidden->menus()) {
        const auto page = std::dynamic_pointer_cast<DVDPage>(menu);
        EXPECT_EQ(page->playButtonItem()->jumpMenu(), page);
        EXPECT_TRUE(hidden->getChaptersForItem(page->playButtonItem()).empty());
    }
}

// Two calls give objects of equal content that share no title, chapter or movie; the play
// button is put in front only by the build that made the chapter.
TEST_F(DiscObject, EveryCallBuildsANewIndependentDisc)
{
    m_delegate->dvd()->setShowPlayButton(true);
    listPage({ { clip(2) }, { clip(1), clip(3) } });
    m_disc.flushDVDResourceBeforeEdit();
    int capacityUpdates = 0;
    m_disc.setChangeCapacityValue([&] { ++capacityUpdates; });

    const auto first = m_disc.getDVDObj();
    const auto firstShape = shape(first);
    const auto second = m_disc.getDVDObj();
    EXPECT_EQ(capacityUpdates, 2);
    EXPECT_NE(first, second);
    EXPECT_EQ(shape(second), firstShape);
    EXPECT_EQ(shape(first), firstShape);
    EXPECT_EQ(second->menus(), first->menus());
    ASSERT_EQ(first->titles().size(), second->titles().size());
    for (size_t i = 0; i < first->titles().size(); ++i) {
        EXPECT_NE(first->titles()[i], second->titles()[i]);
        const auto a = titleAt(first, i)->chapterVideos(), b = titleAt(second, i)->chapterVideos();
        ASSERT_EQ(a.size(), b.size());
        for (size_t k = 0; k < a.size(); ++k) {
            EXPECT_NE(a[k], b[k]);
            ASSERT_EQ(a[k]->movies().size(), b[k]->movies().size());
            for (size_t m = 0; m < a[k]->movies().size(); ++m) {
                EXPECT_NE(a[k]->movies()[m], b[k]->movies()[m]);
                EXPECT_EQ(a[k]->movies()[m]->trimStart(), b[k]->movies()[m]->trimStart());
                EXPECT_EQ(a[k]->movies()[m]->trimStop(), b[k]->movies()[m]->trimStop());
            }
        }
    }
}

// A page asks before a burn when it shows more buttons than its aspect allows: its items
// other than static texts, each counted once.
TEST(DiscObjectTitleLimit, PagesOverTheirAspectsLimit)
{
    struct Case {
        int64_t aspect;
        int titles, texts;
        bool previous, next, play;
        bool over;
    };
    const Case cases[] = {
        { 1, 10, 3, true, true, false, false },
        { 1, 10, 0, true, true, true, true },
        { 1, 12, 5, false, false, false, false },
        { 1, 13, 0, false, false, false, true },
        { 0, 16, 2, true, true, false, false },
        { 0, 16, 0, true, true, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "aspect " << c.aspect << " titles " << c.titles << " play " << c.play);
        auto page = std::make_shared<DVDPage>();
        DVDPage::ItemList items;
        for (int i = 0; i < c.titles; ++i)
            items.push_back(std::make_shared<DVDPageItem>());
        for (int i = 0; i < c.texts; ++i) {
            auto text = std::make_shared<DVDPageItem>();
            text->setType(DVDPageItem::StaticText);
            items.push_back(text);
        }
        if (c.previous)
            items.push_back(page->preButtonItem());
        if (c.next)
            items.push_back(page->nextButtonItem());
        if (c.play)
            items.push_back(page->playButtonItem());
        page->setItemArray(items);
        auto dvd = std::make_shared<DVDLibrary>();
        dvd->setAspectType(c.aspect);
        dvd->setMenus({ std::make_shared<DVDPage>(), page });
        EXPECT_EQ(MainWindowDisc::menuTitleCountForPage(page), c.titles + c.previous + c.next + c.play);
        EXPECT_EQ(MainWindowDisc::hasMenuOverTitleLimit(dvd), c.over);
    }
}
