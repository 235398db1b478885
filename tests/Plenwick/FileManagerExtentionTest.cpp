/*
 * Runs the file helpers of FileManagerExtention against real files, folders and links. Most tests
 * work inside the private home of the fixture and fall into three groups: the temporary work
 * folder and its sub-folders, the output folders, and the handling of single paths. Many first put
 * an obstacle in place, such as a link, a foreign owner or a taken name, then check both the
 * answer and what was left on disk. The last test needs no home and works in a QTemporaryDir.
 */
#include "AppExtention/Function/FileManagerExtention.h"

#include "Core/Application.h"
#include "support/PrivateHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileManagerExtentionTest : public testsupport::PrivateHomeTest {
protected:
    // This identifier returns in the expected paths below, in the name of the work folder and as
    // the last part of the output folder.
    FileManagerExtentionTest()
        : PrivateHomeTest(QStringLiteral("org.plenwick.filetest"))
    {
    }

    static void touch(const QString& file)
    {
        // QFile doesn't create missing folders, so the parents are made first. Tests also use this
        // to create a folder by touching a file in it.
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        // A failed ASSERT leaves only this function; the calling test goes on. Opening for writing
        // also empties a file that already exists.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

} // namespace

TEST_F(FileManagerExtentionTest, WorkFolderIsUnderTheTemporaryDirectory)
{
    // The user's number is part of the name, so user 1000 gets a folder ending in "-1000" and
    // users who share a temporary directory don't meet in one folder.
    EXPECT_EQ(FileManagerExtention::tempUsedFileDirectory(),
              path(QStringLiteral("tmp/org.plenwick.filetest-%1").arg(getuid())));
    EXPECT_EQ(FileManagerExtention::tempFileDirectory(QStringLiteral("tq")),
              FileManagerExtention::tempUsedFileDirectory() + QStringLiteral("/tq"));
    // Asking for the paths creates nothing; the folder appears once a temporary file is requested.
    EXPECT_FALSE(QFileInfo::exists(FileManagerExtention::tempUsedFileDirectory()));
}

