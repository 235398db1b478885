// The composition libraries: scanning a library folder into a pool, looking compositions up and
// drawing them at random, the info records made from a composition's info dictionary and their
// archives. Every library is a fixture folder written here.
#include "ArchiveLayout.h"

#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"

#include "support/PictureFixtures.h"

#include "Core/KeyedArchive.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

using pf::Value;
using pf::ValueDictionary;

constexpr int64_t kStyle = KZQuartzPool::kTypeSlideshow;
constexpr int64_t kTransition = KZQuartzPool::kTypeTransition;

// A property list in XML, for the kinds the libraries use.
QByteArray plistNode(const Value& value)
{
    // Nested values are written by recursion, so an array or dictionary may hold every kind listed
    // here. A kind without a case, such as an image, marks the test as failed and yields no bytes.
    // The failure is not fatal, because a function that returns a value cannot use the ASSERT
    // macros.
    switch (value.kind()) {
    case Value::Kind::Bool:
        return value.toBool() ? "<true/>" : "<false/>";
    case Value::Kind::Int:
        return "<integer>" + QByteArray::number(qlonglong(value.toInt64())) + "</integer>";
    case Value::Kind::Float:
    case Value::Kind::Double:
        // Seventeen significant digits bring any double back unchanged, which lets tests compare
        // values read from the list for exact equality. A whole number such as 2.0 is printed as
        // "2", and the real tag still keeps it apart from an integer.
        return "<real>" + QByteArray::number(value.toDouble(), 'g', 17) + "</real>";
    case Value::Kind::String:
        // Escaping keeps characters such as & and < in a name from breaking the markup.
        return "<string>" + value.toString().toHtmlEscaped().toUtf8() + "</string>";
    case Value::Kind::Array: {
        QByteArray text = "<array>";
        for (const Value& item : value.toArray())
            text += plistNode(item);
        return text + "</array>";
    }
    case Value::Kind::Dictionary: {
        QByteArray text = "<dict>";
        for (const auto& [key, item] : value.toDictionary())
            text += "<key>" + key.toHtmlEscaped().toUtf8() + "</key>" + plistNode(item);
        return text + "</dict>";
    }
    default:
        ADD_FAILURE() << "no property-list form for " << value.debugString().toStdString();
        return {};
    }
}

QByteArray plistXml(const Value& root)
{
    // The string literals join at compile time into one header. The root value then becomes the
    // single child of the plist element.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">"
        + plistNode(root) + "</plist>\n";
}

// A failed ASSERT leaves only this helper, not the test that called it, so a test goes on with the
// file missing or short.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    // Opening for writing alone truncates an existing file. Tests rely on this to replace a good
    // file from addEntry with a damaged one. The file is closed when the object goes out of scope,
    // so the bytes are on disk before any scan.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The defaults describe a composition that loads. Tests pass another renderer or effect to get one
// that is well-formed XML but is refused.
ValueDictionary compositionDictionary(
    const QString& renderer = QStringLiteral("Transition"), const QString& effect = QStringLiteral("Dissolve"))
{
    return { { "Renderer", renderer }, { "Parameters", ValueDictionary { { "Effect", effect } } } };
}

// The entry names its files with extensions, while the pool reports the bare name: "Fade" is
// stored as "Fade.qtz" and looked up as "Fade".
ValueDictionary transitionEntry(const QString& name)
{
    return { { kQuartzTypeKey, kQuartzTypeValueTransition }, { kQuartzKeyName, name + ".qtz" },
        { kQuartzKeyThumbName, name + ".png" }, { kQuartzKeyBestDuration, 1.5 } };
}

// Every duration has a different value, so a record that mixes up two fields fails its checks. All
// of them are exact in binary, so 0.625 stored as a double equals 0.625f after narrowing. The two
// decoration flags differ for the same reason.
ValueDictionary styleEntry(const QString& name)
{
    return { { kQuartzTypeKey, kQuartzTypeValueSlideshow }, { kQuartzKeyName, name + ".qtz" },
        { kQuartzKeyIndex, name + "Index.qtz" }, { kQuartzKeyThumbName, name + ".png" }, { kQuartzKeyBestCount, 4 },
        { kQuartzKeyBestDuration, 6.5 }, { kQuartzKeyDecorationBack, true }, { kQuartzKeyDecorationBorder, false },
        { kQuartzKeyDurationTS, 0.5 }, { kQuartzKeyDurationS, 2.0 }, { kQuartzKeyDurationT, 1.25 },
        { kQuartzKeyDurationTA, 0.75 }, { kQuartzKeyDurationTA2, 0.625 }, { kQuartzKeyDurationTB, 1.75 },
        { kQuartzKeyDurationTB2, 2.25 }, { kQuartzKeyRenderingWidth, 720 }, { kQuartzKeyRenderingHeight, 540 } };
}

// Gives each test a temporary folder for its libraries, helpers to fill them and a registry of its
// own. A test writes its entries first and then calls setUpPool, because a pool that has found
// items is not scanned again.
class QuartzPool : public ::testing::Test {
public:
    // The source is shared by the whole process and may hold a lambda that refers to a test's
    // local variables. Putting the default back here keeps later draws from calling it after those
    // variables are gone.
    void TearDown() override { KZQuartzPool::setRandomSource(nullptr); }

