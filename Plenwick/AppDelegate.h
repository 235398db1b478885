// The application's delegate: the root of the object graph. It owns the open project's two
// roots (the source list and the disc settings), reaches the template library, owns the main
// window's controller and the application menu, and runs the start-up sequence that registers
// the slideshow engine's photo pool and composition libraries before the main window shows.
// Views and model objects find it through ControllerFunction::appDelegate().
//
// The roots are replaced when a project is opened or created, possibly from a background
// thread (loading runs on one), so they and the flags are read and written under a lock.
// Everything else runs on the main thread.
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DataResource;
class DVDLibraryResource;
class DVDPageData;
class DVDResource;
class MainWindowController;
class ProjectDialogs;
class QAction;
class QMenu;
class QWidget;
class SectionDataResource;

class AppDelegate : public pf::Object {
    PF_OBJECT_NO_KEYS(AppDelegate, pf::Object)

public:
    // The settings that hold the maker's addresses, and their defaults.
    static constexpr const char* kWebHostKey = "MakerWebHost";
    static constexpr const char* kDefaultWebHost = "plenwick.org";
    static constexpr const char* kShortNameKey = "ProductShortName";
    static constexpr const char* kDefaultShortName = "plenwick";
    static constexpr const char* kHelpVideoKey = "HelpVideoAddress";
    static constexpr const char* kDefaultHelpVideo = "https://plenwick.org/help/video";
    // The help documents among the resources ("Help/<name>.pdf").
    static constexpr const char* kHelpDocument = "Trovasel Pro Help";
    static constexpr const char* kHelpDocument2 = "Plenwick Help";

    AppDelegate();
    ~AppDelegate() override;

    // The delegate the application runs with; nil until one is installed.
    static std::shared_ptr<AppDelegate> shared();
    static std::shared_ptr<AppDelegate> share() { return shared(); }
    static std::shared_ptr<AppDelegate> current() { return shared(); }
    static void setShared(std::shared_ptr<AppDelegate> delegate);

    std::shared_ptr<DVDLibraryResource> dvdLibSource() const;

    std::shared_ptr<DVDResource> dvd() const;
    void setDvd(std::shared_ptr<DVDResource> dvd);
    std::shared_ptr<DataResource> dateResource() const;
    void setDateResource(std::shared_ptr<DataResource> resource);

    // Nil until launch has made it.
    std::shared_ptr<MainWindowController> mainController() const;
    void setMainController(std::shared_ptr<MainWindowController> controller);

    bool isExistedProject() const;
    void setIsExistedProject(bool value);
    QString existedProjectPath() const;
    void setExistedProjectPath(QString path);
    bool closeWindowAfterSave() const;
    void setCloseWindowAfterSave(bool value);
    bool openNewAfterSave() const;
    void setOpenNewAfterSave(bool value);
    bool openExistAfterSave() const;
    void setOpenExistAfterSave(bool value);
    bool openDoubleClickedProjectAfterSave() const;
    void setOpenDoubleClickedProjectAfterSave(bool value);
    QString doubleClickedFile() const;
    void setDoubleClickedFile(QString path);

    // Start-up and shut-down, called by main() in this order: will-finish before the event
    // loop, did-finish on its first turn, will-terminate when the application is about to quit.
    void applicationWillFinishLaunching();
    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // Whether applicationDidFinishLaunching has run.
    bool isLaunched() const;

    // An open-document request (a path on the command line or a later launch's). Requests made
    // before launch completes wait for it, so that they reach the main window.
    void openFileWhenLaunched(const QString& path);
    // Opens the project folder as a double-click on it would: at once, or after the save
    // prompt when the shown project has changes. Answers whether it opened; while the prompt
    // asks, YES (the answer decides later).
    bool applicationOpenFile(const QString& path);

    // Project commands (AppDelegateProject.cpp). Saving and opening from a panel run on a
    // background thread; everything the user sees is done on the main thread.
    void openNewProjectAction();
    void openExistProjectAction();
    void saveProjectAction();
    void saveAsNewProjectAction();
    void openNewProject();
    void openExistProject();
    void resetWindowWhenOpenNewProject();
    void reloadProject();
    // The prompt before leaving an edited project, then one of the two steps.
    void proceedAfterSavePrompt(void (AppDelegate::*saveThenProceed)(), void (AppDelegate::*proceed)());
    // The save prompt, a sheet on the main window; runs one of the three blocks (each may be
    // empty) once it is answered, which may be after this returns.
    void alertSavePanelWithAction(
        std::function<void()> save, std::function<void()> dontSave, std::function<void()> cancel);
    void saveProjectAndCloseWindow();
    void saveProjectAndOpenNew();
    void saveProjectAndOpenExist();
    void p_saveCurrentAndOpenDoubleClickedProject(const QString& path);
    // After a completed save: hides the save sheet and runs the pending one-shot actions.
    void doSomethingAfterSave();
    void showProjectNotExistAction();
    // Opens the project at once on the calling (main) thread; nothing for an empty path.
    bool p_openFileWithDoubleClickProject(const QString& path);
    // The save road on the calling thread: the sheet, the folder, the title, the after-save
    // actions. Answers whether the project was saved.
    bool saveAndLoadDocumentAtPath(const QString& path);
    // Reads the project and shows it (the showing on the main thread, waited for). A project
    // that cannot be read leaves the shown one and alerts. Answers whether it was opened.
    bool loadDocumentAtPath(const QString& path);
    // Points every file reference of the shown project into the folder.
    void loadFileSourceWithProject(const QString& path);
    static QString documentExtension();
    // Saves a copy of the stored project's folder under a new name and switches to it.
    void openSaveAsPanelWindow();
    void copyCurrentProjectToPathAndLoad(const QString& path);

