/*
 * Stores a title's entries, name, button and row view behind a mutex and exposes them by key, with
 * the link up to the list page kept weak.
 */
#include "AppExtention/Convert/DVDTitleData.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/MediaData.h"
#include "View/ListEditView/ListRowViews.h"

#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(DVDTitleData)

const pf::KeyTable& DVDTitleData::staticKeyTable()
{
    // The row view has a key here but is missing from allCoderKeys, so it can be reached by key
    // without being archived.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<DVDTitleData>(Super::staticKeyTable())
              .property("mediaDataArray", &DVDTitleData::mediaDataArray, &DVDTitleData::setMediaDataArray)
              .property("name", &DVDTitleData::name, &DVDTitleData::setName)
              .property("superPage", &DVDTitleData::superPage, &DVDTitleData::setSuperPage)
              .property("menuItem", &DVDTitleData::menuItem, &DVDTitleData::setMenuItem)
              .property("titleDataView", &DVDTitleData::titleDataView, &DVDTitleData::setTitleDataView)
              .build();
    return table;
}

DVDTitleData::DVDTitleData() = default;
DVDTitleData::~DVDTitleData() = default;

QStringList DVDTitleData::allCoderKeys() const
{
    return { QStringLiteral("mediaDataArray"), QStringLiteral("name"), QStringLiteral("superPage"),
        QStringLiteral("menuItem") };
}

// The title owns its button, while the button refers back to its media weakly, so the two do not
// keep each other alive.
PF_LOCKED_PROPERTY(DVDTitleData, DVDTitleData::MediaList, mediaDataArray, setMediaDataArray, m_media)
PF_LOCKED_PROPERTY(DVDTitleData, QString, name, setName, m_name)
PF_LOCKED_PROPERTY(DVDTitleData, std::shared_ptr<DVDPageItem>, menuItem, setMenuItem, m_menuItem)
PF_LOCKED_PROPERTY(DVDTitleData, std::shared_ptr<TitleDataView>, titleDataView, setTitleDataView, m_view)

std::shared_ptr<DVDPageData> DVDTitleData::superPage() const
{
    // Written by hand because the member is weak: the caller gets a strong reference that keeps
    // the page alive while in use, or null once the page is gone or was never set.
    std::lock_guard lock(m_lock);
    return m_superPage.lock();
}

void DVDTitleData::setSuperPage(const std::shared_ptr<DVDPageData>& page)
{
    // Passing null clears the link. Setting it does not extend the page's life, so something else
    // must own the page.
    std::lock_guard lock(m_lock);
    m_superPage = page;
}
