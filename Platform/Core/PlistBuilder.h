#pragma once

// A property list built in one flat store and written as "bplist00" by our own writer: a
// project's archive holds tens of thousands of small objects, and building them as a libplist
// tree and writing that took most of a save. Equal scalars are stored once; strings, numbers
// and references are interned as they are made. The XML form goes through libplist.

#include <QByteArray>
#include <QHash>

#include <cstdint>
#include <string_view>
#include <vector>

namespace pf {

class PlistBuilder {
public:
    using Ref = uint32_t;

    Ref boolean(bool value);
    Ref integer(int64_t value);
    Ref unsignedInteger(uint64_t value);
    Ref real(double value);
    // UTF-8 text.
    Ref string(const QByteArray& utf8);
    Ref string(std::string_view utf8) { return string(QByteArray::fromRawData(utf8.data(), qsizetype(utf8.size()))); }
    Ref string(const char* utf8) { return string(std::string_view(utf8)); }
    Ref data(const QByteArray& bytes);
    Ref uid(uint64_t value);
    Ref array();
    Ref dictionary();

    void append(Ref array, Ref item);
    // A key set again replaces its value, keeping its place.
    void set(Ref dictionary, std::string_view key, Ref value);
    void set(Ref dictionary, const QByteArray& key, Ref value);
    void set(Ref dictionary, const char* key, Ref value) { set(dictionary, std::string_view(key), value); }

    size_t size() const { return m_nodes.size(); }

    QByteArray toBinary(Ref root) const;
    QByteArray toXml(Ref root) const;

private:
    enum class Type : uint8_t { Bool, Int, UInt, Real, String, Data, Uid, Array, Dict };
    struct Node {
        Type type;
        uint64_t bits = 0;
        QByteArray bytes;
        // Arrays: the items; dictionaries: key, value, key, value ...
        std::vector<Ref> items;
    };

    Ref add(Type type, uint64_t bits, QByteArray bytes = {});
    Ref interned(QHash<uint64_t, Ref>& table, Type type, uint64_t bits);
    void* toLibplist(Ref ref) const;

    std::vector<Node> m_nodes;
    QHash<QByteArray, Ref> m_strings;
    QHash<uint64_t, Ref> m_ints;
    QHash<uint64_t, Ref> m_uints;
    QHash<uint64_t, Ref> m_reals;
    QHash<uint64_t, Ref> m_uids;
    Ref m_bools[2] = {UINT32_MAX, UINT32_MAX};
};

} // namespace pf
