/*
 * Writes object graphs and single values to keyed archives, reads them back and compares the two,
 * down to which objects are shared and which point back. Since a round trip can't notice a layout
 * that is wrong both ways, some tests also hand the bytes to Python's property-list reader and
 * check the names and structure it sees. Others damage a good archive, mostly by replacing text in
 * its XML form, and require no value together with an error message. Those replacements rely on
 * the exact text the writer produces, so a change in its formatting has to be followed here.
 */
#include "TestObjects.h"

#include "Core/KeyedArchive.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QImage sampleImage()
{
    QImage image(8, 6, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is cleared before painting. The picture ends up
    // with both opaque and fully clear areas.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.fillRect(0, 0, 4, 3, QColor(200, 30, 40));
    return image;
}

// root -> [a, b]; a and b share one object; both children point back to root weakly.
std::shared_ptr<TestNode> sampleGraph()
{
    auto root = std::make_shared<TestNode>();
    root->setName(QStringLiteral("root ünïcode"));
    root->setCount(-42);
    // Two to the power of 40 doesn't fit in 32 bits, so a writer or reader that narrows the number
    // is caught.
    root->setBig(int64_t(1) << 40);
    // Neither 0.1f nor 0.1 is exact in binary, and the two differ. The float and the double must
    // each come back bit for bit, which they would not if either passed through the wrong width or
    // a shortened text.
    root->setRatio(0.1f);
    root->setPrecise(0.1);
    root->setFlag(true);
    root->setFrame(QRectF(1.5, -2, 640, 480));
    root->setSize(QSizeF(854, 480));
    root->setOrigin(QPointF(-3.25, 7));
    root->setColor(QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f));
    root->setImage(sampleImage());
    // The length is given because the data starts with a NUL byte, at which a plain C string would
    // end.
    root->setData(QByteArray("\x00\x01\x02", 3));
    root->setInfo({{QStringLiteral("answer"), pf::Value(42)}, {QStringLiteral("list"), pf::Value(pf::ValueArray{pf::Value("x"), pf::Value(2.5)})}});
    auto common = std::make_shared<TestNode>();
    common->setName(QStringLiteral("common"));
    auto a = std::make_shared<TestNode>();
    auto b = std::make_shared<TestNode>();
    a->setName(QStringLiteral("a"));
    b->setName(QStringLiteral("b"));
    a->setShared(common);
    b->setShared(common);
    a->setParent(root);
    b->setParent(root);
    // The children are owned by root and only point back weakly, so the graph is freed once the
    // caller lets go of root.
    root->setChildren({a, b});
    return root;
}

// What Python's own property-list reader sees of the archive: the script runs with the archive
// read as `p` and its objects as `objs`, and prints one JSON object.
testing::AssertionResult readByPython(const QByteArray& archive, const QString& script, QJsonObject* seen)
{
    // The directory and the archive in it are deleted when this goes out of scope, on the failure
    // paths too.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.plist"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
        return testing::AssertionFailure() << "cannot write " << path.toStdString();
    // Closing flushes the data to disk before the other process opens the file.
    file.close();
    const QString prelude = QStringLiteral(R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    p = plistlib.load(f)
objs = p['$objects']
)");
    QString out, err;
    // With -c the script is the program and the path becomes sys.argv[1]. If Python fails, for
    // instance on a missing key, its error output becomes the assertion's message.
    if (testsupport::runTool(QStringLiteral("python3"), {QStringLiteral("-c"), prelude + script, path}, &out, &err) != 0)
        return testing::AssertionFailure() << err.toStdString();
    *seen = QJsonDocument::fromJson(out.toUtf8()).object();
    return testing::AssertionSuccess();
}

} // namespace

