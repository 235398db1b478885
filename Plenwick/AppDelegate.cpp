#include "AppDelegate.h"

#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"

#include "DVDLibrary/DVDLibraryResource.h"

namespace {
std::mutex g_sharedLock;
std::shared_ptr<AppDelegate> g_shared;
} // namespace

AppDelegate::AppDelegate() = default;
AppDelegate::~AppDelegate() = default;

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    std::lock_guard lock(g_sharedLock);
    return g_shared;
}

void AppDelegate::setShared(std::shared_ptr<AppDelegate> delegate)
{
    std::shared_ptr<AppDelegate> old;
    std::lock_guard lock(g_sharedLock);
    old = std::exchange(g_shared, std::move(delegate));
}

std::shared_ptr<DVDLibraryResource> AppDelegate::dvdLibSource() const
{
    return DVDLibraryResource::share();
}

std::shared_ptr<DVDResource> AppDelegate::dvd() const
{
    std::lock_guard lock(m_lock);
    return m_dvd;
}

void AppDelegate::setDvd(std::shared_ptr<DVDResource> dvd)
{
    willChangeValueForKey(QStringLiteral("dvd"));
    {
        std::lock_guard lock(m_lock);
        m_dvd = std::move(dvd);
    }
    didChangeValueForKey(QStringLiteral("dvd"));
}

std::shared_ptr<DataResource> AppDelegate::dateResource() const
{
    std::lock_guard lock(m_lock);
    return m_dateResource;
}

void AppDelegate::setDateResource(std::shared_ptr<DataResource> resource)
{
    willChangeValueForKey(QStringLiteral("dateResource"));
    {
        std::lock_guard lock(m_lock);
        m_dateResource = std::move(resource);
    }
    didChangeValueForKey(QStringLiteral("dateResource"));
}

void AppDelegate::addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource)
{
    if (auto data = dateResource())
        data->addSectionDataResourceToArray(resource);
}

void AppDelegate::removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource)
{
    if (auto data = dateResource())
        data->removeSectionDataResourceFromArray(resource);
}

void AppDelegate::addDvdPageToArray(const std::shared_ptr<DVDPageData>& page)
{
    if (auto data = dateResource())
        data->addDvdPageToArray(page);
}

void AppDelegate::removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page)
{
    if (auto data = dateResource())
        data->removeDvdPageFromArray(page);
}

void AppDelegate::b_initMenuDrawerInDvd()
{
    auto disc = dvd();
    if (!disc)
        return;
    for (const auto& page : disc->pageArray()) {
        if (!page || page->menu_drawer())
            continue;
        page->setUse_menu_drawer(false);
        page->setMenu_drawer(BackgroundRenderData::defaultMenuDrawer());
    }
}
