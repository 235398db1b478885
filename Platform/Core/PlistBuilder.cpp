/*
 * Collects property list objects as nodes in one vector and writes them as a binary list, or
 * converts them to a libplist tree for XML. A Ref is the node's index in that vector and also its
 * object number in the binary form, so writing needs no renumbering. Containers hold only the ends
 * of a chain through the shared link vector. Values are made first, then joined by append() or
 * set(), and the root is named only when writing.
 */
#include "Core/PlistBuilder.h"

#include "Core/PropertyList.h"

#include <QString>

#include <plist/plist.h>

#include <bit>
#include <cstring>

namespace pf {

namespace {

// Rounds up to the widths the format's integers use: 255 takes 1 byte, 256 takes 2, 65536 takes 4
// and anything above 32 bits takes 8.
int byteCountOf(uint64_t value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

void putBigEndian(QByteArray& out, uint64_t value, int bytes)
{
    char buffer[8];
    // The most significant byte goes first: 300 in 2 bytes is shifted by 8, then by 0, giving 01
    // 2C. The buffer limits bytes to 8.
    for (int i = 0; i < bytes; ++i)
        buffer[i] = char(value >> (8 * (bytes - 1 - i)));
    out.append(buffer, bytes);
}

// An integer object: 1, 2 and 4 bytes are read as unsigned, 8 as signed, 16 as a wide value.
void putInteger(QByteArray& out, uint64_t value, bool negative)
{
    // The value holds the two's complement bits, so -1 becomes 13 followed by eight FF bytes; a
    // shorter form would be read back as positive.
    if (negative) {
        out.append(char(0x13));
        putBigEndian(out, value, 8);
        return;
    }
    // Eight bytes would be read as a negative number, so the value goes into the 16-byte form with
    // a zero upper half.
    if (value > uint64_t(INT64_MAX)) {
        out.append(char(0x14));
        putBigEndian(out, 0, 8);
        putBigEndian(out, value, 8);
        return;
    }
    const int bytes = byteCountOf(value);
    // The low nibble is the base-two logarithm of the width: 300 needs 2 bytes, so the marker is
    // 11 and the object is 11 01 2C.
    out.append(char(0x10 | std::countr_zero(unsigned(bytes))));
    putBigEndian(out, value, bytes);
}

// A type marker with its count in the low nibble, or 0xF and the count as an integer after it.
void putMarker(QByteArray& out, uint8_t type, uint64_t count)
{
    // The nibble value 15 is the sign that a count follows, so 14 is the largest count held
    // inline. An ASCII string of 20 bytes starts 5F 10 14.
    if (count < 15) {
        out.append(char(type << 4 | count));
        return;
    }
    out.append(char(type << 4 | 0x0F));
    putInteger(out, count, false);
}

bool isAscii(const QByteArray& bytes)
{
    for (char c : bytes) {
        if (uchar(c) >= 0x80)
            return false;
    }
    return true;
}

} // namespace

PlistBuilder::Ref PlistBuilder::add(Type type, uint64_t bits, QByteArray bytes)
{
    Node node;
    node.type = type;
    node.bits = bits;
    node.bytes = std::move(bytes);
    m_nodes.push_back(std::move(node));
    // Nodes are only appended, so a Ref stays valid while the builder grows. A Node reference does
    // not, because the vector may move its contents.
    return Ref(m_nodes.size() - 1);
}

// The caller passes a table of its own for each type, since the same bits mean different objects:
// the integer 1 and the uid 1 must not share a node.
PlistBuilder::Ref PlistBuilder::interned(QHash<uint64_t, Ref>& table, Type type, uint64_t bits)
{
    auto found = table.constFind(bits);
    if (found != table.constEnd())
        return *found;
    const Ref ref = add(type, bits);
    table.insert(bits, ref);
    return ref;
}

PlistBuilder::Ref PlistBuilder::boolean(bool value)
{
    Ref& ref = m_bools[value ? 1 : 0];
    if (ref == UINT32_MAX)
        ref = add(Type::Bool, value ? 1 : 0);
    return ref;
}

PlistBuilder::Ref PlistBuilder::integer(int64_t value)
{
    return interned(m_ints, Type::Int, uint64_t(value));
}

PlistBuilder::Ref PlistBuilder::unsignedInteger(uint64_t value)
{
    return interned(m_uints, Type::UInt, value);
}

PlistBuilder::Ref PlistBuilder::real(double value)
{
    // Keyed by bit pattern rather than by value, so 0.0 and -0.0 stay apart and a NaN finds its
    // earlier node, which comparing doubles would not do.
    return interned(m_reals, Type::Real, std::bit_cast<uint64_t>(value));
}

PlistBuilder::Ref PlistBuilder::uid(uint64_t value)
{
    return interned(m_uids, Type::Uid, value);
}

PlistBuilder::Ref PlistBuilder::string(const QByteArray& utf8)
{
    // The lookup works on the caller's bytes as they are; the copy is paid for only when the text
    // is new.
    const auto found = m_strings.find(utf8);
    if (found != m_strings.end())
        return found->second;
    // A deep copy: the text may be a view of the caller's buffer.
    const QByteArray owned(utf8.constData(), utf8.size());
    // The node and the table key share this one buffer through Qt's implicit sharing.
    const Ref ref = add(Type::String, 0, owned);
    m_strings.emplace(owned, ref);
    return ref;
}

PlistBuilder::Ref PlistBuilder::data(const QByteArray& bytes)
{
    // Blobs are not interned, so equal data added twice gives two nodes. No deep copy is made
    // either: bytes wrapping a raw buffer need that buffer to outlive the builder.
    return add(Type::Data, 0, bytes);
}

PlistBuilder::Ref PlistBuilder::array()
{
    return add(Type::Array, 0);
}

PlistBuilder::Ref PlistBuilder::dictionary()
{
    return add(Type::Dict, 0);
}

void PlistBuilder::link(Node& node, Ref ref)
{
    // Links refer to each other by index because m_links moves as it grows. The tail makes adding
    // an item constant work, however long the chain.
    const uint32_t index = uint32_t(m_links.size());
    m_links.push_back(Link {ref, kNone});
    if (node.tail == kNone)
        node.head = index;
    else
        m_links[node.tail].next = index;
    node.tail = index;
}

void PlistBuilder::append(Ref array, Ref item)
{
    // Holding the reference across link() is fine, since that grows m_links and not m_nodes.
    Node& node = m_nodes[array];
    link(node, item);
    ++node.count;
}

void PlistBuilder::set(Ref dictionary, const QByteArray& key, Ref value)
{
    // The key's node is made before setWithKey() takes its reference into m_nodes, which adding a
    // node could leave dangling.
    setWithKey(dictionary, string(key), value);
}

void PlistBuilder::setWithKey(Ref dictionary, Ref keyRef, Ref value)
{
    Node& node = m_nodes[dictionary];
    // Steps from key to key, passing over the value between them. Comparing refs is enough because
    // string() gives equal texts the same ref, so keyRef must come from there. The scan is linear
    // in the number of keys.
    for (uint32_t entry = node.head; entry != kNone; entry = m_links[m_links[entry].next].next) {
        if (m_links[entry].ref == keyRef) {
            m_links[m_links[entry].next].ref = value;
            return;
        }
    }
    // The key must be linked right before its value, as the readers of the chain step in pairs.
    // Three entries make six links but a count of 3.
    link(node, keyRef);
    link(node, value);
    ++node.count;
}

void PlistBuilder::set(Ref dictionary, std::string_view key, Ref value)
{
    set(dictionary, QByteArray::fromRawData(key.data(), qsizetype(key.size())), value);
}

// Writes the header, the objects in ref order, the offset table and the trailer. An object's
// offset is the bytes already flushed plus those still in the buffer, so both must be counted for
// everything written.
bool PlistBuilder::writeBinary(Ref root, const Sink& sink) const
{
    constexpr qsizetype kChunk = 1 << 16;
    QByteArray out;
    out.reserve(kChunk + 64);
    uint64_t flushed = 0;
    bool stopped = false;
    auto flush = [&] {
        if (!stopped && !out.isEmpty() && !sink(out.constData(), out.size()))
            stopped = true;
        flushed += uint64_t(out.size());
        out.resize(0);
    };
    // Large blobs go to the sink straight from where they are held.
    auto putBytes = [&](const QByteArray& bytes) {
        if (bytes.size() < kChunk / 4) {
            out.append(bytes);
            return;
        }
        // What is buffered must reach the sink before the blob, or the bytes would arrive out of
        // order. Blobs of 16384 bytes and more take this path.
        flush();
        if (!stopped && !sink(bytes.constData(), bytes.size()))
            stopped = true;
        flushed += uint64_t(bytes.size());
    };

    const uint64_t count = m_nodes.size();
    // Reference widths are 1, 2 or 4 bytes; 4 is always enough because a Ref has 32 bits. With 300
    // objects each reference takes 2.
    const int refSize = byteCountOf(count) > 2 ? 4 : byteCountOf(count);
    out.append("bplist00", 8);
    std::vector<uint64_t> offsets(count);
    for (uint64_t i = 0; i < count && !stopped; ++i) {
        if (out.size() >= kChunk)
            flush();
        const Node& node = m_nodes[i];
        offsets[i] = flushed + uint64_t(out.size());
        switch (node.type) {
        case Type::Bool:
            out.append(char(node.bits ? 0x09 : 0x08));
            break;
        case Type::Int:
            putInteger(out, node.bits, int64_t(node.bits) < 0);
            break;
        case Type::UInt:
            putInteger(out, node.bits, false);
            break;
        case Type::Real: {
            // A value a single float holds exactly is stored as one, as readers of the
            // records' single-precision fields expect.
            const double value = std::bit_cast<double>(node.bits);
            // 0.5 survives the round trip and takes 4 bytes, while 0.1 does not and takes 8. A NaN
            // is unequal to itself and so keeps its full 8 bytes.
            const float single = float(value);
            if (double(single) == value) {
                out.append(char(0x22));
                putBigEndian(out, std::bit_cast<uint32_t>(single), 4);
            } else {
                out.append(char(0x23));
                putBigEndian(out, node.bits, 8);
            }
            break;
        }
        case Type::String:
            if (isAscii(node.bytes)) {
                putMarker(out, 0x5, uint64_t(node.bytes.size()));
                putBytes(node.bytes);
            } else {
                const QString text = QString::fromUtf8(node.bytes);
                // The count is in UTF-16 units, not UTF-8 bytes: a lone é is two bytes in the node
                // but is written as 61 00 E9.
                putMarker(out, 0x6, uint64_t(text.size()));
                for (QChar c : text)
                    putBigEndian(out, c.unicode(), 2);
            }
            break;
        case Type::Data:
            putMarker(out, 0x4, uint64_t(node.bytes.size()));
            putBytes(node.bytes);
            break;
        case Type::Uid: {
            const int bytes = byteCountOf(node.bits);
            // Here the low nibble is the width minus one, unlike the logarithm used for integers:
            // uid 300 is written as 81 01 2C.
            out.append(char(0x80 | (bytes - 1)));
            putBigEndian(out, node.bits, bytes);
            break;
        }
        case Type::Array:
            putMarker(out, 0xA, node.count);
            for (uint32_t link = node.head; link != kNone; link = m_links[link].next)
                putBigEndian(out, m_links[link].ref, refSize);
            break;
        case Type::Dict:
            // Keys and values are linked in turn: every key first, then every value.
            putMarker(out, 0xD, node.count);
            // For the chain a, 1, b, 2 this pass writes the refs of a and b, and the next one
            // those of 1 and 2.
            for (uint32_t link = node.head; link != kNone; link = m_links[m_links[link].next].next)
                putBigEndian(out, m_links[link].ref, refSize);
            for (uint32_t link = node.head; link != kNone; link = m_links[m_links[link].next].next)
                putBigEndian(out, m_links[m_links[link].next].ref, refSize);
            break;
        }
    }

    const uint64_t table = flushed + uint64_t(out.size());
    // Every object starts before the table, so a width that holds the table's own position holds
    // each offset.
    const int offsetSize = byteCountOf(table);
    for (uint64_t offset : offsets) {
        if (out.size() >= kChunk)
            flush();
        putBigEndian(out, offset, offsetSize);
    }
    // The trailer is 32 bytes: six zeros, the two widths, then object count, root and table
    // position at 8 bytes each. Readers find it by counting back from the end.
    out.append(6, '\0');
    out.append(char(offsetSize));
    out.append(char(refSize));
    putBigEndian(out, count, 8);
    putBigEndian(out, root, 8);
    putBigEndian(out, table, 8);
    flush();
    return !stopped;
}

QByteArray PlistBuilder::toBinary(Ref root) const
{
    QByteArray out;
    writeBinary(root, [&out](const char* bytes, qsizetype size) {
        out.append(bytes, size);
        return true;
    });
    return out;
}

// Builds the tree recursively, and the caller owns the result. A node referenced from several
// places becomes a separate libplist node at each, because those have a single parent. A container
// that holds itself would recurse without end.
void* PlistBuilder::toLibplist(Ref ref) const
{
    const Node& node = m_nodes[ref];
    switch (node.type) {
    case Type::Bool:
        return plist_new_bool(node.bits ? 1 : 0);
    case Type::Int:
    case Type::UInt:
        return plist_new_uint(node.bits);
    case Type::Real:
        return plist_new_real(std::bit_cast<double>(node.bits));
    case Type::String:
        return plist_new_string(node.bytes.constData());
    case Type::Data:
        return plist_new_data(node.bytes.constData(), uint64_t(node.bytes.size()));
    case Type::Uid:
        return plist_new_uid(node.bits);
    case Type::Array: {
        plist_t array = plist_new_array();
        for (uint32_t link = node.head; link != kNone; link = m_links[link].next)
            plist_array_append_item(array, toLibplist(m_links[link].ref));
        return array;
    }
    case Type::Dict: {
        plist_t dict = plist_new_dict();
        for (uint32_t link = node.head; link != kNone; link = m_links[m_links[link].next].next) {
            const Link& value = m_links[m_links[link].next];
            plist_dict_set_item(dict, m_nodes[m_links[link].ref].bytes.constData(), toLibplist(value.ref));
        }
        return dict;
    }
    }
    return nullptr;
}

QByteArray PlistBuilder::toXml(Ref root) const
{
    PlistTree tree(toLibplist(root));
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_xml(tree.get(), &bytes, &length);
    // Copied before libplist's buffer is freed; if no text was produced, the result is empty.
    QByteArray out = bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray();
    plist_to_xml_free(bytes);
    return out;
}

} // namespace pf
