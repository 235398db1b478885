/*
 * Exercises the core object layer: key-value access and change observers, exception catching, the
 * class registry with archive aliases, geometry text, drawing focus and private folders. The tests
 * stand alone, each building its own nodes, images or temporary folder, but the class registry is
 * shared. Where a refusal is expected, a test checks the returned flag and often also the state
 * left behind or the message logged. Scope matters throughout, as tokens, logs and focus objects
 * take effect until they are destroyed.
 */
#include "TestObjects.h"

#include "Core/GeometryText.h"
#include "Core/KeyedArchive.h"
#include "Core/GraphicsContext.h"
#include "support/MessageLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <thread>

#include "Core/Application.h"

TEST(KeyValue, ReadsAndWritesThroughTheKeyTable)
{
    TestNode node;
    EXPECT_TRUE(node.setValueForKey(pf::Value(QStringLiteral("menu")), QStringLiteral("name")));
    // The fraction is cut off, not rounded: 3.9 is stored as 3.
    EXPECT_TRUE(node.setValueForKey(pf::Value(3.9), QStringLiteral("count"))); // numbers convert
    EXPECT_TRUE(node.setValueForKey(pf::Value(QRectF(0, 0, 2, 3)), QStringLiteral("frame")));
    EXPECT_EQ(node.valueForKey(QStringLiteral("name")).toString(), QStringLiteral("menu"));
    EXPECT_EQ(node.count(), 3);
    // Reading gives a 32-bit integer, the width of the property, and not the floating-point value
    // that was written.
    EXPECT_EQ(node.valueForKey(QStringLiteral("count")).integerBits(), 32);
    EXPECT_EQ(node.valueForKey(QStringLiteral("frame")).toRect(), QRectF(0, 0, 2, 3));
}

TEST(KeyValue, RefusalsAndHooks)
{
    TestNode strict;
    // Starting from 5 makes a refused write visible if it still changed the count, for example to
    // the 0 that nil could turn into.
    strict.setCount(5);
    // Unknown keys read as nil and refuse writes; nil is refused for a scalar; a wrong type is refused.
    EXPECT_TRUE(strict.valueForKey(QStringLiteral("nope")).isNil());
    EXPECT_FALSE(strict.setValueForKey(pf::Value(1), QStringLiteral("nope")));
    EXPECT_FALSE(strict.setValueForKey(pf::Value(), QStringLiteral("count")));
    EXPECT_FALSE(strict.setValueForKey(pf::Value(QStringLiteral("five")), QStringLiteral("count")));
    // The key exists here, but a string does not fit what it holds, so knowing the key is not
    // enough for a write to succeed.
    EXPECT_FALSE(strict.setValueForKey(pf::Value(QStringLiteral("x")), QStringLiteral("children")));
    EXPECT_EQ(strict.count(), 5);
    // nil is fine for object-like keys.
    EXPECT_TRUE(strict.setValueForKey(pf::Value(), QStringLiteral("name")));

    LenientNode lenient;
    // This class accepts nil for a number and ends up with 0, where TestNode above refuses the
    // same kind of write.
    EXPECT_TRUE(lenient.setValueForKey(pf::Value(), QStringLiteral("number")));
    EXPECT_EQ(lenient.number(), 0);
}

TEST(KeyValue, ObserversSeeWillAndDidChange)
{
    auto node = std::make_shared<TestNode>();
    std::vector<pf::ChangePhase> seen;
    {
        // The token lives as long as the inner block. Within it the two "name" calls are recorded
        // and the "other" call is filtered out by key; after it the same "name" call reaches
        // nobody, which leaves exactly two phases.
        auto token = node->observe(QStringLiteral("name"), [&](pf::Object&, const QString&, pf::ChangePhase phase) { seen.push_back(phase); });
        node->willChangeValueForKey(QStringLiteral("name"));
        node->didChangeValueForKey(QStringLiteral("name"));
        node->didChangeValueForKey(QStringLiteral("other"));
    }
    node->didChangeValueForKey(QStringLiteral("name")); // the observation has ended
    EXPECT_EQ(seen, (std::vector<pf::ChangePhase>{pf::ChangePhase::WillChange, pf::ChangePhase::DidChange}));
}