    // A new, empty library folder.
    QString library(const QString& name = QStringLiteral("Library"))
    {
        // mkpath also succeeds when the folder exists, so a second call with the same name in one
        // test returns the same folder with its contents.
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Writes the property list into the composition folder, with the files its strings name:
    // a good composition for "QuartzName" and "QuartzIndex", a 12 x 9 thumbnail of the colour.
    void addEntry(const QString& library, const QString& folder, const QString& plistName, const ValueDictionary& entry,
        QColor thumbColor = Qt::red)
    {
        // Missing parent folders are made as well, which allows a nested folder such as
        // "a-folder/deeper".
        const QString dir = library + '/' + folder;
        ASSERT_TRUE(QDir().mkpath(dir));
        writeBytes(dir + '/' + plistName, plistXml(entry));
        // Looked up with find because tests erase keys on purpose. A missing key or an empty
        // string writes no file, so an entry can be left incomplete without an error here.
        for (const QString& key : { kQuartzKeyName, kQuartzKeyIndex }) {
            const auto found = entry.find(key);
            if (found != entry.end() && !found->second.toString().isEmpty())
                writeBytes(dir + '/' + found->second.toString(), plistXml(compositionDictionary()));
        }
        const auto thumb = entry.find(kQuartzKeyThumbName);
        if (thumb != entry.end() && !thumb->second.toString().isEmpty()) {
            // PNG keeps pixels without loss, so tests can compare the loaded thumbnail's colour
            // exactly.
            QImage image(12, 9, QImage::Format_ARGB32_Premultiplied);
            image.fill(thumbColor);
            ASSERT_TRUE(image.save(dir + '/' + thumb->second.toString(), "PNG"));
        }
    }

    std::shared_ptr<KZQuartzPool> setUpPool(const QString& folder, int64_t type)
    {
        // The setup hands back no pool, so it is fetched from the registry afterwards. That fetch
        // gives the same object on later calls for the type, which tests use to compare pools by
        // pointer.
        KZQuartzPool::setupOf(folder, type);
        auto pool = KZQuartzPool::quartzPoolOf(type);
        EXPECT_TRUE(pool);
        return pool;
    }

    // Every test starts from an empty registry and leaves the process's pools as it found them.
    KZQuartzPool::ScopedPoolsForTesting m_pools;
    // Members are destroyed in reverse order, so the folder and its files are removed before the
    // registry is restored.
    QTemporaryDir m_dir;
};

TEST_F(QuartzPool, ScansDirectSubFoldersAndExactPlistFilesInNameOrder)
{
    const QString lib = library();
    // Made out of name order, and named so that neither the making order nor the composition
    // names give the scan order.
    addEntry(lib, "b-folder", "Only.plist", transitionEntry("Alpha"));
    // Two lists in one folder, the later name written first, show that files are ordered within a
    // folder as well as folders within the library.
    addEntry(lib, "a-folder", "2.plist", transitionEntry("Beta"));
    addEntry(lib, "a-folder", "1.plist", transitionEntry("Gamma"));
    // Not read: the extension in another case, a list at the top, one nested a level deeper,
    // a list without an extension of its own.
    addEntry(lib, "a-folder", "Upper.PLIST", transitionEntry("Upper"));
    // Each list that must be passed over has a name of its own, so one read by mistake would
    // appear in the names checked below.
    writeBytes(lib + "/Top.plist", plistXml(transitionEntry("Top")));
    addEntry(lib, "a-folder/deeper", "Deep.plist", transitionEntry("Deep"));
    addEntry(lib, "c-folder", ".plist", transitionEntry("Dotted"));

    // Made before the setup, so that messages logged during the scan can be found in it.
    testsupport::MessageLog log;
    const auto pool = setUpPool(lib, kTransition);
    // The order follows the path and not the composition: a-folder/1.plist gives Gamma,
    // a-folder/2.plist gives Beta and b-folder/Only.plist gives Alpha.
    EXPECT_EQ(pool->quartzNames(), QStringList({ "Gamma", "Beta", "Alpha" }));
    EXPECT_EQ(pool->enType(), kTransition);
    const auto items = pool->aryItems();
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) {
        EXPECT_EQ(item->enType(), kTransition);
        ASSERT_TRUE(item->oContent());
        EXPECT_EQ(item->oContent()->rendererName(), QStringLiteral("Transition"));
        // Only Alpha lives in b-folder. The path check shows that a composition is looked for
        // beside the list that names it, not in the library's top folder.
        const QString folder = item->strName() == "Alpha" ? "b-folder" : "a-folder";
        EXPECT_EQ(item->oContent()->path(), lib + "/" + folder + "/" + item->strName() + ".qtz");
    }
    // The case-different list is pointed out, not read.
    EXPECT_TRUE(log.text().contains("Upper.PLIST")) << log.text().toStdString();
}