TEST(KeyedArchive, RoundTripKeepsValuesIdentityAndBackReferences)
{
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(sampleGraph()), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    auto root = pf::KeyedUnarchiver::unarchivedObject<TestNode>(data, &error);
    ASSERT_TRUE(root) << error.toStdString();
    EXPECT_EQ(root->name(), QStringLiteral("root ünïcode"));
    EXPECT_EQ(root->count(), -42);
    EXPECT_EQ(root->big(), int64_t(1) << 40);
    // Exact comparison is intended for the numbers here, as the archive must not lose any digits.
    EXPECT_EQ(root->ratio(), 0.1f);
    EXPECT_EQ(root->precise(), 0.1);
    EXPECT_TRUE(root->flag());
    EXPECT_EQ(root->frame(), QRectF(1.5, -2, 640, 480));
    EXPECT_EQ(root->size(), QSizeF(854, 480));
    EXPECT_EQ(root->origin(), QPointF(-3.25, 7));
    EXPECT_EQ(root->color(), QColor::fromRgbF(0.25f, 0.5f, 0.75f, 0.5f));
    // The decoded picture may come back in another pixel format, and QImage's comparison takes the
    // format into account, so it is converted first.
    EXPECT_EQ(root->image().convertToFormat(QImage::Format_ARGB32), sampleImage());
    EXPECT_EQ(root->data(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(root->info().at(QStringLiteral("answer")).toInt64(), 42);
    EXPECT_EQ(root->info().at(QStringLiteral("list")).toArray().at(1).toDouble(), 2.5);

    auto children = root->children();
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0]->name(), QStringLiteral("a"));
    // One shared object stays one object.
    ASSERT_TRUE(children[0]->shared());
    // Compares the pointers, not the contents. Two equal copies of the shared object would fail.
    EXPECT_EQ(children[0]->shared(), children[1]->shared());
    // Weak back references are archived and resolve to the decoded root.
    EXPECT_EQ(children[0]->parent(), root);
    EXPECT_EQ(children[1]->parent(), root);
}

TEST(KeyedArchive, StrongCycleRoundTrips)
{
    auto a = std::make_shared<TestNode>();
    auto b = std::make_shared<TestNode>();
    a->setName(QStringLiteral("a"));
    b->setName(QStringLiteral("b"));
    a->setShared(b);
    b->setShared(a);
    // The writer has to remember an object before following its references, or going from a to b
    // and back to a would never end.
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(a));
    a->setShared(nullptr); // break the cycle we made

    auto back = pf::KeyedUnarchiver::unarchivedObject<TestNode>(data);
    ASSERT_TRUE(back);
    ASSERT_TRUE(back->shared());
    EXPECT_EQ(back->shared()->name(), QStringLiteral("b"));
    // Following the link twice must lead back to the same decoded object, not to a second copy of
    // it.
    EXPECT_EQ(back->shared()->shared(), back);
    // The decoded objects own each other just as the originals did, so this cycle is broken as
    // well to let them be freed.
    back->setShared(nullptr);
}

TEST(KeyedArchive, FreshObjectsFromGettersStayApart)
{
    // Each getter's object is freed as soon as it is written unless the archiver holds it, and
    // the next one would then take its address.
    auto parts = std::make_shared<FreshParts>();
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(parts), &error);
    auto back = pf::KeyedUnarchiver::unarchivedObject<FreshParts>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    ASSERT_TRUE(back->readFirst());
    ASSERT_TRUE(back->readSecond());
    // If an object were recognised by an address that had been reused, the second would be written
    // as a reference to the first, and both would come back as one object named "first".
    EXPECT_NE(back->readFirst().get(), back->readSecond().get());
    EXPECT_EQ(back->readFirst()->name(), QStringLiteral("first"));
    EXPECT_EQ(back->readSecond()->name(), QStringLiteral("second"));
}

