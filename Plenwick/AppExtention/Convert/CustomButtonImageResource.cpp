#include "AppExtention/Convert/CustomButtonImageResource.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "ControllerFunction.h"

#include "Core/LockedProperty.h"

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
    return source ? ControllerFunction::getNSImageFromPath(source->path()) : QImage();
}

bool CustomButtonImageResource::isEqualToResource(const pf::ObjectRef& other) const
{
    return other.get() == this;
}

QStringList CustomButtonImageResource::allCoderKeys() const
{
    return { QStringLiteral("fileSource"), QStringLiteral("type") };
}
