// The application as a user installs it: `cmake --install` into a fresh prefix, then the
// installed command started from another folder with nothing in its environment but a home,
// a temporary folder and the platform, as a desktop's menu or file manager starts it.
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "KZ/Model/Render/KZQuartzPool.h"

#include "Core/Application.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include "ProjectModelFixtures.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>

using namespace modelfixtures;

namespace {

// Gives every test its own installation and a way to save a small project. GoogleTest makes a new
// fixture object for each test, so the install runs again each time and no test sees files that
// another one left behind.
class InstalledApplication : public ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        ASSERT_TRUE(m_prefix.isValid());
        QString out;
        QString err;
        // Installs from the build folder, which must already be built. A fatal failure in SetUp
        // makes GoogleTest skip the test body, so the tests can rely on a finished install.
        ASSERT_EQ(testsupport::runTool(QStringLiteral("cmake"),
                      { QStringLiteral("--install"), QStringLiteral(PLENWICK_BINARY_DIR), QStringLiteral("--prefix"),
                          m_prefix.path() },
                      &out, &err),
            0)
            << out.toStdString() << err.toStdString();
    }

    QString installed(const QString& relative) const { return m_prefix.filePath(relative); }

    // A saved project: one menu page and one clip.
    QString saveProject(const QString& name)
    {
        // The page and its data refer to each other, and both are registered: the data with the
        // delegate, the page with the disc.
        auto data = std::make_shared<DVDPageData>();
        data->setName(QStringLiteral("Main"));
        auto page = std::make_shared<DVDPage>();
        page->setMedia(data);
        data->setMenuPage(page);
        m_delegate->addDvdPageToArray(data);
        m_delegate->dvd()->setPageArray({ page });
        // EXPECT is used here because the ASSERT macros return without a value, which a function
        // returning a QString does not allow.
        EXPECT_TRUE(importClip(copyOf(framesClip(15), QStringLiteral("clip.mkv"))));
        const QString folder = m_dir.filePath(name + QLatin1Char('.') + pf::Application::documentExtension());
        const ProjectFolder::SaveResult saved = ProjectFolder::save(folder, { m_delegate->dateResource(), m_delegate->dvd() });
        EXPECT_TRUE(saved.written) << saved.error.toStdString();
        return folder;
    }

    // Removed with the fixture object, and the whole installation with it.
    QTemporaryDir m_prefix;
};

