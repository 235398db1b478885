/*
 * Describes a template button by name and relative path. The key table adds the path to the
 * inherited keys, and image() asks the shared library for the file at that path.
 */
#include "DVDLibrary/DVDLibraryButtonResource.h"

#include "DVDLibrary/DVDLibraryResource.h"

PF_REGISTER_CLASS(DVDLibraryButtonResource)

DVDLibraryButtonResource::DVDLibraryButtonResource() = default;
DVDLibraryButtonResource::~DVDLibraryButtonResource() = default;

const pf::KeyTable& DVDLibraryButtonResource::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDLibraryButtonResource>(Super::staticKeyTable())
                                          .property("path", &DVDLibraryButtonResource::path, &DVDLibraryButtonResource::setPath)
                                          .build();
    return table;
}

QStringList DVDLibraryButtonResource::allCoderKeys() const
{
    return {QStringLiteral("name"), QStringLiteral("path")};
}

QImage DVDLibraryButtonResource::image() const
{
    return DVDLibraryResource::share()->imageWithName(m_path);
}

// Both path and name must match. A null reference or an object of another class casts to null and
// so compares unequal.
bool DVDLibraryButtonResource::isEqualToResource(const pf::ObjectRef& other) const
{
    auto button = std::dynamic_pointer_cast<DVDLibraryButtonResource>(other);
    return button && button->path() == m_path && button->name() == name();
}
