/*
 * Checks how a media item is made from a sound or video file, written to a project archive,
 * matched up again with its copy in the project folder, and cut into the run of segments that
 * plays under a slideshow. Real files are generated with ffmpeg, and tests that rename, delete or
 * link sources work on copies in a temporary folder. An item passes through three steps:
 * itemWithPath opens a file, archiving keeps names, trims and fades, and loadSourceAtPath gives a
 * decoded item its path again, after which getTqMovie can open the file. Times are microseconds in
 * the records and seconds in the tables, with us() converting between them.
 */
#include "AudioEdit/MediaItem.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovie.h"

#include "Core/KeyedArchive.h"
#include "Core/PropertyList.h"

#include "ArchiveLayout.h"
#include "ProjectModelFixtures.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>
#include <vector>

namespace {

// One second in fftime units, so a time here counts microseconds.
constexpr fftime kSecond = 1000000;

// Rounds instead of truncating, because a product such as 60.11 * 1000000 may land just below the
// whole number as a double and would lose a microsecond.
fftime us(double seconds)
{
    return fftime(std::llround(seconds * double(kSecond)));
}

// A 440 Hz tone of the given length as 8 kHz PCM, so that its length is exact to the sample.
QString tone(const QString& seconds)
{
    // The length is part of the file name so that tones of different lengths do not share a file.
    // At 8000 samples a second, 0.21 s is exactly 1680 samples, which lets the tests compare such
    // lengths without a tolerance.
    return testsupport::ffmpegFixture(QStringLiteral("mediaitem_tone_%1.wav").arg(seconds),
        { "-f", "lavfi", "-i", "sine=f=440:r=8000", "-t", seconds, "-c:a", "pcm_s16le" });
}

// 2 s of 960 x 480 video with a tone.
QString wideClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("mediaitem_wide.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=960x480:r=10:d=2", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// Two names with one inode on the same file system are one file, which is how a hard link is told
// from a copy of the bytes. A failed stat gives 0.
ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// 64 characters is the length of a SHA-256 digest in hex. The character is not checked, so the
// tests can also build a wrong digest from a capital letter.
QString hex64(char digit)
{
    return QString(64, QLatin1Char(digit));
}

// Writes whatever "attrs" it is given, as a damaged or foreign project could.
class RawAttrsItem : public MediaItem {
public:
    explicit RawAttrsItem(pf::Value attrs)
        : m_attrs(std::move(attrs))
    {
    }
    // The base encoder is not called, so "attrs" holds exactly the given value, whatever its kind.
    void encodeWithCoder(pf::KeyedArchiver& coder) const override
    {
        coder.encodeValue(m_attrs, QStringLiteral("attrs"));
    }

private:
    pf::Value m_attrs;
};

// A failed write is a test failure in itself, while a failed read comes back as null with its
// reason in error. Tests of refused archives rely on that difference.
std::shared_ptr<MediaItem> roundTrip(const pf::ObjectRef& item, QString* error = nullptr)
{
    QString writeError;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(item), &writeError);
    EXPECT_FALSE(data.isEmpty()) << writeError.toStdString();
    return pf::KeyedUnarchiver::unarchivedObject<MediaItem>(data, error);
}

class MediaItemTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A copy of a fixture under the test's folder, so that the test may rename or delete it.
    QString copyOf(const QString& fixture, const QString& name)
    {
        // QFile::copy neither creates folders nor overwrites, so the folder is made first and a
        // name can be used once per test.
        QDir().mkpath(m_dir.filePath(QStringLiteral("sources")));
        const QString path = m_dir.filePath(QStringLiteral("sources/") + name);
        EXPECT_TRUE(QFile::copy(fixture, path)) << path.toStdString();
        return path;
    }

    // An item of the 30 s tone keeping start .. stop seconds.
    std::shared_ptr<MediaItem> toneItem(double start, double stop)
    {
        // EXPECT and an early return stand in for ASSERT, which cannot be used in a function that
        // returns a value. Callers may therefore get null.
        auto item = MediaItem::itemWithPath(tone(QStringLiteral("30")));
        EXPECT_TRUE(item);
        if (!item)
            return nullptr;
        // No order is enforced between start and stop: the sequence test passes 3 and 1 to get a
        // backwards range.
        item->tqmovie()->setTrimStart(us(start));
        item->tqmovie()->setTrimStop(us(stop));
        return item;
    }

