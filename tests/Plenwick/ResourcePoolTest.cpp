/*
 * Tests a pool that imports files into numbered folders and copies those folders between pools. An
 * import makes a new folder under the pool's folder, puts a link to the user's file in it and
 * calls a setup block with the type, IDs and link path; what the block leaves beside the link is
 * the resource. The block built here records its arguments, so a test can compare them with what
 * is on disk. Pools are shared state found by source and type, so update changes what later ID
 * lookups and duplications see, and a test that depends on a pool's folder sets it first.
 */
#include "ResourceFixtures.h"

#include "support/PictureFixtures.h"

#include <QFileInfo>

#include <chrono>
#include <set>
#include <thread>
#include <vector>

#include <sys/stat.h>

using resourcefixtures::bytesOf;
using resourcefixtures::ResourceTest;

namespace {

class ResourcePool : public ResourceTest {
protected:
    // A block that keeps a file "Kept" beside the link and answers an item of the pool's type.
    struct Recorder {
        QString resourceID, hashID, path;
        int64_t type = -1;
        // Set by a test before the import to make the block return a null item; the other fields
        // are results the block writes.
        bool refuse = false;
    };

    // The block holds record by reference, so the recorder must outlive each call of the block.
    // After an import the fields describe the latest call; if the block was not called they keep
    // their earlier values.
    KZResourcePool::SetupBlock recordingBlock(Recorder& record)
    {
        return [&record](int64_t type, const QString& resourceID, const QString& hashID, const QString& path) {
            // The assignment replaces the whole struct, so refuse is passed back in; without that
            // the next line would always see false.
            record = { resourceID, hashID, path, type, record.refuse };
            if (record.refuse)
                return std::shared_ptr<KZResourceItem>();
            // Copying through the link makes a real file in the new folder. It is what the tests
            // expect to remain once the import is over and the link is gone.
            QFile::copy(path, QFileInfo(path).dir().filePath(QStringLiteral("Kept")));
            return KZResourceItem::initWithType(type, resourceID, hashID, {});
        };
    }

    // For imports where only the returned item matters. The recorder dies on return, which is
    // enough because the block is handed straight to this one call.
    std::shared_ptr<KZResourceItem> importKept(const QString& path)
    {
        Recorder record;
        return m_pool->addResourceFrom(path, recordingBlock(record));
    }
};

} // namespace

