// What a keyed archive holds, read back as a plain property list: the class chain stored for a
// class name and the keys of every object entry.
#pragma once

#include "Core/PropertyList.h"

#include <QStringList>

#include <vector>

namespace archivelayout {

struct ArchiveLayout {
    QStringList classChain;
    // The keys of each object entry but its class reference, sorted.
    std::vector<QStringList> objectKeys;

    // The entries holding the key.
    std::vector<QStringList> entriesWith(const QString& key) const
    {
        std::vector<QStringList> entries;
        for (const QStringList& keys : objectKeys) {
            if (keys.contains(key))
                entries.push_back(keys);
        }
        return entries;
    }
};

inline ArchiveLayout layoutOf(const QByteArray& archive, const QString& className)
{
    ArchiveLayout layout;
    const pf::Value root = pf::propertyListFromData(archive);
    const pf::ValueDictionary& top = root.toDictionary();
    const auto objects = top.find(QStringLiteral("$objects"));
    if (objects == top.end())
        return layout;
    for (const pf::Value& entry : objects->second.toArray()) {
        if (entry.kind() != pf::Value::Kind::Dictionary)
            continue;
        const pf::ValueDictionary& dict = entry.toDictionary();
        if (dict.count(QStringLiteral("$classname"))) {
            if (dict.at(QStringLiteral("$classname")).toString() == className) {
                for (const pf::Value& name : dict.at(QStringLiteral("$classes")).toArray())
                    layout.classChain.append(name.toString());
            }
            continue;
        }
        QStringList keys;
        for (const auto& [key, value] : dict) {
            if (key != QStringLiteral("$class"))
                keys.append(key);
        }
        keys.sort();
        layout.objectKeys.push_back(keys);
    }
    return layout;
}

} // namespace archivelayout