    // The dialogs the commands show; the standard ones unless a test sets others.
    std::shared_ptr<ProjectDialogs> projectDialogs() const;
    void setProjectDialogs(std::shared_ptr<ProjectDialogs> dialogs);
    // Runs the main loop until no project work is left on the background thread and what it
    // scheduled has run. For tests and for quitting.
    void waitForProjectWork();

    // Ends the application the way closing the main window does, so that one path asks about
    // unsaved work; quits at once without a main window.
    void terminate();

    void openMainWindowController();
    void addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource);
    void removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource);
    void addDvdPageToArray(const std::shared_ptr<DVDPageData>& page);
    void removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page);

    // Gives every page of the disc that has no background slideshow the default one, not in use.
    void b_initMenuDrawerInDvd();

    // Sets the main window's title on the main thread, later; callable from any thread.
    void changeMainWindowName(const QString& name);
    void changeProjectName(const QString& name);
    // Removes whatever is at the path and makes the folder again.
    void makeNewDirAtPath(const QString& path);

    // The application's main menu: each of its items holds a menu; the first is the
    // application menu. Items are told apart by their action (actionOf); made at will-finish
    // unless one is set before.
    QMenu* mainMenu() const;
    void setMainMenu(std::unique_ptr<QMenu> menu);
    // The menus the application starts with.
    static std::unique_ptr<QMenu> makeMainMenu();
    static QString actionOf(const QAction* item);
    static void setActionOf(QAction* item, const QString& action);

    // Retitles the application menu's about, hide and quit items with the application's name,
    // then sets up the update hook and the support menu.
    void setupApp();
    // The first item with the action, depth first: an item's submenu is searched before the
    // item itself. Nil when none has it.
    static QAction* findMenu(QMenu* menu, const QString& action);
    // Puts "Show Log File" right after the first "support:" item; nowhere without one.
    void setupSupportMenu();
    // There is no separate update component: nothing is loaded.
    void setupUpdate();

    void help();
    void help2();
    void helpVideo();
    void support();
    void openSupportLink();
    static QUrl supportURL();
    static QUrl updateURL();
    // Opens the resource of that file name with its default application.
    void openHelpMovieFile(const QString& fileName);
    // The installed help document of that name; empty when it is missing.
    static QString helpDocumentPath(const QString& name);

    static int getANewRandNumber();
    static bool isOptionKeyDown();
    static bool isDeveloper() { return isOptionKeyDown(); }

    // Runs the menu item's action. An action the delegate does not know is logged and answers
    // false.
    bool performAction(const QString& action);

    // How documents and addresses are opened; a test may replace it. Answers whether the
    // request was made.
    using UrlOpener = bool (*)(const QUrl& url);
    static void setUrlOpener(UrlOpener opener);

private:
    void attachMainMenu(QWidget* window);
    QWidget* mainWindow() const;
    void alert(const QString& message, const QString& informative = {});
    void clearPendingSaveActions();
    void startProjectWork(std::function<void()> work);
    // The folder a chosen path names ("project.data" names its folder); empty, after an alert,
    // when it holds no project.
    QString projectFolderOf(const QString& path);
    // Shows a project read into roots of its own; main thread.
    void showLoadedProject(
        const QString& folder, const std::shared_ptr<DataResource>& data, const std::shared_ptr<DVDResource>& disc);

    void deliverPendingOpens();
    static bool openUrl(const QUrl& url);

    mutable std::mutex m_lock;
    std::shared_ptr<DVDResource> m_dvd;
    std::shared_ptr<DataResource> m_dateResource;
    std::shared_ptr<MainWindowController> m_mainController;
    bool m_isExistedProject = false;
    QString m_existedProjectPath;
    bool m_closeWindowAfterSave = false;
    bool m_openNewAfterSave = false;
    bool m_openExistAfterSave = false;
    bool m_openDoubleClickedProjectAfterSave = false;
    QString m_doubleClickedFile;

    bool m_launched = false;
    QStringList m_pendingOpens;
    std::unique_ptr<QMenu> m_mainMenu;

    std::shared_ptr<ProjectDialogs> m_projectDialogs;
    std::thread m_projectWorker;
    std::atomic<bool> m_projectWorkBusy { false };
};