TEST_F(QuartzPool, AnItemHoldsItsFilesAndAnInfoDictionaryWithNameAndImage)
{
    const QString lib = library();
    ValueDictionary entry = styleEntry("Grid");
    // A second dot in the file name shows that only the last extension is cut: "Grid.v2.qtz"
    // becomes "Grid.v2", not "Grid". The index file keeps the name GridIndex.qtz.
    entry[kQuartzKeyName] = QStringLiteral("Grid.v2.qtz");
    addEntry(lib, "Grid", "Grid.plist", entry, QColor(0, 128, 255));

    const auto pool = setUpPool(lib, kStyle);
    ASSERT_EQ(pool->quartzNames(), QStringList({ "Grid.v2" }));
    const auto item = pool->quartzOf("Grid.v2");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->enType(), kStyle);
    ASSERT_TRUE(item->oContent());
    ASSERT_TRUE(item->oIndexes());
    EXPECT_TRUE(item->oIndexes()->path().endsWith("/Grid/GridIndex.qtz"));
    EXPECT_EQ(item->imgThumb().size(), QSize(12, 9));
    // A pixel well inside the picture, in a colour with different red, green and blue parts, would
    // show swapped channels.
    EXPECT_EQ(item->imgThumb().pixelColor(6, 4), QColor(0, 128, 255));

    const ValueDictionary info = item->dicInfo();
    // Two values differ from the list on disk: the name has lost its extension, and the
    // thumbnail's file name has been replaced by the loaded picture.
    EXPECT_EQ(info.at(kQuartzKeyName), Value("Grid.v2"));
    ASSERT_EQ(info.at(kQuartzKeyThumbName).kind(), Value::Kind::Image);
    EXPECT_EQ(info.at(kQuartzKeyThumbName).toImage(), item->imgThumb());
    // Every other key as read, the unused ones too.
    ValueDictionary expected = entry;
    // Starting from the written entry and changing just these two keys makes the comparison cover
    // all the others, so a dropped, added or retyped key fails the test.
    expected[kQuartzKeyName] = QStringLiteral("Grid.v2");
    expected[kQuartzKeyThumbName] = item->imgThumb();
    EXPECT_EQ(info, expected);
    EXPECT_EQ(pool->infoDicOf("Grid.v2"), std::optional(info));
    // The name can also be read through the key-value interface, under the property's own
    // spelling.
    EXPECT_EQ(item->valueForKey("strName"), Value("Grid.v2"));
}

