/*
 * Keeps a disc's pages and titles as two ordered lists, answers questions about how they relate,
 * and rewrites the jumps of menu elements. Relations are searched for on each call, not stored: a
 * submenu page names the item it hangs from, and a title lists its chapters. Objects are cast to
 * the interface needed, and those that lack it are skipped or treated as a default. updateDVDMenu
 * drives the edits: it may first spread the titles over the pages, then sets the title sizes, and
 * links the pages last, because linking walks the page list that the first step replaces.
 */
#include "DVDLibrary/DVDLibrary.h"

#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DLLog.h"
#include "DVDLibrary/DVDChapterVideo.h"
#include "DVDLibrary/DVDJumpSettable.h"
#include "DVDLibrary/DVDMenu.h"
#include "DVDLibrary/DVDMenuButtonLookup.h"
#include "DVDLibrary/DVDMenuElement.h"
#include "DVDLibrary/DVDMenuPage.h"
#include "DVDLibrary/DVDTitleResource.h"
#include "DVDLibrary/DVDTitleVideo.h"

PF_REGISTER_CLASS(DVDLibrary)

DVDLibrary::DVDLibrary() = default;
DVDLibrary::~DVDLibrary() = default;

const pf::KeyTable& DVDLibrary::staticKeyTable()
{
    // Built once, on the first call, on top of the parent class's table; later calls return the
    // same object.
    static const pf::KeyTable table =
        pf::KeyTableBuilder<DVDLibrary>(Super::staticKeyTable())
            .property("currentMenu", &DVDLibrary::currentMenu, &DVDLibrary::setCurrentMenu)
            .property("menus", &DVDLibrary::menus, &DVDLibrary::setMenus)
            .property("titles", &DVDLibrary::titles, &DVDLibrary::setTitles)
            .property("noMenu", &DVDLibrary::noMenu, &DVDLibrary::setNoMenu)
            .property("aspectType", &DVDLibrary::aspectType, &DVDLibrary::setAspectType)
            .property("format", &DVDLibrary::format, &DVDLibrary::setFormat)
            .property("dvdBitrate", &DVDLibrary::dvdBitrate, &DVDLibrary::setDvdBitrate)
            .property("playFirstTitle", &DVDLibrary::playFirstTitle, &DVDLibrary::setPlayFirstTitle)
            .property("playTitleSequence", &DVDLibrary::playTitleSequence, &DVDLibrary::setPlayTitleSequence)
            .property("menuLoop", &DVDLibrary::menuLoop, &DVDLibrary::setMenuLoop)
            .property("loopVideo", &DVDLibrary::loopVideo, &DVDLibrary::setLoopVideo)
            .property("customDataStorage", &DVDLibrary::customDataStorage, &DVDLibrary::setCustomDataStorage)
            .property("autoPlayVideos", &DVDLibrary::autoPlayVideos, &DVDLibrary::setAutoPlayVideos)
            .property("loopAutoPlayVideos", &DVDLibrary::loopAutoPlayVideos, &DVDLibrary::setLoopAutoPlayVideos)
            .property("menuAutoJumpVideo", &DVDLibrary::menuAutoJumpVideo, &DVDLibrary::setMenuAutoJumpVideo)
            .property("loopSingleVideo", &DVDLibrary::loopSingleVideo, &DVDLibrary::setLoopSingleVideo)
            .property("use_more_titles", &DVDLibrary::use_more_titles, &DVDLibrary::setUse_more_titles)
            .property("autoMenus", &DVDLibrary::autoMenus, &DVDLibrary::setAutoMenus)
            .build();
    return table;
}

QStringList DVDLibrary::allCoderKeys() const
{
    // These names match keys of staticKeyTable; autoMenus is a key there but is not listed here.
    return {QStringLiteral("currentMenu"), QStringLiteral("menus"), QStringLiteral("titles"),
            QStringLiteral("noMenu"), QStringLiteral("aspectType"), QStringLiteral("format"),
            QStringLiteral("dvdBitrate"), QStringLiteral("playFirstTitle"), QStringLiteral("playTitleSequence"),
            QStringLiteral("menuLoop"), QStringLiteral("loopVideo"), QStringLiteral("customDataStorage"),
            QStringLiteral("autoPlayVideos"), QStringLiteral("loopAutoPlayVideos"), QStringLiteral("menuAutoJumpVideo"),
            QStringLiteral("loopSingleVideo"), QStringLiteral("use_more_titles")};
}

