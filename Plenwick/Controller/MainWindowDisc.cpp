/*
 * Turns the project's list of pages, titles and clips into a menu model, and that model into the
 * library object describing the disc. flushDVDResourceBeforeEdit() makes the missing menu items
 * and pages, rebuilds the disc's page array and then places the navigation buttons. getDVDObj()
 * reads those pages, refreshes their durations, makes titles and chapters from their items and
 * finally gives each play button its target. Pages and items are shared by pointer between project
 * and library, so jump targets set for the library show in the project too. The title count
 * functions check the library's menus against a limit per page.
 */
#include "Controller/MainWindowDisc.h"

#include "AppDelegate.h"
#include "ControllerFunction.h"

#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/ArrayViewExtention.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "Korrafin/Base/LMFunctions.h"

#include "DVDLibrary/DVDLibrary.h"

#include <algorithm>
#include <utility>

namespace {

// The menu length used when nothing else gives a usable one: no music, no suitable first page, or
// a duration under 1 second.
constexpr double kDefaultMenuSeconds = 15;

// Compares pointers, so two items with equal content still count as different.
bool contains(const DVDPage::ItemList& items, const std::shared_ptr<DVDPageItem>& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

void addWhenMissing(DVDPage::ItemList& items, const std::shared_ptr<DVDPageItem>& button)
{
    if (button && !contains(items, button))
        items.push_back(button);
}

void removeWhenPresent(DVDPage::ItemList& items, const std::shared_ptr<DVDPageItem>& button)
{
    // Without this check a null button would erase the null entries of the list.
    if (button)
        std::erase(items, button);
}

// Static texts belong to no title, so a rebuilt item list has to take them from the page's present
// items. Call this before setItemArray() replaces them.
void appendStaticTexts(DVDPage::ItemList& items, const std::shared_ptr<DVDPage>& page)
{
    for (const auto& item : page->itemArray()) {
        if (item && item->type() == DVDPageItem::StaticText)
            items.push_back(item);
    }
}

double trimmedSeconds(const std::shared_ptr<TQMovie>& movie)
{
    return movie ? lm_ff_time_to_double(movie->trimDuration()) : 0;
}

} // namespace

MainWindowDisc::MainWindowDisc(std::function<void()> changeCapacityValue)
    : m_changeCapacityValue(std::move(changeCapacityValue))
{
}

void MainWindowDisc::setChangeCapacityValue(std::function<void()> changeCapacityValue)
{
    m_changeCapacityValue = std::move(changeCapacityValue);
}

std::shared_ptr<DVDResource> MainWindowDisc::dvd() const
{
    // Looked up on each call and not cached, so a method takes the disc once into a local and
    // works on that one throughout.
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dvd() : nullptr;
}

std::shared_ptr<DataResource> MainWindowDisc::dateResource() const
{
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dateResource() : nullptr;
}

// --- menu model synchronisation

void MainWindowDisc::flushDVDResourceBeforeEdit()
{
    const auto disc = dvd();
    const auto list = dateResource();
    if (!disc || !list)
        return;
    // Both passes below walk this same copy. The first makes the items and pages, the second
    // gathers them, so nothing is gathered before it exists.
    const auto pageDataArray = list->dvdPageArray();

    for (const auto& pageData : pageDataArray) {
        if (!pageData)
            continue;
        const auto titles = pageData->titleDataArray();
        for (const auto& title : titles) {
            if (!title)
                continue;
            for (const auto& media : title->mediaDataArray()) {
                if (media)
                    flushMenuItemWithMediaData(media);
            }
            flushMenuItemWithDVDTitleData(title);
        }
        flushMenuPageWithDvdPageData(pageData);
        for (const auto& title : titles) {
            auto item = title ? title->menuItem() : nullptr;
            // The link can only be made once the page above has its menu page. getDVDObj() later
            // tells a sub page from a root page by this super page.
            if (item && item->hasSubPage() && item->subPage())
                item->subPage()->setSuperPage(pageData->menuPage());
        }
    }

    // Each root page is followed by the sub pages of its titles, in list order. A page with a
    // one-clip title and a three-clip title gives two root items and the pages root, sub, where
    // sub holds three clip items.
    DVDResource::PageList pages;
    for (const auto& pageData : pageDataArray) {
        if (!pageData)
            continue;
        auto root = pageData->menuPage();
        pages.push_back(root);
        DVDPage::ItemList rootItems;
        for (const auto& title : pageData->titleDataArray()) {
            auto item = title ? title->menuItem() : nullptr;
            if (!item)
                continue;
            if (auto sub = item->hasSubPage() ? item->subPage() : nullptr) {
                pages.push_back(sub);
                DVDPage::ItemList subItems;
                for (const auto& media : title->mediaDataArray()) {
                    if (media && media->isTitle() && media->menuItem())
                        subItems.push_back(media->menuItem());
                }
                // Texts go behind the clip items, and are read from the old list before the next
                // line overwrites it.
                appendStaticTexts(subItems, sub);
                sub->setItemArray(std::move(subItems));
            }
            rootItems.push_back(item);
        }
        appendStaticTexts(rootItems, root);
        root->setItemArray(std::move(rootItems));
    }
    // The page array must be set before the buttons are updated, since that step reads the pages
    // back from the disc. It also puts back the navigation buttons, which the lists rebuilt above
    // leave out.
    disc->setPageArray(std::move(pages));
    updatePreNextButtonForDVDPageArray();
}

void MainWindowDisc::flushMenuItemWithMediaData(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return;
    const auto title = media->superTitleData();
    // A clip gets its own menu item only when its title has at least two clips. With one, the
    // title's item on the root page stands for it, so the clip's item is dropped.
    if (!title || title->mediaDataArray().size() < 2) {
        media->setIsTitle(false);
        media->setMenuItem(nullptr);
        return;
    }
    media->setIsTitle(true);
    // An existing item is kept, so repeated flushes don't reset its image time.
    if (media->menuItem())
        return;
    auto item = std::make_shared<DVDPageItem>();
    item->setMedia(media);
    media->setMenuItem(item);
    if (const auto section = media->sectionItem()) {
        // 5.5 s into the clip, kept inside it.
        const fftime start = section->startTimeInMedia();
        const fftime end = section->endTimeInMedia();
        // The start is tested last and so wins if the two limits conflict. A clip from 10 s to 12
        // s aims at 15.5 s and gets 12 s; one from 10 s to 60 s gets 15.5 s.
        fftime time = fftime(double(start) + 5.5 * lm_default_time_base());
        if (time > end)
            time = end;
        if (time < start)
            time = start;
        item->setTitleVideoImageTime(time);
    }
}

void MainWindowDisc::flushMenuItemWithDVDTitleData(const std::shared_ptr<DVDTitleData>& title)
{
    if (!title)
        return;
    auto item = title->menuItem();
    if (!item) {
        item = std::make_shared<DVDPageItem>();
        title->setMenuItem(item);
        item->setMedia(title);
    }
    // The same limit of two clips as in flushMenuItemWithMediaData(); the two must agree, or a sub
    // page would lack its clip items. Falling below it releases the sub page, so a title that
    // grows back to two clips starts with a new one.
    if (title->mediaDataArray().size() < 2) {
        item->setHasSubPage(false);
        item->setSubPage(nullptr);
        return;
    }
    item->setHasSubPage(true);
    if (!item->subPage()) {
        auto sub = getANewDVDPage();
        sub->setMedia(title);
        sub->setIsSubPage(true);
        item->setSubPage(sub);
    }
}

void MainWindowDisc::flushMenuPageWithDvdPageData(const std::shared_ptr<DVDPageData>& pageData)
{
    // A page that already exists is left untouched, along with its static texts and settings.
    if (!pageData || pageData->menuPage())
        return;
    auto page = getANewDVDPage();
    page->setMedia(pageData);
    page->setIsSubPage(false);
    pageData->setMenuPage(page);
}

std::shared_ptr<DVDPage> MainWindowDisc::getANewDVDPage() const
{
    auto page = std::make_shared<DVDPage>();
    const auto disc = dvd();
    // When durations follow the music, the default is only a starting value until
    // b_updateDvdMenuDuration() sets the real one. Otherwise a new page takes over the length of
    // the disc's first page.
    page->setMenuDuration(
        disc && disc->useBackMusicLengthAsPageDuration() ? kDefaultMenuSeconds : getCurrentDVDMenuDuration());
    return page;
}

double MainWindowDisc::getCurrentDVDMenuDuration() const
{
    const auto disc = dvd();
    const auto first = disc ? ArrayViewExtention::firstObject(disc->pageArray()) : std::nullopt;
    // The first test covers an empty page array, the second a null entry. The length must be above
    // 1 second: 1.0 gives the default of 15, 1.5 is returned as it is.
    if (first && *first && (*first)->menuDuration() > 1)
        return (*first)->menuDuration();
    return kDefaultMenuSeconds;
}

// Adds or removes the buttons on each page by its place among the pages. Both helpers leave a list
// that is already right unchanged, so this can run again at any time. Each list is edited as a
// copy and then set back.
void MainWindowDisc::updatePreNextButtonForDVDPageArray()
{
    const auto disc = dvd();
    if (!disc)
        return;
    const bool showPlay = disc->showPlayButton();
    auto playButton = [showPlay](DVDPage::ItemList& items, const std::shared_ptr<DVDPage>& page) {
        if (showPlay)
            addWhenMissing(items, page->playButtonItem());
        else
            removeWhenPresent(items, page->playButtonItem());
    };

    // A sub page has a previous button, which getDVDObj() aims at its super page, and no next
    // button.
    for (const auto& page : disc->subMenuArray()) {
        auto items = page->itemArray();
        removeWhenPresent(items, page->nextButtonItem());
        addWhenMissing(items, page->preButtonItem());
        playButton(items, page);
        page->setItemArray(std::move(items));
    }

    // Root pages without titles are left out when there are others, so they break no chain.
    const auto roots = disc->noSubMenuArray();
    // The ends of the chain lack the button that would lead nowhere. With three roots the first
    // has only next, the second both and the third only previous; a single root has neither.
    for (const auto& page : roots) {
        auto items = page->itemArray();
        if (ArrayViewExtention::previousObject(roots, page))
            addWhenMissing(items, page->preButtonItem());
        else
            removeWhenPresent(items, page->preButtonItem());
        if (ArrayViewExtention::nextObject(roots, page))
            addWhenMissing(items, page->nextButtonItem());
        else
            removeWhenPresent(items, page->nextButtonItem());
        playButton(items, page);
        page->setItemArray(std::move(items));
    }
}

void MainWindowDisc::b_updateDvdMenuDuration()
{
    if (const auto disc = dvd()) {
        // The first source that applies decides: the drawer's render time, then the background
        // video, then the music.
        const bool followMusic = disc->useBackMusicLengthAsPageDuration();
        for (const auto& page : disc->pageArray()) {
            if (!page)
                continue;
            const auto drawer = page->menu_drawer();
            const auto video = page->videoBackData();
            if (page->use_menu_drawer() && drawer && drawer->useRenderDurAsMenuDur()) {
                // A drawer that is too short keeps the page's present duration; the video and the
                // music are not tried instead.
                if (drawer->p_totalTime() >= 1)
                    page->setMenuDuration(drawer->p_totalTime());
            } else if (page->use_back_video() && video && video->useVideoDurAsMenuDur()) {
                const double seconds = trimmedSeconds(video->tqmovie());
                if (seconds > 1)
                    page->setMenuDuration(seconds);
            } else if (followMusic) {
                const auto music = page->music();
                // Music without a movie gives 0 here, which the check below turns into the
                // default.
                page->setMenuDuration(music ? trimmedSeconds(music->tqmovie()) : kDefaultMenuSeconds);
            }
            // Runs after every branch, so no page leaves this loop with less than 1 second, even
            // when no source applied.
            if (page->menuDuration() < 1)
                page->setMenuDuration(kDefaultMenuSeconds);
        }
    }
    // Also called when there is no disc, so the listener hears of that state too.
    if (m_changeCapacityValue)
        m_changeCapacityValue();
}

void MainWindowDisc::b_updateDVDMenuMenuRender()
{
    const auto disc = dvd();
    if (!disc)
        return;
    for (const auto& page : disc->pageArray()) {
        if (!page || !page->use_menu_drawer())
            continue;
        if (const auto drawer = page->menu_drawer())
            drawer->b_updateCurrentRenderWithNameOrSizeChanged();
    }
}

// --- the disc object

std::shared_ptr<DVDLibrary> MainWindowDisc::getDVDObj()
{
    // Without a project the library is still built, with zero or false settings and no menus.
    const auto project = dvd();
    auto library = std::make_shared<DVDLibrary>();
    library->setAutoMenus(false);
    library->setNoMenu(project && project->useNoMenu());
    library->setAspectType(project ? project->aspectType() : 0);
    library->setDvdBitrate(project ? project->dvdBitrate() : 0);
    library->setPlayFirstTitle(project && project->autoPlayFirstTitle());
    library->setMenuLoop(true);
    library->setFormat(project ? project->dvdFormat() : 0);
    const bool loop = project && project->loopVideo();
    const bool sequence = project && project->playTitleSequence();
    // Both settings together loop the whole sequence. Looping alone repeats the single title, and
    // with neither set the library's own defaults stay.
    if (loop && sequence) {
        library->setPlayTitleSequence(true);
        library->setLoopVideo(true);
    } else if (loop) {
        library->setLoopSingleVideo(true);
    } else if (sequence) {
        library->setPlayTitleSequence(true);
    }

    const DVDResource::PageList menus = project ? project->pageArrayForPreview() : DVDResource::PageList();
    library->setMenus(std::vector<pf::ObjectRef>(menus.begin(), menus.end()));
    // The library holds the same page objects, so durations changed now reach its menus. This also
    // calls the capacity callback, which therefore must not build a disc object itself, or the two
    // would recurse.
    b_updateDvdMenuDuration();

    // The library takes a copy of each list, so every list is filled before it is set.
    struct Built {
        std::shared_ptr<production::DVDTitleVideo> title;
        std::vector<pf::ObjectRef> chapters;
    };
    std::vector<Built> titles;
    // Without menus all chapters go into this one title, which also makes titles.back() below
    // valid. With menus each item adds its own title.
    if (library->noMenu())
        titles.push_back({ std::make_shared<production::DVDTitleVideo>(), {} });

    // Neighbours are looked up among root pages only, so previous and next skip the sub pages
    // lying between them.
    std::vector<std::shared_ptr<DVDPage>> roots;
    for (const auto& page : menus) {
        if (!page->superPage())
            roots.push_back(page);
    }

    for (const auto& page : menus) {
        if (const auto super = page->superPage()) {
            if (const auto previous = page->preButtonItem())
                previous->setJumpMenu(super);
        } else {
            // At either end of the chain there is no neighbour and the jump target is cleared,
            // which also removes one left from an earlier build.
            if (const auto previous = page->preButtonItem())
                previous->setJumpMenu(ArrayViewExtention::previousObject(roots, page).value_or(nullptr));
            if (const auto next = page->nextButtonItem())
                next->setJumpMenu(ArrayViewExtention::nextObject(roots, page).value_or(nullptr));
        }

        for (const auto& item : page->itemArray()) {
            if (!item || item->isStaticItem() || item->isButtonItem())
                continue;
            if (item->hasSubPage()) {
                // The sub page's own items give the titles when the walk reaches it.
                if (const auto sub = item->subPage())
                    sub->setParent(item);
                continue;
            }
            std::shared_ptr<MediaData> media;
            const auto linked = item->media();
            if (const auto title = std::dynamic_pointer_cast<DVDTitleData>(linked)) {
                // A root page's title item stands for its title's one clip.
                const auto clips = title->mediaDataArray();
                media = clips.empty() ? nullptr : clips.back();
            } else {
                media = std::dynamic_pointer_cast<MediaData>(linked);
            }
            MediaData::MediaList sources;
            if (media) {
                // Media made of several parts gives one chapter per part, other media a single
                // chapter of itself. An item whose media has three parts becomes one title with
                // three chapters.
                sources = media->subMediaArray();
                if (sources.empty())
                    sources = { media };
            }

            // The title is added even when no media was found, so with menus each such item has a
            // title, possibly without chapters.
            if (!library->noMenu())
                titles.push_back({ std::make_shared<production::DVDTitleVideo>(), {} });
            auto& chapters = titles.back().chapters;
            for (const auto& source : sources) {
                if (!source)
                    continue;
                auto chapter = std::make_shared<production::DVDChapterVideo>();
                chapter->setMovies(source->segmentMovies());
                // Ties the chapter to its menu item; updateDVDMenuPlayBtn() later puts play
                // buttons into the same list.
                chapter->setTitles({ item });
                chapters.push_back(std::move(chapter));
            }
        }
    }

    std::vector<pf::ObjectRef> titleList;
    titleList.reserve(titles.size());
    for (auto& built : titles) {
        built.title->setChapters(std::move(built.chapters));
        titleList.push_back(built.title);
    }
    library->setTitles(titleList);
    // Must follow setTitles(), because the search for play targets asks the library for its
    // chapters.
    updateDVDMenuPlayBtn(library);
    return library;
}

// Run this once per library: a second run would insert the play button into the same chapter
// again. getDVDObj() makes new chapters on each call, so rebuilding does not pile them up.
void MainWindowDisc::updateDVDMenuPlayBtn(const std::shared_ptr<DVDLibrary>& dvd) const
{
    if (!dvd)
        return;
    for (const auto& menu : dvd->menus()) {
        const auto page = std::dynamic_pointer_cast<DVDPage>(menu);
        const auto play = page ? page->playButtonItem() : nullptr;
        if (!play)
            continue;
        pf::ObjectRef target;
        // A button that is invalid or not on its page gets no search and ends up pointing at its
        // own page.
        if (play->isValid() && contains(page->itemArray(), play)) {
            target = findMenuPlayJumpForMenu(page, dvd);
            // One level down: a page that only opens sub pages plays the first sub page's first chapter.
            if (const auto sub = std::dynamic_pointer_cast<DVDPage>(target))
                target = findMenuPlayJumpForMenu(sub, dvd);
        }
        if (const auto chapter = std::dynamic_pointer_cast<production::DVDChapterVideo>(target)) {
            auto leading = chapter->titles();
            // The button joins the chapter's items in first place, and its jump menu is cleared so
            // that it has one target, not two.
            leading.insert(leading.begin(), play);
            chapter->setTitles(std::move(leading));
            play->setJumpMenu(nullptr);
        } else if (const auto targetPage = std::dynamic_pointer_cast<DVDPage>(target)) {
            // Reached only when the first sub page has no chapters either but opens a further sub
            // page. The search stops there and the button opens that page.
            play->setJumpMenu(targetPage);
        } else {
            play->setJumpMenu(page);
        }
    }
}

pf::ObjectRef MainWindowDisc::findMenuPlayJumpForMenu(
    const std::shared_ptr<DVDPage>& menu, const std::shared_ptr<DVDLibrary>& dvd)
{
    if (!menu || !dvd)
        return nullptr;
    // Only a fallback: a chapter of any item wins over it, even one further on. For a sub page
    // opener followed by a clip item, the result is the clip's first chapter.
    std::shared_ptr<DVDPage> firstSubPage;
    for (const auto& item : menu->itemArray()) {
        if (!item)
            continue;
        if (!firstSubPage && item->hasSubPage() && item->subPage())
            firstSubPage = item->subPage();
        const auto chapters = dvd->getChaptersForItem(item);
        if (!chapters.empty())
            return chapters.front();
    }
    return firstSubPage;
}

// --- titles per page

int64_t MainWindowDisc::menuTitleCountForPage(const std::shared_ptr<DVDPage>& page)
{
    if (!page)
        return 0;
    const auto items = page->itemArray();
    DVDPage::ItemList counted;
    for (const auto& item : items) {
        // Static items don't count, and an item listed twice counts once. A button counts as well
        // unless it reports itself as static.
        if (item && !item->isStaticItem() && !contains(counted, item))
            counted.push_back(item);
    }
    return int64_t(counted.size());
}

int64_t MainWindowDisc::menuTitleLimitForAspect(int64_t aspectType)
{
    // Aspect type 0 allows 18 titles on a page, every other value 12.
    return aspectType == 0 ? 18 : 12;
}

bool MainWindowDisc::hasMenuOverTitleLimit(const std::shared_ptr<DVDLibrary>& dvd)
{
    if (!dvd)
        return false;
    const int64_t limit = menuTitleLimitForAspect(dvd->aspectType());
    for (const auto& menu : dvd->menus()) {
        // A page exactly at the limit passes: for aspect type 0, 18 is accepted and 19 is not. A
        // menu that is not a DVDPage casts to null and counts as 0.
        if (menuTitleCountForPage(std::dynamic_pointer_cast<DVDPage>(menu)) > limit)
            return true;
    }
    return false;
}
