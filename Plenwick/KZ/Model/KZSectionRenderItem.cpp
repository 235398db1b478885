/*
 * Holds the paths of a slideshow's photos and archives them under a single key. itemOf is the
 * filtering way in: it drops files that Qt cannot read before the list is stored. setPhotoPaths
 * and initWithCoder take a list without that check, so a path held here may still fail to load.
 */
#include "KZ/Model/KZSectionRenderItem.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

#include <QImageReader>

PF_REGISTER_CLASS(KZSectionRenderItem)

const pf::KeyTable& KZSectionRenderItem::staticKeyTable()
{
    static const pf::KeyTable table = pf::KeyTableBuilder<KZSectionRenderItem>(Super::staticKeyTable())
                                          .property("photoPaths", &KZSectionRenderItem::photoPaths,
                                              &KZSectionRenderItem::setPhotoPaths)
                                          .build();
    return table;
}

KZSectionRenderItem::KZSectionRenderItem() = default;
KZSectionRenderItem::~KZSectionRenderItem() = default;

std::shared_ptr<KZSectionRenderItem> KZSectionRenderItem::itemOf(const QStringList& photoPaths)
{
    QStringList usable;
    for (const QString& path : photoPaths) {
        QImageReader reader(path);
        // canRead checks for a supported format without decoding the whole picture, so damaged
        // image data can still pass.
        if (reader.canRead())
            usable.append(path);
    }
    if (usable.isEmpty())
        return nullptr;
    auto item = std::make_shared<KZSectionRenderItem>();
    item->setPhotoPaths(std::move(usable));
    return item;
}

PF_LOCKED_GETTER(KZSectionRenderItem, QStringList, photoPaths, m_photoPaths)
PF_LOCKED_SETTER(KZSectionRenderItem, QStringList, setPhotoPaths, m_photoPaths)

float KZSectionRenderItem::duration() const
{
    // The base answer; a subclass with a timeline overrides it.
    return 0;
}

bool KZSectionRenderItem::saveSourceAtPath(const QString&, QString*) const
{
    // There is nothing to write, which counts as success, and the problem text stays untouched.
    return true;
}

void KZSectionRenderItem::loadSourceAtPath(const QString&)
{
}

void KZSectionRenderItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    encodeKeys(coder, {QStringLiteral("photoPaths")});
}

bool KZSectionRenderItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    return decodeKeys(coder, {QStringLiteral("photoPaths")});
}