TEST_F(QuartzPool, AnIndexCompositionIsLoadedOnlyWhenNamedAndPresent)
{
    // One row per way the index can be given. The name doubles as folder name, composition name
    // and lookup key.
    struct Case {
        const char* name;
        std::optional<Value> index; // none: the key is missing
        bool fileThere;
        bool hasIndexes;
    };
    const Case cases[] = {
        { "Named", Value("NamedIndex.qtz"), true, true },
        { "Missing", std::nullopt, false, false },
        { "Empty", Value(""), false, false },
        { "NotAString", Value(7), false, false },
        // The style still draws; only the index is lost.
        { "Broken", Value("BrokenIndex.qtz"), false, false },
    };
    const QString lib = library();
    for (const Case& c : cases) {
        ValueDictionary entry = styleEntry(c.name);
        // styleEntry always puts an index in, so it is taken out first and put back only for rows
        // that give a value. The row "Missing" is left with no key at all.
        entry.erase(kQuartzKeyIndex);
        if (c.index)
            entry[kQuartzKeyIndex] = *c.index;
        addEntry(lib, c.name, "Entry.plist", entry);
        // For "Broken" this deletes the file that addEntry has just written, so the list names an
        // index that is not there. In the other rows marked false there is no such file, and the
        // failed removal does no harm.
        if (!c.fileThere)
            QFile::remove(lib + "/" + c.name + "/" + c.name + "Index.qtz");
    }
    testsupport::MessageLog log;
    const auto pool = setUpPool(lib, kStyle);
    // All five styles must be present: a bad index does not cause its entry to be skipped, unlike
    // a bad main composition.
    ASSERT_EQ(pool->quartzNames().size(), qsizetype(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto item = pool->quartzOf(c.name);
        ASSERT_TRUE(item);
        EXPECT_EQ(bool(item->oIndexes()), c.hasIndexes);
    }
    EXPECT_TRUE(log.text().contains("the index composition BrokenIndex.qtz does not load")) << log.text().toStdString();
}

TEST_F(QuartzPool, LookupIsExactAndTheFirstOfANameWins)
{
    const QString lib = library();
    // Folder "1" is scanned before folder "2", so red marks the first item and blue the second.
    addEntry(lib, "1", "Entry.plist", transitionEntry("Same"), Qt::red);
    addEntry(lib, "2", "Entry.plist", transitionEntry("Same"), Qt::blue);
    const auto pool = setUpPool(lib, kTransition);
    // Duplicates stay in the list, and only the lookup prefers one of them. A random draw can
    // therefore still reach the second.
    EXPECT_EQ(pool->quartzNames(), QStringList({ "Same", "Same" }));
    const auto item = pool->quartzOf("Same");
    ASSERT_TRUE(item);
    EXPECT_EQ(item, pool->aryItems().front());
    EXPECT_EQ(item->imgThumb().pixelColor(0, 0), QColor(Qt::red));
    // The lookup neither ignores case nor accepts the file name with its extension, and an unknown
    // name gives an empty result.
    EXPECT_FALSE(pool->quartzOf("same"));
    EXPECT_FALSE(pool->quartzOf("Same.qtz"));
    EXPECT_FALSE(pool->infoDicOf("Other"));
}

TEST_F(QuartzPool, TheFirstSetupThatFindsItemsWins)
{
    const QString first = library("First");
    const QString second = library("Second");
    const QString empty = library("Empty");
    addEntry(first, "A", "A.plist", transitionEntry("A"));
    addEntry(second, "B", "B.plist", transitionEntry("B"));

    // A scan that finds nothing leaves the pool open for a later one.
    const auto pool = setUpPool(empty, kTransition);
    EXPECT_TRUE(pool->aryItems().empty());
    // The same pool object is filled in place, so a pointer taken before the successful setup sees
    // the new items.
    EXPECT_EQ(setUpPool(first, kTransition), pool);
    ASSERT_EQ(pool->quartzNames(), QStringList({ "A" }));
    const auto item = pool->quartzOf("A");

    // Nothing is scanned again, even for another folder or after the first folder changed.
    addEntry(first, "C", "C.plist", transitionEntry("C"));
    EXPECT_EQ(setUpPool(second, kTransition), pool);
    EXPECT_EQ(setUpPool(first, kTransition), pool);
    EXPECT_EQ(pool->quartzNames(), QStringList({ "A" }));
    // The same item pointer proves that the earlier item was kept, not replaced by an equal one
    // from a new scan.
    EXPECT_EQ(pool->quartzOf("A"), item);

    // The item list is set once.
    testsupport::MessageLog log;
    // An item built by hand, so the refusal is tested on the setter itself and does not depend on
    // a scan.
    auto other = std::make_shared<KZQuartzItem>();
    other->setStrName("Other");
    pool->setAryItems({ other });
    EXPECT_EQ(pool->quartzNames(), QStringList({ "A" }));
    EXPECT_TRUE(log.text().contains("keeps the items it has"));

    // Each type has its own pool.
    EXPECT_TRUE(setUpPool(second, kStyle)->aryItems().empty());
}

TEST_F(QuartzPool, OnlyTypesZeroTwoAndThreeHavePools)
{
    // The pool exists on first request, without any setup, and is simply empty. A draw from it
    // must give no dictionary, since there is no count to take a remainder by.
    const auto text = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeText);
    ASSERT_TRUE(text);
    EXPECT_EQ(text, KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeText));
    EXPECT_EQ(text->enType(), KZQuartzPool::kTypeText);
    EXPECT_TRUE(text->quartzNames().isEmpty());
    EXPECT_FALSE(text->quartzOf(""));
    EXPECT_FALSE(text->randomInfoDic());

    EXPECT_EQ(KZQuartzPool::p_quartzKey(0), QStringLiteral("Slideshow"));
    EXPECT_EQ(KZQuartzPool::p_quartzKey(2), QStringLiteral("Transition"));
    EXPECT_EQ(KZQuartzPool::p_quartzKey(3), QStringLiteral("Text"));
    const QString lib = library();
    addEntry(lib, "A", "A.plist", transitionEntry("A"));
    // The values lie between, above and below the accepted types 0, 2 and 3.
    for (int64_t type : { int64_t(1), int64_t(4), int64_t(-1) }) {
        SCOPED_TRACE(type);
        testsupport::MessageLog log;
        // Null rather than merely empty, so a refused type can be told from a key with no text.
        EXPECT_TRUE(KZQuartzPool::p_quartzKey(type).isNull());
        EXPECT_FALSE(KZQuartzPool::quartzPoolOf(type));
        // The library holds a good entry, so the type is the only reason for this setup to fail.
        KZQuartzPool::setupOf(lib, type);
        EXPECT_TRUE(log.text().contains("no composition pool of type")) << log.text().toStdString();
    }
    // The refused setups filled nothing.
    EXPECT_TRUE(KZQuartzPool::quartzPoolOf(kTransition)->aryItems().empty());
}

TEST_F(QuartzPool, ARandomDrawIsTheSourceValueModuloTheCount)
{
    const QString lib = library();
    for (const char* name : { "A", "B", "C" })
        addEntry(lib, name, "Entry.plist", transitionEntry(name));
    const auto pool = setUpPool(lib, kTransition);

    // With three items the indexes are 0, 1, 2, 0 and 2. The value 4 wraps to 1, and 4294967295 is
    // divisible by 3, so it gives 0. Read as a signed number that value would be -1 and give a
    // wrong index.
    std::vector<uint32_t> values = { 0, 4, 2, 0xffffffffu, 5 };
    size_t next = 0;
    // Each draw must take exactly one value: taking more would shift the later names, and at()
    // throws once the list has run out. The lambda refers to locals, so it must not be called
    // after this test ends.
    KZQuartzPool::setRandomSource([&] { return values.at(next++); });
    QStringList drawn;
    for (size_t i = 0; i < values.size(); ++i) {
        const auto info = pool->randomInfoDic();
        ASSERT_TRUE(info);
        drawn << info->at(kQuartzKeyName).toString();
    }
    EXPECT_EQ(drawn, QStringList({ "A", "B", "C", "A", "C" }));
}