TEST_F(ResourcePool, KeysAndIDsTakeOnlyTheirLettersAndDigits)
{
    // A pool key is the source's letter followed by the type's letter, so the same two letters
    // also begin the IDs of that pool.
    EXPECT_EQ(KZResourcePool::p_poolKeyOfSource(KZSourceTemp, KZResourceImage), QStringLiteral("TI"));
    EXPECT_EQ(KZResourcePool::p_poolKeyOfSource(KZSourceProj, KZResourceVideo), QStringLiteral("PV"));
    EXPECT_EQ(KZResourcePool::p_poolKeyOfSource(KZSourceMedi, KZResourceAudio), QStringLiteral("MA"));
    {
        testsupport::MessageLog log;
        // Numbers outside the enumerations, here 3 and -1, give a null key, and a pool asked for
        // with such a type is null.
        EXPECT_TRUE(KZResourcePool::p_sourceKey(3).isNull());
        EXPECT_TRUE(KZResourcePool::p_resourceKey(-1).isNull());
        EXPECT_FALSE(KZResourcePool::resourcePoolOfSource(0, 3));
        EXPECT_TRUE(log.text().contains(QStringLiteral("wrong para")));
    }

    struct Case {
        QString id;
        bool valid;
    };
    // A valid ID is a letter from T, P, M, a letter from I, V, A, then 1 to 20 ASCII digits.
    // Twenty nines exceed the largest 64-bit number and still pass, so the limit is on length, not
    // value; 21 digits fail. The cases with a slash or dots matter because the digits become a
    // folder name.
    const Case cases[] = {
        { QStringLiteral("TI1"), true }, { QStringLiteral("PV") + QString(20, QLatin1Char('9')), true },
        { QStringLiteral("MA0"), true }, { QStringLiteral("T"), false }, { QStringLiteral(""), false },
        { QStringLiteral("TI"), false }, { QStringLiteral("TI12a"), false }, { QStringLiteral("TI../x"), false },
        { QStringLiteral("TI/12"), false }, { QStringLiteral("XI12"), false }, { QStringLiteral("tI12"), false },
        { QStringLiteral("TX12"), false }, { QStringLiteral("TI-12"), false },
        { QStringLiteral("TI") + QString(21, QLatin1Char('1')), false },
        { QStringLiteral("TI\u0661\u0662"), false }, // digits of another script
    };
    for (const Case& c : cases) {
        testsupport::MessageLog log;
        EXPECT_EQ(KZResourcePool::p_validateID(c.id), c.valid) << c.id.toStdString();
        const QString persistent = KZResourcePool::makeKeyPersistent(c.id);
        if (c.valid) {
            // Only the source letter changes: MA0 becomes PA0, and its hash key stays 0. The
            // folder name therefore survives the change of source.
            EXPECT_EQ(persistent, QStringLiteral("P") + c.id.mid(1));
            EXPECT_EQ(KZResourcePool::p_hashKeyOf(persistent), c.id.mid(2));
        } else {
            // A malformed ID gives null from both conversions, so a caller gets no path it could
            // use by mistake.
            EXPECT_TRUE(persistent.isNull()) << c.id.toStdString();
            EXPECT_TRUE(KZResourcePool::resourceDirOf(c.id).isNull()) << c.id.toStdString();
            EXPECT_TRUE(log.text().contains(QStringLiteral("wrong para"))) << c.id.toStdString();
        }
    }
    // An ID that is already persistent comes back unchanged, so converting twice does no harm.
    EXPECT_EQ(KZResourcePool::makeKeyPersistent(QStringLiteral("PI42")), QStringLiteral("PI42"));
    // The folder is the pool's folder plus the digits alone; the letters choose the pool and are
    // not part of the path.
    EXPECT_EQ(KZResourcePool::resourceDirOf(QStringLiteral("TI42")), poolDir() + QStringLiteral("/42"));
}

TEST_F(ResourcePool, UpdateSetsKeepsOrClearsTheFolder)
{
    // None of the three nested folders exists yet, so the isDir check below shows that update
    // creates the whole path.
    const QString made = m_dir.filePath(QStringLiteral("made/on/demand"));
    const QString file = userFile(QStringLiteral("plain.txt"), "text");
    KZResourcePool::update(made, KZSourceMedi, KZResourceVideo);
    const auto pool = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceVideo);
    EXPECT_EQ(pool->strDir(), made);
    EXPECT_TRUE(QFileInfo(made).isDir());
    EXPECT_EQ(pool->enSource(), KZSourceMedi);
    EXPECT_EQ(pool->enResource(), KZResourceVideo);

    // A path that names a plain file is ignored and the earlier folder stays, unlike a null path,
    // which clears it.
    KZResourcePool::update(file, KZSourceMedi, KZResourceVideo);
    EXPECT_EQ(pool->strDir(), made) << "a file is no folder";
    // update changes the registered pool in place, so pointers fetched earlier see the new folder.
    EXPECT_EQ(KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceVideo), pool) << "the same pool object";

    // With the folder cleared, a well-formed ID such as MV12 resolves to null rather than to a
    // path like /12 at the root.
    KZResourcePool::update(QString(), KZSourceMedi, KZResourceVideo);
    EXPECT_TRUE(pool->strDir().isNull());
    EXPECT_TRUE(KZResourcePool::resourceDirOf(QStringLiteral("MV12")).isNull());
}

