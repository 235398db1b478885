// The project commands as a user gives them on the real main window: the File menu's items
// found by their text and their shortcuts, the Edit menu's Delete, the questions before
// leaving an edited project, the close prompt, a second start of the application opening what
// the first saved, and Burn on a disc over the DVD-Video limits. Panels and prompts are
// answered through the project dialogs; clips are generated and imported through Add Video.
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "Controller/MainWindowBurn.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "View/ListEditView/ListRowViews.h"

#include "Core/Application.h"

#include "BurnSheetDoubles.h"
#include "ListFixtures.h"
#include "ScriptedProjectDialogs.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace modelfixtures;
using projectdialogs::ScriptedDialogs;

namespace {

QString withoutMnemonic(QString text)
{
    return text.remove(QLatin1Char('&'));
}

QStringList menuTitles(QWidget* window)
{
    QStringList titles;
    if (auto* main = qobject_cast<QMainWindow*>(window)) {
        for (QAction* menu : main->menuBar()->actions())
            titles << withoutMnemonic(menu->text());
    }
    return titles;
}

QMenu* menuOf(QWidget* window, const QString& title)
{
    auto* main = qobject_cast<QMainWindow*>(window);
    if (!main)
        return nullptr;
    for (QAction* menu : main->menuBar()->actions()) {
        if (menu->menu() && withoutMnemonic(menu->text()) == title)
            return menu->menu();
    }
    return nullptr;
}

// The item of the window's menu bar, found by the menu's and the item's titles.
QAction* menuItem(QWidget* window, const QString& menu, const QString& item)
{
    QMenu* found = menuOf(window, menu);
    for (QAction* action : found ? found->actions() : QList<QAction*>()) {
        if (withoutMnemonic(action->text()) == item)
            return action;
    }
    return nullptr;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// The media names of the list, title by title.
QStringList listedClips(const std::shared_ptr<DataResource>& data)
{
    QStringList names;
    for (const auto& page : data->dvdPageArray()) {
        for (const auto& title : page->titleDataArray()) {
            for (const auto& media : title->mediaDataArray())
                names << media->name();
        }
    }
    return names;
}

class NoProduction : public burnsettings::Production {
public:
    void burnMedia(const std::shared_ptr<DVDLibrary>&, const QString&) override { ++runs; }
    void burnIso(const std::shared_ptr<DVDLibrary>&, const QString&, const QString&) override { ++runs; }
    void burnDvd(const std::shared_ptr<DVDLibrary>&, const std::shared_ptr<production::BurnDVDBurner>&, const QString&,
        int) override
    {
        ++runs;
    }
    int runs = 0;
};

class WindowRoad : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        KZResourceItem::configureForImage();
        KZResourcePool::update(m_dir.filePath(QStringLiteral("temp/slideshow-photo")), KZSourceTemp, KZResourceImage);
        const QString resources = pf::Application::resourcesPath() + QLatin1Char('/');
        KZQuartzPool::setupOf(resources + QStringLiteral("Slideshows.plugin"), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(resources + QStringLiteral("TransQuartzs.bundle"), KZQuartzPool::kTypeTransition);
        ListEditViewController::setOpenPanel([this](QWidget*, bool) { return m_chosen; });
        ListEditViewController::setChapterQuestion([](QWidget*) { return false; });
        m_delegate->setProjectDialogs(m_dialogs);
        showWindow();
        MainWindowWidgetController::setTerminateHandler([this] { ++m_quits; });
        activate(m_controller->window());
    }

    void TearDown() override
    {
        m_delegate->waitForProjectWork();
        ProjectFolder::setSaveFaultHook(nullptr);
        ListEditViewController::setOpenPanel(nullptr);
        ListEditViewController::setChapterQuestion(nullptr);
        ListWindowTest::TearDown();
        KZResourcePool::update({}, KZSourceTemp, KZResourceImage);
    }

    // The window takes the keyboard, as a click on it would: a sheet that has gone may still
    // hold the focus on the offscreen platform, and a window counts as active beside it.
    static void activate(QWidget* window)
    {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(testsupport::processEventsUntil([window] { return QApplication::activeWindow() == window; }));
    }

    static void drain()
    {
        bool drained = false;
        pf::MainThread::post([&drained] { drained = true; });
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return drained; }));
    }

    // Runs what the command queued, the project work it started and what that queued in turn.
    static void settle(AppDelegate& delegate)
    {
        drain();
        delegate.waitForProjectWork();
        drain();
    }

    // The key on the window, made active first.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        activate(m_controller->window());
        QTest::keyClick(m_controller->window(), key, modifiers);
        settle(*m_delegate);
    }

    void choose(const QString& menu, const QString& item)
    {
        QAction* action = menuItem(m_controller->window(), menu, item);
        ASSERT_TRUE(action) << menu.toStdString() << " > " << item.toStdString();
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        settle(*m_delegate);
    }

    QString clip(const QString& name, int frames = 15) { return copyOf(framesClip(frames), name); }

    void addVideo(const QString& path)
    {
        m_chosen = { path };
        importThroughButton("addVideoButton");
    }

    QString title() const { return m_controller->window()->windowTitle(); }

    std::shared_ptr<ScriptedDialogs> m_dialogs = std::make_shared<ScriptedDialogs>();
    QStringList m_chosen;
    int m_quits = 0;
};

} // namespace

