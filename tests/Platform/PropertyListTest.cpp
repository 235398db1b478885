/*
 * Checks how property lists are read from files and from memory, and what the reader answers when
 * it cannot read one. One XML fixture is the source for most tests, and binaryForm turns it into
 * the binary form through libplist, so both forms hold the same content. The damaged inputs are
 * made by cutting or swapping bytes of these two. A failed read must show in two ways: as a nil
 * value with a message, and as an empty dictionary with its flag cleared.
 */
#include "Core/PropertyList.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <plist/plist.h>

using testsupport::writeFile;

namespace {

// Holds a negative integer, a real, a boolean, bytes, a nested dictionary and text beyond ASCII.
// That last text matters to the binary form, where it is stored as UTF-16 and can be found by its
// bytes.
const char* const kXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>menuSize</key><string>{854, 480}</string>
  <key>level</key><integer>-100</integer>
  <key>rotation</key><real>7.5</real>
  <key>itemBehind</key><true/>
  <key>bytes</key><data>AAEC/w==</data>
  <key>items</key>
  <array>
    <dict><key>frame</key><string>{{10, 20}, {30, 40}}</string></dict>
    <string>ünïcode</string>
  </array>
</dict>
</plist>
)";

// The same list in libplist's binary form.
QByteArray binaryForm(const QByteArray& xml)
{
    plist_t raw = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &raw);
    const pf::PlistTree root(raw);
    char* bin = nullptr;
    uint32_t length = 0;
    // When the XML did not parse, the root is null and libplist writes nothing: bin stays null,
    // the result is empty, and free accepts the null pointer.
    plist_to_bin(root.get() ? static_cast<plist_t>(root.get()) : nullptr, &bin, &length);
    // The constructor copies the bytes, so the buffer can be freed before the return.
    QByteArray out(bin, qsizetype(length));
    free(bin);
    return out;
}

} // namespace

TEST(PropertyList, ReadsXmlAndBinaryFilesAlike)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray binary = binaryForm(kXml);
    ASSERT_TRUE(binary.startsWith("bplist00"));
    // Both files end in .plist and run through the same checks, so the form has to be told from
    // the content.
    for (const QString& path : {writeFile(dir, QStringLiteral("menu.plist"), kXml), writeFile(dir, QStringLiteral("menu-bin.plist"), binary)}) {
        SCOPED_TRACE(path.toStdString());
        bool ok = false;
        const pf::ValueDictionary dict = pf::readPropertyListDictionary(path, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(dict.at(QStringLiteral("menuSize")).toString(), QStringLiteral("{854, 480}"));
        EXPECT_EQ(dict.at(QStringLiteral("level")).toInt64(), -100);
        EXPECT_EQ(dict.at(QStringLiteral("rotation")).toDouble(), 7.5);
        EXPECT_TRUE(dict.at(QStringLiteral("itemBehind")).toBool());
        // The fixture's base64 text AAEC/w== decodes to the four bytes 00 01 02 ff.
        EXPECT_EQ(dict.at(QStringLiteral("bytes")).toData(), QByteArray::fromHex("000102ff"));
        const pf::ValueArray& items = dict.at(QStringLiteral("items")).toArray();
        // An assertion rather than an expectation, because the lines below index the array.
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].toDictionary().at(QStringLiteral("frame")).toString(), QStringLiteral("{{10, 20}, {30, 40}}"));
        EXPECT_EQ(items[1].toString(), QStringLiteral("ünïcode"));
    }
}

