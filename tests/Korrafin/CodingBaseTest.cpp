/*
 * Saves, loads and copies two small classes through CodingBase and checks what survives. A class
 * lists its keys in allCoderKeys() and ties each to a member in a static key table. Loading works
 * on an existing object: a key the file lacks leaves its member alone, and a value of the wrong
 * type ends the load there. Where a test needs content that an object would not write itself, or
 * wants to see the stored keys, it uses pf::KeyedArchiver and pf::KeyedUnarchiver directly.
 */
#include "Korrafin/Base/CodingBase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class Settings : public CodingBase {
    PF_OBJECT(Settings, CodingBase)

public:
    QStringList allCoderKeys() const override
    {
        // The order counts: the damaged file test needs `volume` and `title` before `frame`, and
        // `enabled` after it. The key table below keeps the same order.
        return {QStringLiteral("volume"), QStringLiteral("title"), QStringLiteral("frame"), QStringLiteral("size"),
                QStringLiteral("enabled"), QStringLiteral("picture")};
    }
    // These defaults are also what tests expect of members that a load did not reach, such as the
    // 10x10 frame, so a change here has to be made there too.
    double volume = 1.0;
    QString title = QStringLiteral("default");
    QRectF frame{0, 0, 10, 10};
    QSizeF size{640, 480};
    bool enabled = false;
    // Held by the base class, so that a test can put in an object that can be archived or one that
    // cannot.
    std::shared_ptr<pf::Object> picture;
};

// No keys at all.
class Empty : public CodingBase {
    PF_OBJECT_NO_KEYS(Empty, CodingBase)
};

// Has neither keys nor a registration, so a Settings that holds one cannot be written.
class Unarchivable : public pf::Object {};

PF_REGISTER_CLASS(Settings)
PF_REGISTER_CLASS(Empty)

} // namespace

const pf::KeyTable& Settings::staticKeyTable()
{
    // Begins with the parent's table and adds the own fields; being a static local, it is built
    // once, on first use. The names must be spelled as in allCoderKeys().
    static const pf::KeyTable table = pf::KeyTableBuilder<Settings>(Super::staticKeyTable())
                                          .field("volume", &Settings::volume)
                                          .field("title", &Settings::title)
                                          .field("frame", &Settings::frame)
                                          .field("size", &Settings::size)
                                          .field("enabled", &Settings::enabled)
                                          .field("picture", &Settings::picture)
                                          .build();
    return table;
}

TEST(CodingBase, FileRoundTripKeepsScalarsAndGeometry)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("deep/er/user.config"));
    Settings s;
    // The five values set here all differ from their defaults, so one that was not saved or not
    // read shows up after the load.
    s.volume = 0.35;
    s.title = QStringLiteral("My Disc");
    s.frame = QRectF(1.5, 2, 640, 480);
    s.size = QSizeF(854, 480);
    s.enabled = true;
    ASSERT_TRUE(s.writeToFile(path, true)); // parents are made

    Settings back;
    EXPECT_TRUE(back.loadWithContentsOfFile(path));
    EXPECT_EQ(back.volume, 0.35);
    EXPECT_EQ(back.title, QStringLiteral("My Disc"));
    EXPECT_EQ(back.frame, QRectF(1.5, 2, 640, 480));
    EXPECT_EQ(back.size, QSizeF(854, 480));
    EXPECT_TRUE(back.enabled);
}

TEST(CodingBase, KeysGoStraightIntoTheTop)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.plist"));
    Settings s;
    ASSERT_TRUE(s.writeToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    pf::KeyedUnarchiver u(f.readAll());
    EXPECT_TRUE(u.containsValueForKey(QStringLiteral("volume")));
    EXPECT_TRUE(u.containsValueForKey(QStringLiteral("title")));
    // Keyed archives by convention store one whole object under `root`. Here the members
    // themselves are the top keys, so a reader has to ask for them by name.
    EXPECT_FALSE(u.containsValueForKey(QStringLiteral("root")));
}

