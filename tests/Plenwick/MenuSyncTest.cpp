// The menu model laid out from the source list: pages, sub pages and items made only where
// missing, item lists rebuilt in list order with the static texts behind, the previous, next
// and play buttons by each page's place, and the menu pages' durations.
#include "Controller/MainWindowDisc.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "KZ/Model/Render/KZTransitionRender.h"

#include "DVDLibrary/DVDLibrary.h"

#include "ProjectModelFixtures.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace modelfixtures;

namespace {

// A clip of the list whose range in its source runs from..to seconds.
std::shared_ptr<MediaData> clip(double from = 0, double to = 4)
{
    auto section = std::make_shared<MediaSectionItem>();
    section->setStartTimeInMedia(fftime(std::llround(from * kSecond)));
    section->setEndTimeInMedia(fftime(std::llround(to * kSecond)));
    auto media = std::make_shared<MediaData>();
    media->setSectionItem(section);
    return media;
}

void setClips(const std::shared_ptr<DVDTitleData>& title, const DVDTitleData::MediaList& clips)
{
    for (const auto& media : clips)
        media->flushSuperTitleData(title);
    title->setMediaDataArray(clips);
}

// A movie of the given trimmed length over a stand-in engine movie.
std::shared_ptr<TQMovie> movieOf(double seconds)
{
    auto movie = TQMovie::movieWithEmptyFFMovie();
    movie->setTrimStart(0);
    movie->setTrimStop(fftime(std::llround(seconds * kSecond)));
    return movie;
}

class MenuSync : public ProjectModelTest {
protected:
    // A list page of titles holding the given numbers of clips, added to the list.
    std::shared_ptr<DVDPageData> listPage(const std::vector<int>& clipsPerTitle)
    {
        auto page = std::make_shared<DVDPageData>();
        DVDPageData::TitleList titles;
        for (int count : clipsPerTitle) {
            auto title = std::make_shared<DVDTitleData>();
            title->setSuperPage(page);
            DVDTitleData::MediaList clips;
            for (int i = 0; i < count; ++i)
                clips.push_back(clip());
            setClips(title, clips);
            titles.push_back(title);
        }
        page->setTitleDataArray(titles);
        m_delegate->dateResource()->addDvdPageToArray(page);
        return page;
    }

    DVDResource::PageList pages() const { return m_delegate->dvd()->pageArray(); }

    // The buttons a page shows, in its order: P previous, N next, Y play.
    static std::string buttons(const std::shared_ptr<DVDPage>& page)
    {
        std::string shown;
        for (const auto& item : page->itemArray()) {
            if (item == page->preButtonItem())
                shown += 'P';
            else if (item == page->nextButtonItem())
                shown += 'N';
            else if (item == page->playButtonItem())
                shown += 'Y';
        }
        return shown;
    }

    MainWindowDisc m_disc;
};

} // namespace