QString readText(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text. This lets a caller poll for a log that the
    // application has not created yet.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST_F(InstalledApplication, EverythingTheApplicationUsesIsInstalled)
{
    // The command points at the executable, which has its libraries and the programs it starts
    // beside it.
    const QFileInfo command(installed(QStringLiteral("bin/plenwick")));
    ASSERT_TRUE(command.isSymLink());
    // The target is compared as an absolute path inside the prefix, so a link leading back to the
    // build folder fails.
    EXPECT_EQ(command.symLinkTarget(), QFileInfo(installed(QStringLiteral("lib/plenwick/Plenwick"))).absoluteFilePath());
    for (const char* program : { "Plenwick", "SamplePointsTask", "QTMovieHelperTask", "task_helper" })
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("lib/plenwick/") + QLatin1String(program))).isExecutable()) << program;
    for (const char* library : { "Korrafin", "Selvedan", "PlatformCore", "PlatformComposition", "PlatformBurn" })
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("lib/plenwick/lib%1.so").arg(QLatin1String(library)))).isFile())
            << library;

    // Every resource the application reads.
    for (const char* resource : { "Slideshows.plugin", "TransQuartzs.bundle", "menu_template.plugin", "Images" })
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("share/plenwick/") + QLatin1String(resource))).isDir()) << resource;
    for (const char* resource : { "FormatData.plist", "FormatInfo.plist", "Images/DefaultImage.png", "Help/Plenwick Help.pdf" })
        EXPECT_TRUE(QFileInfo(installed(QStringLiteral("share/plenwick/") + QLatin1String(resource))).isFile()) << resource;
    // Neither of these belongs to the resources the application reads, so a rule that copies the
    // whole resource folder would fail here.
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("share/plenwick/Linux"))));
    EXPECT_FALSE(QFileInfo::exists(installed(QStringLiteral("share/plenwick/CMakeLists.txt"))));

    // The menu entry names the command and the icon, drawn at every usual size.
    const QString entry = readText(installed(QStringLiteral("share/applications/plenwick.desktop")));
    // The line breaks in the searched text pin the whole line, so extra arguments or a full path
    // would not match. In a desktop entry %f stands for a single file, which is how a project
    // opened from the file manager reaches the command.
    EXPECT_TRUE(entry.contains(QStringLiteral("\nExec=plenwick %f\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("\nIcon=plenwick\n"))) << entry.toStdString();
    for (int size : { 16, 22, 24, 32, 48, 64, 128, 256, 512 }) {
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/plenwick.png").arg(size)));
        ASSERT_EQ(icon.size(), QSize(size, size)) << size;
        // A clear corner and an opaque point near the middle tell a drawn icon from a blank or
        // completely filled one.
        EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << size;
        EXPECT_EQ(icon.pixelColor(size / 3, size / 2).alpha(), 255) << size;
    }
}

TEST_F(InstalledApplication, StartsFromAnotherFolderOpensAProjectWithItsOwnResourcesAndQuitsOnTerminate)
{
    // The name has a space in it, so the path must survive the command line and the log in one
    // piece.
    const QString project = saveProject(QStringLiteral("Summer Trip"));
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString temp = m_dir.filePath(QStringLiteral("tmp"));
    const QString elsewhere = m_dir.filePath(QStringLiteral("elsewhere"));
    for (const QString& folder : { home, temp, elsewhere })
        ASSERT_TRUE(QDir().mkpath(folder));

    // Starts out empty and takes nothing from the test's own environment, so no search path set
    // for the build can help the application find its libraries or programs.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("TMPDIR"), temp);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
#ifdef __SANITIZE_ADDRESS__
    // Leaks are the unit tests' business; at exit Qt's own threads may still be winding down.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
#endif
    QProcess application;
    application.setProcessEnvironment(environment);
    // Neither the build folder nor the install, so a resource looked up relative to the working
    // folder would not be found.
    application.setWorkingDirectory(elsewhere);
    // Error messages go straight to the test's output, where a failed start can be read.
    application.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    application.start(installed(QStringLiteral("bin/plenwick")), { project });
    ASSERT_TRUE(application.waitForStarted(30000));

    // The log lies under the home made above, so it holds lines from this run only.
    const QString logPath = home + QStringLiteral("/.local/share/Plenwick/app.file.log");
    const QString opened = QStringLiteral("opened %1: 1 menu pages").arg(project);
    // The log is read afresh on each try, and the wait ends as soon as the line appears. The line
    // also gives the page count, so the saved menu page must have been loaded.
    const bool open = testsupport::waitUntil([&] { return readText(logPath).contains(opened); }, std::chrono::minutes(2));
    const QString log = readText(logPath);
    EXPECT_TRUE(open) << log.toStdString();

    // Its styles, transitions and menu templates came from the install, as many as are there.
    const QRegularExpression launched(
        QStringLiteral("launched: [^\n]*, (\\d+) slideshow styles, (\\d+) transitions, (\\d+) menu templates from ([^\n]*)\n"));
    // The captures are the styles, transitions and templates, then the folder they came from. The
    // closing line break makes sure that the folder name was written to its end.
    const QRegularExpressionMatch counts = launched.match(log);
    ASSERT_TRUE(counts.hasMatch()) << log.toStdString();
    const QString resources = installed(QStringLiteral("share/plenwick"));
    // Compared in canonical form, with links resolved, since the temporary folder may itself be
    // reached through one.
    EXPECT_EQ(counts.captured(4), QFileInfo(resources).canonicalFilePath());
    // The same installed folders are loaded into this process to get the expected counts, so
    // adding a style or template needs no change here.
    KZQuartzPool::setupOf(resources + QStringLiteral("/Slideshows.plugin"), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(resources + QStringLiteral("/TransQuartzs.bundle"), KZQuartzPool::kTypeTransition);
    DVDLibraryResource templates;
    templates.loadMenuResourceTemplate(resources + QStringLiteral("/menu_template.plugin"));
    const int styles = int(KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow)->aryItems().size());
    const int transitions = int(KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition)->aryItems().size());
    // Without these checks, an install with empty folders would pass, since 0 equals 0 on both
    // sides.
    EXPECT_GT(styles, 0);
    EXPECT_GT(transitions, 0);
    EXPECT_GT(templates.menus().size(), 0u);
    EXPECT_EQ(counts.captured(1).toInt(), styles);
    EXPECT_EQ(counts.captured(2).toInt(), transitions);
    EXPECT_EQ(counts.captured(3).toInt(), int(templates.menus().size()));

    // A termination signal quits the orderly way.
    application.terminate();
    ASSERT_TRUE(application.waitForFinished(120000));
    // A process that a signal kills outright is reported as a crash, so a normal exit with code 0
    // shows that the application handled the signal and ended by itself.
    EXPECT_EQ(application.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(application.exitCode(), 0);
}
