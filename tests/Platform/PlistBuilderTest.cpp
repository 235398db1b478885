// The own binary property-list writer, read back by libplist (which the application reads
// projects with) and by Python's plistlib (a strict third reader).
#include "Core/PlistBuilder.h"
#include "Core/PropertyList.h"

#include "support/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdint>

namespace {

// Gives a node as XML text, so that two trees can be compared as plain strings. The buffer belongs
// to libplist: the bytes are copied into the result first, then given back through the library's
// own free function.
QByteArray xmlOf(plist_t node)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &bytes, &length);
    QByteArray out(bytes, qsizetype(length));
    plist_to_xml_free(bytes);
    return out;
}

// Reads binary bytes with libplist. The root starts as null and stays so when the bytes are
// refused, which is why callers assert the tree before they use it.
pf::PlistTree parsed(const QByteArray& binary)
{
    plist_t root = nullptr;
    plist_from_bin(binary.constData(), uint32_t(binary.size()), &root);
    return pf::PlistTree(root);
}

} // namespace

TEST(PlistBuilder, EveryKindReadsBackThroughLibplistAndPython)
{
    pf::PlistBuilder b;
    const auto root = b.dictionary();
    const auto ints = b.array();
    // The values sit on both sides of each width step: 255 is the largest that fits one byte and
    // 256 needs two, 65535 and 65536 do the same for two bytes, 4294967295 and 4294967296 for
    // four. The negative ones need the full eight bytes.
    for (int64_t v : {int64_t(0), int64_t(255), int64_t(256), int64_t(65535), int64_t(65536), int64_t(4294967295LL),
             int64_t(4294967296LL), INT64_MAX, int64_t(-1), INT64_MIN})
        b.append(ints, b.integer(v));
    b.set(root, "ints", ints);
    // UINT64_MAX does not fit a signed 64-bit integer, so it goes in through the unsigned call.
    b.set(root, "huge", b.unsignedInteger(UINT64_MAX));
    const auto reals = b.array();
    // 0.5 and -3.25 are exact even as a float, but 0.1 would change and 1e300 would overflow if a
    // value were narrowed on the way.
    for (double v : {0.5, 0.1, -3.25, 1e300})
        b.append(reals, b.real(v));
    b.set(root, "reals", reals);
    b.set(root, "yes", b.boolean(true));
    b.set(root, "no", b.boolean(false));
    const auto texts = b.array();
    // An empty text, one short enough for its count to fit the marker byte, one of 19 characters
    // whose count needs a separate integer (14 is the most the marker holds), and one beyond
    // ASCII, whose last character takes a surrogate pair in UTF-16.
    for (const char* t : {"", "short", "twenty characters..", "Été – 日本語 🎬"})
        b.append(texts, b.string(t));
    b.set(root, "texts", texts);
    const auto blobs = b.array();
    // Lengths 0 and 3 fit in the marker byte, while 300 needs a count of its own that is two bytes
    // wide.
    for (int size : {0, 3, 300})
        b.append(blobs, b.data(QByteArray(size, char(0xA5))));
    b.set(root, "blobs", blobs);
    const auto uids = b.array();
    // 200 fits one byte only if read as unsigned, 70000 is past two bytes, and 1 << 31 sets the
    // top bit of four bytes, so a signed read would turn it negative.
    for (uint64_t v : {0ull, 200ull, 70000ull, 1ull << 31})
        b.append(uids, b.uid(v));
    b.set(root, "uids", uids);
    // A key set twice keeps its place and takes the second value.
    b.set(root, "again", b.string("first"));
    b.set(root, "again", b.string("second"));

    const QByteArray binary = b.toBinary(root);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    const pf::PlistTree tree = parsed(binary);
    ASSERT_TRUE(tree);
    // libplist prints a value past the signed range as negative in XML; the binary form and
    // Python below carry it whole.
    const QByteArray xml = b.toXml(root);
    // The builder's XML of the same root is the yardstick. Both forms are read by libplist and
    // printed by it again, so differences in layout between the two writers do not count.
    plist_t fromXml = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &fromXml);
    const pf::PlistTree expected(fromXml);
    ASSERT_TRUE(expected);
    // The key has to leave both trees, or the two texts would differ by it. Its value is checked
    // from Python's output instead.
    plist_dict_remove_item(expected.get(), "huge");
    plist_dict_remove_item(tree.get(), "huge");
    EXPECT_EQ(xmlOf(tree.get()).toStdString(), xmlOf(expected.get()).toStdString());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("every.plist"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(binary);
    // Closing flushes the buffered bytes, which must be on disk before Python opens the path.
    file.close();
    // Integers travel as strings because a JSON number may pass through a double, which is exact
    // only up to 2^53. Blobs are reduced to their lengths, as JSON has no bytes, and json.dumps
    // escapes text beyond ASCII, so the pipe's encoding does not matter.
    const QString script = QStringLiteral(R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
print(json.dumps({
  'ints': [str(v) for v in p['ints']], 'huge': str(p['huge']), 'reals': p['reals'],
  'yes': p['yes'], 'no': p['no'], 'texts': p['texts'], 'blobs': [len(x) for x in p['blobs']],
  'uids': [u.data for u in p['uids']], 'again': p['again'], 'keys': list(p.keys()),
}))
)");
    QString out, err;
    // A list that plistlib refuses raises an exception, so the exit code is not 0 and the
    // traceback is shown with the failure.
    ASSERT_EQ(testsupport::runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, path}, &out, &err), 0)
        << err.toStdString();
    const QJsonObject o = QJsonDocument::fromJson(out.toUtf8()).object();
    const QStringList intTexts = o[QStringLiteral("ints")].toVariant().toStringList();
    EXPECT_EQ(intTexts, (QStringList {"0", "255", "256", "65535", "65536", "4294967295", "4294967296", "9223372036854775807",
                        "-1", "-9223372036854775808"}));
    EXPECT_EQ(o[QStringLiteral("huge")].toString(), QStringLiteral("18446744073709551615"));
    const QJsonArray r = o[QStringLiteral("reals")].toArray();
    ASSERT_EQ(r.size(), 4);
    EXPECT_EQ(r[0].toDouble(), 0.5);
    EXPECT_EQ(r[1].toDouble(), 0.1); // not narrowed to a single float
    EXPECT_EQ(r[2].toDouble(), -3.25);
    EXPECT_EQ(r[3].toDouble(), 1e300);
    EXPECT_TRUE(o[QStringLiteral("yes")].toBool());
    EXPECT_FALSE(o[QStringLiteral("no")].toBool());
    EXPECT_EQ(o[QStringLiteral("texts")].toVariant().toStringList(),
        (QStringList {"", "short", "twenty characters..", QStringLiteral("Été – 日本語 🎬")}));
    EXPECT_EQ(o[QStringLiteral("blobs")].toVariant().toList(), (QVariantList {0, 3, 300}));
    EXPECT_EQ(o[QStringLiteral("uids")].toVariant().toList(),
        (QVariantList {0, 200, 70000, qlonglong(1) << 31}));
    EXPECT_EQ(o[QStringLiteral("again")].toString(), QStringLiteral("second"));
    // Python keeps the keys in the order of the file, so this checks that the builder writes them
    // in the order they were first set and that "again" appears once.
    EXPECT_EQ(o[QStringLiteral("keys")].toVariant().toStringList(),
        (QStringList {"ints", "huge", "reals", "yes", "no", "texts", "blobs", "uids", "again"}));
}

// Past 65,535 objects references take four bytes, and past 64 KiB so do offsets.
TEST(PlistBuilder, LargeListsWidenReferencesAndOffsets)
{
    pf::PlistBuilder b;
    const auto list = b.array();
    // Distinct values give 70,000 number objects even if equal ones were merged. With the list
    // itself that makes 70,001, and the references alone take 280,000 bytes.
    for (int64_t i = 0; i < 70000; ++i)
        b.append(list, b.integer(i * 3));
    const QByteArray binary = b.toBinary(list);
    const pf::PlistTree tree = parsed(binary);
    ASSERT_TRUE(tree);
    ASSERT_EQ(plist_array_get_size(tree.get()), 70000u);
    // The samples lie at both ends and around 255 and 65535, where a reference of the wrong width
    // would lead to another object. Item 65536, for example, must read as 196608.
    for (uint32_t i : {0u, 255u, 65535u, 65536u, 69999u}) {
        uint64_t value = 0;
        plist_get_uint_val(plist_array_get_item(tree.get(), i), &value);
        EXPECT_EQ(value, uint64_t(i) * 3) << i;
    }
}
