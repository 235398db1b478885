#include "AppExtention/Convert/DataResource.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/SectionDataResource.h"

#include "Core/LockedProperty.h"

#include <algorithm>

PF_REGISTER_CLASS(DataResource)

const pf::KeyTable& DataResource::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DataResource>(Super::staticKeyTable())
                                          .property("sectionDataResourceArray", &DataResource::sectionDataResourceArray,
                                              &DataResource::setSectionDataResourceArray)
                                          .property("dvdPageArray", &DataResource::dvdPageArray,
                                              &DataResource::setDvdPageArray)
                                          .build();
    return table;
}

DataResource::DataResource() = default;
DataResource::~DataResource() = default;

PF_LOCKED_GETTER(DataResource, DataResource::SectionList, sectionDataResourceArray, m_sections)

void DataResource::setSectionDataResourceArray(SectionList array)
{
    const QString key = QStringLiteral("sectionDataResourceArray");
    willChangeValueForKey(key);
    {
        std::lock_guard lock(m_lock);
        m_sections = std::move(array);
    }
    didChangeValueForKey(key);
}

PF_LOCKED_GETTER(DataResource, DataResource::PageList, dvdPageArray, m_pages)

void DataResource::setDvdPageArray(PageList array)
{
    const QString key = QStringLiteral("dvdPageArray");
    willChangeValueForKey(key);
    {
        std::lock_guard lock(m_lock);
        m_pages = std::move(array);
    }
    didChangeValueForKey(key);
}

namespace {
template <class List, class Item>
List without(List list, const Item& item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
    return list;
}
} // namespace

// Each change takes the lock for the whole copy-change-assign, so that two imports finishing
// at once on different threads both land.
void DataResource::addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource)
{
    std::lock_guard lock(m_lock);
    SectionList copy = m_sections;
    copy.push_back(resource);
    setSectionDataResourceArray(std::move(copy));
}

void DataResource::removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource)
{
    std::lock_guard lock(m_lock);
    setSectionDataResourceArray(without(m_sections, resource));
}

void DataResource::addDvdPageToArray(const std::shared_ptr<DVDPageData>& page)
{
    std::lock_guard lock(m_lock);
    PageList copy = m_pages;
    copy.push_back(page);
    setDvdPageArray(std::move(copy));
}

void DataResource::removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page)
{
    std::lock_guard lock(m_lock);
    setDvdPageArray(without(m_pages, page));
}

QStringList DataResource::allCoderKeys() const
{
    return {QStringLiteral("sectionDataResourceArray"), QStringLiteral("dvdPageArray")};
}