    // Each test has its own fixture object and so its own folder, which is deleted with its
    // contents when the test ends.
    QTemporaryDir m_dir;
};

TEST(MediaItemNames, ShaStringHashesTheUtf8TextAndFiveSpacesForAnEmptyOne)
{
    // The "abc" row is the well-known SHA-256 test value. The last row is one accented letter that
    // takes two bytes in UTF-8, so hashing it as Latin-1 would give another digest.
    const struct {
        QString text;
        const char* digest;
    } cases[] = {
        { QString(), "7879981d4f226a8f0191d36730c07205d7a5ff1c780fca9b2f905f25264cf636" },
        { QStringLiteral(""), "7879981d4f226a8f0191d36730c07205d7a5ff1c780fca9b2f905f25264cf636" },
        { QStringLiteral("     "), "7879981d4f226a8f0191d36730c07205d7a5ff1c780fca9b2f905f25264cf636" },
        { QStringLiteral("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { QString::fromUtf8("\xc3\xa9"), "4a99557e4033c3539de2eb65472017cad5f9557f7a0625a09f1c3f6e2ba69c4c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaItem::shaString(c.text).toStdString(), c.digest) << c.text.toStdString();
}

// Only names this class makes may be joined into a path inside the project folder; anything
// else in an archive refuses the item, with a reason.
TEST(MediaItemNames, CopyNamesFromAnArchiveAreCheckedBeforeUse)
{
    // An accepted name is "item-", 64 lower-case hex digits, a dot, and then a file name. That
    // last part must not be empty, "." or "..", and must not hold a slash or a NUL. The first dot
    // after the digits is the separator: "...." leaves "...", an ordinary file name, while "..."
    // leaves "..", the parent folder, and is refused.
    const QString hex = hex64('a');
    const struct {
        QString name;
        bool accepted;
    } cases[] = {
        { QStringLiteral("item-") + hex + QStringLiteral(".song.mp3"), true },
        { QStringLiteral("item-") + QStringLiteral("0123456789abcdef").repeated(4) + QStringLiteral(".a b.wav"), true },
        { QStringLiteral("item-") + hex + QStringLiteral("..hidden"), true },
        { QStringLiteral("item-") + hex + QStringLiteral("...."), true },
        { QStringLiteral("../x"), false },
        { QStringLiteral("/etc/passwd"), false },
        { QString(), false },
        { QStringLiteral("item-") + hex + QStringLiteral("."), false },
        { QStringLiteral("item-") + hex + QStringLiteral(".."), false },
        { QStringLiteral("item-") + hex + QStringLiteral("..."), false },
        { QStringLiteral("item-") + hex + QStringLiteral(".a/b"), false },
        { QStringLiteral("item-") + hex + QStringLiteral("./../../x"), false },
        { QStringLiteral("item-") + hex64('A') + QStringLiteral(".a"), false },
        { QStringLiteral("item-") + hex.left(63) + QStringLiteral(".a"), false },
        { QStringLiteral("item-") + hex + QStringLiteral("a.mp3"), false },
        { QStringLiteral("Item-") + hex + QStringLiteral(".a"), false },
        { hex + QStringLiteral(".a"), false },
    };
    // Archived strings end at a NUL, so this one is checked only here.
    EXPECT_FALSE(MediaItem::isValidItemPathName(
        QStringLiteral("item-") + hex + QStringLiteral(".x") + QChar(0) + QStringLiteral("y")));
    // Each name is checked directly and then through an archive, so that the decoder is shown to
    // apply the same rule. The item is built by hand because itemWithPath makes its own copy name.
    // The row with an empty name shows that an item cannot be decoded without one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(MediaItem::isValidItemPathName(c.name), c.accepted);
        auto item = std::make_shared<MediaItem>();
        item->setName(QStringLiteral("song"));
        item->setItemPathName(c.name);
        QString error;
        const auto decoded = roundTrip(item, &error);
        EXPECT_EQ(bool(decoded), c.accepted) << error.toStdString();
        if (decoded) {
            // The path is joined from folder and copy name without the file having to be there.
            decoded->loadSourceAtPath(QStringLiteral("/project/slideshow-audio"));
            EXPECT_EQ(decoded->path(), QStringLiteral("/project/slideshow-audio/") + c.name);
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("copy name"))) << error.toStdString();
        }
    }
}