// Page A: T1 of one clip, T2 of two; page B: T3 of three. Synchronised again, every object
// stays; a title that grows gets a sub page, one that shrinks to a clip loses it.
TEST_F(MenuSync, PagesSubPagesAndItemsFollowTheListAndSurviveAResync)
{
    m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(false);
    auto listA = listPage({ 1, 2 });
    auto listB = listPage({ 3 });
    m_disc.flushDVDResourceBeforeEdit();

    const auto t1 = listA->titleDataArray()[0], t2 = listA->titleDataArray()[1], t3 = listB->titleDataArray()[0];
    const auto pageA = listA->menuPage(), pageB = listB->menuPage();
    ASSERT_TRUE(pageA && pageB && t1->menuItem() && t2->menuItem() && t3->menuItem());
    const auto s2 = t2->menuItem()->subPage(), s3 = t3->menuItem()->subPage();
    ASSERT_TRUE(s2 && s3);
    EXPECT_EQ(pages(), (DVDResource::PageList { pageA, s2, pageB, s3 }));

    // Links both ways.
    EXPECT_FALSE(pageA->isSubPage());
    EXPECT_EQ(pageA->media(), listA);
    EXPECT_TRUE(s2->isSubPage());
    EXPECT_EQ(s2->media(), t2);
    EXPECT_EQ(s2->superPage(), pageA);
    EXPECT_EQ(s3->superPage(), pageB);
    EXPECT_EQ(t1->menuItem()->media(), t1);
    EXPECT_FALSE(t1->menuItem()->hasSubPage());
    EXPECT_FALSE(t1->menuItem()->subPage());
    EXPECT_TRUE(t2->menuItem()->hasSubPage());
    const auto only = t1->mediaDataArray()[0];
    EXPECT_FALSE(only->isTitle());
    EXPECT_FALSE(only->menuItem());
    for (const auto& media : t2->mediaDataArray()) {
        EXPECT_TRUE(media->isTitle());
        ASSERT_TRUE(media->menuItem());
        EXPECT_EQ(media->menuItem()->media(), media);
    }

    // Items: titles or clips in list order, then the buttons of each page's place.
    const auto c2 = t2->mediaDataArray(), c3 = t3->mediaDataArray();
    EXPECT_EQ(pageA->itemArray(), (DVDPage::ItemList { t1->menuItem(), t2->menuItem(), pageA->nextButtonItem() }));
    EXPECT_EQ(s2->itemArray(), (DVDPage::ItemList { c2[0]->menuItem(), c2[1]->menuItem(), s2->preButtonItem() }));
    EXPECT_EQ(pageB->itemArray(), (DVDPage::ItemList { t3->menuItem(), pageB->preButtonItem() }));
    EXPECT_EQ(s3->itemArray(),
        (DVDPage::ItemList { c3[0]->menuItem(), c3[1]->menuItem(), c3[2]->menuItem(), s3->preButtonItem() }));

    // The same objects after another pass.
    const auto before = pages();
    const auto t2Item = t2->menuItem(), c20Item = c2[0]->menuItem(), c21Item = c2[1]->menuItem();
    const auto itemsA = pageA->itemArray();
    m_disc.flushDVDResourceBeforeEdit();
    EXPECT_EQ(pages(), before);
    EXPECT_EQ(t2->menuItem(), t2Item);
    EXPECT_EQ(c2[0]->menuItem(), c20Item);
    EXPECT_EQ(pageA->itemArray(), itemsA);

    // T1 grows to two clips: a new sub page right after A, with the current menu length.
    pageA->setMenuDuration(7);
    setClips(t1, { only, clip() });
    m_disc.flushDVDResourceBeforeEdit();
    const auto s1 = t1->menuItem()->subPage();
    ASSERT_TRUE(s1);
    EXPECT_EQ(pages(), (DVDResource::PageList { pageA, s1, s2, pageB, s3 }));
    EXPECT_DOUBLE_EQ(s1->menuDuration(), 7);
    EXPECT_TRUE(only->isTitle());
    EXPECT_TRUE(only->menuItem());
    EXPECT_EQ(s1->itemArray(),
        (DVDPage::ItemList { only->menuItem(), t1->mediaDataArray()[1]->menuItem(), s1->preButtonItem() }));

    // T2 falls to one clip: its sub page and its clips' items go.
    setClips(t2, { c2[1] });
    m_disc.flushDVDResourceBeforeEdit();
    EXPECT_EQ(pages(), (DVDResource::PageList { pageA, s1, pageB, s3 }));
    EXPECT_EQ(t2->menuItem(), t2Item);
    EXPECT_FALSE(t2Item->hasSubPage());
    EXPECT_FALSE(t2Item->subPage());
    EXPECT_FALSE(c2[1]->isTitle());
    EXPECT_FALSE(c2[1]->menuItem());

    // ... and grows again: a new sub page, and a new item for the clip that stayed.
    setClips(t2, { c2[0], c2[1] });
    m_disc.flushDVDResourceBeforeEdit();
    ASSERT_TRUE(t2Item->subPage());
    EXPECT_NE(t2Item->subPage(), s2);
    ASSERT_TRUE(c2[1]->menuItem());
    EXPECT_NE(c2[1]->menuItem(), c21Item);

    // A list page taken out takes its pages out of the menu model.
    m_delegate->dateResource()->removeDvdPageFromArray(listB);
    m_disc.flushDVDResourceBeforeEdit();
    EXPECT_EQ(pages(), (DVDResource::PageList { pageA, s1, t2Item->subPage() }));
}