TEST_F(ResourcePool, ImportsLinkTheFileAndLeaveOnlyWhatTheItemKeeps)
{
    const QString photo = userFile(QStringLiteral("holiday.jpg"), "the user's bytes");
    ResourcePool::Recorder first, second;
    const auto a = m_pool->addResourceFrom(photo, recordingBlock(first));
    const auto b = m_pool->addResourceFrom(photo, recordingBlock(second));
    ASSERT_TRUE(a && b);

    EXPECT_EQ(first.type, KZResourceImage);
    EXPECT_EQ(first.resourceID, QStringLiteral("TI") + first.hashID);
    // The link keeps the user's file name inside the folder named by the hash ID, so the block can
    // still read the name and extension.
    EXPECT_EQ(first.path, poolDir() + QLatin1Char('/') + first.hashID + QStringLiteral("/holiday.jpg"));
    EXPECT_NE(first.hashID, second.hashID);
    EXPECT_EQ(poolFolders().size(), 2) << "one file twice gives two folders";
    // Each folder ends with Kept alone: the link to holiday.jpg is removed after the block
    // returns, and the user's file, checked next, keeps its bytes.
    for (const ResourcePool::Recorder* r : { &first, &second })
        EXPECT_EQ(filesIn(poolDir() + QLatin1Char('/') + r->hashID), QStringList { QStringLiteral("Kept") });
    EXPECT_EQ(bytesOf(photo), QByteArray("the user's bytes"));
}

TEST_F(ResourcePool, HashIDsAreWallClockNanosecondsAndStrictlyIncrease)
{
    // Reads the same clock in the same unit as the hash IDs, so the readings before and after the
    // imports can bracket them.
    const auto now = [] {
        return uint64_t(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    const QString photo = userFile(QStringLiteral("a.jpg"), "x");
    const uint64_t before = now();
    ResourcePool::Recorder record;
    std::vector<uint64_t> hashes;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(m_pool->addResourceFrom(photo, recordingBlock(record)));
        // The hash ID is the number in decimal. toULongLong gives 0 for text that is no number,
        // which would fail the lower bound below.
        hashes.push_back(record.hashID.toULongLong());
    }
    const uint64_t after = now();
    // Host ticks count from boot, far below the wall clock's count from 1970.
    EXPECT_GE(hashes.front(), before);
    EXPECT_LE(hashes.back(), after);
    // Strictly greater, not equal: two imports within one clock reading must still get different
    // folders.
    for (size_t i = 1; i < hashes.size(); ++i)
        EXPECT_GT(hashes[i], hashes[i - 1]);
}

TEST_F(ResourcePool, ATakenFolderIsSkipped)
{
    // A clock that stands still, and folders already at its numbers (from another run, or a
    // clock set back).
    KZResourcePool::setHashSource([] { return uint64_t(1000); });
    // With the clock fixed at 1000, numbers 1000 (a folder) and 1001 (a plain file) are both in
    // use, so the first import has to count up to 1002.
    ASSERT_TRUE(QDir().mkpath(poolDir() + QStringLiteral("/1000")));
    userFile(QStringLiteral("../pool/1001"), "a file in the way");
    const QString photo = userFile(QStringLiteral("a.jpg"), "x");

    ResourcePool::Recorder record;
    ASSERT_TRUE(m_pool->addResourceFrom(photo, recordingBlock(record)));
    EXPECT_EQ(record.hashID, QStringLiteral("1002"));
    // The source still answers 1000, but 1002 now belongs to the first import, so the second gets
    // 1003.
    ASSERT_TRUE(m_pool->addResourceFrom(photo, recordingBlock(record)));
    EXPECT_EQ(record.hashID, QStringLiteral("1003"));
    EXPECT_EQ(filesIn(poolDir() + QStringLiteral("/1000")), QStringList()) << "the taken folder is left alone";
    EXPECT_EQ(bytesOf(poolDir() + QStringLiteral("/1001")), QByteArray("a file in the way"));
}

TEST_F(ResourcePool, RefusedImportsLeaveNoFolder)
{
    const QString photo = userFile(QStringLiteral("a.jpg"), "x");
    ResourcePool::Recorder refusing;
    refusing.refuse = true;
    EXPECT_FALSE(m_pool->addResourceFrom(photo, recordingBlock(refusing)));
    // The recorded path shows the block ran, so the folder already existed at the refusal and had
    // to be removed again.
    EXPECT_FALSE(refusing.path.isEmpty()) << "the block was asked";
    // A null block, a missing file and a folder given as the file each fail the import, and the
    // check on poolFolders covers what all four attempts left behind.
    EXPECT_FALSE(m_pool->addResourceFrom(photo, nullptr));
    EXPECT_FALSE(importKept(userDir() + QStringLiteral("/missing.jpg")));
    EXPECT_FALSE(importKept(userDir()));
    EXPECT_EQ(poolFolders(), QStringList());
    EXPECT_EQ(bytesOf(photo), QByteArray("x"));

    // A pool without a folder imports nothing (and makes no folder where the process runs).
    const auto homeless = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceAudio);
    homeless->setStrDir({});
    Recorder record;
    EXPECT_FALSE(homeless->addResourceFrom(photo, recordingBlock(record)));
    // An empty path means the block was not called: the import stops before any setup when the
    // pool has no folder.
    EXPECT_TRUE(record.path.isEmpty());
}

