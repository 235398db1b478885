// The main window's disc-model operations. The source list is the master of the disc's
// structure and the menu pages own its look: the synchronisation lays the menu model out from
// the list (a root page per list page, a sub page per title of two or more clips, one item per
// title or clip, previous, next and play buttons) keeping every page and item that still has a
// place, so the user's design survives. The disc object that preview and production work on
// is built fresh from the project on every request.
//
// The project's roots are read from the application delegate on every call, so an opened or
// closed project is followed; without a project the operations do nothing (the disc object is
// then an empty disc).
#pragma once

#include "Core/Object.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DataResource;
class DVDLibrary;
class DVDPage;
class DVDPageData;
class DVDResource;
class DVDTitleData;
class MediaData;

class MainWindowDisc {
public:
    // Sent after every duration pass: the window's capacity display follows the menu lengths.
    explicit MainWindowDisc(std::function<void()> changeCapacityValue = {});

    void setChangeCapacityValue(std::function<void()> changeCapacityValue);

    // --- menu model synchronisation

    // The whole synchronisation: items and pages made for list objects that lack them, the
    // page list rebuilt in list order (each root page followed by its titles' sub pages), item
    // lists rebuilt (titles or clips, then the static texts the page held), then the buttons.
    void flushDVDResourceBeforeEdit();
    void flushMenuItemWithMediaData(const std::shared_ptr<MediaData>& media);
    void flushMenuItemWithDVDTitleData(const std::shared_ptr<DVDTitleData>& title);
    void flushMenuPageWithDvdPageData(const std::shared_ptr<DVDPageData>& pageData);
    // A new page whose duration is the project's current menu length (15 s when the pages
    // follow their music).
    std::shared_ptr<DVDPage> getANewDVDPage() const;
    // Seconds: the first page's duration when above 1 s, else 15.
    double getCurrentDVDMenuDuration() const;
    // Previous and next buttons by each page's place among the root pages (a sub page gets
    // previous only), and the play button when the project shows it.
    void updatePreNextButtonForDVDPageArray();
    // Every page's duration from its slideshow, its background video or its music, then the
    // capacity display.
    void b_updateDvdMenuDuration();
    // Rebuilds the background slideshow renderers at the current menu size.
    void b_updateDVDMenuMenuRender();

    // --- the disc object

    // A new disc object of the project: its settings and play modes, its menu pages as they
    // are, one title per playable item (or a single title without menus), and every page's
    // previous, next and play button targets written into the model. Recomputes the menu
    // durations and the capacity display first. The builder keeps no reference to it.
    std::shared_ptr<DVDLibrary> getDVDObj();
    // Points each page's play button at the first chapter or sub page the page leads to.
    void updateDVDMenuPlayBtn(const std::shared_ptr<DVDLibrary>& dvd) const;
    // The first chapter an item of the page leads to, else the first sub page an item opens,
    // else nil.
    static pf::ObjectRef findMenuPlayJumpForMenu(
        const std::shared_ptr<DVDPage>& menu, const std::shared_ptr<DVDLibrary>& dvd);

    // --- titles per page, asked before a burn

    // The buttons a page shows: its items other than static texts, each counted once.
    static int64_t menuTitleCountForPage(const std::shared_ptr<DVDPage>& page);
    // The most a page should show before the user is asked to go on: 12 at 16:9, 18 at 4:3.
    static int64_t menuTitleLimitForAspect(int64_t aspectType);
    // Whether any menu page of the disc shows more than its aspect's limit.
    static bool hasMenuOverTitleLimit(const std::shared_ptr<DVDLibrary>& dvd);

private:
    std::shared_ptr<DVDResource> dvd() const;
    std::shared_ptr<DataResource> dateResource() const;

    std::function<void()> m_changeCapacityValue;
};