TEST_F(MediaItemTest, FilesOfMoreThanATwoTenthsSecondAreAccepted)
{
    const QString text = testsupport::writeFile(m_dir, QStringLiteral("notes.mp3"), "not a sound file\n");
    // Being longer than 0.2 s is required, not just equal to it: 0.2 s is refused and 0.21 s
    // accepted. The first row must stay first, since cases[0] is opened again below to show that
    // its length, not its format, is the reason for the refusal.
    const struct {
        QString path;
        bool accepted;
    } cases[] = {
        { copyOf(tone(QStringLiteral("0.2")), QStringLiteral("short.wav")), false },
        { copyOf(tone(QStringLiteral("0.21")), QStringLiteral("my.song.wav")), true },
        { text, false },
        { m_dir.filePath(QStringLiteral("gone.wav")), false },
        { m_dir.path(), false },
        { QString(), false },
    };
    // The refused tone opens and is exactly at the limit.
    const auto limit = TQMovie::movieWithPath<TQMovie>(cases[0].path);
    ASSERT_TRUE(limit);
    EXPECT_EQ(limit->trimDuration(), us(0.2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto item = MediaItem::itemWithPath(c.path);
        // Fatal, because an item that is missing against expectation would be dereferenced below.
        ASSERT_EQ(bool(item), c.accepted);
        if (!item)
            continue;
        EXPECT_EQ(item->path(), c.path);
        // Only the last extension is dropped, so "my.song.wav" becomes "my.song".
        EXPECT_EQ(item->name(), QStringLiteral("my.song"));
        EXPECT_EQ(item->itemName(), QStringLiteral("my.song"));
        // The copy's name keeps the whole file name, so the source's extension stays last.
        EXPECT_EQ(item->itemPathName(),
            QStringLiteral("item-") + MediaItem::shaString(c.path) + QStringLiteral(".my.song.wav"));
        EXPECT_TRUE(MediaItem::isValidItemPathName(item->itemPathName()));
        // The copy name depends on the path text and the file name alone, so two items of one file
        // get the same name. Saving relies on this to keep a single copy for both.
        EXPECT_EQ(MediaItem::itemWithPath(c.path)->itemPathName(), item->itemPathName());
        // Without video the thumbnail is the audio icon.
        ASSERT_FALSE(MediaItem::defaultAudioIcon().isNull());
        EXPECT_EQ(item->image(), MediaItem::defaultAudioIcon());
        const auto movie = item->tqmovie();
        ASSERT_TRUE(movie && movie->movie());
        // A new item covers its whole file and has no fades.
        EXPECT_EQ(movie->trimStart(), 0);
        EXPECT_EQ(movie->trimStop(), us(0.21));
        EXPECT_EQ(movie->fadeIn(), 0);
        EXPECT_EQ(movie->fadeOut(), 0);
        // length() is in seconds as a double, unlike the trims beside it.
        EXPECT_DOUBLE_EQ(item->length(), 0.21);
        // With the file already open, getTqMovie returns the item's own record, not a copy.
        EXPECT_EQ(item->getTqMovie(), movie);
    }
}

TEST_F(MediaItemTest, AVideoGivesAThumbnailFittedIntoFourEightyByThreeTwenty)
{
    // The picture keeps its shape inside the box. 960 x 480 is limited by its width: 480 / 960 is
    // 0.5, which gives 480 x 240. The second result touches neither limit; a fit that enlarged
    // small pictures would have made it about 427 x 320.
    const struct {
        QString path;
        QSize size;
    } cases[] = {
        { wideClip(), QSize(480, 240) },
        { modelfixtures::twoToneClip(), QSize(320, 240) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto item = MediaItem::itemWithPath(c.path);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->image().size(), c.size);
        EXPECT_NE(item->image(), MediaItem::defaultAudioIcon());
    }
    EXPECT_TRUE(MediaItem().thumbnailForMovie(nullptr).isNull());
}

TEST_F(MediaItemTest, OnlyTheAttributesAreArchived)
{
    const QString source = copyOf(tone(QStringLiteral("3")), QStringLiteral("Theme.wav"));
    const auto item = MediaItem::itemWithPath(source);
    ASSERT_TRUE(item);
    const auto movie = item->tqmovie();
    // Four different values, so that two times swapped on the way through the archive would show.
    movie->setTrimStart(us(0.5));
    movie->setTrimStop(us(2.5));
    movie->setFadeIn(us(0.3));
    movie->setFadeOut(us(0.7));

    const pf::ValueDictionary attributes = item->itemAttributes();
    QStringList keys;
    for (const auto& [key, value] : attributes) {
        keys.append(key);
        if (value.isNumber()) {
            // A signed 32-bit count of microseconds would overflow after about 35 minutes, so the
            // times must be written as 64-bit integers.
            EXPECT_EQ(value.integerBits(), 64) << key.toStdString();
        }
    }
    // The comparison depends on the dictionary handing out its keys in sorted order.
    EXPECT_EQ(keys, (QStringList { "fadeIn", "fadeOut", "itemPathName", "name", "trimStart", "trimStop" }));

    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(item));
    ASSERT_FALSE(data.isEmpty());
    // The raw archive is looked at rather than the decoded object, so a surplus key or a changed
    // class chain shows even if decoding would pass over it.
    const auto layout = archivelayout::layoutOf(data, QStringLiteral("MediaItem"));
    EXPECT_EQ(layout.classChain, (QStringList { "MediaItem", "NSObject" }));
    const auto entries = layout.entriesWith(QStringLiteral("attrs"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front(), QStringList { "attrs" });
    // Neither the path nor the picture goes into the project.
    const pf::Value plist = pf::propertyListFromData(data);
    // A keyed archive keeps its objects in one flat "$objects" table, so this loop reaches nested
    // values too. The source lies under m_dir, so a stored path would contain that folder's name,
    // and picture bytes would appear as a data object.
    for (const pf::Value& object : plist.toDictionary().at(QStringLiteral("$objects")).toArray()) {
        EXPECT_FALSE(object.kind() == pf::Value::Kind::String && object.toString().contains(m_dir.path()));
        EXPECT_NE(object.kind(), pf::Value::Kind::Data);
    }

    const auto decoded = pf::KeyedUnarchiver::unarchivedObject<MediaItem>(data);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->name(), QStringLiteral("Theme"));
    EXPECT_EQ(decoded->itemPathName(), item->itemPathName());
    EXPECT_TRUE(decoded->path().isEmpty());
    EXPECT_TRUE(decoded->image().isNull());
    const auto restored = decoded->tqmovie();
    ASSERT_TRUE(restored);
    EXPECT_NE(restored, movie);
    // tqmovie() returns the record without opening a file. A decoded item has its trims and fades
    // at once but no engine movie.
    EXPECT_FALSE(restored->movie());
    EXPECT_EQ(restored->trimStart(), us(0.5));
    EXPECT_EQ(restored->trimStop(), us(2.5));
    EXPECT_EQ(restored->fadeIn(), us(0.3));
    EXPECT_EQ(restored->fadeOut(), us(0.7));
    // The length comes from the trims, 2.5 - 0.5 = 2.0 s, and needs no file.
    EXPECT_DOUBLE_EQ(decoded->length(), 2.0);

    // An item without names leaves them out of its attributes.
    const pf::ValueDictionary empty = MediaItem().itemAttributes();
    EXPECT_EQ(empty.count(QStringLiteral("name")), 0u);
    EXPECT_EQ(empty.count(QStringLiteral("itemPathName")), 0u);
    // The times are written even when they are 0, unlike the names.
    EXPECT_EQ(empty.at(QStringLiteral("trimStop")).toInt64(), 0);
}

