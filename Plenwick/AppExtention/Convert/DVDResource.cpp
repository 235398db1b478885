#include "AppExtention/Convert/DVDResource.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/TQMovie.h"

PF_REGISTER_CLASS(DVDResource)

const pf::KeyTable& DVDResource::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDResource>(Super::staticKeyTable())
                                          .property("pageArray", &DVDResource::pageArray, &DVDResource::setPageArray)
                                          .property("aspectType", &DVDResource::aspectType, &DVDResource::setAspectType)
                                          .build();
    return table;
}

DVDResource::DVDResource() = default;
DVDResource::~DVDResource() = default;

QSizeF DVDResource::dvdVideoSize() const
{
    return aspectType() == 0 ? QSizeF(640, 480) : QSizeF(854, 480);
}

void DVDResource::changeVideoOutputSizeWithTQMovie(const std::shared_ptr<TQMovie>& movie) const
{
    if (movie)
        movie->setVideoOutputSize(dvdVideoSize());
}

DVDResource::PageList DVDResource::pageArray() const
{
    std::lock_guard lock(m_lock);
    return m_pageArray;
}

void DVDResource::setPageArray(PageList pages)
{
    std::lock_guard lock(m_lock);
    m_pageArray = std::move(pages);
}

DVDResource::ButtonList DVDResource::customButtonImageResourceArray() const
{
    std::lock_guard lock(m_lock);
    return m_customButtons;
}

void DVDResource::setCustomButtonImageResourceArray(ButtonList buttons)
{
    std::lock_guard lock(m_lock);
    m_customButtons = std::move(buttons);
}

int64_t DVDResource::aspectType() const
{
    std::lock_guard lock(m_lock);
    return m_aspectType;
}

void DVDResource::setAspectType(int64_t type)
{
    std::lock_guard lock(m_lock);
    m_aspectType = type;
}

QStringList DVDResource::allCoderKeys() const
{
    return {QStringLiteral("pageArray"), QStringLiteral("aspectType")};
}