TEST_F(ResourcePool, DuplicationLinksAcrossSourcesOnly)
{
    const QString photo = userFile(QStringLiteral("a.jpg"), "x");
    ResourcePool::Recorder record;
    ASSERT_TRUE(m_pool->addResourceFrom(photo, recordingBlock(record)));
    const QString id = record.resourceID;
    const QString hash = record.hashID;

    const QString saveDir = m_dir.filePath(QStringLiteral("save"));
    const QString otherTypeDir = m_dir.filePath(QStringLiteral("videos"));
    KZResourcePool::update(saveDir, KZSourceMedi, KZResourceImage);
    KZResourcePool::update(otherTypeDir, KZSourceMedi, KZResourceVideo);
    const auto save = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);
    const auto otherType = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceVideo);

    struct Case {
        const char* what;
        QString id;
        std::shared_ptr<KZResourcePool> to;
    };
    // Each case breaks one condition: source and destination must differ in source, must agree in
    // type, and the resource's folder must exist. TI1 is a well-formed ID, so it fails only for
    // want of a folder.
    const Case refused[] = {
        { "the same source", id, m_pool },
        { "another type", id, otherType },
        { "a missing source folder", QStringLiteral("TI1"), save },
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(KZResourcePool::duplicateResource(c.id, c.to)) << c.what;
        // A refusal must leave both destinations empty, with no half-made folder.
        EXPECT_EQ(filesIn(saveDir), QStringList()) << c.what;
        EXPECT_EQ(filesIn(otherTypeDir), QStringList()) << c.what;
    }

    ASSERT_TRUE(KZResourcePool::duplicateResource(id, save));
    // The copy keeps the hash as its folder name, so only the ID's source letter has to change to
    // refer to it.
    const QString copied = saveDir + QLatin1Char('/') + hash + QStringLiteral("/Kept");
    EXPECT_EQ(bytesOf(copied), QByteArray("x"));
    struct stat original {
    }, linked {};
    ASSERT_EQ(
        ::stat((poolDir() + QLatin1Char('/') + hash + QStringLiteral("/Kept")).toLocal8Bit().constData(), &original),
        0);
    ASSERT_EQ(::stat(copied.toLocal8Bit().constData(), &linked), 0);
    // An equal inode number means both names are hard links to one file, so no bytes were copied.
    EXPECT_EQ(original.st_ino, linked.st_ino) << "on one file system the tree is linked";

    // A destination that exists is left as it is.
    QFile::remove(copied);
    // Puts a different file in the destination folder, whose Kept was just removed. If Mine is
    // still alone afterwards, the refused duplication neither merged into the folder nor replaced
    // it.
    userFile(QStringLiteral("../save/") + hash + QStringLiteral("/Mine"), "theirs");
    EXPECT_FALSE(KZResourcePool::duplicateResource(id, save));
    EXPECT_EQ(filesIn(saveDir + QLatin1Char('/') + hash), QStringList { QStringLiteral("Mine") });

    // The save sequence: the persistent ID resolves into the project pool at the saved folder.
    const QString persistent = KZResourcePool::makeKeyPersistent(id);
    // Points the project pool at the folder the media pool saved into. For a hash of 42, TI42
    // becomes PI42 and resolves to save/42, where the duplicate lies.
    KZResourcePool::update(saveDir, KZSourceProj, KZResourceImage);
    EXPECT_EQ(KZResourcePool::resourceDirOf(persistent), saveDir + QLatin1Char('/') + hash);
}

