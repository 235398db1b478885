// Small look-ups the list's dragging and dropping share.
#pragma once

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Function/ArrayViewExtention.h"
#include "View/ListEditView/ListTableView.h"

#include <memory>
#include <vector>

namespace listtable {

using ArrayViewExtention::indexOfObject;
using MediaList = std::vector<std::shared_ptr<MediaData>>;

// The mime type of the list's own row drags.
inline constexpr const char* kRowDragType = "private.ListDragNoneItemType";

// Visits the title's rows in list order: the title, each clip and a group's chapters. A row
// may be null when its entry has none yet.
template <class Visit> void forEachRowOfTitle(const std::shared_ptr<DVDTitleData>& title, Visit&& visit)
{
    if (!title)
        return;
    visit(title->titleDataView());
    for (const auto& media : title->mediaDataArray()) {
        if (!media)
            continue;
        visit(media->mediaDataView());
        if (!media->hasSubMedia())
            continue;
        for (const auto& chapter : media->subMediaArray()) {
            if (chapter)
                visit(chapter->mediaDataView());
        }
    }
}

// Every row of the list in order, each page's row before its titles'.
template <class Visit> void forEachRow(const std::vector<std::shared_ptr<DVDPageData>>& pages, Visit&& visit)
{
    for (const auto& page : pages) {
        if (!page)
            continue;
        visit(page->dvdPageView());
        for (const auto& title : page->titleDataArray())
            forEachRowOfTitle(title, visit);
    }
}

// Groups do not nest: where media become chapters, a group arrives as its chapters.
inline MediaList chaptersOfGroups(const MediaList& medias)
{
    MediaList flat;
    for (const auto& media : medias) {
        if (!media)
            continue;
        if (media->hasSubMedia()) {
            const auto chapters = media->subMediaArray();
            flat.insert(flat.end(), chapters.begin(), chapters.end());
        } else {
            flat.push_back(media);
        }
    }
    return flat;
}

// Appends the chapters to a top-level clip, which becomes (or stays) a group; a plain clip's
// own content becomes its first chapter, keeping its section.
inline void mergeIntoClip(const std::shared_ptr<MediaData>& target, const MediaList& incoming)
{
    for (const auto& chapter : incoming)
        chapter->flushSuperMediaData(target);
    MediaList chapters;
    if (target->hasSubMedia()) {
        chapters = target->subMediaArray();
    } else {
        auto former = MediaData::copyMediaFromMedia(target);
        target->setSectionItem(nullptr);
        former->flushSuperMediaData(target);
        chapters.push_back(former);
    }
    chapters.insert(chapters.end(), incoming.begin(), incoming.end());
    target->setSubMediaArray(chapters);
    target->setHasSubMedia(true);
}

// The title that holds a top-level media, or a chapter's group.
inline std::shared_ptr<DVDTitleData> titleHolding(const std::shared_ptr<MediaData>& media)
{
    if (!media)
        return nullptr;
    if (media->isSubMedia()) {
        auto group = media->superMediaData();
        return group ? group->superTitleData() : nullptr;
    }
    return media->superTitleData();
}

// Where an insert puts its entries: into which parent, before which index.
template <class Parent> struct Place {
    std::shared_ptr<Parent> parent;
    long at = -1;
    explicit operator bool() const { return parent && at >= 0; }
};

inline std::shared_ptr<MediaData> anchorMediaOf(const ListInsertAnchor& anchor)
{
    auto* media = std::get_if<std::shared_ptr<MediaData>>(&anchor);
    return media ? *media : nullptr;
}

// New titles: first on an anchor page, or after the title holding an anchor clip.
inline Place<DVDPageData> titlePlace(const ListInsertAnchor& anchor)
{
    if (auto* page = std::get_if<std::shared_ptr<DVDPageData>>(&anchor); page && *page)
        return { *page, 0 };
    auto media = anchorMediaOf(anchor);
    auto title = titleHolding(media);
    auto page = title ? title->superPage() : nullptr;
    const long index = page ? indexOfObject(page->titleDataArray(), title) : -1;
    if (index < 0)
        return {};
    return { page, index + 1 };
}

// New clips: first in an anchor title, or after the anchor clip (after its group for a chapter).
inline Place<DVDTitleData> mediaPlace(const ListInsertAnchor& anchor)
{
    if (auto* title = std::get_if<std::shared_ptr<DVDTitleData>>(&anchor); title && *title)
        return { *title, 0 };
    auto media = anchorMediaOf(anchor);
    if (!media)
        return {};
    auto after = media->isSubMedia() ? media->superMediaData() : media;
    auto title = titleHolding(media);
    const long index = title ? indexOfObject(title->mediaDataArray(), after) : -1;
    if (index < 0)
        return {};
    return { title, index + 1 };
}

// New chapters: after an anchor chapter, or first in an anchor group; never into a plain clip.
inline Place<MediaData> chapterPlace(const ListInsertAnchor& anchor)
{
    auto media = anchorMediaOf(anchor);
    if (!media)
        return {};
    if (media->isSubMedia()) {
        auto group = media->superMediaData();
        const long index = group ? indexOfObject(group->subMediaArray(), media) : -1;
        if (index < 0)
            return {};
        return { group, index + 1 };
    }
    if (media->hasSubMedia())
        return { media, 0 };
    return {};
}

} // namespace listtable