TEST_F(MediaItemTest, StoredAttributesAreReadStrictly)
{
    const QString copyName = QStringLiteral("item-") + hex64('0') + QStringLiteral(".a.wav");
    // The copy name is enough for an item to be decoded: a missing name reads as empty and missing
    // times read as 0.
    const pf::ValueDictionary onlyName { { QStringLiteral("itemPathName"), copyName } };
    const auto decoded = roundTrip(std::make_shared<RawAttrsItem>(pf::Value(onlyName)));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->name().isEmpty());
    ASSERT_TRUE(decoded->tqmovie());
    EXPECT_EQ(decoded->tqmovie()->trimStart(), 0);
    EXPECT_EQ(decoded->tqmovie()->trimStop(), 0);
    EXPECT_EQ(decoded->tqmovie()->fadeIn(), 0);
    EXPECT_EQ(decoded->tqmovie()->fadeOut(), 0);

    // Adds one value to a dictionary that decodes well by itself, so a refusal can only come from
    // that value.
    const auto with = [&](const QString& key, const pf::Value& value) {
        pf::ValueDictionary attributes = onlyName;
        attributes[key] = value;
        return pf::Value(attributes);
    };
    // A missing entry gets its default, but an entry of the wrong kind or range refuses the whole
    // item. 1 << 60 microseconds is over 36,000 years yet fits into 64 bits, so it takes a range
    // check to catch it. 1e300 fits into no 64-bit integer, and converting it would be undefined
    // behaviour, so it has to be checked before the conversion.
    const struct {
        const char* what;
        pf::Value attrs;
    } refused[] = {
        { "no attributes", pf::Value() },
        { "a text for attributes", pf::Value(copyName) },
        { "a text for a time", with(QStringLiteral("fadeIn"), pf::Value(QStringLiteral("1"))) },
        { "a time beyond any file", with(QStringLiteral("trimStop"), pf::Value::integer(fftime(1) << 60)) },
        { "an endless time", with(QStringLiteral("trimStart"), pf::Value(1e300)) },
        { "a number for the name", with(QStringLiteral("name"), pf::Value::integer(3)) },
    };
    for (const auto& c : refused) {
        QString error;
        EXPECT_FALSE(roundTrip(std::make_shared<RawAttrsItem>(c.attrs), &error)) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}