bool DVDLibrary::isWarning(const pf::ObjectRef& title) const
{
    // A title that is not a DVDTitleVideo counts as a normal one.
    auto* video = dl::as<DVDTitleVideo>(title);
    return video && video->isWarningVideo();
}

pf::ObjectRef DVDLibrary::getFirstMenu() const
{
    return m_menus.empty() ? pf::ObjectRef() : m_menus.front();
}

std::vector<pf::ObjectRef> DVDLibrary::getAllNormalTitles() const
{
    std::vector<pf::ObjectRef> normal;
    for (const pf::ObjectRef& title : m_titles)
        if (!isWarning(title))
            normal.push_back(title);
    return normal;
}

pf::ObjectRef DVDLibrary::getWarningTitle() const
{
    // Searched from the end, so with several warning titles the last one in disc order is
    // returned.
    for (auto it = m_titles.rbegin(); it != m_titles.rend(); ++it)
        if (isWarning(*it))
            return *it;
    return {};
}

int64_t DVDLibrary::indexOfMenu(const pf::ObjectRef& menu) const
{
    return dl::indexOf(m_menus, menu);
}

pf::ObjectRef DVDLibrary::menuForItem(const pf::ObjectRef& item) const
{
    // Unlike submenusForMenuItem, a null item matches nothing here, so the first top-level page
    // gets no previous page in updateDVDMenuJump.
    if (!item)
        return {};
    for (const pf::ObjectRef& menu : m_menus)
        if (auto* page = dl::as<DVDMenuPage>(menu); page && dl::contains(page->items(), item))
            return menu;
    return {};
}

std::vector<pf::ObjectRef> DVDLibrary::submenusForMenuItem(const pf::ObjectRef& item) const
{
    // A null item is a valid question: it matches the pages without a parent, which are the
    // top-level pages. updateDVDMenuJump(nullptr) relies on this to start its walk.
    std::vector<pf::ObjectRef> pages;
    for (const pf::ObjectRef& menu : m_menus)
        if (auto* page = dl::as<DVDMenuPage>(menu); page && page->parent() == item)
            pages.push_back(menu);
    return pages;
}

std::vector<pf::ObjectRef> DVDLibrary::submenusForMenu(const pf::ObjectRef& menu) const
{
    std::vector<pf::ObjectRef> out;
    // The starting page counts as seen, so a loop back to it does not put it in its own result.
    std::set<const pf::Object*> seen{menu.get()};
    collectSubmenus(menu, out, seen);
    return out;
}

void DVDLibrary::collectSubmenus(const pf::ObjectRef& menu, std::vector<pf::ObjectRef>& out,
                                 std::set<const pf::Object*>& seen) const
{
    auto* page = dl::as<DVDMenuPage>(menu);
    if (!page)
        return;
    // A page that leads back to itself or to a page above it would never end the walk.
    std::vector<pf::ObjectRef> found;
    for (const pf::ObjectRef& item : page->items())
        for (const pf::ObjectRef& sub : submenusForMenuItem(item))
            if (seen.insert(sub.get()).second)
                found.push_back(sub);
    // The direct submenus go in before any of their own: if M leads to A and B, and A leads to A1,
    // the result is A, B, A1.
    out.insert(out.end(), found.begin(), found.end());
    for (const pf::ObjectRef& sub : found)
        collectSubmenus(sub, out, seen);
}

pf::ObjectRef DVDLibrary::getTitleForChapter(const pf::ObjectRef& chapter) const
{
    if (!chapter)
        return {};
    for (const pf::ObjectRef& title : m_titles)
        if (auto* video = dl::as<DVDTitleVideo>(title); video && dl::contains(video->chapters(), chapter))
            return title;
    return {};
}

