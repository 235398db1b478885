#include "AppExtention/Convert/DVDTitleData.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/MediaData.h"
#include "View/ListEditView/ListRowViews.h"

PF_REGISTER_CLASS(DVDTitleData)

const pf::KeyTable& DVDTitleData::staticKeyTable()
{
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

#define TITLE_DATA_PROPERTY(type, getter, setter, member)                                                              \
    type DVDTitleData::getter() const                                                                                  \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        return member;                                                                                                 \
    }                                                                                                                  \
    void DVDTitleData::setter(type value)                                                                              \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        member = std::move(value);                                                                                     \
    }

TITLE_DATA_PROPERTY(DVDTitleData::MediaList, mediaDataArray, setMediaDataArray, m_media)
TITLE_DATA_PROPERTY(QString, name, setName, m_name)
TITLE_DATA_PROPERTY(std::shared_ptr<DVDPageItem>, menuItem, setMenuItem, m_menuItem)
TITLE_DATA_PROPERTY(std::shared_ptr<TitleDataView>, titleDataView, setTitleDataView, m_view)

std::shared_ptr<DVDPageData> DVDTitleData::superPage() const
{
    std::lock_guard lock(m_lock);
    return m_superPage.lock();
}

void DVDTitleData::setSuperPage(const std::shared_ptr<DVDPageData>& page)
{
    std::lock_guard lock(m_lock);
    m_superPage = page;
}
