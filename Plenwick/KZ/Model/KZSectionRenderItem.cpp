#include "KZ/Model/KZSectionRenderItem.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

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
        if (reader.canRead())
            usable.append(path);
    }
    if (usable.isEmpty())
        return nullptr;
    auto item = std::make_shared<KZSectionRenderItem>();
    item->setPhotoPaths(std::move(usable));
    return item;
}

QStringList KZSectionRenderItem::photoPaths() const
{
    std::lock_guard lock(m_lock);
    return m_photoPaths;
}

void KZSectionRenderItem::setPhotoPaths(QStringList paths)
{
    std::lock_guard lock(m_lock);
    m_photoPaths = std::move(paths);
}

float KZSectionRenderItem::duration() const
{
    return 0;
}

bool KZSectionRenderItem::saveSourceAtPath(const QString&, QString*) const
{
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