TEST(TryBlock, CatchesLogsAndRunsTheCatchBlockFirst)
{
    TestNode node;
    std::vector<QString> order;
    QStringList logged;
    {
        testsupport::MessageLog log;
        // The exception must not leave tryBlock, or the test would end here. It is turned into one
        // run of the catch block and one logged line that names the object and the reason.
        node.tryBlock([] { throw pf::Exception(QStringLiteral("boom")); },
                      [&] { order.push_back(QStringLiteral("catch")); });
        // Copied out because the log goes away with this block, before the checks run.
        logged = log.lines();
    }
    ASSERT_EQ(order.size(), 1u);
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith(QStringLiteral("tryBlock <TestNode"))) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("boom")));
}

TEST(ClassRegistry, ATakenNameIsRefusedAndAliasesReadOldArchives)
{
    auto& registry = pf::ClassRegistry::shared();
    auto log = std::make_unique<testsupport::MessageLog>();
    // Builds a different class from the one whose chain it is offered with, so the add below is a
    // real clash over the name TestNode. That name must already be registered when the test
    // starts.
    const auto stranger = [] { return std::static_pointer_cast<pf::Object>(std::make_shared<LenientNode>()); };
    const bool secondClass = registry.add(pf::ClassRegistry::chainOf<TestNode>(), stranger);
    const bool alias = registry.addAlias(QStringLiteral("OldTestNode"), QStringLiteral("TestNode"));
    const bool aliasAgain = registry.addAlias(QStringLiteral("OldTestNode"), QStringLiteral("LenientNode"));
    // An alias may not hide a registered class either, so class names and aliases share one set of
    // names.
    const bool aliasOverClass = registry.addAlias(QStringLiteral("TestNode"), QStringLiteral("LenientNode"));
    const QStringList logged = log->lines();
    // Ended before the create and archive calls below, so the three lines checked are those of the
    // registrations alone.
    log.reset();

    EXPECT_FALSE(secondClass);
    EXPECT_TRUE(alias);
    EXPECT_FALSE(aliasAgain);
    EXPECT_FALSE(aliasOverClass);
    // One line for each of the three refusals; the accepted alias logs nothing.
    ASSERT_EQ(logged.size(), 3);
    for (const QString& line : logged)
        EXPECT_TRUE(line.contains(QStringLiteral("already registered"))) << line.toStdString();
    // The first registrations stand.
    EXPECT_TRUE(std::dynamic_pointer_cast<TestNode>(registry.create(QStringLiteral("TestNode"))));
    EXPECT_TRUE(std::dynamic_pointer_cast<TestNode>(registry.create(QStringLiteral("OldTestNode"))));
    // The alias resolves to the chain of the real class, without the old name appearing in it.
    EXPECT_EQ(registry.classChain(QStringLiteral("OldTestNode")), pf::ClassRegistry::chainOf<TestNode>());

    // An archive that stored the old name reads as the registered class.
    auto node = std::make_shared<TestNode>();
    node->setName(QStringLiteral("renamed"));
    // The XML form is used because the class name stands in it as plain text, and can be swapped
    // for one of another length.
    QByteArray xml = pf::KeyedArchiver::archivedData(pf::Value(node), nullptr, pf::KeyedArchiver::Format::Xml);
    xml.replace("<string>TestNode</string>", "<string>OldTestNode</string>");
    // QByteArray::replace does nothing when there is no match, so without this check an unchanged
    // archive would pass as an old one.
    ASSERT_TRUE(xml.contains("OldTestNode"));
    QString error;
    auto back = pf::KeyedUnarchiver::unarchivedObject<TestNode>(xml, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->name(), QStringLiteral("renamed"));
}

