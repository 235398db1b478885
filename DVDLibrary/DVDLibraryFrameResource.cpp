/*
 * Holds the relative paths of a frame picture and its mask, and reads each picture through the
 * shared library when it is first asked for. The setters and the image getters take the same
 * mutex, so a new path and its emptied cache change together.
 */
#include "DVDLibrary/DVDLibraryFrameResource.h"

#include "DVDLibrary/DVDLibraryResource.h"

PF_REGISTER_CLASS(DVDLibraryFrameResource)

DVDLibraryFrameResource::DVDLibraryFrameResource() = default;
DVDLibraryFrameResource::~DVDLibraryFrameResource() = default;

const pf::KeyTable& DVDLibraryFrameResource::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDLibraryFrameResource>(Super::staticKeyTable())
                                          .property("frame", &DVDLibraryFrameResource::frame, &DVDLibraryFrameResource::setFrame)
                                          .property("mask", &DVDLibraryFrameResource::mask, &DVDLibraryFrameResource::setMask)
                                          .build();
    return table;
}

QStringList DVDLibraryFrameResource::allCoderKeys() const
{
    return {QStringLiteral("name"), QStringLiteral("frame"), QStringLiteral("mask")};
}

void DVDLibraryFrameResource::setFrame(const QString& frame)
{
    std::lock_guard lock(m_cacheMutex);
    m_frame = frame;
    // A null image marks the cache as unread, so the next frameImage() loads the new path.
    m_frameImageCache = QImage();
}

void DVDLibraryFrameResource::setMask(const QString& mask)
{
    std::lock_guard lock(m_cacheMutex);
    m_mask = mask;
    m_maskImageCache = QImage();
}

QImage DVDLibraryFrameResource::frameImage() const
{
    std::lock_guard lock(m_cacheMutex);
    // A failed read leaves the cache null, so the next call tries the file again. The lock is held
    // during the read; a second thread waits and then gets the cached picture.
    if (m_frameImageCache.isNull())
        m_frameImageCache = DVDLibraryResource::share()->imageWithName(m_frame);
    return m_frameImageCache;
}

QImage DVDLibraryFrameResource::maskImage() const
{
    std::lock_guard lock(m_cacheMutex);
    if (m_maskImageCache.isNull())
        m_maskImageCache = DVDLibraryResource::share()->imageWithName(m_mask);
    return m_maskImageCache;
}

bool DVDLibraryFrameResource::isEqualToResource(const pf::ObjectRef& other) const
{
    auto frame = std::dynamic_pointer_cast<DVDLibraryFrameResource>(other);
    return frame && frame->frame() == m_frame && frame->mask() == m_mask;
}