// A folder holding more than plain files still arrives whole: its subfolders linked, a link
// inside it copied as what it points at.
TEST_F(ResourcePool, DuplicationKeepsSubfoldersAndLeavesLinksOut)
{
    const QString photo = userFile(QStringLiteral("b.jpg"), "y");
    ResourcePool::Recorder record;
    ASSERT_TRUE(m_pool->addResourceFrom(photo, recordingBlock(record)));
    const QString source = poolDir() + QLatin1Char('/') + record.hashID;
    // Adds a subfolder with a file by hand after the import, so the duplication has to descend one
    // level.
    ASSERT_TRUE(QDir().mkpath(source + QStringLiteral("/sub")));
    QFile deep(source + QStringLiteral("/sub/Deep"));
    ASSERT_TRUE(deep.open(QIODevice::WriteOnly));
    deep.write("deep");
    deep.close();
    const QString saveDir = m_dir.filePath(QStringLiteral("save"));
    KZResourcePool::update(saveDir, KZSourceMedi, KZResourceImage);
    const auto save = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);

    QStringList skipped;
    ASSERT_TRUE(KZResourcePool::duplicateResource(record.resourceID, save, &skipped));
    // Ordinary subfolders are not reported; the list is for entries left out.
    EXPECT_TRUE(skipped.isEmpty());
    const QString copied = saveDir + QLatin1Char('/') + record.hashID;
    EXPECT_EQ(bytesOf(copied + QStringLiteral("/Kept")), QByteArray("y"));
    EXPECT_EQ(bytesOf(copied + QStringLiteral("/sub/Deep")), QByteArray("deep"));

    // Links inside a resource's folder, to a file and to a folder tree outside it, as a project
    // someone sent may hold: never followed, left out and named; the rest is kept.
    const QString secret = userFile(QStringLiteral("secret"), "private key");
    const QString tree = m_dir.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(tree + QStringLiteral("/inner")));
    testsupport::writeFile(m_dir, QStringLiteral("home/inner/file"), "home file");
    // One link sits at the top and points to a file, the other sits in a subfolder and points to a
    // folder, so both kinds and both depths are covered.
    ASSERT_TRUE(QFile::link(secret, source + QStringLiteral("/Alias")));
    ASSERT_TRUE(QFile::link(tree, source + QStringLiteral("/sub/Home")));
    // The earlier duplicate has to go first, since an existing destination makes the duplication
    // fail.
    ASSERT_TRUE(QDir(copied).removeRecursively());
    skipped.clear();
    ASSERT_TRUE(KZResourcePool::duplicateResource(record.resourceID, save, &skipped));
    EXPECT_EQ(bytesOf(copied + QStringLiteral("/Kept")), QByteArray("y"));
    EXPECT_EQ(bytesOf(copied + QStringLiteral("/sub/Deep")), QByteArray("deep"));
    for (const QString& name : { QStringLiteral("/Alias"), QStringLiteral("/sub/Home") }) {
        EXPECT_FALSE(QFileInfo::exists(copied + name)) << name.toStdString();
        // exists follows a link and is false for a dangling one, so isSymLink is asked too, to
        // show that no link was made at all.
        EXPECT_FALSE(QFileInfo(copied + name).isSymLink()) << name.toStdString();
    }
    // Sorted so that the comparison doesn't depend on the order in which the folders are walked.
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList { source + QStringLiteral("/Alias"), source + QStringLiteral("/sub/Home") }));

    // A resource folder that is itself a link is not duplicated at all.
    ASSERT_TRUE(QDir(copied).removeRecursively());
    ASSERT_TRUE(QDir(source).removeRecursively());
    // The link takes the path of the removed folder, so the same ID now leads to it. The
    // duplication fails and names the folder itself as skipped.
    ASSERT_TRUE(QFile::link(tree, source));
    skipped.clear();
    EXPECT_FALSE(KZResourcePool::duplicateResource(record.resourceID, save, &skipped));
    EXPECT_EQ(skipped, QStringList { source });
    EXPECT_FALSE(QFileInfo::exists(copied));
    EXPECT_FALSE(QFileInfo(copied).isSymLink());
}