// Static texts keep their objects and order but move behind the title items; anything else a
// page held (an item of a title now elsewhere) leaves it.
TEST_F(MenuSync, StaticTextsMoveBehindTheTitlesAndStrayItemsLeave)
{
    auto list = listPage({ 1, 2 });
    m_disc.flushDVDResourceBeforeEdit();
    auto page = list->menuPage();
    auto sub = list->titleDataArray()[1]->menuItem()->subPage();
    ASSERT_TRUE(page && sub);

    auto text = [] {
        auto item = std::make_shared<DVDPageItem>();
        item->setType(DVDPageItem::StaticText);
        return item;
    };
    const auto first = text(), second = text(), onSub = text();
    const auto stray = std::make_shared<DVDPageItem>();
    const auto titles = page->itemArray();
    page->setItemArray({ second, stray, titles[1], first, titles[0] });
    sub->setItemArray({ onSub, sub->itemArray()[1] });

    m_disc.flushDVDResourceBeforeEdit();
    const auto t = list->titleDataArray();
    EXPECT_EQ(page->itemArray(), (DVDPage::ItemList { t[0]->menuItem(), t[1]->menuItem(), second, first }));
    const auto clips = t[1]->mediaDataArray();
    EXPECT_EQ(sub->itemArray(),
        (DVDPage::ItemList { clips[0]->menuItem(), clips[1]->menuItem(), onSub, sub->preButtonItem() }));
}

// A clip's picture is taken 5.5 s in, kept inside the clip's range.
TEST_F(MenuSync, ClipPictureTimeIsFiveAndAHalfSecondsInsideTheRange)
{
    struct Case {
        double from, to, expected;
    };
    const Case cases[] = { { 0, 3, 3 }, { 10, 60, 15.5 }, { 10, 12, 12 }, { 0, 5.5, 5.5 }, { 2, 2, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        SCOPED_TRACE(c.to);
        auto title = std::make_shared<DVDTitleData>();
        auto media = clip(c.from, c.to);
        setClips(title, { media, clip() });
        m_disc.flushMenuItemWithMediaData(media);
        ASSERT_TRUE(media->menuItem());
        EXPECT_EQ(media->menuItem()->titleVideoImageTime(), fftime(std::llround(c.expected * kSecond)));
    }
}

// Previous and next by a root page's place among the root pages with titles, previous alone on
// a sub page, the play button on every page of both groups when shown. Run alone, the pass
// takes away buttons a page holds but has no place for and leaves pages outside both groups
// ("-": root pages without titles beside others) as they are.
TEST_F(MenuSync, ButtonsFollowEachPagesPlace)
{
    struct Case {
        const char* name;
        std::vector<std::vector<int>> list; // per list page, clips per title
        bool play;
        std::vector<const char*> expected; // per page of the page list
    };
    const Case cases[] = {
        { "three with titles and one without", { { 1 }, { 1 }, { 1 }, {} }, false, { "N", "PN", "P", "-" } },
        { "the same with play", { { 1 }, { 1 }, { 1 }, {} }, true, { "NY", "PNY", "PY", "-" } },
        { "a single page", { { 1 } }, false, { "" } },
        { "a single page with play", { { 1 } }, true, { "Y" } },
        { "a sub page", { { 2 }, { 1 } }, true, { "NY", "PY", "PY" } },
        { "no page with titles: the first stands alone", { {}, {} }, true, { "Y", "-" } },
        { "a page without titles between two", { { 1 }, {}, { 1 } }, false, { "N", "-", "P" } },
    };
    auto sorted = [](std::string text) {
        std::sort(text.begin(), text.end());
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_delegate->setDateResource(std::make_shared<DataResource>());
        m_delegate->setDvd(std::make_shared<DVDResource>());
        m_delegate->dvd()->setShowPlayButton(c.play);
        for (const auto& titles : c.list)
            listPage(titles);
        m_disc.flushDVDResourceBeforeEdit();
        const auto all = pages();
        ASSERT_EQ(all.size(), c.expected.size());
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string expected = c.expected[i];
            EXPECT_EQ(buttons(all[i]), expected == "-" ? "" : expected) << "page " << i;
        }

        for (const auto& page : all) {
            auto items = page->itemArray();
            std::erase_if(items, [](const auto& item) { return item->isButtonItem(); });
            items.insert(items.begin(), { page->playButtonItem(), page->nextButtonItem(), page->preButtonItem() });
            page->setItemArray(items);
        }
        m_disc.updatePreNextButtonForDVDPageArray();
        for (size_t i = 0; i < all.size(); ++i) {
            const std::string expected = c.expected[i];
            EXPECT_EQ(sorted(buttons(all[i])), expected == "-" ? "NPY" : sorted(expected)) << "page " << i << " alone";
        }
    }
}

