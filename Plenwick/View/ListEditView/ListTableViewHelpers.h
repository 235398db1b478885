// Small look-ups the list's dragging and dropping share.
#pragma once

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "View/ListEditView/ListTableView.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace listtable {

template <class T> long indexOf(const std::vector<std::shared_ptr<T>>& array, const std::shared_ptr<T>& object)
{
    auto at = std::find(array.begin(), array.end(), object);
    return at == array.end() ? -1 : long(at - array.begin());
}

template <class T> long afterIndex(const std::vector<std::shared_ptr<T>>& array, long index)
{
    return std::min(index + 1, long(array.size()));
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
    const long index = page ? indexOf(page->titleDataArray(), title) : -1;
    if (index < 0)
        return {};
    return { page, afterIndex(page->titleDataArray(), index) };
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
    const long index = title ? indexOf(title->mediaDataArray(), after) : -1;
    if (index < 0)
        return {};
    return { title, afterIndex(title->mediaDataArray(), index) };
}

// New chapters: after an anchor chapter, or first in an anchor group; never into a plain clip.
inline Place<MediaData> chapterPlace(const ListInsertAnchor& anchor)
{
    auto media = anchorMediaOf(anchor);
    if (!media)
        return {};
    if (media->isSubMedia()) {
        auto group = media->superMediaData();
        const long index = group ? indexOf(group->subMediaArray(), media) : -1;
        if (index < 0)
            return {};
        return { group, afterIndex(group->subMediaArray(), index) };
    }
    if (media->hasSubMedia())
        return { media, 0 };
    return {};
}

} // namespace listtable
