/*
 * Looks up keys through a chain of tables linked by parent pointers, and finds or logs empty
 * entries in lists.
 */
#include "Core/KeyTable.h"

#include "Core/Log.h"

namespace pf {

void logDroppedHoles(const QString& owner, const QString& key, size_t count)
{
    qCWarning(lcArchive).noquote() << owner << "left" << count << "empty entries out of its list" << key;
}

qsizetype firstEmptyEntry(const Value& list)
{
    bool ok = false;
    const ValueArray& a = list.toArray(&ok);
    if (!ok)
        return -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].isNil())
            return qsizetype(i);
    }
    return -1;
}

const KeyAccessor* KeyTable::find(const QString& key) const
{
    // The nearest table wins, so a class can replace an inherited key. Parents are held by plain
    // pointer and must outlive this table.
    for (const KeyTable* t = this; t; t = t->m_parent) {
        auto it = t->m_accessors.constFind(key);
        if (it != t->m_accessors.constEnd())
            return &it.value();
    }
    return nullptr;
}

QStringList KeyTable::keys() const
{
    QStringList all = m_parent ? m_parent->keys() : QStringList();
    // A replaced key is listed once, at its parent's position.
    for (const QString& k : m_order)
        if (!all.contains(k))
            all.append(k);
    return all;
}

void KeyTable::add(const QString& key, KeyAccessor accessor)
{
    // Adding a key again replaces its accessor but keeps its place in the order.
    if (!m_accessors.contains(key))
        m_order.append(key);
    m_accessors.insert(key, std::move(accessor));
}

} // namespace pf
