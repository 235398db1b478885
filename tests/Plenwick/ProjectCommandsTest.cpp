// The project commands end to end: a delegate with a window whose dialogs the test answers,
// projects of generated clips, photos and music saved, reopened, saved over themselves, and
// saves and opens that fail.
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AudioEdit/MediaItem.h"
#include "Controller/MainWindowController.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"
#include "ProjectDialogs.h"

#include "Core/Application.h"
#include "Core/MainThread.h"

#include "ProjectModelFixtures.h"

#include <QDirIterator>
#include <QImage>
#include <QMainWindow>
#include <QPainter>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

using namespace modelfixtures;

namespace {

// The window as far as the project commands use it: a real main window's title and edited
// mark, a count of the save sheet, and a first menu page made the way the list makes one.
class CommandWindow : public MainWindowController {
public:
    QWidget* window() const override { return &m_window; }
    bool isDocumentEdited() const override { return m_window.isWindowModified(); }
    void setDocumentEdited(bool edited) override
    {
        pf::MainThread::perform([&] { m_window.setWindowModified(edited); }, true);
    }
    void clearDocumentChangedStatus() override { setDocumentEdited(false); }
    void showSaveWindowInMainThread() override
    {
        pf::MainThread::perform([&] { ++m_sheetShown; }, true);
    }
    void closeSaveWindowInMainThread() override { ++m_sheetClosed; }
    void setupNewProject() override { ++m_newProjectsSetUp; }
    void addMenuPageToArray() override
    {
        auto delegate = AppDelegate::shared();
        auto data = std::make_shared<DVDPageData>();
        auto page = std::make_shared<DVDPage>();
        page->setMedia(data);
        data->setMenuPage(page);
        delegate->addDvdPageToArray(data);
        auto pages = delegate->dvd()->pageArray();
        pages.push_back(page);
        delegate->dvd()->setPageArray(pages);
    }

    mutable QMainWindow m_window;
    int m_sheetShown = 0;
    int m_sheetClosed = 0;
    int m_newProjectsSetUp = 0;
};

// Answers the prompt, the panels and the alerts from the test's script.
class ScriptedDialogs : public ProjectDialogs {
public:
    int askToSaveChanges(QWidget*) override
    {
        ++prompts;
        return answer;
    }
    QString chooseProjectToOpen(QWidget*) override { return openPaths.isEmpty() ? QString() : openPaths.takeFirst(); }
    QString chooseProjectToSave(QWidget*, const QString& name) override
    {
        offeredNames.append(name);
        return savePaths.isEmpty() ? QString() : savePaths.takeFirst();
    }
    void alert(QWidget*, const QString& message, const QString& informative) override
    {
        alerts.append(message + QLatin1Char('\n') + informative);
    }