TEST_F(WindowRoad, ANewProjectIsSavedClosedWithSaveAndReopenedInANewStart)
{
    QWidget* window = m_controller->window();
    EXPECT_EQ(menuTitles(window), (QStringList { QStringLiteral("File"), QStringLiteral("Edit") }));

    // New over the start's untouched project asks nothing.
    const auto startDisc = m_delegate->dvd();
    press(Qt::Key_N);
    EXPECT_EQ(m_dialogs->prompts, 0);
    ASSERT_NE(m_delegate->dvd(), startDisc);
    EXPECT_EQ(title(), QStringLiteral("Untitled"));
    EXPECT_FALSE(m_controller->isDocumentEdited());

    const QString first = clip(QStringLiteral("first.mkv"), 15);
    addVideo(first);
    EXPECT_TRUE(m_controller->isDocumentEdited());

    // Save asks where a new project goes and writes the folder there.
    m_dialogs->savePaths = { m_dir.filePath(QStringLiteral("Road")) };
    press(Qt::Key_S);
    const QString folder = m_dir.filePath(QStringLiteral("Road.") + AppDelegate::documentExtension());
    EXPECT_EQ(m_dialogs->offeredNames, QStringList { QStringLiteral("Untitled") });
    EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('|').toStdString();
    ASSERT_TRUE(QFileInfo(folder + QStringLiteral("/project.data")).isFile());
    QStringList copies = entriesOf(folder + QStringLiteral("/dvd-file"));
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(bytesOf(folder + QStringLiteral("/dvd-file/") + copies[0]), bytesOf(first));
    EXPECT_EQ(title(), QStringLiteral("Road"));
    EXPECT_FALSE(m_controller->isDocumentEdited());

    // An edit, then the window's close answered Save: saved in place, no panel, then quit.
    const QString second = clip(QStringLiteral("second.mkv"), 18);
    addVideo(second);
    ASSERT_TRUE(m_controller->isDocumentEdited());
    m_dialogs->answer = ProjectDialogs::kSave;
    EXPECT_FALSE(window->close());
    settle(*m_delegate);
    EXPECT_EQ(m_dialogs->prompts, 1);
    EXPECT_EQ(m_dialogs->promptedOn, window);
    EXPECT_EQ(m_dialogs->offeredNames.size(), 1);
    EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('|').toStdString();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(m_quits, 1);
    copies = entriesOf(folder + QStringLiteral("/dvd-file"));
    ASSERT_EQ(copies.size(), 2);
    QList<QByteArray> copied;
    for (const QString& copy : copies)
        copied << bytesOf(folder + QStringLiteral("/dvd-file/") + copy);
    EXPECT_TRUE(copied.contains(bytesOf(second)));

    // A new start of the application opens the folder with the File menu's key and shows both clips.
    MainWindowController::setFactory([] { return MainWindowWidgetController::make(); });
    auto next = std::make_shared<AppDelegate>();
    AppDelegate::setShared(next);
    auto nextDialogs = std::make_shared<ScriptedDialogs>();
    nextDialogs->openPaths = { folder };
    next->setProjectDialogs(nextDialogs);
    next->applicationWillFinishLaunching();
    next->applicationDidFinishLaunching();
    MainWindowController::setFactory(nullptr);
    auto controller = std::dynamic_pointer_cast<MainWindowWidgetController>(next->mainController());
    ASSERT_TRUE(controller);
    QWidget* reopened = controller->window();
    activate(reopened);
    EXPECT_EQ(menuTitles(reopened),
        (QStringList { QCoreApplication::applicationName(), QStringLiteral("File"), QStringLiteral("Edit"),
            QStringLiteral("Window"), QStringLiteral("Help") }));
    QAction* open = menuItem(reopened, QStringLiteral("File"), QStringLiteral("Open…"));
    ASSERT_TRUE(open);
    EXPECT_EQ(open->shortcut(), QKeySequence(QKeySequence::Open));
    QTest::keyClick(reopened, Qt::Key_O, Qt::ControlModifier);
    settle(*next);
    EXPECT_TRUE(nextDialogs->openPaths.isEmpty());
    EXPECT_TRUE(nextDialogs->alerts.isEmpty()) << nextDialogs->alerts.join('|').toStdString();
    EXPECT_EQ(reopened->windowTitle(), QStringLiteral("Road"));
    EXPECT_EQ(next->existedProjectPath(), folder);
    EXPECT_FALSE(controller->isDocumentEdited());
    EXPECT_EQ(listedClips(next->dateResource()), (QStringList { QStringLiteral("first.mkv"), QStringLiteral("second.mkv") }));
    // The rows are in the new window's list.
    for (const auto& page : next->dateResource()->dvdPageArray()) {
        for (const auto& title : page->titleDataArray()) {
            for (const auto& media : title->mediaDataArray()) {
                auto row = media->mediaDataView();
                ASSERT_TRUE(row && row->hasWidget());
                EXPECT_TRUE(row->widget()->isVisible());
                EXPECT_TRUE(controller->window()->isAncestorOf(row->widget()));
            }
        }
    }
    next->setMainController(nullptr);
    controller.reset();
    AppDelegate::setShared(m_delegate);
}