TEST_F(ResourcePool, APoolFolderThatIsALinkIsNotTaken)
{
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString linked = m_dir.filePath(QStringLiteral("linked-photos"));
    ASSERT_TRUE(QFile::link(elsewhere, linked));
    // Gives the pool a real folder first, so the empty result below shows that a link clears the
    // setting, where a plain file would have left it.
    KZResourcePool::update(poolDir(), KZSourceProj, KZResourceImage);
    KZResourcePool::update(linked, KZSourceProj, KZResourceImage);
    EXPECT_TRUE(KZResourcePool::resourcePoolOfSource(KZSourceProj, KZResourceImage)->strDir().isEmpty());
    EXPECT_TRUE(KZResourcePool::resourceDirOf(QStringLiteral("PI12")).isEmpty());
    // The pool outlives this test, so its folder is cleared again.
    KZResourcePool::update({}, KZSourceProj, KZResourceImage);
}

TEST_F(ResourcePool, ImportsFromManyThreadsWhilePoolsAreRegistered)
{
    const QString photo = userFile(QStringLiteral("a.jpg"), "x");
    std::vector<std::thread> threads;
    // One list for each thread, all created up front: the references stay valid and no two threads
    // write to the same list, so no lock is needed here.
    std::vector<std::vector<QString>> hashes(4);
    for (auto& list : hashes) {
        threads.emplace_back([this, &list, &photo] {
            for (int i = 0; i < 10; ++i) {
                ResourcePool::Recorder record;
                // A failed import is merely not recorded; it shows up later as a total below 40.
                if (m_pool->addResourceFrom(photo, recordingBlock(record)))
                    list.push_back(record.hashID);
            }
        });
    }
    for (int i = 0; i < 50; ++i) {
        // Cycles the project pool through three folders while the threads import into another
        // pool, so registration and lookup run alongside the imports.
        KZResourcePool::update(m_dir.filePath(QStringLiteral("project%1").arg(i % 3)), KZSourceProj, KZResourceImage);
        KZResourcePool::resourcePoolOf(QStringLiteral("PI1"));
    }
    // Joined before the lists are read, as the threads are still appending to them until then.
    for (auto& t : threads)
        t.join();
    std::set<QString> all;
    for (const auto& list : hashes)
        all.insert(list.begin(), list.end());
    // Four threads with ten imports each make 40. The set drops duplicates, so a hash given out
    // twice would lower the count, and the folder count confirms it on disk.
    EXPECT_EQ(all.size(), 40u);
    EXPECT_EQ(poolFolders().size(), 40);
}