TEST_F(QuartzPool, ASeededDrawRepeatsAndAPoolOfOneAlwaysDrawsIt)
{
    const QString lib = library();
    for (const char* name : { "A", "B", "C", "D", "E" })
        addEntry(lib, name, "Entry.plist", transitionEntry(name));
    const auto pool = setUpPool(lib, kTransition);
    auto drawSeeded = [&](uint32_t seed) {
        // The engine is held by a shared pointer, so copies of the function share one state and
        // the sequence goes on from draw to draw. Each call of drawSeeded makes a new engine,
        // which is what starts the sequence again.
        auto engine = std::make_shared<std::mt19937>(seed);
        KZQuartzPool::setRandomSource([engine] { return uint32_t((*engine)()); });
        QStringList names;
        for (int i = 0; i < 40; ++i)
            names << pool->randomInfoDic()->at(kQuartzKeyName).toString();
        return names;
    };
    // The standard fixes the output of mt19937 for a given seed, so these comparisons do not
    // depend on chance or on the platform.
    const QStringList first = drawSeeded(1234);
    EXPECT_EQ(drawSeeded(1234), first);
    EXPECT_NE(drawSeeded(4321), first);
    // Draws are independent: forty of five names cannot avoid repeats, and reach them all.
    EXPECT_EQ(QSet<QString>(first.begin(), first.end()).size(), 5);

    // The default source, over a pool of one.
    KZQuartzPool::setRandomSource(nullptr);
    const QString one = library("One");
    addEntry(one, "Only", "Only.plist", styleEntry("Only"));
    // The transition pool is already filled and would ignore another setup, so the pool of one
    // uses the style type.
    const auto style = setUpPool(one, kStyle);
    const auto info = style->infoDicOf("Only");
    ASSERT_TRUE(info);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(style->randomInfoDic(), info);
}