    int answer = kSave;
    int prompts = 0;
    QStringList openPaths;
    QStringList savePaths;
    QStringList offeredNames;
    QStringList alerts;
};

ino_t inodeOf(const QString& path)
{
    struct stat st { };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Every entry under the folder with its bytes (folders with none).
std::map<QString, QByteArray> contentsOf(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        contents[QDir(folder).relativeFilePath(path)]
            = it.fileInfo().isDir() || !file.open(QIODevice::ReadOnly) ? QByteArray("<dir>") : file.readAll();
    }
    return contents;
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class ProjectCommandsTest : public ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        KZResourceItem::configureForImage();
        KZResourcePool::update(tempPhotos(), KZSourceTemp, KZResourceImage);
        const QString resources = pf::Application::resourcesPath() + QLatin1Char('/');
        KZQuartzPool::setupOf(resources + QStringLiteral("Slideshows.plugin"), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(resources + QStringLiteral("TransQuartzs.bundle"), KZQuartzPool::kTypeTransition);
        m_window = std::make_shared<CommandWindow>();
        m_delegate->setMainController(m_window);
        m_dialogs = std::make_shared<ScriptedDialogs>();
        m_delegate->setProjectDialogs(m_dialogs);
    }
    void TearDown() override
    {
        m_delegate->waitForProjectWork();
        ProjectFolder::setSaveFaultHook(nullptr);
        ProjectFolder::setExchangeAllowed(true);
        for (int64_t source : { KZSourceTemp, KZSourceProj, KZSourceMedi })
            KZResourcePool::update({}, source, KZResourceImage);
        m_delegate->setMainController(nullptr);
        ProjectModelTest::TearDown();
    }

    QString tempPhotos() const { return m_dir.filePath(QStringLiteral("temp/slideshow-photo")); }
    QString title() const { return m_window->m_window.windowTitle(); }

    QString photo(const QString& name, QColor colour)
    {
        QImage picture(96, 64, QImage::Format_RGB32);
        picture.fill(colour);
        QPainter(&picture).fillRect(0, 0, 48, 32, Qt::white);
        QDir().mkpath(m_dir.filePath(QStringLiteral("sources")));
        const QString path = m_dir.filePath(QStringLiteral("sources/") + name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    std::shared_ptr<SectionDataResource> addClip(const QString& name, int frames = 15)
    {
        auto resource = SectionDataResource::resourceWithPath(copyOf(framesClip(frames), name));
        EXPECT_TRUE(importEntry(resource));
        return resource;
    }

    std::shared_ptr<SectionDataResource> addSlideshow(const QString& prefix)
    {
        auto resource = SectionDataResource::resourceWithImagePaths(
            { photo(prefix + QStringLiteral("-a.png"), Qt::red), photo(prefix + QStringLiteral("-b.png"), Qt::green) });
        EXPECT_TRUE(resource && resource->imageSource());
        auto song = MediaItem::itemWithPath(copyOf(toneOnly(), prefix + QStringLiteral("-song.m4a")));
        EXPECT_TRUE(song);
        resource->imageSource()->setAryAudios(KZSectionRenderItem::AudioItems { song });
        m_delegate->addSectionDataResourceToArray(resource);
        return resource;
    }

    // A clip and a slideshow with music on a new project's page.
    void buildProject()
    {
        m_delegate->openNewProject();
        ++m_round;
        addClip(QStringLiteral("clip-%1.mkv").arg(m_round));
        addSlideshow(QStringLiteral("trip-%1").arg(m_round));
    }

    void saveAs(const QString& path)
    {
        m_dialogs->savePaths.append(path);
        m_delegate->saveAsNewProjectAction();
        m_delegate->waitForProjectWork();
    }

    void edit() { m_window->setDocumentEdited(true); }

    std::vector<std::shared_ptr<KZResourceItem>> photos() const
    {
        std::vector<std::shared_ptr<KZResourceItem>> all;
        for (const auto& resource : m_delegate->dateResource()->sectionDataResourceArray()) {
            if (auto section = resource->imageSource()) {
                const auto items = section->oTimeline()->resourceItems();
                all.insert(all.end(), items.begin(), items.end());
            }
        }
        return all;
    }

    // Every file reference and photo ID of the shown project.
    QStringList modelState() const
    {
        QStringList state;
        for (const auto& source : ProjectFolder::sourceSet({ m_delegate->dateResource(), m_delegate->dvd() })) {
            if (auto file = std::dynamic_pointer_cast<DVDFileSource>(source))
                state.append(file->path());
            if (auto section = std::dynamic_pointer_cast<KZSectionRenderItem>(source)) {
                for (const auto& audio : section->aryAudios().value_or(KZSectionRenderItem::AudioItems {}))
                    state.append(audio->path());
            }
        }
        for (const auto& item : photos())
            state.append(item->strResourceID());
        return state;
    }

    std::shared_ptr<CommandWindow> m_window;
    std::shared_ptr<ScriptedDialogs> m_dialogs;
    int m_round = 0;
};

} // namespace

TEST_F(ProjectCommandsTest, ANewProjectIsUntitledWithOnePageAndNoMark)
{
    edit();
    m_dialogs->answer = ProjectDialogs::kDontSave;
    const int setUp = m_window->m_newProjectsSetUp;
    m_delegate->openNewProjectAction();
    m_delegate->waitForProjectWork();
    EXPECT_EQ(m_dialogs->prompts, 1);
    EXPECT_EQ(title(), QStringLiteral("Untitled"));
    // The window set the new project up once (its TV standard from the locale).
    EXPECT_EQ(m_window->m_newProjectsSetUp, setUp + 1);
    EXPECT_FALSE(m_delegate->isExistedProject());
    EXPECT_FALSE(m_window->isDocumentEdited());
    const auto pages = m_delegate->dvd()->pageArray();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0]->menu_drawer());
    EXPECT_FALSE(pages[0]->use_menu_drawer());
    EXPECT_EQ(m_delegate->dateResource()->dvdPageArray().size(), 1u);

