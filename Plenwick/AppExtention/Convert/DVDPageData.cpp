/*
 * Gives one entry of the disc-structure list its properties by key, each read and written under
 * the entry's lock, and names the three that are archived.
 */
#include "AppExtention/Convert/DVDPageData.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "View/ListEditView/ListRowViews.h"

#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(DVDPageData)

const pf::KeyTable& DVDPageData::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<DVDPageData>(Super::staticKeyTable())
              .property("titleDataArray", &DVDPageData::titleDataArray, &DVDPageData::setTitleDataArray)
              .property("name", &DVDPageData::name, &DVDPageData::setName)
              .property("menuPage", &DVDPageData::menuPage, &DVDPageData::setMenuPage)
              .property("dvdPageView", &DVDPageData::dvdPageView, &DVDPageData::setDvdPageView)
              .build();
    return table;
}

DVDPageData::DVDPageData() = default;

// The row is reset only when it reports no page; a row that already shows another page is left
// alone.
DVDPageData::~DVDPageData()
{
    // The row may outlive us in the list's widgets; it must not keep pointing here.
    if (m_view && !m_view->page())
        m_view->setPage(nullptr);
}

QStringList DVDPageData::allCoderKeys() const
{
    // dvdPageView is in the key table but left out here, since a list widget has no place in an
    // archive. A new archived property needs both its name here and an entry in staticKeyTable().
    return { QStringLiteral("titleDataArray"), QStringLiteral("name"), QStringLiteral("menuPage") };
}

PF_LOCKED_PROPERTY(DVDPageData, DVDPageData::TitleList, titleDataArray, setTitleDataArray, m_titles)
PF_LOCKED_PROPERTY(DVDPageData, QString, name, setName, m_name)
PF_LOCKED_PROPERTY(DVDPageData, std::shared_ptr<DVDPage>, menuPage, setMenuPage, m_menuPage)
PF_LOCKED_PROPERTY(DVDPageData, std::shared_ptr<DVDPageDataView>, dvdPageView, setDvdPageView, m_view)
