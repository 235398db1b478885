// The application started as the user starts it: in child processes with a home, XDG folders
// and temporary folder of their own, on the offscreen platform.
#include "AppExtention/UserConfig.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the built application as a child process and judges it from outside, by its exit code, log
// text, settings file and file modes. The fixture gives a test a temporary root; start() points
// the child's home, XDG and temporary folders into it, and the path helpers work out the same
// places on the test's side. launchAndQuit() covers a whole run, while waitForLog() follows a
// child that is still running, so the log is also what the tests synchronise on. Runs within one
// test share the root, so what one child leaves there is input to the next.
const QString kApplication = QStringLiteral(PLENWICK_BINARY_DIR "/Plenwick/Plenwick");

class AppLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes GoogleTest skip the test body, so no child is started without
        // a usable root or binary.
        ASSERT_TRUE(m_root.isValid());
        ASSERT_TRUE(QFileInfo(kApplication).isExecutable()) << kApplication.toStdString();
        // The XDG folders below home are not made here, so a first launch finds no .config or
        // .local/share.
        for (const char* folder : { "home", "tmp", "run" })
            ASSERT_TRUE(QDir().mkpath(m_root.filePath(QString::fromLatin1(folder))));
        // The XDG specification asks for mode 0700 on the runtime folder, and mkpath leaves the
        // mode to the umask.
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    QString path(const QString& relative) const { return m_root.filePath(relative); }
    QString path(const char* relative) const { return path(QString::fromLatin1(relative)); }
    // The child runs under the application's own identifier, not this test process's.
    QString workFolder() const
    {
        // The child inherits the test's user id, so both sides arrive at the same name; for user
        // 1000 it ends in "-1000".
        return path("tmp/") + QString::fromLatin1(pf::Application::kIdentifier) + QLatin1Char('-')
            + QString::number(getuid());
    }
    // Must agree with the XDG_DATA_HOME that start() sets, or the tests look for the log and
    // settings in the wrong place.
    QString supportFolder() const { return path("home/.local/share/Plenwick"); }
    QString logPath() const { return supportFolder() + QStringLiteral("/app.file.log"); }
    QString configPath() const { return supportFolder() + QStringLiteral("/user.config"); }
    // A log that does not exist yet reads as empty text, which lets waitForLog() poll before the
    // child has created it. The file is opened anew on each call, so appended lines are seen.
    QString log() const
    {
        QFile file(logPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // The caller must keep the returned pointer for as long as the child should run, because
    // destroying a QProcess kills its process.
    std::unique_ptr<QProcess> start(const QStringList& arguments, bool quitAfterLaunch)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("TMPDIR"), path("tmp"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("run"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("home/.config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("home/.local/share"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("home/.cache"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PLENWICK_RESOURCES"), QStringLiteral(PLENWICK_BINARY_DIR "/Resources"));
        // With leak detection on, a sanitizer build could turn a clean quit into a non-zero exit
        // code, and the tests expect 0.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        // A value inherited from the shell would make a child quit in a test that needs it to
        // stay; it is set again below when the caller asks for it.
        environment.remove(QStringLiteral("PLENWICK_QUIT_AFTER_MS"));
        // The session bus of whoever runs the tests lies outside the private folders, so the child
        // does not inherit its address.
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        if (quitAfterLaunch)
            environment.insert(QStringLiteral("PLENWICK_QUIT_AFTER_MS"), QStringLiteral("0"));
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(kApplication, arguments);
        // EXPECT rather than ASSERT, since ASSERT needs a function returning void.
        EXPECT_TRUE(process->waitForStarted(30000));
        return process;
    }

    // Runs the application through launch and an orderly quit; answers its exit code.
    int launchAndQuit(const QStringList& arguments = {})
    {
        auto process = start(arguments, true);
        // A child that hangs for two minutes is killed and then waited for, so it cannot go on
        // writing into folders the test still uses.
        if (!process->waitForFinished(120000)) {
            process->kill();
            process->waitForFinished();
            return -1;
        }
        // exitCode() means something only after a normal exit; a crash is answered with -1, like a
        // hang.
        return process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    }

    // Text already in the log counts at once, including lines of an earlier run in the same root.
    // Otherwise the file is read again about every 20 ms for up to two minutes.
    bool waitForLog(const QString& text)
    {
        QElapsedTimer timer;
        timer.start();
        while (!log().contains(text)) {
            if (timer.elapsed() > 120000)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // The mask drops the file type bits, so a regular file with st_mode 0100600 gives 0600. When
    // stat fails the result is mode_t(-1), which no masked mode can equal.
    static mode_t modeOf(const QString& file)
    {
        struct stat st { };
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
    }

    // Makes the parent folders, empties an existing file and extends it with zero bytes. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    static void writeBytes(const QString& file, qint64 size)
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_TRUE(out.resize(size));
    }

    // Locals of a test body are destroyed before the fixture, so a child still held by a test is
    // killed before this folder is removed.
    QTemporaryDir m_root;
};

// The settings file as the archive holds it.
struct StoredConfig {
    QByteArray bytes;
    bool hasVersion = false;
    QString version;
    bool hasFormat = false;
};

// A file that cannot be opened gives the default StoredConfig: no bytes and both flags false.
StoredConfig readConfig(const QString& file)
{
    StoredConfig stored;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return stored;
    stored.bytes = in.readAll();
    pf::KeyedUnarchiver archive(stored.bytes);
    stored.hasVersion = archive.containsValueForKey(QStringLiteral("version"));
    stored.version = archive.decodeValue(QStringLiteral("version")).toString();
    // A key stored with a nil value counts as no format.
    stored.hasFormat = archive.containsValueForKey(QStringLiteral("defaultFormat"))
        && !archive.decodeValue(QStringLiteral("defaultFormat")).isNil();
    return stored;
}

} // namespace

TEST_F(AppLaunchTest, LaunchMakesTheWorkFolderOpensTheLogAndQuitSavesOnlyTheSettings)
{
    // What a previous run left in the work folder goes at launch.
    ASSERT_TRUE(QDir().mkpath(workFolder() + QStringLiteral("/slideshow-photo")));
    writeBytes(workFolder() + QStringLiteral("/slideshow-photo/old.jpg"), 10);
    const QString project = path("My Disc.") + pf::Application::documentExtension();
    // An empty folder is enough as the project, because the test looks only for the "open file"
    // line.
    ASSERT_TRUE(QDir().mkpath(project));

    ASSERT_EQ(launchAndQuit({ project }), 0);

    EXPECT_FALSE(QFileInfo::exists(workFolder() + QStringLiteral("/slideshow-photo/old.jpg")));
    EXPECT_EQ(modeOf(workFolder()), mode_t(0700));
    EXPECT_EQ(modeOf(workFolder() + QStringLiteral("/slideshow-photo")), mode_t(0700));

    EXPECT_EQ(modeOf(logPath()), mode_t(0600));
    const QString text = log();
    EXPECT_TRUE(text.contains(QStringLiteral("SystemVersion "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("disk:"))) << text.toStdString();
    // The photo pool and both composition libraries are registered before the main window.
    const QString launched = QStringLiteral("launched: photo pool %1/slideshow-photo, ").arg(workFolder());
    const qsizetype launchedAt = text.indexOf(launched);
    ASSERT_GE(launchedAt, 0) << text.toStdString();
    // Takes the rest of the launch line, up to the line break. The blank in " 0 transitions" below
    // matters: "10 transitions" contains "0 transitions" but not with a blank before the 0.
    const QString counts = text.mid(launchedAt + launched.size()).section(QLatin1Char('\n'), 0, 0);
    EXPECT_FALSE(counts.startsWith(QStringLiteral("0 "))) << counts.toStdString();
    EXPECT_FALSE(counts.contains(QStringLiteral(" 0 transitions"))) << counts.toStdString();
    // A project named at start waits until launch has completed.
    const qsizetype openedAt = text.indexOf(QStringLiteral("open file ") + project);
    // A missing line gives -1, which fails here too, as launchedAt is at least 0.
    EXPECT_GT(openedAt, launchedAt) << text.toStdString();

    // Quit writes the settings: version "1" and no stored format; making them made the output folder.
    const StoredConfig first = readConfig(configPath());
    EXPECT_TRUE(first.hasVersion);
    EXPECT_EQ(first.version, QStringLiteral("1"));
    EXPECT_FALSE(first.hasFormat);
    EXPECT_TRUE(QFileInfo(path("home/Videos/") + QString::fromLatin1(pf::Application::kIdentifier)).isDir());

    // A second run leaves the settings as they were.
    ASSERT_EQ(launchAndQuit(), 0);
    // Comparing raw bytes also catches a change in keys that readConfig() does not decode.
    EXPECT_EQ(readConfig(configPath()).bytes, first.bytes);
}

TEST_F(AppLaunchTest, LaunchDeletesOnlyALogOverTheLimit)
{
    // The limit itself is still allowed: 5 MiB is 5242880 bytes and stays, while 5.1 MiB, cut to
    // 5347737 bytes, goes.
    const struct {
        qint64 size;
        bool kept;
    } cases[] = {
        { qint64(5.1 * 1024 * 1024), false },
        { qint64(5 * 1024 * 1024), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        writeBytes(logPath(), c.size);
        // Readable by others at first, so the 0600 check below shows that launch also tightens a
        // log it keeps.
        QFile::setPermissions(logPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        ASSERT_EQ(launchAndQuit(), 0);
        const qint64 size = QFileInfo(logPath()).size();
        if (c.kept)
            EXPECT_GT(size, c.size);
        else
            EXPECT_LT(size, 1024 * 1024);
        EXPECT_EQ(modeOf(logPath()), mode_t(0600));
        QFile log(logPath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        // Skips the old zero bytes of a kept log, so the search sees only what this run appended.
        ASSERT_TRUE(log.seek(c.kept ? c.size : 0));
        EXPECT_TRUE(log.readAll().contains("SystemVersion"));
        QFile::remove(logPath());
    }
}

TEST_F(AppLaunchTest, ADamagedSettingsFileIsRewrittenWithTheDefaults)
{
    writeBytes(configPath(), 0);
    QFile damaged(configPath());
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The text starts with the binary property list signature, so looking at the first bytes alone
    // would not reveal the damage.
    damaged.write("bplist00 this is not an archive");
    damaged.close();

    ASSERT_EQ(launchAndQuit(), 0);
    const StoredConfig stored = readConfig(configPath());
    EXPECT_EQ(stored.version, QStringLiteral("1"));
    EXPECT_FALSE(stored.hasFormat);
}

TEST_F(AppLaunchTest, ASecondLaunchHandsItsProjectToTheFirstAndLeavesItsWorkFolder)
{
    auto first = start({}, false);
    // Launch clears the work folder, so the photo must be written after launch is complete or it
    // would be deleted by the first instance itself.
    ASSERT_TRUE(waitForLog(QStringLiteral("launched: "))) << log().toStdString();
    const QString photo = workFolder() + QStringLiteral("/slideshow-photo/imported.jpg");
    writeBytes(photo, 10);

    const QString project = path("My Disc.") + pf::Application::documentExtension();
    ASSERT_TRUE(QDir().mkpath(project));
    auto second = start({ project }, false);
    // The second child was given no quit delay, so its finishing shows that it ends by itself
    // after handing over.
    ASSERT_TRUE(second->waitForFinished(120000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);

    EXPECT_TRUE(waitForLog(QStringLiteral("open file ") + project)) << log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(photo)) << "the running instance's photos stay";

    // A termination signal quits the orderly way: the settings are written.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(120000));
    // A process killed by the signal itself would be reported as CrashExit.
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(readConfig(configPath()).version, QStringLiteral("1"));
}