// The play button follows the project's switch when the button pass runs alone.
TEST_F(MenuSync, PlayButtonFollowsTheSwitch)
{
    listPage({ 1 });
    listPage({ 2 });
    m_disc.flushDVDResourceBeforeEdit();
    for (bool play : { true, false }) {
        m_delegate->dvd()->setShowPlayButton(play);
        m_disc.updatePreNextButtonForDVDPageArray();
        const auto all = pages();
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(buttons(all[0]), play ? "NY" : "N");
        EXPECT_EQ(buttons(all[1]), play ? "PY" : "P");
        EXPECT_EQ(buttons(all[2]), play ? "PY" : "P");
    }
}

// The first rule that applies: the slideshow (when at least 1 s), the background video (when
// above 1 s), the music when pages follow it (15 s without), else unchanged; then anything
// below 1 s becomes 15 s.
TEST_F(MenuSync, MenuDurationsFromSlideshowVideoOrMusic)
{
    struct Case {
        const char* name;
        double before;
        int pictures; // slideshow of 1 s a picture and 0.5 s a transition: n x 1.5 s
        bool useSlideshow, slideshowSetsLength;
        double video; // < 0: none
        bool useVideo, videoSetsLength;
        double music; // < 0: none
        bool followMusic;
        double expected;
    };
    const Case cases[] = {
        { "slideshow", 20, 2, true, true, -1, false, false, 9, true, 3 },
        { "empty slideshow keeps", 20, 0, true, true, -1, false, false, 9, true, 20 },
        { "slideshow not in use", 20, 2, false, true, -1, false, false, -1, false, 20 },
        { "slideshow not the length", 20, 2, true, false, 4, true, true, -1, false, 4 },
        { "video", 20, 0, false, false, 4, true, true, 9, true, 4 },
        { "short video keeps", 20, 0, false, false, 0.8, true, true, 9, true, 20 },
        { "short video over a short length", 0.5, 0, false, false, 0.8, true, true, 9, true, 15 },
        { "video of exactly 1 s keeps", 20, 0, false, false, 1, true, true, -1, false, 20 },
        { "music", 20, 0, false, false, -1, false, false, 9, true, 9 },
        { "short music", 20, 0, false, false, -1, false, false, 0.4, true, 15 },
        { "no music", 20, 0, false, false, -1, false, false, -1, true, 15 },
        { "music not followed", 20, 0, false, false, -1, false, false, 9, false, 20 },
        { "nothing over a short length", 0.5, 0, false, false, -1, false, false, -1, false, 15 },
    };
    int capacityUpdates = 0;
    m_disc.setChangeCapacityValue([&] { ++capacityUpdates; });
    listPage({ 1 });
    m_disc.flushDVDResourceBeforeEdit();
    auto page = pages().front();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(c.followMusic);
        page->setMenuDuration(c.before);
        auto drawer = std::make_shared<BackgroundRenderData>();
        drawer->setEveryImageDuration(1);
        drawer->setEveryRenderDuration(0.5);
        drawer->setUseRenderDurAsMenuDur(c.slideshowSetsLength);
        BackgroundRenderData::PictureList pictures;
        for (int i = 0; i < c.pictures; ++i)
            pictures.push_back(std::make_shared<BackPictureItem>());
        drawer->setImageItemArray(pictures);
        page->setMenu_drawer(drawer);
        page->setUse_menu_drawer(c.useSlideshow);
        std::shared_ptr<MenuBackVideoData> video;
        if (c.video >= 0) {
            video = std::make_shared<MenuBackVideoData>();
            video->setTqmovie(movieOf(c.video));
            video->setUseVideoDurAsMenuDur(c.videoSetsLength);
        }
        page->setVideoBackData(video);
        page->setUse_back_video(c.useVideo);
        std::shared_ptr<MusicData> music;
        if (c.music >= 0) {
            music = std::make_shared<MusicData>();
            music->setTqmovie(movieOf(c.music));
        }
        page->setMusic(music);

        const int updates = capacityUpdates;
        m_disc.b_updateDvdMenuDuration();
        EXPECT_DOUBLE_EQ(page->menuDuration(), c.expected);
        EXPECT_EQ(capacityUpdates, updates + 1);
    }
}

