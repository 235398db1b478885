// The main window's disc-model operations as the tests reach them until the window exists:
// the menu model laid out from the source list, the disc object built from it, title buttons
// placed where a new one goes, and titles of the list.
#pragma once

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "Controller/MainWindowDisc.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "DVDLibrary/DVDLibrary.h"

#include <memory>

namespace menudisc {

inline std::shared_ptr<DVDResource> disc()
{
    return AppDelegate::shared()->dvd();
}

inline void flushDVDResourceBeforeEdit()
{
    MainWindowDisc().flushDVDResourceBeforeEdit();
}

inline std::shared_ptr<DVDLibrary> getDVDObj()
{
    return MainWindowDisc().getDVDObj();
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

// A title of the list page holding the clips, each told of it.
inline std::shared_ptr<DVDTitleData> titleOn(
    const std::shared_ptr<DVDPageData>& page, const DVDTitleData::MediaList& media)
{
    auto title = std::make_shared<DVDTitleData>();
    title->setSuperPage(page);
    for (const auto& m : media)
        m->flushSuperTitleData(title);
    title->setMediaDataArray(media);
    return title;
}

} // namespace menudisc