TEST_F(FileManagerExtentionTest, TempFilesAreUniqueEmptyAndReserved)
{
    const QString folder = FileManagerExtention::tempFileDirectory(QStringLiteral("convert"));
    ASSERT_FALSE(QFileInfo::exists(folder));

    for (const QString& extension : {QStringLiteral("mov"), QStringLiteral("m2v"), QStringLiteral("tar.gz")}) {
        const QString first = FileManagerExtention::tempFilePath(QStringLiteral("convert"), extension);
        const QString second = FileManagerExtention::tempFilePath(QStringLiteral("convert"), extension);
        ASSERT_FALSE(first.isEmpty());
        EXPECT_NE(first, second);
        // Eight letters or digits, a dot, then the extension as given, for instance
        // "aB3dE9xZ.tar.gz". Escaping keeps the dot inside "tar.gz" from matching any character.
        const QRegularExpression name(QStringLiteral("^[A-Za-z0-9]{8}\\.") + QRegularExpression::escape(extension) +
                                      QStringLiteral("$"));
        for (const QString& file : {first, second}) {
            const QFileInfo info(file);
            EXPECT_EQ(info.path(), folder);
            EXPECT_TRUE(name.match(info.fileName()).hasMatch()) << file.toStdString();
            // The file exists already, though empty. That is what reserves the name: a later
            // request finds it taken.
            EXPECT_TRUE(info.isFile());
            EXPECT_EQ(info.size(), 0);
            // None of these three bits may be set: a mode of 0600 passes, 0644 fails because group
            // and others could read.
            EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        }
    }
    // The work folder was made private.
    struct stat st {};
    // lstat() describes the path itself, so a link in place of the work folder would not be
    // followed. The mask in the next check drops the file type bits and leaves the permissions.
    ASSERT_EQ(lstat(QFile::encodeName(FileManagerExtention::tempUsedFileDirectory()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(FileManagerExtentionTest, RemovingTempFolders)
{
    // A missing sub-folder, and a missing work folder, are no trouble.
    FileManagerExtention::removeTempFile(QStringLiteral("nothing"));
    FileManagerExtention::removeTempFiles();

    // Two sub-folders, so that removing one can be seen to spare the other before the whole work
    // folder goes.
    const QString a = FileManagerExtention::tempFilePath(QStringLiteral("a"), QStringLiteral("mpg"));
    const QString b = FileManagerExtention::tempFilePath(QStringLiteral("b"), QStringLiteral("mpg"));
    ASSERT_TRUE(QFileInfo::exists(a));
    FileManagerExtention::removeTempFile(QStringLiteral("a"));
    EXPECT_FALSE(QFileInfo::exists(FileManagerExtention::tempFileDirectory(QStringLiteral("a"))));
    EXPECT_TRUE(QFileInfo::exists(b));

    FileManagerExtention::removeTempFiles();
    EXPECT_FALSE(QFileInfo::exists(FileManagerExtention::tempUsedFileDirectory()));
}

TEST_F(FileManagerExtentionTest, WorkFolderThatIsALinkIsRefused)
{
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    touch(elsewhere + QStringLiteral("/keep.txt"));
    // The link takes the place of the work folder before it is first used. Requests must then
    // return an empty path and create nothing on the far side.
    ASSERT_TRUE(QFile::link(elsewhere, FileManagerExtention::tempUsedFileDirectory()));

    EXPECT_TRUE(FileManagerExtention::tempFilePath(QStringLiteral("tq"), QStringLiteral("mov")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(elsewhere + QStringLiteral("/tq")));

    // "." names the work folder itself, which here leads through the link to the folder with
    // keep.txt. Neither removal may reach that file.
    FileManagerExtention::removeTempFile(QStringLiteral("."));
    FileManagerExtention::removeTempFiles();
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/keep.txt")));
}

TEST_F(FileManagerExtentionTest, WorkFolderOfAnotherUserIsRefused)
{
    // Only root may give a folder away, so the test is skipped for other users.
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to hand a folder to another user";
    const QString work = FileManagerExtention::tempUsedFileDirectory();
    touch(work + QStringLiteral("/theirs.txt"));
    // Only the folder changes hands; the file in it still belongs to the user running the test.
    // The folder's owner alone must be enough for the refusal.
    ASSERT_EQ(chown(QFile::encodeName(work).constData(), 65534, 65534), 0);

    EXPECT_TRUE(FileManagerExtention::tempFilePath(QStringLiteral("tq"), QStringLiteral("mov")).isEmpty());
    FileManagerExtention::removeTempFile(QStringLiteral("tq"));
    FileManagerExtention::removeTempFiles();
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/theirs.txt")));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/tq")));
}

TEST_F(FileManagerExtentionTest, NumberedFreePath)
{
    const QString dir = path(QStringLiteral("out"));
    touch(dir + QStringLiteral("/x.mov"));
    touch(dir + QStringLiteral("/x1.mov"));
    touch(dir + QStringLiteral("/a.tar.gz"));
    touch(dir + QStringLiteral("/taken.mov"));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/folder.iso")));
    // This link points to nothing. An existence test that follows links would call the name free,
    // so the helper has to look at the link itself.
    ASSERT_TRUE(QFile::link(dir + QStringLiteral("/missing"), dir + QStringLiteral("/dangling.mov")));

    struct Case {
        const char* given;
        const char* expected;
    };
    // The number goes before the last dot and counts up to the first free name: x.mov and x1.mov
    // are taken, so x2.mov is returned, and a.tar.gz becomes a.tar1.gz. A name without an
    // extension first gets ".mov" and is checked after that, so "taken" leads to taken1.mov.
    // Folders and dangling links count as taken too.
    const Case cases[] = {
        {"x.mov", "x2.mov"},           {"a.tar.gz", "a.tar1.gz"}, {"fresh", "fresh.mov"},
        {"taken", "taken1.mov"},       {"new.mpg", "new.mpg"},    {"folder.iso", "folder1.iso"},
        {"dangling.mov", "dangling1.mov"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileManagerExtention::fullPathWithNumberIncreaseIfExist(dir + QLatin1Char('/') + QLatin1String(c.given)),
                  dir + QLatin1Char('/') + QLatin1String(c.expected))
            << c.given;
    }
}

TEST_F(FileManagerExtentionTest, OutputFoldersAreMadeSupportFolderIsNot)
{
    const QString support = FileManagerExtention::applicationSupportPath();
    EXPECT_TRUE(support.startsWith(home())) << support.toStdString();
    EXPECT_FALSE(QFileInfo::exists(support));

    const QString output = FileManagerExtention::defaultOutputPath();
    // Output paths have their links resolved, so they are compared with the canonical home. The
    // support path above is compared with the home as given.
    EXPECT_TRUE(output.startsWith(QFileInfo(home()).canonicalFilePath())) << output.toStdString();
    EXPECT_TRUE(output.endsWith(QStringLiteral("/org.plenwick.filetest")));
    EXPECT_TRUE(QFileInfo(output).isDir());
    EXPECT_EQ(FileManagerExtention::defaultOutputVideoPath(), output);
    EXPECT_EQ(FileManagerExtention::defaultSaveDocumentPath(), output);
    EXPECT_EQ(FileManagerExtention::defaultRecordPath(), output + QStringLiteral("/RecordWavePath.mov"));
    // Asking for the project path creates the folder, so it is there by the time isDir() looks.
    EXPECT_TRUE(QFileInfo(FileManagerExtention::projectPath()).isDir());
    EXPECT_EQ(FileManagerExtention::projectPath(), output + QStringLiteral("/project"));
    EXPECT_EQ(FileManagerExtention::libraryPath(), output + QStringLiteral("/library"));
    for (const QString& folder : {FileManagerExtention::defaultOutputMusicPath(),
                                  FileManagerExtention::defaultOutputScreenshotPath()}) {
        EXPECT_TRUE(folder.startsWith(QFileInfo(home()).canonicalFilePath())) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_NE(folder, output);
    }
}

TEST_F(FileManagerExtentionTest, LinksAreResolvedInOutputFolders)
{
    // Movies lives elsewhere through a link: the answer is the real place.
    const QString real = path(QStringLiteral("realMovies"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString movies = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // The parent must exist before the link can be made in it, and Movies itself must not, because
    // QFile::link() doesn't replace anything.
    QDir().mkpath(QFileInfo(movies).path());
    ASSERT_TRUE(QFile::link(real, movies));
    EXPECT_EQ(FileManagerExtention::defaultOutputPath(),
              QFileInfo(real).canonicalFilePath() + QStringLiteral("/org.plenwick.filetest"));
}

TEST_F(FileManagerExtentionTest, PrepareForCreateFilePath)
{
    // A link at the path goes, not what it points to; the parent is made.
    const QString target = path(QStringLiteral("target.txt"));
    touch(target);
    const QString file = path(QStringLiteral("deep/er/out.iso"));
    QDir().mkpath(QFileInfo(file).path());
    ASSERT_TRUE(QFile::link(target, file));
    FileManagerExtention::prepareForCreateFilePath(file);
    EXPECT_FALSE(FileManagerExtention::isSymbolicLinkFileAtPath(file));
    EXPECT_TRUE(QFileInfo::exists(target));

    // A folder at the path goes with its contents.
    touch(path(QStringLiteral("media/VIDEO_TS/VIDEO_TS.IFO")));
    FileManagerExtention::prepareForCreateFilePath(path(QStringLiteral("media")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("media"))));

    const QString fresh = path(QStringLiteral("new/folder/file.mpg"));
    FileManagerExtention::prepareForCreateFilePath(fresh);
    EXPECT_TRUE(QFileInfo(QFileInfo(fresh).path()).isDir());
    // Only the parent folder is made; the path itself stays free for whoever writes the file.
    EXPECT_FALSE(QFileInfo::exists(fresh));
}

TEST_F(FileManagerExtentionTest, DirectoryAndLinkTests)
{
    const QString dir = path(QStringLiteral("d"));
    const QString file = path(QStringLiteral("f"));
    ASSERT_TRUE(QDir().mkpath(dir));
    touch(file);
    ASSERT_TRUE(QFile::link(dir, path(QStringLiteral("linkToDir"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));

    struct Case {
        const char* name;
        bool isDirectory;
        bool isLink;
    };
    // The directory test follows links and the link test doesn't, so a link to a folder answers
    // yes to both. A dangling link is still a link, but no directory.
    const Case cases[] = {
        {"missing", false, false}, {"f", false, false},       {"d", true, false},
        {"linkToDir", true, true}, {"dangling", false, true},
    };
    for (const Case& c : cases) {
        const QString p = path(QLatin1String(c.name));
        EXPECT_EQ(FileManagerExtention::isDirectoryAtPath(p), c.isDirectory) << c.name;
        EXPECT_EQ(FileManagerExtention::isSymbolicLinkFileAtPath(p), c.isLink) << c.name;
    }
}

TEST_F(FileManagerExtentionTest, CreateDirectoryOnlyWhereNothingIs)
{
    const QString nested = path(QStringLiteral("a/b/c"));
    FileManagerExtention::createDirectoryAtPathIfCan(nested);
    EXPECT_TRUE(QFileInfo(nested).isDir());

    const QString file = path(QStringLiteral("plain"));
    touch(file);
    // A file is already there, so nothing is created and the file stays as it is.
    FileManagerExtention::createDirectoryAtPathIfCan(file);
    EXPECT_TRUE(QFileInfo(file).isFile());
}

// GoogleTest doesn't allow TEST and TEST_F to share a suite name, so this test without a fixture
// uses a name of its own.
TEST(FileManagerExtention, LinksOrCopiesWithoutReplacing)
{
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("clip.mov"));
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("moving pictures");
    file.close();
    const QString alias = dir.filePath(QStringLiteral("alias.mov"));
    ASSERT_TRUE(QFile::link(original, alias));
    // Gives the inode number of the path itself, without following a link, or 0 when there is
    // nothing there.
    const auto inode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
    };

    // Through a symbolic link, the file it points at is linked, not the link.
    const QString kept = dir.filePath(QStringLiteral("kept.mov"));
    ASSERT_TRUE(FileManagerExtention::linkOrCopyFile(alias, kept));
    // Equal inodes mean one file under two names, a hard link; a copy would have an inode of its
    // own. Had the symbolic link been linked instead, kept.mov would carry the inode of alias.mov.
    EXPECT_EQ(inode(kept), inode(original));
    EXPECT_FALSE(QFileInfo(kept).isSymLink());

    QString error;
    // kept.mov exists by now, so the call must fail with a message and not replace it.
    EXPECT_FALSE(FileManagerExtention::linkOrCopyFile(original, kept, &error));
    EXPECT_FALSE(error.isEmpty());
    // With a missing source the call fails as well, and must not leave a partial or empty target
    // behind.
    EXPECT_FALSE(FileManagerExtention::linkOrCopyFile(dir.filePath(QStringLiteral("gone.mov")),
        dir.filePath(QStringLiteral("other.mov")), &error));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("other.mov"))));
}