// The current menu length is the first page's when above 1 s; a new page takes it unless the
// pages follow their music.
TEST_F(MenuSync, CurrentMenuDurationAndNewPages)
{
    m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(false);
    EXPECT_DOUBLE_EQ(m_disc.getCurrentDVDMenuDuration(), 15);
    EXPECT_DOUBLE_EQ(m_disc.getANewDVDPage()->menuDuration(), 15);

    listPage({ 1 });
    m_disc.flushDVDResourceBeforeEdit();
    auto first = pages().front();
    const std::pair<double, double> cases[] = { { 1, 15 }, { 1.01, 1.01 }, { 0.2, 15 }, { 42, 42 } };
    for (const auto& [duration, expected] : cases) {
        SCOPED_TRACE(duration);
        first->setMenuDuration(duration);
        EXPECT_DOUBLE_EQ(m_disc.getCurrentDVDMenuDuration(), expected);
        m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(false);
        EXPECT_DOUBLE_EQ(m_disc.getANewDVDPage()->menuDuration(), expected);
        m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(true);
        EXPECT_DOUBLE_EQ(m_disc.getANewDVDPage()->menuDuration(), 15);
    }
}

// Slideshow renderers are rebuilt at the disc's menu size, only for pages that use them.
TEST_F(MenuSync, SlideshowRenderersFollowTheMenuSize)
{
    listPage({ 1 });
    listPage({ 1 });
    m_disc.flushDVDResourceBeforeEdit();
    const auto all = pages();
    ASSERT_EQ(all.size(), 2u);
    for (size_t i = 0; i < all.size(); ++i) {
        auto drawer = BackgroundRenderData::defaultMenuDrawer();
        drawer->setCurrentRender(nullptr);
        all[i]->setMenu_drawer(drawer);
        all[i]->setUse_menu_drawer(i == 0);
    }
    for (const auto& [aspect, size] : { std::pair { 0, QSizeF(640, 480) }, std::pair { 1, QSizeF(854, 480) } }) {
        m_delegate->dvd()->setAspectType(aspect);
        m_disc.b_updateDVDMenuMenuRender();
        const auto render = all[0]->menu_drawer()->currentRender();
        ASSERT_TRUE(render);
        EXPECT_EQ(render->szSize(), size);
        EXPECT_FALSE(all[1]->menu_drawer()->currentRender());
    }
}

// Without a project every operation is a no-op and the disc object is an empty disc.
TEST(MenuSyncWithoutProject, NothingHappens)
{
    AppDelegate::setShared(nullptr);
    MainWindowDisc disc;
    disc.flushDVDResourceBeforeEdit();
    disc.updatePreNextButtonForDVDPageArray();
    disc.b_updateDvdMenuDuration();
    disc.b_updateDVDMenuMenuRender();
    EXPECT_DOUBLE_EQ(disc.getCurrentDVDMenuDuration(), 15);
    const auto dvd = disc.getDVDObj();
    ASSERT_TRUE(dvd);
    EXPECT_TRUE(dvd->menus().empty());
    EXPECT_TRUE(dvd->titles().empty());
}
