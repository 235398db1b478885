#include "Core/PropertyList.h"

#include <QFile>
#include <QLoggingCategory>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>

Q_LOGGING_CATEGORY(lcPropertyList, "plenwick.propertylist")

namespace pf {

namespace {

constexpr int kMaxDepth = 64;

// libplist hands out strings and iterators allocated with malloc.
struct MallocFree {
    void operator()(void* p) const { std::free(p); }
};
using MallocText = std::unique_ptr<char, MallocFree>;

Value valueFrom(plist_t node, int depth)
{
    if (!node || depth > kMaxDepth)
        return {};
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return Value(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Negative integers come back as their two's complement.
        return Value::integer(int64_t(u));
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return Value(d);
    }
    case PLIST_STRING: {
        char* raw = nullptr;
        plist_get_string_val(node, &raw);
        const MallocText text(raw);
        return Value(QString::fromUtf8(text ? text.get() : ""));
    }
    case PLIST_DATA: {
        char* raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        const MallocText bytes(raw);
        if (!bytes || length > uint64_t(std::numeric_limits<qsizetype>::max()))
            return Value(QByteArray());
        return Value(QByteArray(bytes.get(), qsizetype(length)));
    }
    case PLIST_ARRAY: {
        ValueArray array;
        const uint32_t n = plist_array_get_size(node);
        array.reserve(n);
        for (uint32_t i = 0; i < n; ++i)
            array.push_back(valueFrom(plist_array_get_item(node, i), depth + 1));
        return Value(std::move(array));
    }
    case PLIST_DICT: {
        ValueDictionary dict;
        plist_dict_iter rawIterator = nullptr;
        plist_dict_new_iter(node, &rawIterator);
        const std::unique_ptr<void, MallocFree> iterator(rawIterator);
        for (;;) {
            char* rawKey = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, rawIterator, &rawKey, &value);
            const MallocText key(rawKey);
            if (!key)
                break;
            dict[QString::fromUtf8(key.get())] = valueFrom(value, depth + 1);
        }
        return Value(std::move(dict));
    }
    default:
        return {};
    }
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

void PlistTreeFree::operator()(void* node) const
{
    if (node)
        plist_free(static_cast<plist_t>(node));
}

Value valueFromPlistNode(void* node)
{
    return valueFrom(static_cast<plist_t>(node), 0);
}

Value propertyListFromData(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("no property list: the data is empty"));
        return {};
    }
    if (data.size() > qsizetype(std::numeric_limits<uint32_t>::max())) {
        setError(error, QStringLiteral("no property list: the data is too large"));
        return {};
    }
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &raw);
    const PlistTree root(raw);
    if (!root) {
        setError(error, QStringLiteral("no property list: neither XML nor binary"));
        return {};
    }
    return valueFromPlistNode(root.get());
}

Value readPropertyList(const QString& path, QString* error)
{
    QString reason;
    Value value;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = QStringLiteral("%1: cannot read: %2").arg(path, file.errorString());
    } else {
        value = propertyListFromData(file.readAll(), &reason);
        if (!reason.isEmpty())
            reason = QStringLiteral("%1: %2").arg(path, reason);
    }
    if (!reason.isEmpty()) {
        qCWarning(lcPropertyList).noquote() << reason;
        setError(error, reason);
    }
    return value;
}

ValueDictionary readPropertyListDictionary(const QString& path, bool* ok)
{
    QString error;
    const Value value = readPropertyList(path, &error);
    bool isDictionary = false;
    ValueDictionary dict = value.isNil() ? ValueDictionary() : value.toDictionary(&isDictionary);
    if (error.isEmpty() && !isDictionary)
        qCWarning(lcPropertyList).noquote() << path << "holds no dictionary";
    if (ok)
        *ok = isDictionary;
    return isDictionary ? dict : ValueDictionary();
}

} // namespace pf