TEST(GeometryText, FormsAndLenientReading)
{
    EXPECT_EQ(pf::stringFromRect(QRectF(0, 0, 640, 480)), QStringLiteral("{{0, 0}, {640, 480}}"));
    EXPECT_EQ(pf::stringFromSize(QSizeF(854, 480)), QStringLiteral("{854, 480}"));
    // 0.1 is written in its short form, not with the long tail of digits its binary value has.
    EXPECT_EQ(pf::stringFromPoint(QPointF(0.1, -2.5)), QStringLiteral("{0.1, -2.5}"));

    // Braces and commas are optional to the reader, which takes the numbers in order: "+3e2" gives
    // 300 and ".5" gives 0.5. Numbers that are missing become 0 and set ok to false, so "{{1, 2},
    // {3}}" still yields x 1, y 2 and width 3.
    struct Case {
        const char* text;
        QRectF rect;
        bool ok;
    } cases[] = {
        {"{{1, 2}, {3, 4}}", QRectF(1, 2, 3, 4), true},
        {"{{1.5,-2},{+3e2, .5}}", QRectF(1.5, -2, 300, 0.5), true},
        {" 10 20 30 40 ", QRectF(10, 20, 30, 40), true},
        {"{{1, 2}, {3}}", QRectF(1, 2, 3, 0), false},
        {"garbage", QRectF(0, 0, 0, 0), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        EXPECT_EQ(pf::rectFromString(QString::fromLatin1(c.text), &ok), c.rect);
        EXPECT_EQ(ok, c.ok);
    }
    // A non-finite value keeps its place instead of shifting the numbers after it.
    bool nanOk = false;
    // If the NaN were skipped, 5, 10 and 20 would land in x, y and width. It is checked with
    // qIsNaN because NaN never equals itself.
    const QRectF withNaN = pf::rectFromString(pf::stringFromRect(QRectF(qQNaN(), 5, 10, 20)), &nanOk);
    EXPECT_TRUE(nanOk);
    EXPECT_TRUE(qIsNaN(withNaN.x()));
    EXPECT_EQ(withNaN.y(), 5);
    EXPECT_EQ(withNaN.height(), 20);
    // Infinities are read with their sign and count as well-formed numbers.
    const QRectF withInf = pf::rectFromString(QStringLiteral("{{inf, 5}, {10, -inf}}"), &nanOk);
    EXPECT_TRUE(nanOk);
    EXPECT_TRUE(qIsInf(withInf.x()) && withInf.x() > 0);
    EXPECT_TRUE(qIsInf(withInf.height()) && withInf.height() < 0);
    bool ok = false;
    EXPECT_EQ(pf::sizeFromString(QStringLiteral("{640, 480}"), &ok), QSizeF(640, 480));
    EXPECT_TRUE(ok);
    EXPECT_EQ(pf::pointFromString(QStringLiteral("{-1, 2}")), QPointF(-1, 2));
}

TEST(GraphicsContext, FocusNestsPerThread)
{
    QImage a(4, 4, QImage::Format_ARGB32_Premultiplied), b(4, 4, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so both are filled to give the colour checks a known
    // start.
    a.fill(Qt::black);
    b.fill(Qt::black);
    EXPECT_EQ(pf::GraphicsContext::current(), nullptr);
    {
        pf::GraphicsContext::Focus outer(a);
        {
            pf::GraphicsContext::Focus inner(b);
            pf::GraphicsContext::current()->fillRect(0, 0, 4, 4, Qt::red);
            // The new thread sees no context although two are in focus on this one. The join keeps
            // that check inside the inner focus.
            std::thread([] { EXPECT_EQ(pf::GraphicsContext::current(), nullptr); }).join();
        }
        // With the inner focus gone, a is current again, so green lands there and b keeps its red.
        pf::GraphicsContext::current()->fillRect(0, 0, 4, 4, Qt::green);
    }
    EXPECT_EQ(pf::GraphicsContext::current(), nullptr);
    EXPECT_EQ(a.pixelColor(1, 1), QColor(Qt::green));
    EXPECT_EQ(b.pixelColor(1, 1), QColor(Qt::red));
}

TEST(PrivateFolder, MadePrivateAndRefusedWhenNotOurs)
{
    QTemporaryDir dir;
    // Neither "a" nor "a/b" exists yet, so the parents have to be made too.
    const QString fresh = dir.filePath(QStringLiteral("a/b/work"));
    QString error;
    ASSERT_TRUE(pf::Application::ensurePrivateFolder(fresh, &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: all for the owner, none for
    // others.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An open folder of ours is closed again.
    chmod(QFile::encodeName(fresh).constData(), 0777);
    EXPECT_TRUE(pf::Application::ensurePrivateFolder(fresh));
    stat(QFile::encodeName(fresh).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(fresh, link));
    // The target itself was accepted just above, so it is the link that is refused.
    EXPECT_FALSE(pf::Application::ensurePrivateFolder(link, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("link")));

    const QString file = dir.filePath(QStringLiteral("file"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(pf::Application::ensurePrivateFolder(file, &error));

    // Giving a folder to another user takes root, so this part is passed over in ordinary runs.
    if (getuid() == 0) {
        const QString foreign = dir.filePath(QStringLiteral("foreign"));
        QDir().mkpath(foreign);
        ASSERT_EQ(chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        EXPECT_FALSE(pf::Application::ensurePrivateFolder(foreign, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("another user")));
    }
}