TEST_F(QuartzPool, DamagedEntriesAreSkippedAndLoggedWhileGoodOnesLoad)
{
    // Each row damages one entry in one way and gives the part of the log message that names the
    // cause.
    struct Case {
        const char* what;
        int64_t type;
        // Writes the bad entry into the folder "Bad" of the library.
        std::function<void(QuartzPool&, const QString& lib)> write;
        const char* logged;
    };
    const QString bad = QStringLiteral("Bad");
    // Builds a writer for a list with one key changed or removed. Everything is captured by value
    // because the returned function runs later, after this call has ended. The companion files
    // follow the changed entry, so without "QuartzName" no composition is written either.
    auto entryWith = [bad](int64_t type, std::function<void(ValueDictionary&)> change) {
        return [bad, type, change](QuartzPool& test, const QString& lib) {
            ValueDictionary entry = type == kStyle ? styleEntry(bad) : transitionEntry(bad);
            change(entry);
            test.addEntry(lib, bad, "Bad.plist", entry);
        };
    };
    // Leaves the list and thumbnail good and replaces only the composition file. It must be
    // written after addEntry, which would otherwise put a good one over it.
    auto withComposition = [bad](ValueDictionary composition) {
        return [bad, composition](QuartzPool& test, const QString& lib) {
            test.addEntry(lib, bad, "Bad.plist", transitionEntry(bad));
            writeBytes(lib + "/Bad/Bad.qtz", plistXml(composition));
        };
    };
    const Case cases[] = {
        { "truncated plist", kTransition,
            [bad](QuartzPool& test, const QString& lib) {
                test.addEntry(lib, bad, "Bad.plist", transitionEntry(bad));
                // Half of the text ends before the closing tags, so it is not a complete XML
                // document.
                const QByteArray whole = plistXml(transitionEntry(bad));
                writeBytes(lib + "/Bad/Bad.plist", whole.left(whole.size() / 2));
            },
            "no property-list dictionary" },
        { "plist holding an array", kTransition,
            [](QuartzPool&, const QString& lib) {
                // The folder is made by hand, since addEntry accepts only a dictionary as the
                // list's root.
                QDir().mkpath(lib + "/Bad");
                writeBytes(lib + "/Bad/Bad.plist", plistXml(Value(pf::ValueArray { Value("Bad.qtz") })));
            },
            "no property-list dictionary" },
        { "no QuartzName", kTransition, entryWith(kTransition, [](auto& e) { e.erase(kQuartzKeyName); }),
            "no \"QuartzName\"" },
        { "no ThumbnailName", kTransition, entryWith(kTransition, [](auto& e) { e.erase(kQuartzKeyThumbName); }),
            "no \"ThumbnailName\"" },
        { "composition file missing", kTransition,
            [bad](QuartzPool& test, const QString& lib) {
                test.addEntry(lib, bad, "Bad.plist", transitionEntry(bad));
                QFile::remove(lib + "/Bad/Bad.qtz");
            },
            "the composition \"Bad.qtz\" does not load" },
        { "unknown renderer", kTransition, withComposition(compositionDictionary("NoSuchRenderer")),
            "the composition \"Bad.qtz\" does not load" },
        { "wrong parameters", kTransition, withComposition(compositionDictionary("Transition", "NoSuchEffect")),
            "the composition \"Bad.qtz\" does not load" },
        { "thumbnail not a picture", kTransition,
            [bad](QuartzPool& test, const QString& lib) {
                test.addEntry(lib, bad, "Bad.plist", transitionEntry(bad));
                // The file exists under the right name, so it is decoding that fails here, not
                // finding the file.
                writeBytes(lib + "/Bad/Bad.png", "not a picture");
            },
            "the thumbnail \"Bad.png\" does not load" },
        { "style without Duration_T", kStyle, entryWith(kStyle, [](auto& e) { e.erase(kQuartzKeyDurationT); }),
            "\"Duration_T\" is not above 0" },
        { "style with Duration_T 0", kStyle, entryWith(kStyle, [](auto& e) { e[kQuartzKeyDurationT] = 0.0; }),
            "\"Duration_T\" is not above 0" },
        { "style with negative Duration_T", kStyle, entryWith(kStyle, [](auto& e) { e[kQuartzKeyDurationT] = -1.0; }),
            "\"Duration_T\" is not above 0" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without the reset, a pool filled by an earlier row would keep its items and never read
        // this row's library.
        KZQuartzPool::resetForTesting();
        // A folder per row keeps one row's damaged files out of the next row's scan.
        QTemporaryDir dir;
        const QString lib = dir.path();
        // Good entries on both sides of the bad one, in name order.
        addEntry(lib, "A-Good", "Good.plist", c.type == kStyle ? styleEntry("Good1") : transitionEntry("Good1"));
        c.write(*this, lib);
        addEntry(lib, "C-Good", "Good.plist", c.type == kStyle ? styleEntry("Good2") : transitionEntry("Good2"));
        testsupport::MessageLog log;
        const auto pool = setUpPool(lib, c.type);
        // The bad entry sits between the good ones, so finding Good2 shows that the scan went on
        // after the failure.
        EXPECT_EQ(pool->quartzNames(), QStringList({ "Good1", "Good2" }));
        // The message must give the full path of the list, so that a damaged entry can be found in
        // a large library.
        EXPECT_TRUE(log.text().contains("skipped " + lib + "/Bad/Bad.plist")) << log.text().toStdString();
        EXPECT_TRUE(log.text().contains(c.logged)) << log.text().toStdString();
    }
}

TEST_F(QuartzPool, AMissingLibraryOrAFileInItsPlaceGivesNoItemsAndIsLogged)
{
    const QString file = m_dir.filePath("NotAFolder");
    writeBytes(file, "plain file");
    const QString lib = library();
    // Without this file directly in the library, the last row would test only an empty folder. It
    // is a valid entry that lies at the wrong level.
    writeBytes(lib + "/Loose.plist", plistXml(transitionEntry("Loose")));
    struct Case {
        const char* what;
        QString folder;
        const char* logged;
    };
    const Case cases[] = {
        { "no path", QString(), "no composition library folder" },
        { "missing folder", m_dir.filePath("Missing"), "no composition library folder" },
        { "a file in its place", file, "no composition library folder" },
        { "only loose files", lib, "holds no composition" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::MessageLog log;
        // The rows share one pool without a reset. This works because a setup that finds nothing
        // leaves the pool open, so each row is scanned and logs its own message.
        EXPECT_TRUE(setUpPool(c.folder, kTransition)->aryItems().empty());
        EXPECT_TRUE(log.text().contains(c.logged)) << log.text().toStdString();
    }
}

TEST_F(QuartzPool, ConcurrentSetupsScanOnceAndShareOnePool)
{
    const QString lib = library();
    for (const char* name : { "A", "B", "C" })
        addEntry(lib, name, "Entry.plist", transitionEntry(name));
    // The slots exist before the threads start, and each thread writes only its own, so the vector
    // needs no lock and is never moved in memory.
    std::vector<std::shared_ptr<KZQuartzPool>> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // The index is captured by value, since the loop changes it while earlier threads may
        // still be running.
        threads.emplace_back([&, i] {
            KZQuartzPool::setupOf(lib, kTransition);
            seen[i] = KZQuartzPool::quartzPoolOf(kTransition);
        });
    }
    // All threads are joined before the results are read, so the checks below see every write.
    for (auto& thread : threads)
        thread.join();
    for (const auto& pool : seen)
        EXPECT_EQ(pool, seen.front());
    // Each name appears once. If several setups had added their items to the pool, the names would
    // be repeated.
    EXPECT_EQ(seen.front()->quartzNames(), QStringList({ "A", "B", "C" }));
}

TEST_F(QuartzPool, InfoRecordsAreMadeOnlyFromTheirOwnKindOfDictionary)
{
    const QString styles = library("Styles");
    const QString transitions = library("Transitions");
    addEntry(styles, "Grid", "Grid.plist", styleEntry("Grid"), Qt::green);
    // Leaves out one real number, one integer and one flag, so the default of each kind is tested.
    // Duration_T has to stay, because the scan skips a style without it.
    ValueDictionary sparse = styleEntry("Sparse");
    sparse.erase(kQuartzKeyDurationTA);
    sparse.erase(kQuartzKeyBestCount);
    sparse.erase(kQuartzKeyDecorationBack);
    addEntry(styles, "Sparse", "Sparse.plist", sparse);
    addEntry(transitions, "Fade", "Fade.plist", transitionEntry("Fade"), Qt::blue);
    const auto stylePool = setUpPool(styles, kStyle);
    const auto transitionPool = setUpPool(transitions, kTransition);
    const auto grid = stylePool->infoDicOf("Grid");
    const auto fade = transitionPool->infoDicOf("Fade");
    // Checked here because a missing dictionary would also make the record checks below fail,
    // hiding the real cause.
    ASSERT_TRUE(grid && fade);

    const auto style = KZSlideshowInfo::slideshowInfoOf(grid);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->strName(), QStringLiteral("Grid"));
    EXPECT_EQ(style->imgThumb().pixelColor(0, 0), QColor(Qt::green));
    EXPECT_EQ(style->iBestCount(), 4);
    EXPECT_EQ(style->dBestDuration(), 6.5f);
    EXPECT_TRUE(style->bPreferBack());
    EXPECT_FALSE(style->bPreferBorder());
    EXPECT_EQ(style->dDuration_T_S(), 0.5f);
    EXPECT_EQ(style->dDuration_S(), 2.0f);
    EXPECT_EQ(style->dDuration_T(), 1.25f);
    EXPECT_EQ(style->dDuration_T_A(), 0.75f);
    EXPECT_EQ(style->dDuration_T_A_2(), 0.625f);
    EXPECT_EQ(style->dDuration_T_B(), 1.75f);
    EXPECT_EQ(style->dDuration_T_B_2(), 2.25f);

    const auto sparseStyle = KZSlideshowInfo::slideshowInfoOf(stylePool->infoDicOf("Sparse"));
    ASSERT_TRUE(sparseStyle);
    // Absent values read as zero or false, while Duration_T, which is still in the list, keeps its
    // value. One gap does not spoil the rest of the record.
    EXPECT_EQ(sparseStyle->dDuration_T_A(), 0.0f);
    EXPECT_EQ(sparseStyle->iBestCount(), 0);
    EXPECT_FALSE(sparseStyle->bPreferBack());
    EXPECT_EQ(sparseStyle->dDuration_T(), 1.25f);

    const auto transition = KZTransitionInfo::transitionInfoOf(fade);
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->strName(), QStringLiteral("Fade"));
    EXPECT_EQ(transition->imgThumb().pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_EQ(transition->dBestDuration(), 1.5f);

    // Only the type's exact text makes a record; without a dictionary there is none.
    EXPECT_FALSE(KZSlideshowInfo::slideshowInfoOf(fade));
    // Both dictionaries are complete and differ in type, so each kind of record must refuse the
    // other's.
    EXPECT_FALSE(KZTransitionInfo::transitionInfoOf(grid));
    // In turn: no type at all, the style type's text in lower case, a number in place of text, and
    // a valid type that has neither kind of record.
    for (const ValueDictionary& dict :
        { ValueDictionary(), ValueDictionary { { kQuartzTypeKey, "quartztypeslideshow" } },
            ValueDictionary { { kQuartzTypeKey, 0 } }, ValueDictionary { { kQuartzTypeKey, kQuartzTypeValueText } } }) {
        EXPECT_FALSE(KZSlideshowInfo::slideshowInfoOf(dict));
        EXPECT_FALSE(KZTransitionInfo::transitionInfoOf(dict));
    }
    EXPECT_FALSE(KZSlideshowInfo::slideshowInfoOf(std::optional<ValueDictionary>()));
    EXPECT_FALSE(KZTransitionInfo::transitionInfoOf(std::optional<ValueDictionary>()));

    // A bare type gives zeros, NOs and no name or thumbnail.
    const auto bare
        = KZSlideshowInfo::slideshowInfoOf(ValueDictionary { { kQuartzTypeKey, kQuartzTypeValueSlideshow } });
    // A record is made although Duration_T is missing. The rule that it must be above 0 belongs to
    // the library scan, not to the making of records.
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->strName().isNull());
    EXPECT_TRUE(bare->imgThumb().isNull());
    EXPECT_EQ(bare->dDuration_T(), 0.0f);
    EXPECT_FALSE(bare->bPreferBorder());
}