TEST_F(MediaItemTest, SavingLinksEachFileOnceAndLoadingFindsTheCopies)
{
    const QString first = copyOf(tone(QStringLiteral("3")), QStringLiteral("first.wav"));
    const QString second = copyOf(tone(QStringLiteral("0.21")), QStringLiteral("second.wav"));
    const QString doomed = copyOf(tone(QStringLiteral("3")), QStringLiteral("doomed.wav"));
    const auto a = MediaItem::itemWithPath(first);
    // A second item of the same file with other trims, to show that a shared copy does not mean
    // shared settings.
    const auto alsoA = MediaItem::itemWithPath(first);
    const auto b = MediaItem::itemWithPath(second);
    const auto c = MediaItem::itemWithPath(doomed);
    ASSERT_TRUE(a && alsoA && b && c);
    a->tqmovie()->setTrimStop(us(1));
    alsoA->tqmovie()->setTrimStart(us(1.5));
    alsoA->tqmovie()->setFadeOut(us(0.5));
    c->tqmovie()->setTrimStop(us(2));
    // Removed only after the item was made, so the item is valid but has nothing to save from.
    ASSERT_TRUE(QFile::remove(doomed));

    // Neither this folder nor its parent exists yet; the first save has to create both.
    const QString folder = m_dir.filePath(QStringLiteral("Holiday.dvdproj/slideshow-audio"));
    for (const auto& item : { a, alsoA, b })
        EXPECT_TRUE(item->saveSourceAtPath(folder));
    QString problem;
    EXPECT_FALSE(c->saveSourceAtPath(folder, &problem));
    EXPECT_TRUE(problem.contains(QStringLiteral("doomed"))) << problem.toStdString();
    // Two items of one file share one copy, a hard link of the source.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    // Three saves succeeded, but a and alsoA have one copy name, and the failed item left no file
    // behind.
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(inodeOf(QDir(folder).filePath(a->itemPathName())), inodeOf(first));
    // Saving does not redirect the item to the copy; it goes on using its source.
    EXPECT_EQ(a->path(), first);
    // A second save finds the copy in place, still succeeds and adds no file.
    EXPECT_TRUE(a->saveSourceAtPath(folder));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), files);

    // The order matters below, where the restored items are picked by index.
    const pf::ValueArray items { pf::Value(a), pf::Value(alsoA), pf::Value(b), pf::Value(c) };
    const pf::Value loaded = pf::KeyedUnarchiver::unarchivedValue(pf::KeyedArchiver::archivedData(pf::Value(items)));
    std::vector<std::shared_ptr<MediaItem>> restored;
    for (const pf::Value& value : loaded.toArray())
        restored.push_back(value.toObject<MediaItem>());
    ASSERT_EQ(restored.size(), 4u);
    // Created before the sources are loaded, so that messages from both loading and opening are
    // counted.
    testsupport::MessageLog log;
    for (const auto& item : restored) {
        ASSERT_TRUE(item);
        item->loadSourceAtPath(folder);
        // This holds for the item without a copy as well: the path is set whether or not the file
        // exists.
        EXPECT_EQ(item->path(), QDir(folder).filePath(item->itemPathName()));
        EXPECT_TRUE(item->image().isNull());
    }
    const auto movieA = restored[0]->getTqMovie();
    const auto movieAlsoA = restored[1]->getTqMovie();
    ASSERT_TRUE(movieA->movie() && movieAlsoA->movie() && restored[2]->getTqMovie()->movie());
    EXPECT_EQ(movieA->trimStop(), us(1));
    EXPECT_EQ(movieAlsoA->trimStart(), us(1.5));
    // This trim was never changed, so it is still the full 3 s of the tone, although the other
    // item of the same file stops at 1 s.
    EXPECT_EQ(movieAlsoA->trimStop(), us(3));
    EXPECT_EQ(movieAlsoA->fadeOut(), us(0.5));
    EXPECT_EQ(movieA->fadeOut(), 0);

    // The copy that never made it: no engine movie, its trim kept, logged once.
    const auto missing = restored[3];
    EXPECT_FALSE(missing->getTqMovie()->movie());
    // Asked a second time on purpose: a repeated failure must not be logged again.
    EXPECT_FALSE(missing->getTqMovie()->movie());
    EXPECT_EQ(missing->getTqMovie()->trimStop(), us(2));
    EXPECT_DOUBLE_EQ(missing->length(), 2.0);
    EXPECT_EQ(log.text().count(QStringLiteral("has no file to play")), 1) << log.text().toStdString();
    // It still counts with its kept length under a slideshow.
    const auto segments = MediaItem::getTqMovies({ missing }, 5 * kSecond);
    ASSERT_EQ(segments.size(), 3u);
    fftime total = 0;
    for (const auto& segment : segments) {
        EXPECT_FALSE(segment->movie());
        total += segment->trimDuration();
    }
    EXPECT_EQ(total, 5 * kSecond);
}

