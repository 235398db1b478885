/*
 * Supplies a button picture from a user's file, with a name derived from its type instead of a
 * stored one. A call for the picture reads the file's bytes and compares them with those of the
 * last read, so an unchanged file costs a read but no decoding. The type and the cached picture
 * share one mutex, which is not held while the file is read or decoded.
 */
#include "AppExtention/Convert/CustomButtonImageResource.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "ControllerFunction.h"

#include "Core/LockedProperty.h"

#include <QFile>

PF_REGISTER_CLASS(CustomButtonImageResource)

const pf::KeyTable& CustomButtonImageResource::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<CustomButtonImageResource>(Super::staticKeyTable())
              .property("fileSource", &CustomButtonImageResource::fileSource, &CustomButtonImageResource::setFileSource)
              .property("type", &CustomButtonImageResource::type, &CustomButtonImageResource::setType)
              .build();
    return table;
}

CustomButtonImageResource::CustomButtonImageResource() = default;
CustomButtonImageResource::~CustomButtonImageResource() = default;

std::shared_ptr<CustomButtonImageResource> CustomButtonImageResource::createCustomButtonResourceWithPath(
    const QString& path)
{
    auto resource = std::make_shared<CustomButtonImageResource>();
    resource->setFileSource(DVDFileSource::sourceWithPath(path));
    return resource;
}

PF_LOCKED_GETTER(CustomButtonImageResource, std::shared_ptr<DVDFileSource>, fileSource, m_fileSource)
PF_LOCKED_SETTER(CustomButtonImageResource, std::shared_ptr<DVDFileSource>, setFileSource, m_fileSource)

int64_t CustomButtonImageResource::type() const
{
    std::lock_guard lock(m_lock);
    return m_type;
}

void CustomButtonImageResource::setType(int64_t type)
{
    std::lock_guard lock(m_lock);
    m_type = type;
}

QString CustomButtonImageResource::name() const
{
    // type() takes m_lock itself, so this must not be called with the lock held. A new resource
    // has type 0 and counts as "next" until its type is set.
    switch (type()) {
    case 1:
        return QStringLiteral("12-pre");
    case 2:
        return QStringLiteral("12-play");
    default:
        return QStringLiteral("12-next");
    }
}

QImage CustomButtonImageResource::image() const
{
    auto source = fileSource();
    if (!source)
        return {};
    // Menus ask for the picture on every frame they render: the file is read each time, as
    // the user may change it, but decoded again only when its bytes differ.
    const QString path = source->path();
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    {
        // Path and bytes must both match. Empty bytes mean a failed read and never match, so a
        // file that becomes readable again is picked up at the next call.
        std::lock_guard lock(m_lock);
        if (!bytes.isEmpty() && m_cachedPath == path && m_cachedBytes == bytes)
            return m_cachedImage;
    }
    const QImage picture = bytes.isEmpty() ? QImage() : ControllerFunction::getNSImageFromPath(path);
    // Two threads may both have decoded by now; the later one simply replaces the entry. A null
    // picture from unreadable content is kept too, until the bytes change.
    std::lock_guard lock(m_lock);
    m_cachedPath = path;
    m_cachedBytes = bytes;
    m_cachedImage = picture;
    return picture;
}

bool CustomButtonImageResource::isEqualToResource(const pf::ObjectRef& other) const
{
    return other.get() == this;
}

QStringList CustomButtonImageResource::allCoderKeys() const
{
    return { QStringLiteral("fileSource"), QStringLiteral("type") };
}
