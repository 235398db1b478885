// What the main window does between the project and the authoring library, for tests until
// the window has it: the menu model laid out from the source list (one page per list page,
// a sub-page per title of several clips, previous, next and play buttons), title buttons
// placed where a new one goes, and the disc object built from the pages with title and
// chapter stand-ins.
#pragma once

#include "AppDelegate.h"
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

#include "Korrafin/Base/LMFunctions.h"

#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDTitleVideo.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace menudisc {

// A chapter: its segment movies and the menu elements that lead to it.
class ChapterStandIn : public pf::Object, public DVDChapterVideo {
    PF_OBJECT_NO_KEYS(ChapterStandIn, pf::Object)

public:
    std::vector<pf::ObjectRef> titles() const override { return leading; }
    double duration() const override
    {
        fftime sum = 0;
        for (const auto& movie : movies)
            sum += movie ? movie->trimDuration() : 0;
        return lm_ff_time_to_double(sum);
    }

    TQMovie::MovieList movies;
    std::vector<pf::ObjectRef> leading;
};

class TitleStandIn : public pf::Object, public DVDTitleVideo {
    PF_OBJECT_NO_KEYS(TitleStandIn, pf::Object)

public:
    bool isWarningVideo() const override { return warning; }
    std::vector<pf::ObjectRef> chapters() const override
    {
        return std::vector<pf::ObjectRef>(chapterList.begin(), chapterList.end());
    }
    double duration() const override
    {
        double sum = 0;
        for (const auto& chapter : chapterList)
            sum += chapter->duration();
        return sum;
    }
    // The chapters' movies in play order, what the encoder joins (neighbours not merged).
    TQMovie::MovieList tqmovies() const
    {
        TQMovie::MovieList all;
        for (const auto& chapter : chapterList)
            all.insert(all.end(), chapter->movies.begin(), chapter->movies.end());
        return all;
    }

    std::vector<std::shared_ptr<ChapterStandIn>> chapterList;
    bool warning = false;
};

// --- the menu model from the source list

inline std::shared_ptr<DVDResource> disc()
{
    return AppDelegate::shared()->dvd();
}

inline double getCurrentDVDMenuDuration()
{
    const auto pages = disc()->pageArray();
    if (!pages.empty() && pages.front() && pages.front()->menuDuration() > 1)
        return pages.front()->menuDuration();
    return 15;
}

inline std::shared_ptr<DVDPage> getANewDVDPage()
{
    auto page = std::make_shared<DVDPage>();
    page->setMenuDuration(disc()->useBackMusicLengthAsPageDuration() ? 15 : getCurrentDVDMenuDuration());
    return page;
}

inline void flushMenuItemWithMediaData(const std::shared_ptr<MediaData>& media)
{
    auto title = media->superTitleData();
    if (!title || title->mediaDataArray().size() < 2) {
        media->setIsTitle(false);
        media->setMenuItem(nullptr);
        return;
    }
    media->setIsTitle(true);
    if (media->menuItem())
        return;
    auto item = std::make_shared<DVDPageItem>();
    item->setMedia(media);
    media->setMenuItem(item);
    if (auto section = media->sectionItem()) {
        const fftime start = section->startTimeInMedia();
        const fftime end = section->endTimeInMedia();
        fftime time = fftime(double(start) + 5.5 * lm_default_time_base());
        time = std::max(std::min(time, end), start);
        item->setTitleVideoImageTime(time);
    }
}

