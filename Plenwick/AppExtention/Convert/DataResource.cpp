/*
 * Publishes two observable lists, and funnels their changes through one pair of templates. An add
 * or remove copies the current list, edits the copy and hands it to the public setter, which swaps
 * it in between the two change announcements. Code that altered a member directly would skip the
 * observers.
 */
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

template <class List> void DataResource::replaceList(const QString& key, List& member, List list)
{
    // Must come before the assignment, while the getter still gives the old list; the matching
    // call below follows it, when the getter gives the new one.
    willChangeValueForKey(key);
    {
        std::lock_guard lock(m_lock);
        member = std::move(list);
    }
    didChangeValueForKey(key);
}

// The lock is held for the whole copy-change-assign, so that two imports finishing at once on
// different threads both land.
template <class List, class Change>
void DataResource::changeList(void (DataResource::*setter)(List), const List& member, Change&& change)
{
    // The setter locks again in replaceList on this same thread, which is why the mutex has to be
    // recursive. On this path the announcements are made with the outer lock still held.
    std::lock_guard lock(m_lock);
    List copy = member;
    change(copy);
    (this->*setter)(std::move(copy));
}

// Just the getters come from the macro; the setters are written out because they have to announce.
PF_LOCKED_GETTER(DataResource, DataResource::SectionList, sectionDataResourceArray, m_sections)

void DataResource::setSectionDataResourceArray(SectionList array)
{
    replaceList(QStringLiteral("sectionDataResourceArray"), m_sections, std::move(array));
}

PF_LOCKED_GETTER(DataResource, DataResource::PageList, dvdPageArray, m_pages)

void DataResource::setDvdPageArray(PageList array)
{
    replaceList(QStringLiteral("dvdPageArray"), m_pages, std::move(array));
}

// Nothing checks for duplicates, so adding a resource twice lists it twice.
void DataResource::addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource)
{
    changeList(
        &DataResource::setSectionDataResourceArray, m_sections, [&](SectionList& list) { list.push_back(resource); });
}

void DataResource::removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource)
{
    // Compares pointers, not contents, and removes each match: taking a from [a, b, a] leaves [b].
    changeList(
        &DataResource::setSectionDataResourceArray, m_sections, [&](SectionList& list) { std::erase(list, resource); });
}

void DataResource::addDvdPageToArray(const std::shared_ptr<DVDPageData>& page)
{
    changeList(&DataResource::setDvdPageArray, m_pages, [&](PageList& list) { list.push_back(page); });
}

void DataResource::removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page)
{
    // Observers are told of a change even if the page was not in the list.
    changeList(&DataResource::setDvdPageArray, m_pages, [&](PageList& list) { std::erase(list, page); });
}

QStringList DataResource::allCoderKeys() const
{
    return {QStringLiteral("sectionDataResourceArray"), QStringLiteral("dvdPageArray")};
}