// Runs every bad input through both readers. readPropertyList explains itself in a message that
// starts with the path, while readPropertyListDictionary reports only through its flag.
TEST(PropertyList, FailuresSayWhyAndAnswerNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QString path;
        const char* reason;
    };
    // The first path is never created. The cut binary keeps 20 bytes, so its bplist00 header is
    // intact, but the trailer at the end that leads to the objects is gone: a good header alone
    // must not be enough.
    const Case cases[] = {
        {"missing", dir.filePath(QStringLiteral("missing.plist")), "cannot read"},
        {"empty", writeFile(dir, QStringLiteral("empty.plist"), QByteArray()), "the data is empty"},
        {"garbage", writeFile(dir, QStringLiteral("garbage.plist"), QByteArray("not a list at all")), "neither XML nor binary"},
        {"cut binary", writeFile(dir, QStringLiteral("cut.plist"), binaryForm(kXml).left(20)), "neither XML nor binary"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_TRUE(pf::readPropertyList(c.path, &error).isNil());
        EXPECT_TRUE(error.startsWith(c.path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        // Starts as true, so the check below passes only if the call itself clears the flag.
        bool ok = true;
        EXPECT_TRUE(pf::readPropertyListDictionary(c.path, &ok).empty());
        EXPECT_FALSE(ok);
    }
    // A list whose root is no dictionary is read, but is no dictionary.
    const QString array = writeFile(dir, QStringLiteral("array.plist"), QByteArray("<plist><array><integer>1</integer></array></plist>"));
    // This list has neither an XML declaration nor a document type, and is still read.
    EXPECT_EQ(pf::readPropertyList(array).toArray().size(), 1u);
    bool ok = true;
    EXPECT_TRUE(pf::readPropertyListDictionary(array, &ok).empty());
    EXPECT_FALSE(ok);
}

// libplist stops the process when asked for a string or key holding a NUL: such a list is
// refused before it is read.
TEST(PropertyList, NulCharactersRefuseTheList)
{
    // Built with an explicit length, because a plain "\0" literal would count as an empty string.
    const QByteArray nul(1, '\0');
    const QByteArray xml(kXml);
    // Takes the data by value, so the original list stays as it was for the next case and for the
    // comparison below.
    const auto swapped = [](QByteArray data, const QByteArray& from, const QByteArray& to) { return data.replace(from, to); };
    // Spells a text as the binary form stores it, high byte first: ü (U+00FC) becomes 00 fc.
    const auto utf16 = [](const QString& text) {
        QByteArray bytes;
        for (const QChar c : text)
            bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        return bytes;
    };
    // The binary form keeps text that is not ASCII as UTF-16; a swap keeps the length, so that
    // the offsets stay sound.
    const QByteArray binary = binaryForm(swapped(xml, "<key>bytes", "<key>b\xc3\xbftes"));
    // Each case puts a NUL in place of exactly one character: the comma in "{854, 480}", the S in
    // "menuSize", the ï in "ünïcode" and the t in "bÿtes".
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        { "XML string", swapped(xml, "<string>{854, 480}", "<string>{854" + nul + " 480}") },
        { "XML key", swapped(xml, "<key>menuSize", "<key>menu" + nul + "ize") },
        { "binary string", swapped(binary, utf16(QStringLiteral("ünïcode")), utf16(QStringLiteral("ün") + QChar(0) + QStringLiteral("code"))) },
        { "binary key", swapped(binary, utf16(QStringLiteral("bÿtes")), utf16(QStringLiteral("bÿ") + QChar(0) + QStringLiteral("es"))) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first letter of the name picks the original to compare with. A swap that found
        // nothing to replace stops here, instead of looking like a fault of the reader.
        ASSERT_NE(c.data, c.name[0] == 'b' ? binary : xml);
        QString error;
        EXPECT_TRUE(pf::propertyListFromData(c.data, &error).isNil());
        EXPECT_TRUE(error.contains(QLatin1String("NUL"))) << error.toStdString();
    }
    // The swaps touched nothing else: without them both forms read.
    EXPECT_FALSE(pf::propertyListFromData(binary).isNil());
}

TEST(PropertyList, DeepNestingStopsInsteadOfRecursingForEver)
{
    QByteArray xml("<plist>");
    for (int i = 0; i < 200; ++i)
        xml += "<array>";
    xml += "<string>deep</string>";
    for (int i = 0; i < 200; ++i)
        xml += "</array>";
    xml += "</plist>";
    // The 200 nested arrays go far past the limit, so the text in the innermost one is never
    // reached.
    const pf::Value value = pf::propertyListFromData(xml);
    // Levels up to 64 are kept; below that the value is nil.
    const pf::Value* level = &value;
    int depth = 0;
    // The kind is checked before the value is taken as an array, and emptiness before front() is
    // called. A nil ends the walk because its kind is not Array.
    while (level->kind() == pf::Value::Kind::Array && !level->toArray().empty()) {
        level = &level->toArray().front();
        ++depth;
    }
    // The outermost array counts as level 0, so levels 0 to 64 are 65 arrays, and the walk takes
    // 65 steps to the nil inside the last one.
    EXPECT_EQ(depth, 65);
    EXPECT_TRUE(level->isNil());
}