inline void flushMenuItemWithDVDTitleData(const std::shared_ptr<DVDTitleData>& title)
{
    auto item = title->menuItem();
    if (!item) {
        item = std::make_shared<DVDPageItem>();
        title->setMenuItem(item);
        item->setMedia(title);
    }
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

inline void flushMenuPageWithDvdPageData(const std::shared_ptr<DVDPageData>& data)
{
    if (data->menuPage())
        return;
    auto page = getANewDVDPage();
    page->setMedia(data);
    page->setIsSubPage(false);
    data->setMenuPage(page);
}

inline void updatePreNextButtonForDVDPageArray()
{
    const bool play = disc()->showPlayButton();
    auto add = [](DVDPage::ItemList& items, const std::shared_ptr<DVDPageItem>& button) {
        if (button && std::find(items.begin(), items.end(), button) == items.end())
            items.push_back(button);
    };
    auto remove
        = [](DVDPage::ItemList& items, const std::shared_ptr<DVDPageItem>& button) { std::erase(items, button); };
    auto playButton = [&](DVDPage::ItemList& items, const std::shared_ptr<DVDPage>& page) {
        if (play)
            add(items, page->playButtonItem());
        else
            remove(items, page->playButtonItem());
    };
    for (const auto& page : disc()->subMenuArray()) {
        auto items = page->itemArray();
        remove(items, page->nextButtonItem());
        add(items, page->preButtonItem());
        playButton(items, page);
        page->setItemArray(items);
    }
    const auto roots = disc()->noSubMenuArray();
    for (size_t i = 0; i < roots.size(); ++i) {
        const auto& page = roots[i];
        auto items = page->itemArray();
        if (i > 0)
            add(items, page->preButtonItem());
        else
            remove(items, page->preButtonItem());
        if (i + 1 < roots.size())
            add(items, page->nextButtonItem());
        else
            remove(items, page->nextButtonItem());
        playButton(items, page);
        page->setItemArray(items);
    }
}

inline DVDPage::ItemList staticTexts(const std::shared_ptr<DVDPage>& page)
{
    DVDPage::ItemList texts;
    for (const auto& item : page->itemArray())
        if (item && item->type() == DVDPageItem::StaticText)
            texts.push_back(item);
    return texts;
}

inline void flushDVDResourceBeforeEdit()
{
    const auto pageData = AppDelegate::shared()->dateResource()->dvdPageArray();
    for (const auto& data : pageData) {
        for (const auto& title : data->titleDataArray()) {
            for (const auto& media : title->mediaDataArray())
                flushMenuItemWithMediaData(media);
            flushMenuItemWithDVDTitleData(title);
        }
        flushMenuPageWithDvdPageData(data);
        for (const auto& title : data->titleDataArray())
            if (auto item = title->menuItem(); item && item->hasSubPage())
                item->subPage()->setSuperPage(data->menuPage());
    }
    DVDResource::PageList pages;
    for (const auto& data : pageData) {
        auto root = data->menuPage();
        pages.push_back(root);
        DVDPage::ItemList items;
        for (const auto& title : data->titleDataArray()) {
            auto item = title->menuItem();
            if (item && item->hasSubPage()) {
                auto sub = item->subPage();
                pages.push_back(sub);
                DVDPage::ItemList subItems;
                for (const auto& media : title->mediaDataArray())
                    if (media->isTitle())
                        subItems.push_back(media->menuItem());
                const auto texts = staticTexts(sub);
                subItems.insert(subItems.end(), texts.begin(), texts.end());
                sub->setItemArray(subItems);
            }
            if (item)
                items.push_back(item);
        }
        const auto texts = staticTexts(root);
        items.insert(items.end(), texts.begin(), texts.end());
        root->setItemArray(items);
    }
    disc()->setPageArray(pages);
    updatePreNextButtonForDVDPageArray();
}

// Title buttons without a frame go where a new title button goes.
inline void flushMenuItemsFrameInPage(const std::shared_ptr<DVDPage>& page)
{
    const auto items = page->itemArray();
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        if (item && item->type() == DVDPageItem::Title && item->frame() == QRectF()) {
            const QRectF frame = disc()->initialPageItemFrameAtIndex(int64_t(i));
            item->setFrame(frame);
            item->setLastTimeTitleFrame(frame);
        }
    }
}

// --- the disc object

inline void b_updateDvdMenuDuration()
{
    const bool musicLength = disc()->useBackMusicLengthAsPageDuration();
    for (const auto& page : disc()->pageArray()) {
        auto drawer = page->menu_drawer();
        auto video = page->videoBackData();
        if (page->use_menu_drawer() && drawer && drawer->useRenderDurAsMenuDur()) {
            if (drawer->p_totalTime() >= 1)
                page->setMenuDuration(drawer->p_totalTime());
        } else if (page->use_back_video() && video && video->useVideoDurAsMenuDur()) {
            const auto movie = video->tqmovie();
            const double seconds = movie ? lm_ff_time_to_double(movie->trimDuration()) : 0;
            if (seconds > 1)
                page->setMenuDuration(seconds);
        } else if (musicLength) {
            const auto music = page->music();
            const auto movie = music ? music->tqmovie() : nullptr;
            page->setMenuDuration(movie ? lm_ff_time_to_double(movie->trimDuration()) : 15);
        }
        if (page->menuDuration() < 1)
            page->setMenuDuration(15);
    }
}