// The keys of the record's own entry in an XML archive, in the order they were written.
QStringList keysInWrittenOrder(const QByteArray& xml, const QStringList& keys)
{
    // Each key is paired with its position in the text, so sorting the pairs gives the order of
    // writing.
    std::vector<std::pair<qsizetype, QString>> found;
    for (const QString& key : keys) {
        // The closing tag is part of the search text, so "kNSCodingDuration_T" does not also match
        // the longer "kNSCodingDuration_T_A". Exactly one match is required, because with more the
        // first position could belong to something else.
        const QByteArray tag = "<key>" + key.toUtf8() + "</key>";
        EXPECT_EQ(xml.count(tag), 1) << key.toStdString();
        found.emplace_back(xml.indexOf(tag), key);
    }
    // Pairs compare by position first. A key that was not found has position -1 and sorts to the
    // front, after its count has already been reported as a failure.
    std::sort(found.begin(), found.end());
    QStringList ordered;
    for (const auto& [position, key] : found)
        ordered << key;
    return ordered;
}

TEST_F(QuartzPool, InfoRecordsArchiveTheirFieldsInTableOrder)
{
    QImage thumb(12, 9, QImage::Format_ARGB32);
    thumb.fill(QColor(10, 200, 30));
    auto style = std::make_shared<KZSlideshowInfo>();
    style->setStrName("Grid");
    style->setImgThumb(thumb);
    // The values set here differ from what an empty record holds, both flags included, so a field
    // lost in the archive cannot pass as restored.
    style->setIBestCount(9);
    style->setDBestDuration(6.5f);
    style->setBPreferBack(true);
    style->setBPreferBorder(true);
    style->setDDuration_T_S(0.5f);
    style->setDDuration_S(2.0f);
    style->setDDuration_T(1.25f);
    style->setDDuration_T_A(0.75f);
    style->setDDuration_T_A_2(0.625f);
    style->setDDuration_T_B(1.75f);
    style->setDDuration_T_B_2(2.25f);
    auto transition = std::make_shared<KZTransitionInfo>();
    transition->setStrName("Fade");
    transition->setImgThumb(thumb);
    transition->setDBestDuration(1.5f);

    // The order is that of the table and not alphabetical: BestCount comes after Thumb. The sorted
    // comparison below could not detect a change in it.
    const QStringList styleKeys
        = { "kNSCodingName", "kNSCodingThumb", "kNSCodingBestCount", "kNSCodingBestDuration", "kNSCodingPreferBack",
              "kNSCodingPreferBorder", "kNSCodingDuration_T_S", "kNSCodingDuration_S", "kNSCodingDuration_T",
              "kNSCodingDuration_T_A", "kNSCodingDuration_T_A_2", "kNSCodingDuration_T_B", "kNSCodingDuration_T_B_2" };
    const QStringList transitionKeys = { "kNSCodingName", "kNSCodingThumb", "kNSCodingBestDuration" };
    struct Case {
        QString className;
        pf::ObjectRef record;
        QStringList keys;
    };
    const Case cases[]
        = { { "KZSlideshowInfo", style, styleKeys }, { "KZTransitionInfo", transition, transitionKeys } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className.toStdString());
        QString error;
        const QByteArray xml = pf::KeyedArchiver::archivedData(Value(c.record), &error, pf::KeyedArchiver::Format::Xml);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The text form shows the order in which the fields were written.
        EXPECT_EQ(keysInWrittenOrder(xml, c.keys), c.keys);

        const QByteArray data = pf::KeyedArchiver::archivedData(Value(c.record), &error);
        const auto layout = archivelayout::layoutOf(data, c.className);
        EXPECT_EQ(layout.classChain, QStringList({ c.className, "NSObject" }));
        // The layout is compared with the sorted keys, so this check covers which keys the entry
        // holds, with none missing or extra, while the XML check covers their order.
        QStringList sorted = c.keys;
        sorted.sort();
        // Both records write the thumbnail key, so it finds the record's own entry among
        // everything in the archive. There must be just one.
        const auto entries = layout.entriesWith("kNSCodingThumb");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries.front(), sorted);
    }

    // Both records restored, also from inside another archived value as a segment holds them.
    const QByteArray data = pf::KeyedArchiver::archivedData(Value(pf::ValueArray { Value(style), Value(transition) }));
    const pf::ValueArray restored = pf::KeyedUnarchiver::unarchivedValue(data).toArray();
    ASSERT_EQ(restored.size(), 2u);
    // The typed access gives null for an object of another class, so the check below also confirms
    // that each element came back as its own kind and in its own place.
    const auto styleBack = restored[0].toObject<KZSlideshowInfo>();
    const auto transitionBack = restored[1].toObject<KZTransitionInfo>();
    ASSERT_TRUE(styleBack && transitionBack);
    EXPECT_EQ(styleBack->strName(), QStringLiteral("Grid"));
    EXPECT_EQ(styleBack->imgThumb().pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(styleBack->iBestCount(), 9);
    EXPECT_EQ(styleBack->dBestDuration(), 6.5f);
    EXPECT_TRUE(styleBack->bPreferBack());
    EXPECT_TRUE(styleBack->bPreferBorder());
    EXPECT_EQ(styleBack->dDuration_T_S(), 0.5f);
    EXPECT_EQ(styleBack->dDuration_S(), 2.0f);
    EXPECT_EQ(styleBack->dDuration_T(), 1.25f);
    EXPECT_EQ(styleBack->dDuration_T_A(), 0.75f);
    EXPECT_EQ(styleBack->dDuration_T_A_2(), 0.625f);
    EXPECT_EQ(styleBack->dDuration_T_B(), 1.75f);
    EXPECT_EQ(styleBack->dDuration_T_B_2(), 2.25f);
    EXPECT_EQ(transitionBack->strName(), QStringLiteral("Fade"));
    EXPECT_EQ(transitionBack->imgThumb().pixelColor(5, 5), QColor(10, 200, 30));
    EXPECT_EQ(transitionBack->dBestDuration(), 1.5f);

    // A record without name or thumbnail archives them as nil and reads them back empty.
    const auto empty = pf::KeyedUnarchiver::unarchivedObject<KZTransitionInfo>(
        pf::KeyedArchiver::archivedData(Value(std::make_shared<KZTransitionInfo>())));
    ASSERT_TRUE(empty);
    // Null, not just empty: a record that never had a name must not come back with an empty one.
    EXPECT_TRUE(empty->strName().isNull());
    EXPECT_TRUE(empty->imgThumb().isNull());
}

} // namespace
