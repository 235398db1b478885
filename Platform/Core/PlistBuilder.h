#pragma once

// A property list built in one flat store and written as "bplist00" by our own writer: a
// project's archive holds tens of thousands of small objects, and building them as a libplist
// tree and writing that took most of a save. Equal scalars are stored once; strings, numbers
// and references are interned as they are made. The XML form goes through libplist.

#include <QByteArray>
#include "Core/StreamDigest.h"

#include <QHash>

#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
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
    // The same with the key's string made already.
    void setWithKey(Ref dictionary, Ref key, Ref value);

    size_t size() const { return m_nodes.size(); }

    // Receives the binary form a chunk at a time; answering false stops the writing.
    using Sink = std::function<bool(const char* bytes, qsizetype size)>;
    // Hands the binary form to the sink chunk by chunk, so a large list needs no second copy in
    // memory; the same bytes each time it is called. False when the sink stopped it.
    bool writeBinary(Ref root, const Sink& sink) const;
    QByteArray toBinary(Ref root) const;
    QByteArray toXml(Ref root) const;

private:
    enum class Type : uint8_t { Bool, Int, UInt, Real, String, Data, Uid, Array, Dict };
    static constexpr uint32_t kNone = UINT32_MAX;
    // Containers fill while others are being filled, so their items are chained through one
    // shared list rather than each holding a vector: no allocation per container.
    struct Link {
        Ref ref;
        uint32_t next;
    };
    struct Node {
        Type type = Type::Bool;
        // Arrays: items; dictionaries: key, value, key, value ... pairs counted once.
        uint32_t head = kNone, tail = kNone, count = 0;
        uint64_t bits = 0;
        QByteArray bytes;
    };

    Ref add(Type type, uint64_t bits, QByteArray bytes = {});
    Ref interned(QHash<uint64_t, Ref>& table, Type type, uint64_t bits);
    void link(Node& node, Ref ref);
    void* toLibplist(Ref ref) const;

    std::vector<Node> m_nodes;
    std::vector<Link> m_links;
    std::unordered_map<QByteArray, Ref, DigestHash> m_strings;
    QHash<uint64_t, Ref> m_ints;
    QHash<uint64_t, Ref> m_uints;
    QHash<uint64_t, Ref> m_reals;
    QHash<uint64_t, Ref> m_uids;
    Ref m_bools[2] = { UINT32_MAX, UINT32_MAX };
};

} // namespace pf