TEST(KeyedArchive, StandardReaderSeesTheKeyedArchiverLayout)
{
    // A reference in the archive is a UID whose data is an index into the objects list. Even a
    // plain number such as the count is reached that way here, and index 0 is the "$null" entry.
    const QString script = QStringLiteral(R"(
root = objs[p['$top']['root'].data]
cls = objs[root['$class'].data]
children = objs[root['children'].data]
print(json.dumps({
  'archiver': p['$archiver'], 'version': p['$version'], 'null': objs[0],
  'topKeys': sorted(p['$top'].keys()), 'rootClass': cls['$classname'], 'classes': cls['$classes'],
  'name': objs[root['name'].data], 'count': objs[root['count'].data],
  'frame': objs[root['frame'].data]['NS.rectval'],
  'childrenClass': objs[children['$class'].data]['$classname'],
  'childCount': len(children['NS.objects']),
}))
)");
    QJsonObject o;
    ASSERT_TRUE(readByPython(pf::KeyedArchiver::archivedData(pf::Value(sampleGraph())), script, &o));
    EXPECT_EQ(o[QStringLiteral("archiver")].toString(), QStringLiteral("NSKeyedArchiver"));
    EXPECT_EQ(o[QStringLiteral("version")].toInt(), 100000);
    EXPECT_EQ(o[QStringLiteral("null")].toString(), QStringLiteral("$null"));
    EXPECT_EQ(o[QStringLiteral("rootClass")].toString(), QStringLiteral("TestNode"));
    // The parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(o[QStringLiteral("classes")].toVariant().toStringList(), (QStringList{"TestNode", "NSObject"}));
    EXPECT_EQ(o[QStringLiteral("name")].toString(), QStringLiteral("root ünïcode"));
    EXPECT_EQ(o[QStringLiteral("count")].toInt(), -42);
    // The rectangle is stored as text, origin first and then size, and whole numbers have no
    // decimal point.
    EXPECT_EQ(o[QStringLiteral("frame")].toString(), QStringLiteral("{{1.5, -2}, {640, 480}}"));
    EXPECT_EQ(o[QStringLiteral("childrenClass")].toString(), QStringLiteral("NSArray"));
    EXPECT_EQ(o[QStringLiteral("childCount")].toInt(), 2);
}