// The run of segments for item ranges and a slideshow length: each expected segment as its
// start and length in the source, in seconds.
TEST_F(MediaItemTest, TheSequenceCyclesCutsAndSkips)
{
    using Range = std::pair<double, double>;
    // Items shorter than 0.5 s are left out, and a final cut of 0.1 s or less is dropped. In the
    // cycled row the items last 2 s and 3 s: two passes give 10 s, and 1 s of the first item fills
    // up the 11 s. With only short or backwards items nothing would ever fill the time, so the
    // result must be empty rather than an endless loop.
    const struct {
        const char* what;
        std::vector<Range> items;
        double duration;
        std::vector<Range> segments;
    } cases[] = {
        { "30 s over 75 s", { { 0, 30 } }, 75, { { 0, 30 }, { 0, 30 }, { 0, 15 } } },
        { "a cut of 0.1 s is dropped", { { 0, 30 } }, 60.1, { { 0, 30 }, { 0, 30 } } },
        { "a cut of 0.11 s is kept", { { 0, 30 } }, 60.11, { { 0, 30 }, { 0, 30 }, { 0, 0.11 } } },
        { "the list in play order, cycled", { { 1, 3 }, { 10, 13 } }, 11,
            { { 1, 2 }, { 10, 3 }, { 1, 2 }, { 10, 3 }, { 1, 1 } } },
        { "short items skipped in every pass", { { 0, 0.4 }, { 0, 30 }, { 5, 5.49 } }, 75,
            { { 0, 30 }, { 0, 30 }, { 0, 15 } } },
        { "0.5 s is long enough", { { 2, 2.5 } }, 1.2, { { 2, 0.5 }, { 2, 0.5 }, { 2, 0.2 } } },
        { "only short items", { { 0, 0.4 }, { 1, 1.49 } }, 75, {} },
        { "a backwards range", { { 3, 1 } }, 10, {} },
        { "no slideshow", { { 0, 30 } }, 0, {} },
        { "a negative length", { { 0, 30 } }, -5, {} },
        { "no items", {}, 75, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<MediaItem>> items;
        // The ranges are cut from the 30 s tone, so they have to lie between 0 and 30.
        for (const auto& [start, stop] : c.items)
            items.push_back(toneItem(start, stop));
        const auto segments = MediaItem::getTqMovies(items, us(c.duration));
        // Fatal, since the loop below uses one index for both lists.
        ASSERT_EQ(segments.size(), c.segments.size());
        for (size_t i = 0; i < segments.size(); ++i) {
            // The records go through seconds as doubles: a microsecond either way.
            EXPECT_NEAR(segments[i]->trimStart(), us(c.segments[i].first), 1) << i;
            // A cut keeps the start and shortens the length, so the last 15 s piece of the first
            // row still begins at 0.
            EXPECT_NEAR(segments[i]->trimDuration(), us(c.segments[i].second), 1) << i;
            EXPECT_TRUE(segments[i]->movie()) << i;
        }
        // The items themselves are not cut.
        for (size_t i = 0; i < items.size(); ++i)
            EXPECT_EQ(items[i]->tqmovie()->trimStop(), us(c.items[i].second));
    }
}

TEST_F(MediaItemTest, TheLastSegmentFadesOut)
{
    const auto item = toneItem(0, 30);
    ASSERT_TRUE(item);
    item->tqmovie()->setFadeIn(us(20));
    item->tqmovie()->setFadeOut(us(0.5));
    // The last segment's fade-out is raised to 1 s and its fade-in limited to what is left, but
    // not below 0. For 75 s the last piece has 15 s, so 15 - 1 = 14 s of the 20 s fade-in remain.
    // For 60.1 s it has the full 30 s and 29 s would be free, so 20 s stay. For 60.11 s it has
    // 0.11 s, less than the fade-out, which gives 0.
    const struct {
        double duration;
        size_t count;
        double lastFadeIn;
    } cases[] = {
        // 15 s left: the fade-in gives way to the 1 s fade-out.
        { 75, 3, 14 },
        // The 0.1 s piece is dropped, so the full piece before it fades out.
        { 60.1, 2, 20 },
        // Shorter than the fade-out: no fade-in at all.
        { 60.11, 3, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration);
        const auto segments = MediaItem::getTqMovies({ item }, us(c.duration));
        ASSERT_EQ(segments.size(), c.count);
        // Written as i + 1 < size() because size() - 1 would wrap around for an empty list. The
        // last segment is checked separately below.
        for (size_t i = 0; i + 1 < segments.size(); ++i) {
            EXPECT_NEAR(segments[i]->fadeIn(), us(20), 1);
            EXPECT_NEAR(segments[i]->fadeOut(), us(0.5), 1);
            // Segments are records of their own, so a change to one does not reach the item.
            EXPECT_NE(segments[i], item->tqmovie());
        }
        // The 1 s is set even when the segment is shorter than that, as in the 60.11 s row.
        EXPECT_EQ(segments.back()->fadeOut(), us(1));
        EXPECT_NEAR(segments.back()->fadeIn(), us(c.lastFadeIn), 1);
    }
    // A longer fade-out stays.
    item->tqmovie()->setFadeOut(us(4));
    // 1 s is a minimum: the larger of it and the item's own fade-out is used.
    EXPECT_NEAR(MediaItem::getTqMovies({ item }, us(75)).back()->fadeOut(), us(4), 1);
    // Building the run of segments leaves the item's own fades as they were.
    EXPECT_EQ(item->tqmovie()->fadeIn(), us(20));
    EXPECT_EQ(item->tqmovie()->fadeOut(), us(4));
}

} // namespace