std::vector<pf::ObjectRef> DVDLibrary::getChaptersForItem(const pf::ObjectRef& item) const
{
    std::vector<pf::ObjectRef> chapters;
    if (!item)
        return chapters;
    for (const pf::ObjectRef& title : m_titles) {
        auto* video = dl::as<DVDTitleVideo>(title);
        if (!video)
            continue;
        // A chapter is added once for each title that lists it, in title order; repeats are not
        // removed.
        for (const pf::ObjectRef& chapter : video->chapters())
            if (auto* c = dl::as<DVDChapterVideo>(chapter); c && dl::contains(c->titles(), item))
                chapters.push_back(chapter);
    }
    return chapters;
}

QSizeF DVDLibrary::dvdVideoSize() const
{
    // Format 1 is the 25 frames per second PAL size; every other value falls back to NTSC.
    return m_format == 1 ? QSizeF(720, 576) : QSizeF(720, 480);
}

std::pair<double, double> DVDLibrary::dvdVideoTimebase() const
{
    // The NTSC frame lasts 1001/30000 s, about 33.37 ms (29.97 frames per second); the PAL frame
    // lasts 1/25 s, 40 ms.
    return m_format == 1 ? std::pair{1.0, 25.0} : std::pair{1001.0, 30000.0};
}

QSizeF DVDLibrary::menuSizeForMenu(const pf::ObjectRef& menu)
{
    auto* page = dl::as<DVDMenuPage>(menu);
    // Anything that is not a menu page gets the size for aspect type 0.
    return DVDMenu::menuSizeForAspectType(page ? page->aspectType() : 0);
}

pf::Value DVDLibrary::objectForKey(const QString& key) const
{
    // A missing key gives a nil value, which is also what setObject takes to remove a key.
    auto it = m_customDataStorage.find(key);
    return it == m_customDataStorage.end() ? pf::Value() : it->second;
}

void DVDLibrary::setObject(const pf::Value& value, const QString& key)
{
    pf::ValueDictionary storage = m_customDataStorage;
    // Storing nil removes the key, so the dictionary gains no nil entries through this method.
    if (value.isNil())
        storage.erase(key);
    else
        storage[key] = value;
    setCustomDataStorage(storage);
}

void DVDLibrary::updateMenuElement(const pf::ObjectRef& element, const pf::ObjectRef& jump)
{
    // Elements whose jump cannot be set are passed over silently; a null jump clears the target.
    if (auto* settable = dl::as<DVDJumpSettable>(element))
        settable->setJump(jump);
}

void DVDLibrary::deleteDVDMenu(const pf::ObjectRef& menu)
{
    // Collected before the page list changes, since the walk finds submenus by searching m_menus.
    // The page itself is added afterwards, because submenusForMenu leaves it out.
    std::vector<pf::ObjectRef> doomed = submenusForMenu(menu);
    doomed.push_back(menu);
    for (const pf::ObjectRef& page : doomed) {
        auto* p = dl::as<DVDMenuPage>(page);
        if (!p)
            continue;
        // Clears the link that led to the page as well as the links leaving it. If the parent item
        // has other submenus, updateDVDMenuJump points it at the first of those again.
        updateMenuElement(p->parent(), nullptr);
        for (const pf::ObjectRef& item : p->items())
            updateMenuElement(item, nullptr);
    }
    std::vector<pf::ObjectRef> kept;
    for (const pf::ObjectRef& page : m_menus)
        if (!dl::contains(doomed, page))
            kept.push_back(page);
    setMenus(kept);
}

bool DVDLibrary::updateDVDMenu()
{
    bool ok = true;
    // The return value reports only whether the titles found slots; sizes and links are updated
    // even when that failed.
    if (m_autoMenus && !m_noMenu)
        ok = updateDVDMenus();
    updateDVDMenuTitleSize();
    updateDVDMenuJump(nullptr);
    return ok;
}

void DVDLibrary::updateDVDMenuTitleSize()
{
    // Titles take the size for the disc's own aspect type, whereas menuSizeForMenu goes by the
    // page's.
    const QSizeF size = DVDMenu::menuSizeForAspectType(m_aspectType);
    for (const pf::ObjectRef& title : m_titles)
        if (auto* resource = dl::as<DVDTitleResource>(title))
            resource->setVideoSize(size);
}