// The first chapter reached by an item of the page, else the first sub-page an item leads to.
inline pf::ObjectRef findMenuPlayJumpForMenu(
    const std::shared_ptr<DVDPage>& page, const std::shared_ptr<DVDLibrary>& dvd)
{
    std::shared_ptr<DVDPage> firstSubPage;
    for (const auto& item : page->itemArray()) {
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

inline void updateDVDMenuPlayBtn(const std::shared_ptr<DVDLibrary>& dvd)
{
    for (const auto& menu : dvd->menus()) {
        auto page = std::dynamic_pointer_cast<DVDPage>(menu);
        if (!page)
            continue;
        auto play = page->playButtonItem();
        if (!play)
            continue;
        pf::ObjectRef target;
        const auto items = page->itemArray();
        if (play->isValid() && std::find(items.begin(), items.end(), play) != items.end()) {
            target = findMenuPlayJumpForMenu(page, dvd);
            if (auto sub = std::dynamic_pointer_cast<DVDPage>(target))
                target = findMenuPlayJumpForMenu(sub, dvd);
        }
        if (auto chapter = std::dynamic_pointer_cast<ChapterStandIn>(target)) {
            chapter->leading.insert(chapter->leading.begin(), play);
            play->setJumpMenu(nullptr);
        } else if (auto targetPage = std::dynamic_pointer_cast<DVDPage>(target)) {
            play->setJumpMenu(targetPage);
        } else {
            play->setJumpMenu(page);
        }
    }
}

// The disc of the open project: its settings, its pages as they are, one title per title or
// chapter button, and the previous, next and play buttons' targets.
inline std::shared_ptr<DVDLibrary> getDVDObj()
{
    const auto project = disc();
    auto dvd = std::make_shared<DVDLibrary>();
    dvd->setAutoMenus(false);
    dvd->setNoMenu(project->useNoMenu());
    dvd->setAspectType(project->aspectType());
    dvd->setDvdBitrate(project->dvdBitrate());
    dvd->setPlayFirstTitle(project->autoPlayFirstTitle());
    dvd->setMenuLoop(true);
    dvd->setFormat(project->dvdFormat());
    const bool loop = project->loopVideo(), sequence = project->playTitleSequence();
    if (loop && sequence) {
        dvd->setPlayTitleSequence(true);
        dvd->setLoopVideo(true);
    } else if (loop) {
        dvd->setLoopSingleVideo(true);
    } else if (sequence) {
        dvd->setPlayTitleSequence(true);
    }
    const auto pages = project->pageArrayForPreview();
    dvd->setMenus(std::vector<pf::ObjectRef>(pages.begin(), pages.end()));
    b_updateDvdMenuDuration();

    std::vector<pf::ObjectRef> titles;
    std::shared_ptr<TitleStandIn> current;
    if (dvd->noMenu()) {
        current = std::make_shared<TitleStandIn>();
        titles.push_back(current);
    }
    std::vector<std::shared_ptr<DVDPage>> roots;
    for (const auto& page : pages)
        if (!page->superPage())
            roots.push_back(page);
    for (const auto& page : pages) {
        page->setDvd(dvd);
        if (auto super = page->superPage()) {
            page->preButtonItem()->setJumpMenu(super);
        } else {
            const auto at = std::find(roots.begin(), roots.end(), page) - roots.begin();
            page->preButtonItem()->setJumpMenu(at > 0 ? roots[size_t(at) - 1] : nullptr);
            page->nextButtonItem()->setJumpMenu(size_t(at) + 1 < roots.size() ? roots[size_t(at) + 1] : nullptr);
        }
        for (const auto& item : page->itemArray()) {
            if (!item || item->isStaticItem() || item->isButtonItem())
                continue;
            if (item->hasSubPage()) {
                if (auto sub = item->subPage())
                    sub->setParent(item);
                continue;
            }
            std::shared_ptr<MediaData> media;
            if (auto title = std::dynamic_pointer_cast<DVDTitleData>(item->media())) {
                const auto list = title->mediaDataArray();
                media = list.empty() ? nullptr : list.back();
            } else {
                media = std::dynamic_pointer_cast<MediaData>(item->media());
            }
            DVDPageItem::MediaList sources;
            if (media) {
                sources = media->subMediaArray();
                if (sources.empty())
                    sources = { media };
            }
            if (!dvd->noMenu()) {
                current = std::make_shared<TitleStandIn>();
                titles.push_back(current);
            }
            for (const auto& source : sources) {
                auto chapter = std::make_shared<ChapterStandIn>();
                chapter->movies = source->segmentMovies();
                chapter->leading = { item };
                current->chapterList.push_back(chapter);
            }
        }
    }
    dvd->setTitles(titles);
    updateDVDMenuPlayBtn(dvd);
    return dvd;
}

} // namespace menudisc