TEST(KeyedArchive, UnregisteredClassCannotBeArchived)
{
    // This class is never registered for archiving. It sits inside a dictionary of a registered
    // object, so the failure has to travel up from a nested value.
    class Stranger : public pf::Object {};
    auto node = std::make_shared<TestNode>();
    node->setInfo({{QStringLiteral("x"), pf::Value(std::make_shared<Stranger>())}});
    QString error;
    // The result must be completely empty. An archive with just the bad entry left out would lose
    // data unnoticed.
    EXPECT_TRUE(pf::KeyedArchiver::archivedData(pf::Value(node), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

namespace {

// The XML form can be edited by replacing text, which the damage tests need. The default form is
// used for the tests that cut or overwrite bytes.
QByteArray xmlArchive(const pf::Value& root)
{
    return pf::KeyedArchiver::archivedData(root, nullptr, pf::KeyedArchiver::Format::Xml);
}

QByteArray deepNesting(int levels)
{
    // $objects: "$null", the class, then `levels` arrays each holding the next.
    QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>$archiver</key><string>NSKeyedArchiver</string>
<key>$version</key><integer>100000</integer><key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>2</integer></dict></dict>
<key>$objects</key><array><string>$null</string>
<dict><key>$classname</key><string>NSArray</string><key>$classes</key><array><string>NSArray</string></array></dict>
)";
    for (int i = 0; i < levels; ++i) {
        // Entries 0 and 1 are "$null" and the class, so array i sits at index i + 2 and refers to
        // i + 3. For three levels the chain is 2, 3, 4, and the last one holds 0, the "$null"
        // entry.
        const int next = i + 1 < levels ? i + 3 : 0;
        xml += "<dict><key>$class</key><dict><key>CF$UID</key><integer>1</integer></dict><key>NS.objects</key><array><dict><key>CF$UID</key><integer>"
            + QByteArray::number(next) + "</integer></dict></array></dict>\n";
    }
    xml += "</array></dict></plist>\n";
    return xml;
}

struct BadArchive {
    const char* name;
    // A function, so the bytes are made only when the case is run. The lambdas capture the good
    // archives by reference, which therefore have to outlive the table.
    std::function<QByteArray()> make;
};

// One text replaced in a good archive's readable form.
struct Damage {
    const char* name;
    QByteArray from, to;
};

// Each damage alone gives no value and a reason.
void expectEachDamageRefused(const QByteArray& good, const std::vector<Damage>& damages)
{
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // Checks that the text is there at all. A replacement that finds nothing would leave a
        // good archive and say nothing about damage.
        EXPECT_TRUE(good.contains(d.from)) << good.toStdString();
        QByteArray damaged = good;
        // Replaces every occurrence in the archive, not just the first.
        damaged.replace(d.from, d.to);
        // Declared inside the loop so that each damage has to set its own reason and can't pass on
        // the one before.
        QString error;
        EXPECT_TRUE(pf::KeyedUnarchiver::unarchivedValue(damaged, &error).isNil());
        EXPECT_FALSE(error.isEmpty());
    }
}

} // namespace

TEST(KeyedArchive, BadInputGivesNoObjectAndAReason)
{
    const QByteArray good = pf::KeyedArchiver::archivedData(pf::Value(sampleGraph()));
    const QByteArray goodXml = xmlArchive(pf::Value(sampleGraph()));
    const std::vector<BadArchive> cases = {
        {"empty", [] { return QByteArray(); }},
        {"truncated", [&] { return good.left(good.size() / 2); }},
        {"trailer cut", [&] { return good.left(good.size() - 8); }},
        {"corrupted offsets", [&] {
             // A binary property list ends in a 32-byte trailer. This overwrites its bytes 2 to
             // 23, which hold the field widths, the number of objects and the top object, and
             // leaves the table offset in the last 8 bytes as it was.
             QByteArray d = good;
             for (int i = d.size() - 30; i < d.size() - 8; ++i)
                 d[i] = char(0xff);
             return d;
         }},
        {"plain text", [] { return QByteArray("this is not an archive, just text\n"); }},
        {"plist that is no archive", [] {
             return QByteArray(R"(<?xml version="1.0"?><plist version="1.0"><dict><key>a</key><integer>1</integer></dict></plist>)");
         }},
        {"unknown class", [&] { QByteArray d = goodXml; return d.replace("<string>TestNode</string>", "<string>EvilThing</string>"); }},
        {"wrong value type", [&] {
             QByteArray d = goodXml;
             // The count's number becomes a string.
             return d.replace("<integer>-42</integer>", "<string>forty-two</string>");
         }},
        {"reference past the end", [&] {
             // The text to find includes the line break and four tabs, so only references at that
             // depth are changed. Index 99999 is far beyond the number of objects in the sample.
             QByteArray d = goodXml;
             return d.replace("<key>CF$UID</key>\n\t\t\t\t<integer>2</integer>", "<key>CF$UID</key>\n\t\t\t\t<integer>99999</integer>");
         }},
        {"too deep", [] { return deepNesting(pf::KeyedUnarchiver::kMaxDepth + 50); }},
        // libplist stops the process on reading a string or key holding a NUL.
        {"NUL in a class name", [&] { QByteArray d = goodXml; return d.replace("<string>TestNode</string>", QByteArray("<string>Test\0Node</string>", 26)); }},
        {"array containing itself", [] {
             // With one level the array is entry 2 and holds entry 0. Pointing it at 2 makes it
             // its own element, which a reader without a check would follow forever.
             QByteArray d = deepNesting(1);
             return d.replace("<integer>0</integer></dict></array></dict>", "<integer>2</integer></dict></array></dict>");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        pf::Value v = pf::KeyedUnarchiver::unarchivedValue(c.make(), &error);
        // The reader has to fail with a nil value and a reason. Returning whatever was read up to
        // the damage is not accepted.
        EXPECT_TRUE(v.isNil());
        EXPECT_FALSE(error.isEmpty());
    }
    // A nesting within the limit still reads.
    QString error;
    // Also shows that the generated text is a well-formed archive, so the "too deep" case above is
    // refused for its depth and not for a mistake in the text.
    EXPECT_FALSE(pf::KeyedUnarchiver::unarchivedValue(deepNesting(50), &error).isNil()) << error.toStdString();
}

TEST(KeyedArchive, XmlFormReadsBackToo)
{
    // The reader isn't told which form it gets and has to recognise XML from the data itself.
    auto root = pf::KeyedUnarchiver::unarchivedObject<TestNode>(xmlArchive(pf::Value(sampleGraph())));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->children().at(1)->parent(), root);
}

TEST(KeyedArchive, ReferencePastEndCaseReallyPointsPastTheEnd)
{
    // Guards the table above: the replacement must hit the archive's text.
    const QByteArray xml = xmlArchive(pf::Value(sampleGraph()));
    EXPECT_TRUE(xml.contains("<key>CF$UID</key>\n\t\t\t\t<integer>2</integer>"));
    EXPECT_TRUE(xml.contains("<integer>-42</integer>"));
}

// A font is stored in the standard font layout: a family under "NSName", a size under "NSSize".
TEST(KeyedArchive, FontsRoundTripInTheStandardFontLayout)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    // The size is set in pixels, and pixelSize() must return it. A font that came back with a
    // point size would give -1 there.
    font.setPixelSize(36);
    const pf::Value root(pf::ValueDictionary{{QStringLiteral("watermarkTextFont"), pf::Value(font)}});
    const QByteArray data = pf::KeyedArchiver::archivedData(root);

    QString error;
    const pf::Value back = pf::KeyedUnarchiver::unarchivedValue(data, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    bool ok = false;
    const QFont read = back.toDictionary().at(QStringLiteral("watermarkTextFont")).toFont(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read.family(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(read.pixelSize(), 36);
    // Compares the whole dictionary as values too, so the archived font must equal the original in
    // Value's own sense and not only in family and size.
    EXPECT_EQ(back, root);

    // The dictionary has a single entry, so its first value is the font. The family name is a
    // reference that has to be looked up, while the size is stored directly in the font's entry.
    const QString script = QStringLiteral(R"(
d = objs[p['$top']['root'].data]
font = objs[d['NS.objects'][0].data]
print(json.dumps({'class': objs[font['$class'].data]['$classname'], 'name': objs[font['NSName'].data],
                  'size': font['NSSize']}))
)");
    QJsonObject o;
    ASSERT_TRUE(readByPython(data, script, &o));
    EXPECT_EQ(o[QStringLiteral("class")].toString(), QStringLiteral("NSFont"));
    EXPECT_EQ(o[QStringLiteral("name")].toString(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(o[QStringLiteral("size")].toDouble(), 36.0);
}

TEST(KeyedArchive, DamagedFontEntriesGiveNoValue)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    const QByteArray good = xmlArchive(pf::Value(font));
    // The replacements below count on the size being written just like this.
    ASSERT_TRUE(good.contains("<real>36</real>")) << good.toStdString();
    // A missing field, a size out of range and a size of the wrong type each have to refuse the
    // font. None of them may be filled in with a default.
    expectEachDamageRefused(good, {
        {"size missing", "<key>NSSize</key>", "<key>NSOther</key>"},
        {"size zero", "<real>36</real>", "<real>0</real>"},
        {"size a string", "<real>36</real>", "<string>36</string>"},
        {"name missing", "<key>NSName</key>", "<key>NSOther</key>"},
    });
}

namespace {

// Red at the start, green under a third of the way, clear blue at the end.
pf::Gradient sampleGradient()
{
    // The middle stop is off centre, so reversed or evenly spread locations would show, and the
    // last colour is clear, so a lost alpha would too.
    return pf::Gradient({{QColor::fromRgbF(1, 0, 0, 1), 0.0},
                         {QColor::fromRgbF(0, 1, 0, 1), 0.3},
                         {QColor::fromRgbF(0, 0, 1, 0), 1.0}});
}

} // namespace

// A gradient is stored in the standard gradient layout: its colours under "NSColors", their
// locations under "NSLocations".
TEST(KeyedArchive, GradientsRoundTripInTheStandardGradientLayout)
{
    const pf::Value root(pf::ValueDictionary{{QStringLiteral("textGradient"), pf::Value(sampleGradient())}});
    const QByteArray data = pf::KeyedArchiver::archivedData(root);

    QString error;
    const pf::Value back = pf::KeyedUnarchiver::unarchivedValue(data, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    bool ok = false;
    const pf::Gradient read = back.toDictionary().at(QStringLiteral("textGradient")).toGradient(&ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(read, sampleGradient());
    EXPECT_EQ(back, root);

    // Colours and locations are two arrays matched by position. Each colour is an object whose
    // NSRGB holds bytes, hence the decode() before they go into the JSON.
    const QString script = QStringLiteral(R"(
d = objs[p['$top']['root'].data]
g = objs[d['NS.objects'][0].data]
def cls(o): return objs[o['$class'].data]['$classname']
colors = objs[g['NSColors'].data]
locations = objs[g['NSLocations'].data]
print(json.dumps({'class': cls(g), 'colorsClass': cls(colors), 'locationsClass': cls(locations),
                  'colors': [objs[u.data]['NSRGB'].decode() for u in colors['NS.objects']],
                  'colorClasses': [cls(objs[u.data]) for u in colors['NS.objects']],
                  'locations': [objs[u.data] for u in locations['NS.objects']]}))
)");
    QJsonObject o;
    ASSERT_TRUE(readByPython(data, script, &o));
    EXPECT_EQ(o[QStringLiteral("class")].toString(), QStringLiteral("NSGradient"));
    EXPECT_EQ(o[QStringLiteral("colorsClass")].toString(), QStringLiteral("NSArray"));
    EXPECT_EQ(o[QStringLiteral("locationsClass")].toString(), QStringLiteral("NSArray"));
    // Four numbers per colour, the last being alpha, separated by spaces.
    EXPECT_EQ(o[QStringLiteral("colors")].toVariant().toStringList(),
              QStringList({QStringLiteral("1 0 0 1"), QStringLiteral("0 1 0 1"), QStringLiteral("0 0 1 0")}));
    EXPECT_EQ(o[QStringLiteral("colorClasses")].toVariant().toStringList(),
              QStringList({QStringLiteral("NSColor"), QStringLiteral("NSColor"), QStringLiteral("NSColor")}));
    EXPECT_EQ(o[QStringLiteral("locations")].toVariant().toList(), QVariantList({0.0, 0.3, 1.0}));
}

TEST(KeyedArchive, EmptyGradientRoundTrips)
{
    QString error;
    const pf::Value back =
        pf::KeyedUnarchiver::unarchivedValue(pf::KeyedArchiver::archivedData(pf::Value(pf::Gradient())), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // An empty gradient must stay a gradient. If it came back as nil, it could not be told from a
    // missing value.
    EXPECT_EQ(back.kind(), pf::Value::Kind::Gradient);
    EXPECT_TRUE(back.toGradient().isNull());
}

TEST(KeyedArchive, DamagedGradientEntriesGiveNoValue)
{
    const QByteArray good = xmlArchive(pf::Value(sampleGradient()));
    // This is 0.3 written with 17 digits, enough to get the same double back. The replacements
    // below search for exactly this text.
    ASSERT_TRUE(good.contains("<real>0.29999999999999999</real>")) << good.toStdString();
    // Removing one location leaves three colours with two locations, which can't be paired. The
    // "nan" case is a real by type, so it has to be caught by its value.
    expectEachDamageRefused(good, {
        {"colours missing", "<key>NSColors</key>", "<key>NSOther</key>"},
        {"locations missing", "<key>NSLocations</key>", "<key>NSOther</key>"},
        {"one location fewer", "<real>0.29999999999999999</real>", ""},
        {"a location a string", "<real>0.29999999999999999</real>", "<string>0.3</string>"},
        {"a location not a number", "<real>0.29999999999999999</real>", "<real>nan</real>"},
    });
}

// Pictures' stored bytes are remembered between archives; a picture painted on since, even
// without a copy being taken, is stored as it is now.
TEST(KeyedArchive, APictureChangedInPlaceIsStoredAnew)
{
    QImage image = sampleImage();
    // Encodes the picture ahead of time, so that a remembered result exists before the pixel is
    // changed.
    pf::KeyedArchiver::prepareImage(image);
    const QByteArray first = pf::KeyedArchiver::archivedData(pf::Value(image));
    EXPECT_EQ(pf::KeyedUnarchiver::unarchivedValue(first).toImage().convertToFormat(QImage::Format_ARGB32), image);

    // This pixel was part of the red block, so stale bytes would give red here instead of the new
    // colour.
    image.setPixel(0, 0, qRgba(1, 2, 3, 255));
    const QByteArray second = pf::KeyedArchiver::archivedData(pf::Value(image));
    const QImage back = pf::KeyedUnarchiver::unarchivedValue(second).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(back.pixel(0, 0), qRgba(1, 2, 3, 255));
    EXPECT_EQ(back, image);
}

// Enough pictures are decoded on several threads ahead of the reading: every one still comes
// back in its place, and a damaged one still fails the whole read with its reason.
TEST(KeyedArchive, ManyPicturesReadBackInPlaceAndADamagedOneFails)
{
    pf::ValueArray pictures;
    for (int i = 0; i < 24; ++i) {
        // Each picture has its own width, from 16 to 39, and its own colour, so two that changed
        // places on the way back would not compare equal.
        QImage image(16 + i, 9, QImage::Format_ARGB32);
        image.fill(qRgba(i * 10, 255 - i * 10, i, 255));
        pictures.emplace_back(image);
    }
    QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(pictures));
    QString error;
    const pf::ValueArray back = pf::KeyedUnarchiver::unarchivedValue(data, &error).toArray();
    ASSERT_EQ(back.size(), pictures.size()) << error.toStdString();
    for (size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].toImage().convertToFormat(QImage::Format_ARGB32), pictures[i].toImage()) << i;

    // Spoil the pixel data of one picture (its chunk's checksum no longer matches).
    qsizetype at = -1;
    // Finds the tenth "IDAT", the name of the chunk holding a PNG's pixel data. Starting from -1
    // makes the first search begin at offset 0.
    for (int n = 0; n < 10; ++n)
        at = data.indexOf("IDAT", at + 1);
    ASSERT_GT(at, 0);
    // Skips the four letters of the name and inverts the first four bytes of the data. The length
    // and the name stay intact, so the chunk is still found and only its contents are wrong.
    for (int k = 4; k < 8; ++k)
        data[at + k] = char(~data[at + k]);
    // Cleared so that the message checked below can only come from this second read.
    error.clear();
    EXPECT_TRUE(pf::KeyedUnarchiver::unarchivedValue(data, &error).isNil());
    EXPECT_TRUE(error.contains(QStringLiteral("image"))) << error.toStdString();
}

TEST(KeyedArchive, EmptyEntriesOfObjectListsAreRefusedOrLeftOut)
{
    // An archive whose list holds "$null" where an object belongs, as a damaged or crafted file
    // may: a list whose entries others refer to refuses the archive, one whose entries stand
    // alone reads without the hole.
    const struct {
        const char* key;
        bool refused;
    } cases[] = { { "children", true }, { "loose", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const QString key = QString::fromLatin1(c.key);
        auto a = std::make_shared<TestNode>();
        auto b = std::make_shared<TestNode>();
        a->setName(QStringLiteral("a"));
        b->setName(QStringLiteral("b"));
        auto node = std::make_shared<TestNode>();
        // Shows that the full list is accepted under this key, so a refusal further down is due to
        // the hole and not to the key or the element type.
        ASSERT_TRUE(node->setValueForKey(pf::Value(pf::ValueArray { pf::Value(a), pf::Value(b) }), key));
        // The writer keeps an empty entry as the archive's "$null" reference.
        const std::vector<std::shared_ptr<TestNode>> holed { a, nullptr, b };
        // The typed setters take the null pointer as it is, which puts the hole into the archive
        // without editing any bytes.
        key == QLatin1String("children") ? node->setChildren(holed) : node->setLoose(holed);
        QString error;
        const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(node), &error);
        ASSERT_FALSE(data.isEmpty()) << error.toStdString();

        auto back = pf::KeyedUnarchiver::unarchivedObject<TestNode>(data, &error);
        if (c.refused) {
            EXPECT_FALSE(back);
            // The message must name both the list and the position. Entries count from 0, so the
            // hole between a and b is entry 1.
            EXPECT_TRUE(error.contains(QStringLiteral("\"children\""))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("entry 1 is empty"))) << error.toStdString();
        } else {
            ASSERT_TRUE(back) << error.toStdString();
            const auto list = back->loose();
            // The hole closes up: b moves to position 1, and no null pointer is left for callers
            // to trip over.
            ASSERT_EQ(list.size(), 2u);
            EXPECT_EQ(list[0]->name(), QStringLiteral("a"));
            EXPECT_EQ(list[1]->name(), QStringLiteral("b"));
        }

        // Written by key in memory, the same list is refused or taken without its hole.
        auto other = std::make_shared<TestNode>();
        const pf::Value holes(pf::ValueArray { pf::Value(a), pf::Value(), pf::Value(b) });
        EXPECT_EQ(other->setValueForKey(holes, key), !c.refused);
        const auto taken = other->valueForKey(key).toArray();
        // A refused list must leave the fresh node's own list empty, without the entries that came
        // before the hole. The other one keeps its two real objects.
        EXPECT_EQ(taken.size(), c.refused ? 0u : 2u);
        for (const pf::Value& entry : taken)
            EXPECT_FALSE(entry.isNil());
    }
}