    // A new project asks where to save, offering "Untitled".
    m_delegate->saveProjectAction();
    EXPECT_EQ(m_dialogs->offeredNames, QStringList { QStringLiteral("Untitled") });
}

TEST_F(ProjectCommandsTest, SavedProjectReopensFromItsOwnFolderAfterTheTemporaryFilesAreGone)
{
    buildProject();
    edit();
    const QString folder = m_dir.filePath(QStringLiteral("Summer Trip.") + AppDelegate::documentExtension());
    saveAs(m_dir.filePath(QStringLiteral("Summer Trip")));

    EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();
    EXPECT_TRUE(m_delegate->isExistedProject());
    EXPECT_EQ(m_delegate->existedProjectPath(), folder);
    EXPECT_EQ(title(), QStringLiteral("Summer Trip"));
    EXPECT_FALSE(m_window->isDocumentEdited());
    EXPECT_EQ(m_window->m_sheetShown, 1);
    EXPECT_GE(m_window->m_sheetClosed, 1);
    EXPECT_EQ(entriesOf(m_dir.path()).filter(QStringLiteral(".saving")).size(), 0);

    // The layout.
    EXPECT_EQ(entriesOf(folder),
        (QStringList { QStringLiteral("dvd-file"), QStringLiteral("project.data"), QStringLiteral("slideshow-audio"),
            QStringLiteral("slideshow-photo") }));
    const QStringList copies = entriesOf(folder + QStringLiteral("/dvd-file"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{64}\\.mkv$")).match(copies[0]).hasMatch())
        << copies[0].toStdString();
    EXPECT_EQ(entriesOf(folder + QStringLiteral("/slideshow-audio")).size(), 1);
    QStringList hashes;
    for (const auto& item : photos()) {
        hashes.append(item->strHashID());
        // The model refers to the project's copies now.
        EXPECT_TRUE(item->strResourceID().startsWith(QLatin1Char('P'))) << item->strResourceID().toStdString();
    }
    hashes.sort();
    EXPECT_EQ(entriesOf(folder + QStringLiteral("/slideshow-photo")), hashes);

    QString out, err;
    ASSERT_EQ(testsupport::runTool(QStringLiteral("python3"),
                  { QStringLiteral("-c"),
                      QStringLiteral("import plistlib,sys\n"
                                     "a = plistlib.load(open(sys.argv[1], 'rb'))\n"
                                     "o = a['$objects']; r = o[a['$top']['root'].data]\n"
                                     "print(a['$archiver'], sorted(o[k.data] for k in r['NS.keys']))"),
                      folder + QStringLiteral("/project.data") },
                  &out, &err),
        0)
        << err.toStdString();
    EXPECT_EQ(out.trimmed(), QStringLiteral("NSKeyedArchiver ['DVDData', 'DataResourceData']"));

    // Everything outside the folder goes: the imported files and the temporary photos.
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("sources"))).removeRecursively());
    ASSERT_TRUE(QDir(m_dir.filePath(QStringLiteral("temp"))).removeRecursively());
    m_delegate->openNewProject();
    const auto before = m_delegate->dvd();

    // Picking the folder's project.data opens the folder.
    m_dialogs->openPaths.append(folder + QStringLiteral("/project.data"));
    m_delegate->openExistProjectAction();
    m_delegate->waitForProjectWork();
    EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();
    ASSERT_NE(m_delegate->dvd(), before);
    EXPECT_EQ(title(), QStringLiteral("Summer Trip"));
    EXPECT_EQ(m_delegate->existedProjectPath(), folder);
    EXPECT_FALSE(m_window->isDocumentEdited());

    const auto resources = m_delegate->dateResource()->sectionDataResourceArray();
    ASSERT_EQ(resources.size(), 2u);
    const QString clip = resources[0]->fileSource()->path();
    EXPECT_EQ(clip, folder + QStringLiteral("/dvd-file/") + copies[0]);
    EXPECT_TRUE(QFileInfo(clip).isFile());
    const auto audio = resources[1]->imageSource()->aryAudios().value().at(0);
    EXPECT_TRUE(audio->path().startsWith(folder + QStringLiteral("/slideshow-audio/")));
    EXPECT_TRUE(QFileInfo(audio->path()).isFile());
    const auto reopened = photos();
    ASSERT_EQ(reopened.size(), 2u);
    for (const auto& item : reopened) {
        const QString dir = KZResourcePool::resourceDirOf(item->strResourceID());
        EXPECT_TRUE(dir.startsWith(folder + QStringLiteral("/slideshow-photo/"))) << dir.toStdString();
        bool decoded = false;
        for (const QString& name : entriesOf(dir))
            decoded = decoded || !QImage(dir + QLatin1Char('/') + name).isNull();
        EXPECT_TRUE(decoded) << dir.toStdString();
    }
}