bool DVDLibrary::updateDVDMenus()
{
    std::vector<pf::ObjectRef> pages;
    // i counts the pages used and t the slots passed, so t can end above the number of titles.
    // With five titles, one existing page and a template of two slots each, the page takes titles
    // 0 and 1, a first copy 2 and 3, and a second copy title 4 and an empty slot: three pages, t =
    // 6.
    size_t i = 0, t = 0;
    const size_t existing = m_menus.size();
    bool ok = true;
    // The first pass runs even without titles, so the disc still gets one page and its slots are
    // cleared.
    while (i == 0 || t < m_titles.size()) {
        pf::ObjectRef page;
        const bool fromTemplate = i >= existing;
        if (!fromTemplate) {
            // Existing pages are reused in order before the template is copied. Those not reached
            // by the time the titles run out are dropped by setMenus below.
            page = m_menus[i];
        } else if (auto codable = std::dynamic_pointer_cast<DLCodingObject>(m_currentMenu)) {
            page = codable->copy();
        }
        auto* p = dl::as<DVDMenuPage>(page);
        if (!p) {
            qCWarning(lcSelvedan).noquote() << "cannot place the remaining" << (m_titles.size() - t)
                                            << "titles: there is no template page to copy";
            ok = false;
            break;
        }
        pages.push_back(page);
        ++i;
        size_t slotCount = 0;
        for (const pf::ObjectRef& item : p->items()) {
            auto* element = dl::as<DVDMenuElement>(item);
            // Only elements that are neither static nor buttons are title slots; buttons get their
            // jumps in updateDVDMenuJump.
            if (!element || element->isStaticItem() || element->isButtonItem())
                continue;
            // Slots left over after the last title are cleared, so they do not keep a jump from an
            // earlier layout.
            updateMenuElement(item, t < m_titles.size() ? m_titles[t] : nullptr);
            ++t;
            ++slotCount;
        }
        // Every further copy of the template would be as empty: the titles would never fit.
        if (fromTemplate && slotCount == 0 && t < m_titles.size()) {
            qCWarning(lcSelvedan).noquote() << "cannot place the remaining" << (m_titles.size() - t)
                                            << "titles: the template page has no title slot";
            ok = false;
            break;
        }
    }
    // Runs after a failure too, so the pages filled so far replace the old list.
    setMenus(pages);
    return ok;
}

void DVDLibrary::updateDVDMenuJump(const pf::ObjectRef& element)
{
    // Each walk from outside starts with an empty set; the recursion shares it, which is what ends
    // a parent loop.
    std::set<const pf::Object*> visited;
    updateDVDMenuJump(element, visited);
}

void DVDLibrary::updateDVDMenuJump(const pf::ObjectRef& element, std::set<const pf::Object*>& visited)
{
    const std::vector<pf::ObjectRef> subs = submenusForMenuItem(element);
    // An item without submenus keeps its jump, such as the title updateDVDMenus gave it. An item
    // with submenus opens the first one, replacing any title.
    if (!subs.empty())
        updateMenuElement(element, subs.front());
    for (size_t i = 0; i < subs.size(); ++i) {
        // A page reached twice (a parent loop) is linked once.
        if (!visited.insert(subs[i].get()).second)
            continue;
        // Submenus of one item form a chain. For A, B and C under an item on page M, "pre" leads
        // from A to M, from B to A and from C to B; "next" leads from A to B and from B to C, and
        // is cleared on C.
        const pf::ObjectRef previous = i == 0 ? menuForItem(element) : subs[i - 1];
        const pf::ObjectRef next = i + 1 < subs.size() ? subs[i + 1] : pf::ObjectRef();
        if (auto* lookup = dl::as<DVDMenuButtonLookup>(subs[i])) {
            if (auto button = lookup->buttonForButtonType(QStringLiteral("next")))
                updateMenuElement(button, next);
            if (auto button = lookup->buttonForButtonType(QStringLiteral("pre")))
                updateMenuElement(button, previous);
            if (auto button = lookup->buttonForButtonType(QStringLiteral("play")))
                updateMenuElement(button, lookup->menuPlayJump());
        }
        // Goes down through every item of the page, so the submenus below it are chained in the
        // same way.
        if (auto* page = dl::as<DVDMenuPage>(subs[i]))
            for (const pf::ObjectRef& item : page->items())
                updateDVDMenuJump(item, visited);
    }
}