// A save that does not happen, from the menu or the key: the panel cancelled, or the folder
// not written. The window stays open, edited and new, and a failure says why.
TEST_F(WindowRoad, ASaveThatDoesNotHappenKeepsTheWindowOpenAndEdited)
{
    press(Qt::Key_N);
    addVideo(clip(QStringLiteral("kept.mkv")));
    struct Case {
        const char* name;
        bool fromMenu;
        bool folderChosen;
    };
    const Case cases[] = {
        { "key, panel cancelled", false, false },
        { "menu, panel cancelled", true, false },
        { "key, the archive not written", false, true },
        { "menu, the archive not written", true, true },
    };
    ProjectFolder::setSaveFaultHook([](const QString& step) { return step == QLatin1String("archive"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = entriesOf(m_dir.path());
        m_dialogs->alerts.clear();
        m_dialogs->offeredNames.clear();
        m_dialogs->savePaths.clear();
        if (c.folderChosen)
            m_dialogs->savePaths = { m_dir.filePath(QStringLiteral("Lost")) };
        if (c.fromMenu)
            choose(QStringLiteral("File"), QStringLiteral("Save"));
        else
            press(Qt::Key_S);

        EXPECT_EQ(m_dialogs->offeredNames, QStringList { QStringLiteral("Untitled") });
        EXPECT_TRUE(m_controller->window()->isVisible());
        EXPECT_TRUE(m_controller->isDocumentEdited());
        EXPECT_FALSE(m_delegate->isExistedProject());
        EXPECT_EQ(title(), QStringLiteral("Untitled"));
        EXPECT_EQ(entriesOf(m_dir.path()), before);
        ASSERT_EQ(m_dialogs->alerts.size(), c.folderChosen ? 1 : 0);
        if (c.folderChosen) {
            EXPECT_TRUE(m_dialogs->alerts[0].contains(QStringLiteral("the archive step failed")))
                << m_dialogs->alerts[0].toStdString();
        }
    }
    EXPECT_EQ(m_quits, 0);
}

// Save As (its key) on a stored project writes a new folder, leaves the old one as it was and
// goes on with the new one.
TEST_F(WindowRoad, SaveAsWritesANewFolderAndLeavesTheOld)
{
    press(Qt::Key_N);
    addVideo(clip(QStringLiteral("one.mkv")));
    m_dialogs->savePaths = { m_dir.filePath(QStringLiteral("Old")) };
    choose(QStringLiteral("File"), QStringLiteral("Save As…"));
    const QString old = m_dir.filePath(QStringLiteral("Old.plenwick"));
    ASSERT_TRUE(QFileInfo(old + QStringLiteral("/project.data")).isFile());
    const QByteArray oldArchive = bytesOf(old + QStringLiteral("/project.data"));

    addVideo(clip(QStringLiteral("two.mkv"), 18));
    m_dialogs->savePaths = { m_dir.filePath(QStringLiteral("New")) };
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    const QString fresh = m_dir.filePath(QStringLiteral("New.plenwick"));
    EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('|').toStdString();
    EXPECT_EQ(m_dialogs->offeredNames.size(), 2);
    EXPECT_EQ(entriesOf(fresh + QStringLiteral("/dvd-file")).size(), 2);
    EXPECT_EQ(bytesOf(old + QStringLiteral("/project.data")), oldArchive);
    EXPECT_EQ(entriesOf(old + QStringLiteral("/dvd-file")).size(), 1);
    EXPECT_EQ(m_delegate->existedProjectPath(), fresh);
    EXPECT_EQ(title(), QStringLiteral("New"));
    EXPECT_FALSE(m_controller->isDocumentEdited());
}

// New and Open over an edited project ask first: Save saves (into a chosen folder, for a new
// project) and then goes on, a cancelled panel stops both, Don't Save goes on, Cancel stops.
TEST_F(WindowRoad, NewAndOpenAskBeforeLeavingAnEditedProject)
{
    const QString other = m_dir.filePath(QStringLiteral("Other.plenwick"));
    ASSERT_TRUE(ProjectFolder::save(other, { std::make_shared<DataResource>(), std::make_shared<DVDResource>() }).written);
    const QString source = clip(QStringLiteral("edited.mkv"));
    enum Answer { SaveIntoFolder, SavePanelCancelled, DontSave, Cancel };
    struct Case {
        const char* name;
        Qt::Key key;
        Answer answer;
        bool saved;
        bool goesOn;
    };
    const Case cases[] = {
        { "new, save", Qt::Key_N, SaveIntoFolder, true, true },
        { "new, save, panel cancelled", Qt::Key_N, SavePanelCancelled, false, false },
        { "new, don't save", Qt::Key_N, DontSave, false, true },
        { "new, cancel", Qt::Key_N, Cancel, false, false },
        { "open, save", Qt::Key_O, SaveIntoFolder, true, true },
        { "open, save, panel cancelled", Qt::Key_O, SavePanelCancelled, false, false },
        { "open, don't save", Qt::Key_O, DontSave, false, true },
        { "open, cancel", Qt::Key_O, Cancel, false, false },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An edited new project: a clip in the list.
        m_delegate->openNewProject();
        auto media = importEntry(SectionDataResource::resourceWithPath(source));
        ASSERT_TRUE(media);
        auto page = m_delegate->dateResource()->dvdPageArray().front();
        auto entry = listfixtures::titleOf({ media });
        entry->setSuperPage(page);
        page->setTitleDataArray({ entry });
        m_list->reloadListTableView();
        m_controller->setDocumentEdited(true);
        const auto shown = m_delegate->dvd();

        const QString folder = m_dir.filePath(QStringLiteral("Asked-%1").arg(++round));
        m_dialogs->prompts = 0;
        m_dialogs->alerts.clear();
        m_dialogs->answer = c.answer == DontSave ? ProjectDialogs::kDontSave
            : c.answer == Cancel                 ? ProjectDialogs::kCancel
                                                 : ProjectDialogs::kSave;
        m_dialogs->savePaths = c.answer == SaveIntoFolder ? QStringList { folder } : QStringList();
        m_dialogs->openPaths = { other };
        press(c.key);

        EXPECT_EQ(m_dialogs->prompts, 1);
        EXPECT_TRUE(m_dialogs->alerts.isEmpty()) << m_dialogs->alerts.join('|').toStdString();
        EXPECT_EQ(QFileInfo(folder + QStringLiteral(".plenwick/project.data")).isFile(), c.saved);
        if (c.saved) {
            const auto read = ProjectFolder::read(folder + QStringLiteral(".plenwick"));
            ASSERT_TRUE(read.error.isEmpty()) << read.error.toStdString();
            EXPECT_EQ(listedClips(read.roots.dateResource), QStringList { QStringLiteral("edited.mkv") });
        }
        if (!c.goesOn) {
            EXPECT_EQ(m_delegate->dvd(), shown);
            EXPECT_TRUE(m_controller->isDocumentEdited());
            EXPECT_EQ(title(), QStringLiteral("Untitled"));
            // The open panel was not shown.
            EXPECT_EQ(m_dialogs->openPaths.size(), 1);
            continue;
        }
        EXPECT_NE(m_delegate->dvd(), shown);
        EXPECT_FALSE(m_controller->isDocumentEdited());
        if (c.key == Qt::Key_N) {
            EXPECT_EQ(title(), QStringLiteral("Untitled"));
            EXPECT_FALSE(m_delegate->isExistedProject());
        } else {
            EXPECT_TRUE(m_dialogs->openPaths.isEmpty());
            EXPECT_EQ(title(), QStringLiteral("Other"));
            EXPECT_EQ(m_delegate->existedProjectPath(), other);
        }
    }
}

// Delete lives in the Edit menu, which shows it disabled in source mode with nothing selected;
// the Delete key removes the entry clicked in the list.
TEST_F(WindowRoad, TheEditMenusDeleteIsValidatedAndTheKeyDeletesTheSelectedEntry)
{
    QWidget* window = m_controller->window();
    QMenu* edit = menuOf(window, QStringLiteral("Edit"));
    ASSERT_TRUE(edit);
    QAction* remove = menuItem(window, QStringLiteral("Edit"), QStringLiteral("Delete"));
    ASSERT_EQ(remove, m_controller->deleteItem());
    EXPECT_EQ(remove->shortcut(), QKeySequence(QKeySequence::Delete));

    auto kept = listfixtures::mediaNamed(QStringLiteral("kept.mkv"));
    auto gone = listfixtures::mediaNamed(QStringLiteral("gone.mkv"));
    auto keptTitle = listfixtures::titleOf({ kept });
    auto goneTitle = listfixtures::titleOf({ gone });
    show({ listfixtures::pageOf({ keptTitle, goneTitle }) });
    auto page = m_delegate->dateResource()->dvdPageArray().front();

    // Nothing selected: the open menu shows Delete disabled, and the key removes nothing.
    m_list->setSelection(0, nullptr);
    edit->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(testsupport::processEventsUntil([edit] { return edit->isVisible(); }));
    EXPECT_FALSE(remove->isEnabled());
    edit->hide();
    ASSERT_TRUE(testsupport::processEventsUntil([edit] { return !edit->isVisible(); }));
    EXPECT_TRUE(remove->isEnabled());
    activate(window);
    QTest::keyClick(window, Qt::Key_Delete);
    EXPECT_EQ(page->titleDataArray().size(), 2u);

    // A click on the second title's row selects it; the menu enables Delete and the key removes it.
    QWidget* row = goneTitle->titleDataView()->widget();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, row->height() / 2));
    edit->popup(window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(testsupport::processEventsUntil([edit] { return edit->isVisible(); }));
    EXPECT_TRUE(remove->isEnabled());
    edit->hide();
    activate(window);
    QTest::keyClick(window, Qt::Key_Delete);
    pf::MainThread::processEvents();
    ASSERT_EQ(page->titleDataArray().size(), 1u);
    EXPECT_EQ(page->titleDataArray().front(), keptTitle);
}

// Burn checks the disc against the DVD-Video limits first: every problem in one alert naming
// its title, chapter or page, and no sheet and no conversion; a disc within them goes on.
TEST_F(WindowRoad, BurnOverTheDVDLimitsShowsOneAlertAndConvertsNothing)
{
    const QString source = clip(QStringLiteral("piece.mkv"));
    struct Case {
        const char* name;
        bool chapterOnAnother;
        int titles;
        QStringList problems;
    };
    const QString chapter = QStringLiteral("Chapter 3 of title 1 starts at 00:00:01.50, the same time as chapter 2.");
    const QString buttons = QStringLiteral("Page 1 has 13 buttons; a 16:9 menu shows at most 12.");
    const Case cases[] = {
        { "a chapter mark on another", true, 1, { chapter } },
        { "13 titles on a 16:9 page", false, 13, { buttons } },
        { "both", true, 13, { chapter, buttons } },
        { "within the limits", false, 2, {} },
    };
    MainWindowBurn& burn = m_controller->burn();
    auto production = std::make_shared<NoProduction>();
    burn.setProduction(production);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_delegate->openNewProject();
        m_delegate->dvd()->setAspectType(1);
        std::vector<std::shared_ptr<DVDTitleData>> titles;
        for (int t = 0; t < c.titles; ++t) {
            // Titles after the first only need to be there: entries without a file.
            auto media = t == 0 ? importEntry(SectionDataResource::resourceWithPath(source)) : entryKeeping({ 1.5 });
            ASSERT_TRUE(media);
            if (t == 0 && c.chapterOnAnother) {
                // Three chapters, the middle one of no length: its end mark lands on its start.
                std::vector<std::shared_ptr<MediaData>> chapters { media };
                for (int n = 0; n < 2; ++n)
                    chapters.push_back(importEntry(SectionDataResource::resourceWithPath(source)));
                chapters[1]->sectionItem()->setEndTimeInMedia(chapters[1]->sectionItem()->startTimeInMedia());
                media = listfixtures::groupOf(chapters);
            }
            titles.push_back(listfixtures::titleOf({ media }));
        }
        auto page = m_delegate->dateResource()->dvdPageArray().front();
        page->setTitleDataArray(titles);
        for (const auto& title : titles)
            title->setSuperPage(page);
        m_list->reloadListTableView();

        auto alerts = std::make_shared<burnsheet::TableAlerts>();
        burn.setUserInterface(alerts);
        QTest::mouseClick(m_controller->burnButton(), Qt::LeftButton);
        pf::MainThread::processEvents();

        if (c.problems.isEmpty()) {
            EXPECT_TRUE(alerts->shown.empty()) << alerts->texts().join('|').toStdString();
            EXPECT_TRUE(burn.burnSettingWindow()->isVisible());
            burn.cancelBurnAction();
            continue;
        }
        ASSERT_EQ(alerts->shown.size(), 1u) << alerts->texts().join('|').toStdString();
        const auto& alert = alerts->shown.front();
        EXPECT_EQ(alert.messageText, QStringLiteral("The disc is over the DVD-Video limits."));
        QStringList lines;
        for (const QString& problem : c.problems)
            lines << QStringLiteral("• ") + problem;
        EXPECT_EQ(alert.informativeText.toStdString(), lines.join(QLatin1Char('\n')).toStdString());
        EXPECT_FALSE(burn.burnSettingWindow()->isVisible());
    }
    EXPECT_EQ(production->runs, 0);
    // No production work folder was made.
    EXPECT_TRUE(QDir(FileManagerExtention::tempUsedFileDirectory())
                    .entryList({ QStringLiteral("temp-*") }, QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty());
}