TEST(CodingBase, PartialFileChangesOnlyWhatItHolds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("partial.plist"));
    {
        // The block closes the file at its end, so its bytes are written out before the load.
        // `retired key` is unknown to Settings and must be passed over without failing the load.
        pf::KeyedArchiver a;
        a.encodeValue(pf::Value(QStringLiteral("only title")), QStringLiteral("title"));
        a.encodeValue(pf::Value(5), QStringLiteral("retired key"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.finishEncoding());
    }
    Settings s;
    // Unlike the default of 1.0, so the check below tells a value that was kept from one that was
    // reset.
    s.volume = 0.5;
    EXPECT_TRUE(s.loadWithContentsOfFile(path));
    EXPECT_EQ(s.title, QStringLiteral("only title"));
    EXPECT_EQ(s.volume, 0.5);

    // Through the unarchiver, the others stay at their defaults.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    pf::KeyedUnarchiver u(f.readAll());
    Settings fresh;
    EXPECT_TRUE(fresh.initWithCoder(u));
    EXPECT_EQ(fresh.title, QStringLiteral("only title"));
    EXPECT_EQ(fresh.volume, 1.0);
}

TEST(CodingBase, DamagedFileKeepsWhatWasReadBeforeTheDamage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.plist"));
    {
        pf::KeyedArchiver a;
        a.encodeValue(pf::Value(0.25), QStringLiteral("volume"));
        a.encodeValue(pf::Value(QStringLiteral("new")), QStringLiteral("title"));
        a.encodeValue(pf::Value(QStringLiteral("not a rect")), QStringLiteral("frame")); // wrong type
        a.encodeValue(pf::Value(true), QStringLiteral("enabled"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(a.finishEncoding());
    }
    const QByteArray before = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    Settings s;
    // Volume and title are taken, the string under `frame` stops the load, and the stored true for
    // `enabled` is not reached. The answer is false yet the object has partly changed, so a caller
    // who wants all or nothing must load into a spare object.
    EXPECT_FALSE(s.loadWithContentsOfFile(path));
    EXPECT_EQ(s.volume, 0.25);
    EXPECT_EQ(s.title, QStringLiteral("new"));
    EXPECT_EQ(s.frame, QRectF(0, 0, 10, 10));
    EXPECT_FALSE(s.enabled); // after the damage: untouched
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before); // reading never changes the file
}

TEST(CodingBase, MissingOrGarbageFileChangesNothing)
{
    QTemporaryDir dir;
    Settings s;
    s.title = QStringLiteral("kept");
    EXPECT_FALSE(s.loadWithContentsOfFile(dir.filePath(QStringLiteral("missing.plist"))));
    const QString garbage = dir.filePath(QStringLiteral("garbage.plist"));
    QFile f(garbage);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Begins with the marker of a binary property list, so a check of the first bytes alone would
    // let it through.
    f.write("bplist00 but not really");
    // QFile buffers its writes; without closing, the load could find an empty file.
    f.close();
    EXPECT_FALSE(s.loadWithContentsOfFile(garbage));
    EXPECT_EQ(s.title, QStringLiteral("kept"));
}

TEST(CodingBase, FailedWriteAnswersNoAndLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.config"));
    Settings good;
    good.title = QStringLiteral("old");
    ASSERT_TRUE(good.writeToFile(path));

    Settings bad;
    bad.picture = std::make_shared<Unarchivable>(); // its class is not archivable
    EXPECT_FALSE(bad.writeToFile(path));
    Settings back;
    // The old content loads whole, so a write that fails must not have touched the target file.
    EXPECT_TRUE(back.loadWithContentsOfFile(path));
    EXPECT_EQ(back.title, QStringLiteral("old"));

    // A parent that is a file: the folder cannot be made and nothing is written.
    EXPECT_FALSE(good.writeToFile(path + QStringLiteral("/inside/x.config")));
}

TEST(CodingBase, CopyIsShallowAndUsesTheOwnClass)
{
    Settings s;
    s.title = QStringLiteral("copied");
    s.volume = 0.75;
    // The copy must hold this very pointer: objects are shared and not cloned, so a later change
    // inside the picture would show in both.
    s.picture = std::make_shared<Empty>();
    auto copy = s.copyAs<Settings>();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->title, QStringLiteral("copied"));
    EXPECT_EQ(copy->volume, 0.75);
    EXPECT_EQ(copy->picture, s.picture); // the same value object

    // Without keys there is nothing to copy or store, but the copy must still be an Empty and the
    // file an archive that opens without failure.
    Empty empty;
    auto emptyCopy = empty.copyAs<Empty>();
    ASSERT_TRUE(emptyCopy);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("empty.plist"));
    ASSERT_TRUE(empty.writeToFile(path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    pf::KeyedUnarchiver u(f.readAll());
    EXPECT_FALSE(u.failed());
}
