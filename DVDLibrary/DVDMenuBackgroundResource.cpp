/*
 * Supplies the picture behind a menu from one of two sources, chosen by the isResource flag. A
 * template background holds a name that is looked up in the shared library at each request, while
 * a user background carries its own pixels. resourceWithPath makes the second kind, and the coder
 * keys cover both.
 */
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include "DVDLibrary/DVDLibraryResource.h"

#include "Core/PictureReader.h"

#include <QBuffer>

PF_REGISTER_CLASS(DVDMenuBackgroundResource)

DVDMenuBackgroundResource::DVDMenuBackgroundResource() = default;
DVDMenuBackgroundResource::~DVDMenuBackgroundResource() = default;

const pf::KeyTable& DVDMenuBackgroundResource::staticKeyTable()
{
    // Built once, on the first call, on top of the parent's table, so inherited keys keep working.
    static const pf::KeyTable table = pf::KeyTableBuilder<DVDMenuBackgroundResource>(Super::staticKeyTable())
                                          .property("path", &DVDMenuBackgroundResource::path, &DVDMenuBackgroundResource::setPath)
                                          .property("image", &DVDMenuBackgroundResource::image, &DVDMenuBackgroundResource::setImage)
                                          .property("isResource", &DVDMenuBackgroundResource::isResource, &DVDMenuBackgroundResource::setIsResource)
                                          .build();
    return table;
}

QStringList DVDMenuBackgroundResource::allCoderKeys() const
{
    return {QStringLiteral("name"), QStringLiteral("path"), QStringLiteral("image"), QStringLiteral("isResource")};
}

std::shared_ptr<DVDMenuBackgroundResource> DVDMenuBackgroundResource::resourceWithPath(const QString& path)
{
    // The reader logs why a file is no picture or too large to take.
    const QImage picture = pf::PictureReader::read(path);
    if (picture.isNull())
        return {};
    // Kept as PNG-decoded pixels, as the archive stores it.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QImage decoded;
    decoded.loadFromData(png, "PNG");
    auto resource = std::make_shared<DVDMenuBackgroundResource>();
    resource->setImage(decoded);
    // Only a record of the origin: with isResource false, backgroundImage() returns the stored
    // pixels, so the file may later vanish.
    resource->setPath(path);
    resource->setIsResource(false);
    return resource;
}

QImage DVDMenuBackgroundResource::backgroundImage() const
{
    // Here m_path serves as a resource name, not as a file to open.
    if (m_isResource)
        return DVDLibraryResource::share()->imageWithName(m_path);
    return m_image;
}