TEST_F(ProjectCommandsTest, SavingOverItselfDropsRemovedMediaAndKeepsTheRestLinked)
{
    for (const bool exchange : { true, false }) {
        SCOPED_TRACE(exchange ? "exchange" : "two renames");
        ProjectFolder::setExchangeAllowed(exchange);
        m_delegate->openNewProject();
        const auto gone = addClip(QStringLiteral("gone-%1.mkv").arg(exchange), 15);
        const auto kept = addClip(QStringLiteral("kept-%1.mkv").arg(exchange), 16);
        const QString folder = m_dir.filePath(QStringLiteral("Twice-%1.plenwick").arg(exchange));
        saveAs(folder);
        const QString keptCopy = kept->fileSource()->path();
        const QString goneCopy = gone->fileSource()->path();
        ASSERT_TRUE(keptCopy.startsWith(folder));
        const ino_t inode = inodeOf(keptCopy);
        ASSERT_NE(inode, 0u);

        m_delegate->removeSectionDataResourceFromArray(gone);
        edit();
        m_delegate->saveProjectAction();
        m_delegate->waitForProjectWork();
        EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();
        EXPECT_FALSE(QFileInfo::exists(goneCopy));
        EXPECT_EQ(inodeOf(keptCopy), inode);
        EXPECT_EQ(entriesOf(folder + QStringLiteral("/dvd-file")).size(), 1);
        EXPECT_FALSE(QFileInfo::exists(ProjectFolder::backupPathFor(folder)));
        EXPECT_FALSE(QFileInfo::exists(ProjectFolder::stagingPathFor(folder)));
        EXPECT_FALSE(m_window->isDocumentEdited());
    }
}

