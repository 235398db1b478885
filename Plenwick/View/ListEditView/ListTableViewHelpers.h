// Small look-ups the list's dragging and dropping share.
#pragma once

#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"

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

} // namespace listtable
