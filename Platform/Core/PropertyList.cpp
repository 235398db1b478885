/*
 * Parses XML or binary property lists with libplist and converts the node tree into Values. The
 * data is checked before libplist sees it, then parsed into an owning PlistTree and copied out
 * recursively, so the Values outlive the tree. Failures come back as nil with a reason in the
 * optional error text; the functions that take a path also log them.
 */
#include "Core/PropertyList.h"

#include <QFile>
#include <QLoggingCategory>

#include <plist/plist.h>

#include <cstdlib>
#include <limits>

Q_LOGGING_CATEGORY(lcPropertyList, "plenwick.propertylist")

namespace pf {

namespace {

// Bounds the recursion of valueFrom(). The root is at depth 0, so a node 64 levels below it is
// still converted and one at 65 becomes nil while its siblings are kept.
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
        // A node without bytes gives empty data, not nil, so the value keeps its type.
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
            // The key is a copy to be freed each time round, while the value still belongs to the
            // tree. A key left null marks the end.
            plist_dict_next_item(node, rawIterator, &rawKey, &value);
            const MallocText key(rawKey);
            if (!key)
                break;
            // Assigning through the index means that a key occurring twice keeps its later value.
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

uint64_t bigEndian(const char* bytes, int size)
{
    uint64_t value = 0;
    // Each step makes room for one more byte: 01 2C gives 1, then 1 * 256 + 44 = 300.
    for (int i = 0; i < size; ++i)
        value = (value << 8) | uint8_t(bytes[i]);
    return value;
}

// Whether a UTF-16 string or key of a binary list holds a NUL character (libplist cuts ASCII
// ones at it). The offset table is walked as far as it is sound; what is not sound libplist
// refuses by itself.
bool binaryHoldsNul(const QByteArray& data)
{
    const qsizetype size = data.size();
    // Eight bytes of header and 32 of trailer are the least a binary list has; with fewer, the
    // trailer read below would start outside the data or overlap the header.
    if (size < 8 + 32)
        return false;
    const char* trailer = data.constData() + size - 32;
    const int offsetSize = uint8_t(trailer[6]);
    const uint64_t count = bigEndian(trailer + 8, 8);
    const uint64_t table = bigEndian(trailer + 24, 8);
    // Dividing the room left avoids the overflow that count * offsetSize could have. With 1000
    // bytes, a table at 900 and 2-byte offsets, up to 50 entries pass, which keeps each read in
    // the loop inside the data.
    if (offsetSize < 1 || offsetSize > 8 || table >= uint64_t(size) || count > (uint64_t(size) - table) / uint64_t(offsetSize))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t at = bigEndian(data.constData() + table + i * uint64_t(offsetSize), offsetSize);
        // One unsound entry is passed over rather than ending the walk, so the strings after it
        // are still looked at.
        if (at >= uint64_t(size))
            continue;
        const uint8_t marker = uint8_t(data[qsizetype(at)]);
        // Dictionary keys are strings too.
        if ((marker >> 4) != 0x6)
            continue;
        uint64_t length = marker & 0xf;
        uint64_t start = at + 1;
        if (length == 0xf) {
            // A nibble of 15 means that the length follows as an integer object, whose marker has
            // 1 in its high nibble and the logarithm of its width in the low one: 11 announces 2
            // bytes.
            if (start >= uint64_t(size) || (uint8_t(data[qsizetype(start)]) >> 4) != 0x1)
                continue;
            const int lengthSize = 1 << (uint8_t(data[qsizetype(start)]) & 0xf);
            if (lengthSize > 8 || start + 1 + uint64_t(lengthSize) > uint64_t(size))
                continue;
            length = bigEndian(data.constData() + start + 1, lengthSize);
            start += 1 + uint64_t(lengthSize);
        }
        // The length counts UTF-16 units of two bytes, so the room left is halved instead of
        // doubling a length that might overflow.
        if (start > uint64_t(size) || length > (uint64_t(size) - start) / 2)
            continue;
        for (uint64_t c = 0; c < length; ++c) {
            const char* character = data.constData() + start + 2 * c;
            // Both bytes must be zero: a plain A is stored as 00 41, so a single zero byte is
            // ordinary.
            if (character[0] == 0 && character[1] == 0)
                return true;
        }
    }
    return false;
}

} // namespace

PlistTree plistTreeFromData(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("no property list: the data is empty"));
        return {};
    }
    // plist_from_memory() takes a 32-bit length, and the cast below would silently cut a larger
    // one.
    if (data.size() > qsizetype(std::numeric_limits<uint32_t>::max())) {
        setError(error, QStringLiteral("no property list: the data is too large"));
        return {};
    }
    // libplist ends the process when it is asked for a string or key holding a NUL (XML allows
    // none at all).
    if (data.startsWith("bplist") ? binaryHoldsNul(data) : data.contains('\0')) {
        setError(error, QStringLiteral("no property list: a string holds a NUL character"));
        return {};
    }
    // Stays null when parsing fails, which is how the failure is noticed below.
    plist_t raw = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &raw);
    PlistTree root(raw);
    if (!root)
        setError(error, QStringLiteral("no property list: neither XML nor binary"));
    return root;
}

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
    const PlistTree root = plistTreeFromData(data, error);
    return root ? valueFromPlistNode(root.get()) : Value();
}

Value readPropertyList(const QString& path, QString* error)
{
    // The reason is gathered locally so that it is logged even when the caller passes no error
    // text. That text is written only on failure and otherwise keeps what it held.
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
    // A failed read has already been logged by readPropertyList(), so this speaks up only for a
    // list that was read but has something else at its root.
    if (error.isEmpty() && !isDictionary)
        qCWarning(lcPropertyList).noquote() << path << "holds no dictionary";
    if (ok)
        *ok = isDictionary;
    return isDictionary ? dict : ValueDictionary();
}

} // namespace pf