TEST_F(ProjectCommandsTest, PendingActionsFollowOnlyACompletedSave)
{
    buildProject();
    const QString folder = m_dir.filePath(QStringLiteral("Kept.plenwick"));
    saveAs(folder);

    // A cancelled Save As leaves the project new, and what was to follow it does not fire later.
    m_delegate->setOpenNewAfterSave(true);
    m_delegate->saveAsNewProjectAction();
    EXPECT_FALSE(m_delegate->isExistedProject());
    EXPECT_FALSE(m_delegate->openNewAfterSave());
    const auto shown = m_delegate->dvd();
    saveAs(folder);
    EXPECT_EQ(m_delegate->dvd(), shown);

    // A double-click with changes, answered Save: saved first, then the other project opens.
    const QString other = m_dir.filePath(QStringLiteral("Other.plenwick"));
    auto otherData = std::make_shared<DataResource>();
    ASSERT_TRUE(ProjectFolder::save(other, { otherData, std::make_shared<DVDResource>() }).written);
    const QByteArray before = contentsOf(folder).at(QStringLiteral("project.data"));
    addClip(QStringLiteral("late.mkv"));
    edit();
    m_dialogs->answer = ProjectDialogs::kSave;
    EXPECT_TRUE(m_delegate->applicationOpenFile(other));
    m_delegate->waitForProjectWork();
    EXPECT_EQ(m_dialogs->prompts, 1);
    EXPECT_NE(contentsOf(folder).at(QStringLiteral("project.data")), before);
    EXPECT_EQ(entriesOf(folder + QStringLiteral("/dvd-file")).size(), 2);
    EXPECT_EQ(m_delegate->existedProjectPath(), other);
    EXPECT_EQ(title(), QStringLiteral("Other"));
    EXPECT_TRUE(m_delegate->doubleClickedFile().isEmpty());
    EXPECT_FALSE(m_delegate->openDoubleClickedProjectAfterSave());

    // A stored project whose folder has gone is not saved anywhere.
    ASSERT_TRUE(QDir(other).removeRecursively());
    m_delegate->saveProjectAction();
    ASSERT_EQ(m_dialogs->alerts.size(), 1);
    EXPECT_TRUE(m_dialogs->alerts[0].startsWith(
        QStringLiteral("The document “Other” can’t be saved . The file doesn’t exist .")));
    EXPECT_TRUE(m_delegate->isExistedProject());
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(ProjectCommandsTest, AFailedSaveLeavesTheFolderAndTheModelAsTheyWere)
{
    struct Case {
        const char* step;
        bool exchange;
    };
    const Case cases[] = { { "folder", true }, { "link", true }, { "photo copy", true }, { "archive", true },
        { "read back", true }, { "swap", true }, { "swap", false }, { "read-only parent", true } };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        const QString parent = m_dir.filePath(QStringLiteral("case-%1").arg(index++));
        ASSERT_TRUE(QDir().mkpath(parent));
        const QString folder = parent + QStringLiteral("/Safe.plenwick");
        buildProject();
        saveAs(folder);
        ASSERT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();

        // New media, so that every step has something to do and the model something to change.
        addClip(QStringLiteral("new-%1.mkv").arg(index), 14);
        addSlideshow(QStringLiteral("new-%1").arg(index));
        const auto contents = contentsOf(folder);
        const QStringList state = modelState();
        edit();

        const QString step = QString::fromLatin1(c.step);
        const bool readOnly = step == QLatin1String("read-only parent");
        if (readOnly) {
            if (::geteuid() == 0) {
                // Permissions do not stop the superuser.
                continue;
            }
            ASSERT_TRUE(QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            ProjectFolder::setSaveFaultHook([step](const QString& at) { return at == step; });
        }
        ProjectFolder::setExchangeAllowed(c.exchange);
        m_delegate->saveProjectAction();
        m_delegate->waitForProjectWork();
        ProjectFolder::setSaveFaultHook(nullptr);
        ProjectFolder::setExchangeAllowed(true);
        QFile::setPermissions(parent, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        ASSERT_EQ(m_dialogs->alerts.size(), 1);
        EXPECT_TRUE(
            m_dialogs->alerts[0].contains(QStringLiteral("the %1 step failed").arg(readOnly ? "folder" : c.step)))
            << m_dialogs->alerts[0].toStdString();
        m_dialogs->alerts.clear();
        EXPECT_TRUE(contentsOf(folder) == contents);
        EXPECT_EQ(modelState(), state);
        EXPECT_TRUE(m_window->isDocumentEdited());
        EXPECT_EQ(entriesOf(parent), QStringList { QStringLiteral("Safe.plenwick") });
    }
}

TEST_F(ProjectCommandsTest, AProjectThatCannotBeReadLeavesTheShownOne)
{
    buildProject();
    const QString folder = m_dir.filePath(QStringLiteral("Good.plenwick"));
    saveAs(folder);
    QFile file(folder + QStringLiteral("/project.data"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    file.close();
    QByteArray foreign = whole;
    foreign.replace("DVDResource", "DVDRezource");

    const QString escaping = m_dir.filePath(QStringLiteral("Escaping.plenwick"));
    {
        auto data = std::make_shared<DataResource>();
        auto resource = SectionDataResource::resourceWithPath(copyOf(framesClip(15), QStringLiteral("x.mkv")));
        resource->fileSource()->setSavedFileName(QStringLiteral("../../x.mkv"));
        data->addSectionDataResourceToArray(resource);
        ASSERT_TRUE(ProjectFolder::save(escaping, { data, std::make_shared<DVDResource>() }).written);
    }
    const QString empty = m_dir.filePath(QStringLiteral("Empty.plenwick"));
    ASSERT_TRUE(QDir().mkpath(empty));

    const struct {
        const char* what;
        QString path;
        QByteArray bytes;
    } cases[] = {
        { "truncated", folder, whole.left(whole.size() / 2) },
        { "unregistered class", folder, foreign },
        { "copy name leaving the folder", escaping, {} },
        { "no project.data", empty, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.bytes.isEmpty()) {
            QFile damaged(c.path + QStringLiteral("/project.data"));
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(c.bytes);
        }
        m_delegate->openNewProject();
        m_delegate->waitForProjectWork();
        const auto dvd = m_delegate->dvd();
        const auto data = m_delegate->dateResource();
        EXPECT_FALSE(m_delegate->applicationOpenFile(c.path));
        m_dialogs->openPaths.append(c.path);
        m_delegate->openExistProjectAction();
        m_delegate->waitForProjectWork();
        ASSERT_EQ(m_dialogs->alerts.size(), 2);
        EXPECT_TRUE(m_dialogs->alerts[0].contains(QFileInfo(c.path).fileName())) << m_dialogs->alerts[0].toStdString();
        m_dialogs->alerts.clear();
        EXPECT_EQ(m_delegate->dvd(), dvd);
        EXPECT_EQ(m_delegate->dateResource(), data);
        EXPECT_FALSE(m_delegate->isExistedProject());
        EXPECT_EQ(title(), QStringLiteral("Untitled"));
    }
}

TEST_F(ProjectCommandsTest, ABackupLeftBetweenTheTwoRenamesIsPutBackOnOpen)
{
    buildProject();
    const QString folder = m_dir.filePath(QStringLiteral("Crashed.plenwick"));
    saveAs(folder);
    const auto contents = contentsOf(folder);
    // As if the process died after moving the old folder aside.
    ASSERT_TRUE(QDir().rename(folder, ProjectFolder::backupPathFor(folder)));
    m_delegate->openNewProject();
    EXPECT_TRUE(m_delegate->applicationOpenFile(folder));
    EXPECT_TRUE(contentsOf(folder) == contents);
    EXPECT_FALSE(QFileInfo::exists(ProjectFolder::backupPathFor(folder)));
    EXPECT_EQ(m_delegate->existedProjectPath(), folder);
    EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), 2u);
}

TEST_F(ProjectCommandsTest, AProjectHandedOverAtLaunchIsShownWithItsOwnPages)
{
    buildProject();
    const QString folder = m_dir.filePath(QStringLiteral("Handed.plenwick"));
    saveAs(folder);

    auto window = std::make_shared<CommandWindow>();
    MainWindowController::setFactory([window] { return window; });
    auto launched = std::make_shared<AppDelegate>();
    AppDelegate::setShared(launched);
    launched->setProjectDialogs(m_dialogs);
    launched->applicationWillFinishLaunching();
    launched->openFileWhenLaunched(folder);
    EXPECT_TRUE(launched->existedProjectPath().isEmpty()) << "opened before launch completed";
    launched->applicationDidFinishLaunching();
    launched->waitForProjectWork();
    MainWindowController::setFactory(nullptr);

    EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();
    EXPECT_EQ(window->m_window.windowTitle(), QStringLiteral("Handed"));
    EXPECT_EQ(launched->existedProjectPath(), folder);
    EXPECT_EQ(launched->dvd()->pageArray().size(), 1u);
    EXPECT_EQ(launched->dateResource()->dvdPageArray().size(), 1u);
    EXPECT_EQ(launched->dateResource()->sectionDataResourceArray().size(), 2u);
    EXPECT_FALSE(window->isDocumentEdited());

    // An empty hand-over opens nothing.
    const auto shown = launched->dvd();
    EXPECT_FALSE(launched->applicationOpenFile(QString()));
    EXPECT_EQ(launched->dvd(), shown);
    launched->setMainController(nullptr);
    AppDelegate::setShared(m_delegate);
}

TEST_F(ProjectCommandsTest, MissingMediaAreListedAfterAnOtherwiseGoodSave)
{
    buildProject();
    const auto lost = addClip(QStringLiteral("lost.mkv"));
    ASSERT_TRUE(QFile::remove(lost->fileSource()->path()));
    // A slideshow photo whose folder is gone: the archive, written while the media are linked,
    // must not name it by a project ID the folder does not hold.
    const auto items = photos();
    ASSERT_EQ(items.size(), 2u);
    const auto gone = items[0];
    const QString goneID = gone->strResourceID();
    ASSERT_TRUE(QDir(KZResourcePool::resourceDirOf(goneID)).removeRecursively());
    edit();
    const QString folder = m_dir.filePath(QStringLiteral("Partial.plenwick"));
    saveAs(folder);
    ASSERT_EQ(m_dialogs->alerts.size(), 1);
    EXPECT_TRUE(m_dialogs->alerts[0].contains(QStringLiteral("lost.mkv"))) << m_dialogs->alerts[0].toStdString();
    EXPECT_TRUE(m_dialogs->alerts[0].contains(QStringLiteral("slideshow photo"))) << m_dialogs->alerts[0].toStdString();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/project.data")).isFile());
    EXPECT_EQ(entriesOf(folder + QStringLiteral("/dvd-file")).size(), 1);
    EXPECT_EQ(entriesOf(folder + QStringLiteral("/slideshow-photo")), QStringList { items[1]->strHashID() });
    EXPECT_FALSE(m_window->isDocumentEdited());
    EXPECT_EQ(gone->strResourceID(), goneID);
    EXPECT_TRUE(items[1]->strResourceID().startsWith(QLatin1Char('P')));

    // What the archive says matches the model and the folder.
    const auto read = ProjectFolder::read(folder);
    ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    QStringList archived;
    for (const auto& resource : read.roots.dateResource->sectionDataResourceArray()) {
        if (auto section = resource->imageSource()) {
            for (const auto& item : section->oTimeline()->resourceItems())
                archived.append(item->strResourceID());
        }
    }
    EXPECT_EQ(archived.join(' ').toStdString(), (goneID + ' ' + items[1]->strResourceID()).toStdString());
}

TEST_F(ProjectCommandsTest, LinksInAReceivedProjectAreNeverFollowed)
{
    buildProject();
    edit();
    const QString folder = m_dir.filePath(QStringLiteral("Received.plenwick"));
    saveAs(folder);
    ASSERT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();

    // Someone's project arrives holding links out of itself: to a private file and to a folder
    // tree, in place of a clip's copy, a song's copy, a photo's file and a whole photo folder.
    const QString outside = m_dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(QDir().mkpath(outside + QStringLiteral("/home/.ssh")));
    const QByteArray secretBytes("-----BEGIN PRIVATE KEY----- not for a project");
    const QString secret = testsupport::writeFile(m_dir, QStringLiteral("outside/home/.ssh/id_rsa"), secretBytes);
    testsupport::writeFile(m_dir, QStringLiteral("outside/home/notes.txt"), "home notes");
    const auto replaceByLink = [](const QString& path, const QString& target) {
        const QFileInfo info(path);
        const bool removed = info.isDir() ? QDir(path).removeRecursively() : QFile::remove(path);
        return removed && QFile::link(target, path);
    };
    const QString clipCopy = folder + QStringLiteral("/dvd-file/") + entriesOf(folder + QStringLiteral("/dvd-file"))[0];
    const QString songCopy
        = folder + QStringLiteral("/slideshow-audio/") + entriesOf(folder + QStringLiteral("/slideshow-audio"))[0];
    const QStringList photoFolders = entriesOf(folder + QStringLiteral("/slideshow-photo"));
    ASSERT_EQ(photoFolders.size(), 2);
    const QString photoFile
        = folder + QStringLiteral("/slideshow-photo/") + photoFolders[0] + QStringLiteral("/Source");
    const QString photoFolder = folder + QStringLiteral("/slideshow-photo/") + photoFolders[1];
    ASSERT_TRUE(replaceByLink(clipCopy, secret));
    ASSERT_TRUE(replaceByLink(songCopy, secret));
    ASSERT_TRUE(replaceByLink(photoFile, secret));
    ASSERT_TRUE(replaceByLink(photoFolder, outside + QStringLiteral("/home")));

    // Opened, nothing is read through the links.
    m_delegate->openNewProject();
    const auto opened = ProjectFolder::prepare(folder);
    ASSERT_TRUE(opened.error.isEmpty()) << opened.error.toStdString();
    const QString loadProblems = opened.problems.join('\n');
    for (const QString& link : { clipCopy, songCopy })
        EXPECT_TRUE(loadProblems.contains(link + QStringLiteral(" in the project is a symbolic link")))
            << loadProblems.toStdString();
    m_dialogs->openPaths.append(folder);
    m_delegate->openExistProjectAction();
    m_delegate->waitForProjectWork();
    ASSERT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('\n').toStdString();
    const auto resources = m_delegate->dateResource()->sectionDataResourceArray();
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_TRUE(resources[0]->fileSource()->path().isEmpty());
    EXPECT_TRUE(resources[1]->imageSource()->aryAudios().value().at(0)->path().isEmpty());
    for (const auto& item : photos()) {
        item->setBLoadSource(true);
        EXPECT_FALSE(item->imageSource()) << item->strHashID().toStdString();
        item->setBLoadSource(false);
    }

    // Saved over itself: the links are reported, and the new folder holds neither them nor
    // anything they point at.
    edit();
    m_delegate->saveProjectAction();
    m_delegate->waitForProjectWork();
    ASSERT_EQ(m_dialogs->alerts.size(), 1);
    const QString report = m_dialogs->alerts[0];
    for (const QString& link : { clipCopy, songCopy, photoFile, photoFolder })
        EXPECT_TRUE(report.contains(link + QStringLiteral(" in the project is a symbolic link")))
            << link.toStdString() << "\n"
            << report.toStdString();
    QDirIterator all(
        folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        EXPECT_FALSE(all.fileInfo().isSymLink()) << path.toStdString();
        EXPECT_NE(all.fileName(), QStringLiteral("notes.txt")) << path.toStdString();
        QFile file(path);
        if (all.fileInfo().isFile() && file.open(QIODevice::ReadOnly))
            EXPECT_FALSE(file.readAll().contains("PRIVATE KEY")) << path.toStdString();
    }
    // The photo whose file was a link keeps its folder; the linked folder is gone.
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/slideshow-photo/") + photoFolders[0]).isDir());
    EXPECT_FALSE(QFileInfo::exists(photoFolder));
    // What the links pointed at is untouched, and not linked into the project either.
    QFile key(secret);
    ASSERT_TRUE(key.open(QIODevice::ReadOnly));
    EXPECT_EQ(key.readAll(), secretBytes);
    struct stat st { };
    ASSERT_EQ(::stat(QFile::encodeName(secret).constData(), &st), 0);
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("/home/notes.txt")));

    // A whole folder of the project that is a link is named as such.
    const QString audioFolder = folder + QStringLiteral("/slideshow-audio");
    QDir(audioFolder).removeRecursively();
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("/home"), audioFolder));
    const auto relinked = ProjectFolder::prepare(folder);
    EXPECT_TRUE(relinked.problems.join('\n').contains(QStringLiteral("“slideshow-audio” is a symbolic link")))
        << relinked.problems.join('\n').toStdString();
}
