// The root of a project's source list: every imported source and the menu pages of the title
// list. Both lists are replaced by a changed copy on every change, so that observers of a key
// hear one change and readers on other threads always see a whole list.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <memory>
#include <mutex>
#include <vector>

class DVDPageData;
class SectionDataResource;

class DataResource : public CodingBase {
    PF_OBJECT(DataResource, CodingBase)

public:
    using SectionList = std::vector<std::shared_ptr<SectionDataResource>>;
    using PageList = std::vector<std::shared_ptr<DVDPageData>>;

    DataResource();
    ~DataResource() override;

    SectionList sectionDataResourceArray() const;
    void setSectionDataResourceArray(SectionList array);
    PageList dvdPageArray() const;
    void setDvdPageArray(PageList array);

    void addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource);
    // Reassigns the list even when the resource is not in it.
    void removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource);
    void addDvdPageToArray(const std::shared_ptr<DVDPageData>& page);
    void removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page);

    QStringList allCoderKeys() const override;

private:
    // Sets a list, announcing the change of its key.
    template <class List> void replaceList(const QString& key, List& member, List list);
    // Sets, through the setter, the list the change makes of a copy of it.
    template <class List, class Change>
    void changeList(void (DataResource::*setter)(List), const List& member, Change&& change);

    // Serialises read-modify-write of the lists; the setters announce outside it.
    mutable std::recursive_mutex m_lock;
    SectionList m_sections;
    PageList m_pages;
};
