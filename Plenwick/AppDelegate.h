// The application's delegate: owns the open project's two roots (the source list and the disc
// settings) and reaches the template library. Views and model objects find it through
// ControllerFunction::appDelegate().
//
// The roots are replaced when a project is opened or created, possibly from a background
// thread (loading runs on one), so they are read and written under a lock.
#pragma once

#include "Core/Object.h"

#include <memory>
#include <mutex>

class DataResource;
class DVDLibraryResource;
class DVDPageData;
class DVDResource;
class SectionDataResource;

class AppDelegate : public pf::Object {
    PF_OBJECT_NO_KEYS(AppDelegate, pf::Object)

public:
    AppDelegate();
    ~AppDelegate() override;

    // The delegate the application runs with; nil until one is installed.
    static std::shared_ptr<AppDelegate> shared();
    static void setShared(std::shared_ptr<AppDelegate> delegate);

    std::shared_ptr<DVDLibraryResource> dvdLibSource() const;

    std::shared_ptr<DVDResource> dvd() const;
    void setDvd(std::shared_ptr<DVDResource> dvd);
    std::shared_ptr<DataResource> dateResource() const;
    void setDateResource(std::shared_ptr<DataResource> resource);

    // Forwarded to the source list; nothing without one.
    void addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource);
    void removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource);
    void addDvdPageToArray(const std::shared_ptr<DVDPageData>& page);
    void removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page);

    // Gives every page of the disc that has no background slideshow the default one, not in use.
    void b_initMenuDrawerInDvd();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<DVDResource> m_dvd;
    std::shared_ptr<DataResource> m_dateResource;
};
