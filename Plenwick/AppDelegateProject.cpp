// The project commands of the application delegate: new, open, save, save as and opening a
// project the desktop hands over. The folder itself is written and read by ProjectFolder; this
// decides when, on which thread, and what the user is asked and told.
#include "AppDelegate.h"

#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "Controller/MainWindowController.h"
#include "ProjectDialogs.h"

#include "Core/Application.h"
#include "Core/MainThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QWidget>

#include <chrono>

namespace {

Q_LOGGING_CATEGORY(lcProject, "plenwick.project")

const QString kUntitled = QStringLiteral("Untitled");

// Only the last suffix is dropped, so a folder called “My.Film.abc” gives the name “My.Film”.
QString projectName(const QString& path)
{
    return QFileInfo(path).completeBaseName();
}

// A path that already ends in the extension comes back unchanged, so choosing an existing project
// does not double its suffix. The comparison is case-sensitive.
QString withExtension(const QString& path)
{
    const QString suffix = QLatin1Char('.') + AppDelegate::documentExtension();
    return path.endsWith(suffix) ? path : path + suffix;
}

// Work posted for later or run on the worker holds the delegate only weakly.
std::weak_ptr<AppDelegate> weakOf(AppDelegate& delegate)
{
    // The delegate must already be owned by a shared_ptr, or shared_from_this has nothing to
    // share.
    return std::static_pointer_cast<AppDelegate>(delegate.shared_from_this());
}

// A copy of the folder, made beside the destination and then moved into place.
bool copyFolder(const QString& from, const QString& to, QString* reason)
{
    const QString staging = ProjectFolder::stagingPathFor(to);
    // Leftovers of an interrupted copy must go first: QFile::copy refuses to overwrite, so one old
    // file here would fail the new copy.
    QDir(staging).removeRecursively();
    if (!QDir().mkpath(staging)) {
        *reason = QStringLiteral("cannot make %1").arg(staging);
        return false;
    }
    // Hidden and system entries are asked for explicitly, because a default listing skips them and
    // the copy would be incomplete.
    QDirIterator it(
        from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QFileInfo info = it.fileInfo();
        // The path below the source folder is kept: copying /a/P, the file /a/P/Media/x.mov goes
        // to Media/x.mov inside the staging folder.
        const QString target = staging + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        // Folders are made even when they hold nothing. The first entry that fails ends the whole
        // copy and removes the staging folder, so no partial copy stays behind.
        const bool copied = info.isDir() && !info.isSymLink() ? QDir().mkpath(target) : QFile::copy(source, target);
        if (!copied) {
            *reason = QStringLiteral("cannot copy %1").arg(source);
            QDir(staging).removeRecursively();
            return false;
        }
    }
    // The move comes after the last entry is copied, so the destination appears complete or not at
    // all. It also fails if something already has that name, which keeps an existing folder from
    // being replaced.
    if (!QDir().rename(staging, to)) {
        *reason = QStringLiteral("cannot move the copy to %1").arg(to);
        QDir(staging).removeRecursively();
        return false;
    }
    return true;
}

} // namespace

QString AppDelegate::documentExtension()
{
    return pf::Application::documentExtension();
}

// Falls back to the standard dialogs while none are set, so setting null brings those back. The
// caller gets its own reference and can go on using it after the lock is released.
std::shared_ptr<ProjectDialogs> AppDelegate::projectDialogs() const
{
    std::lock_guard lock(m_lock);
    return m_projectDialogs ? m_projectDialogs : ProjectDialogs::standard();
}

void AppDelegate::setProjectDialogs(std::shared_ptr<ProjectDialogs> dialogs)
{
    std::lock_guard lock(m_lock);
    m_projectDialogs = std::move(dialogs);
}

QWidget* AppDelegate::mainWindow() const
{
    auto controller = mainController();
    return controller ? controller->window() : nullptr;
}

// The message goes to the log as well as to the dialog, so a failure leaves a trace after the user
// has dismissed it.
void AppDelegate::alert(const QString& message, const QString& informative)
{
    qCWarning(lcProject).noquote() << message << informative;
    projectDialogs()->alert(mainWindow(), message, informative);
}

// These are the four flags doSomethingAfterSave acts on. They must be cleared when a save is
// cancelled or fails, or the next successful save would carry out an old request.
void AppDelegate::clearPendingSaveActions()
{
    setCloseWindowAfterSave(false);
    setOpenNewAfterSave(false);
    setOpenExistAfterSave(false);
    setOpenDoubleClickedProjectAfterSave(false);
}

// Runs one piece of work at a time on the worker thread. While an earlier piece is busy this keeps
// the event loop turning instead of simply joining: the worker may be blocked on a step that has
// to run on the main thread, and a plain join there would leave both waiting for each other.
void AppDelegate::startProjectWork(std::function<void()> work)
{
    // The window is covered while work runs, so this only waits for a worker's last steps.
    while (m_projectWorkBusy.load())
        waitForProjectWork();
    // A worker that has finished still has to be joined, because assigning to a joinable
    // std::thread ends the program.
    if (m_projectWorker.joinable())
        m_projectWorker.join();
    // Set before the thread starts. Set afterwards, it could overwrite the false written by a very
    // short piece of work and leave the delegate busy for good.
    m_projectWorkBusy = true;
    // The thread uses the bare this pointer to clear the flag after the work returns, so the
    // delegate has to outlive the thread.
    m_projectWorker = std::thread([this, work = std::move(work)] {
        work();
        m_projectWorkBusy = false;
    });
}

// Blocks the caller until no work is left, yet keeps handling events so that steps the worker
// posts or waits for can run. It returns once the flag is clear and no thread remains to be
// joined.
void AppDelegate::waitForProjectWork()
{
    for (;;) {
        QCoreApplication::processEvents();
        if (m_projectWorkBusy.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        // The flag is cleared as the thread's last step, so this join waits just for the thread to
        // end.
        if (m_projectWorker.joinable())
            m_projectWorker.join();
        // What the worker scheduled may start more work.
        QCoreApplication::processEvents();
        if (!m_projectWorkBusy.load() && !m_projectWorker.joinable())
            return;
    }
}

// The save prompt ------------------------------------------------------------------------

void AppDelegate::alertSavePanelWithAction(
    std::function<void()> save, std::function<void()> dontSave, std::function<void()> cancel)
{
    // Any answer other than save or don't save counts as cancel. An empty function is allowed and
    // means that nothing happens for that answer.
    const int answer = projectDialogs()->askToSaveChanges(mainWindow());
    const std::function<void()>& chosen = answer == ProjectDialogs::kSave ? save
        : answer == ProjectDialogs::kDontSave                             ? dontSave
                                                                          : cancel;
    if (chosen)
        chosen();
}

// New and open ---------------------------------------------------------------------------

// With unsaved changes the save prompt runs first: Save saves, then goes on; Don't Save goes
// on; Cancel does nothing. The chosen step runs after the prompt has gone.
void AppDelegate::proceedAfterSavePrompt(void (AppDelegate::*saveThenProceed)(), void (AppDelegate::*proceed)())
{
    // The preview closes before the edited state is looked at, so it is gone even if the user then
    // cancels. Without a controller there is no edited state to ask about, and the step runs at
    // once.
    auto controller = mainController();
    if (controller)
        controller->closePreviewWindow();
    if (!controller || !controller->isDocumentEdited()) {
        (this->*proceed)();
        return;
    }
    auto weak = weakOf(*this);
    // Two layers: the outer function is what the prompt calls, and it merely posts the inner one.
    // The inner one runs the step from the event loop, and does nothing if the delegate has gone
    // by then.
    const auto later = [weak](void (AppDelegate::*step)()) {
        return [weak, step] {
            pf::MainThread::post([weak, step] {
                if (auto self = weak.lock())
                    (self.get()->*step)();
            });
        };
    };
    alertSavePanelWithAction(later(saveThenProceed), later(proceed), {});
}

// Save leads to saveProjectAndOpenNew, which sets a flag and starts the save; openNewProject then
// runs from doSomethingAfterSave once the folder is written.
void AppDelegate::openNewProjectAction()
{
    proceedAfterSavePrompt(&AppDelegate::saveProjectAndOpenNew, &AppDelegate::openNewProject);
}

// The old resources are dropped before the new ones are set, and the controller's setup follows
// because it works on the new ones. No folder belongs to the project yet, so the first save asks
// for a place.
void AppDelegate::openNewProject()
{
    setIsExistedProject(false);
    resetWindowWhenOpenNewProject();
    setDvd(std::make_shared<DVDResource>());
    setDateResource(std::make_shared<DataResource>());
    auto controller = mainController();
    if (controller && dateResource()->dvdPageArray().empty())
        controller->addMenuPageToArray();
    b_initMenuDrawerInDvd();
    if (controller) {
        // The locale decides NTSC or PAL once, for a new project.
        controller->setupNewProject();
        controller->reloadProjectView();
        // Cleared after the setup calls, so that an untouched new project does not bring up the
        // save prompt.
        controller->clearDocumentChangedStatus();
    }
    changeMainWindowName(kUntitled);
}

// Leaves the delegate without disc and data, so a caller has to set new ones straight afterwards,
// as openNewProject and showLoadedProject do.
void AppDelegate::resetWindowWhenOpenNewProject()
{
    if (auto controller = mainController())
        controller->resetWindowWhenOpenNewProject();
    // Emptied before it is released, since letting go of the pointer alone would leave the
    // sections in place for anyone still holding the data.
    if (auto data = dateResource())
        data->setSectionDataResourceArray({});
    setDateResource(nullptr);
    setDvd(nullptr);
}

void AppDelegate::openExistProjectAction()
{
    proceedAfterSavePrompt(&AppDelegate::saveProjectAndOpenExist, &AppDelegate::openExistProject);
}

// Accepts either the project folder or the project file inside it and gives the absolute folder
// path. An empty result means the user has already been told, so callers just stop.
QString AppDelegate::projectFolderOf(const QString& path)
{
    const QFileInfo info(path);
    const QString folder
        = info.fileName() == ProjectFolder::kProjectFileName ? info.absolutePath() : info.absoluteFilePath();
    // Has to come before the check below, so that a folder put back from a backup can pass it.
    ProjectFolder::restoreLeftoverBackup(folder);
    if (!QFileInfo(folder + QLatin1Char('/') + ProjectFolder::kProjectFileName).isFile()) {
        alert(QStringLiteral("“%1” is not a project.").arg(QFileInfo(folder).fileName()),
            QStringLiteral("The folder %1 holds no “%2”.").arg(folder, ProjectFolder::kProjectFileName));
        return {};
    }
    return folder;
}

// The choice is made first, the slow reading runs on the worker, and the result is posted back to
// be shown.
void AppDelegate::openExistProject()
{
    const QString chosen = projectDialogs()->chooseProjectToOpen(mainWindow());
    if (chosen.isEmpty())
        return;
    const QString folder = projectFolderOf(chosen);
    if (folder.isEmpty())
        return;
    auto weak = weakOf(*this);
    // The current project stays shown, and whole, until the new one has been read.
    startProjectWork([weak, folder] {
        // Held by a shared_ptr so that the posted function can carry the result without copying
        // it.
        auto prepared = std::make_shared<ProjectFolder::PreparedProject>(ProjectFolder::prepare(folder));
        pf::MainThread::post([weak, folder, prepared] {
            auto self = weak.lock();
            if (!self)
                return;
            // Nothing has been reset at this point, so after an error the current project simply
            // stays open.
            if (!prepared->error.isEmpty()) {
                self->alert(QStringLiteral("The project “%1” cannot be opened.").arg(folder), prepared->error);
                return;
            }
            for (const QString& problem : prepared->problems)
                qCWarning(lcProject).noquote() << problem;
            self->showLoadedProject(folder, prepared->roots.dateResource, prepared->roots.dvd);
        });
    });
}

// The common last step of both ways of opening. The old project is cleared before the new roots
// are installed, because the reset would otherwise drop the new ones; the view reloads last, when
// disc, data and path are all in place.
void AppDelegate::showLoadedProject(
    const QString& folder, const std::shared_ptr<DataResource>& data, const std::shared_ptr<DVDResource>& disc)
{
    resetWindowWhenOpenNewProject();
    ProjectFolder::install(folder, { data, disc }, *this);
    setIsExistedProject(true);
    setExistedProjectPath(folder);
    changeMainWindowName(projectName(folder));
    reloadProject();
    qCInfo(lcProject).noquote()
        << QStringLiteral("opened %1: %2 menu pages").arg(folder).arg(disc ? disc->pageArray().size() : 0);
}

// The waiting form of opening: it reads on the calling thread and returns true once the project is
// shown. It runs on the worker after a copy, and directly when a project is handed over.
bool AppDelegate::loadDocumentAtPath(const QString& path)
{
    const ProjectFolder::PreparedProject prepared = ProjectFolder::prepare(path);
    for (const QString& problem : prepared.problems)
        qCWarning(lcProject).noquote() << problem;
    bool opened = false;
    // The true makes this wait for the step to finish, which the references to prepared, path and
    // opened depend on.
    pf::MainThread::perform(
        [&] {
            if (!prepared.error.isEmpty()) {
                alert(QStringLiteral("The project “%1” cannot be opened.").arg(path), prepared.error);
                return;
            }
            showLoadedProject(path, prepared.roots.dateResource, prepared.roots.dvd);
            opened = true;
        },
        true);
    return opened;
}

void AppDelegate::loadFileSourceWithProject(const QString& path)
{
    ProjectFolder::loadFileSources(path, { dateResource(), dvd() });
}

void AppDelegate::reloadProject()
{
    if (auto controller = mainController()) {
        controller->reloadProjectView();
        // Has to follow the reload, so that the project just shown counts as unedited.
        controller->clearDocumentChangedStatus();
    }
}

// Saving ---------------------------------------------------------------------------------

void AppDelegate::saveProjectAction()
{
    if (auto controller = mainController())
        controller->closePreviewWindow();
    auto weak = weakOf(*this);
    // A project with a folder is saved back to it without asking; otherwise the user chooses a
    // place first.
    if (isExistedProject()) {
        const QString path = existedProjectPath();
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            showProjectNotExistAction();
            // Nothing was saved, so nothing is to follow a save.
            clearPendingSaveActions();
            return;
        }
        // doSomethingAfterSave is posted by the save itself, so this returns before the follow-up
        // steps run.
        startProjectWork([weak, path] {
            if (auto self = weak.lock())
                self->saveAndLoadDocumentAtPath(path);
        });
        return;
    }
    const QString chosen = projectDialogs()->chooseProjectToSave(mainWindow(), kUntitled);
    if (chosen.isEmpty()) {
        // A pending close or open must not fire after some later save.
        clearPendingSaveActions();
        return;
    }
    const QString path = withExtension(QFileInfo(chosen).absoluteFilePath());
    // Kept so that a failed first save can put the old path back along with the flag.
    const QString previousPath = existedProjectPath();
    setIsExistedProject(true);
    setExistedProjectPath(path);
    startProjectWork([weak, path, previousPath] {
        auto self = weak.lock();
        if (self && !self->saveAndLoadDocumentAtPath(path)) {
            // Nothing is at the path: the project is still the new one it was.
            self->setIsExistedProject(false);
            self->setExistedProjectPath(previousPath);
        }
    });
}

// Clearing the flag sends saveProjectAction down the branch that asks for a place, even though the
// project has a folder.
void AppDelegate::saveAsNewProjectAction()
{
    if (isExistedProject() && !QFileInfo::exists(existedProjectPath())) {
        showProjectNotExistAction();
        return;
    }
    setIsExistedProject(false);
    saveProjectAction();
}

// Does the writing on the calling thread, normally the worker, and posts the steps that touch the
// window. The return value tells whether the folder was written; saveProjectAction uses it to undo
// its path change.
bool AppDelegate::saveAndLoadDocumentAtPath(const QString& path)
{
    auto controller = mainController();
    if (controller)
        controller->showSaveWindowInMainThread();
    const ProjectFolder::ReplaceResult result = ProjectFolder::saveReplacing(path, { dateResource(), dvd() });
    auto weak = weakOf(*this);
    if (!result.saved) {
        // The text is built now and carried along, so the posted function needs nothing from the
        // result.
        pf::MainThread::post([weak, controller, text = ProjectFolder::failureText(result)] {
            if (controller)
                controller->closeSaveWindowInMainThread();
            auto self = weak.lock();
            if (!self)
                return;
            // What was to follow the save (closing, opening another project) would lose the work.
            self->clearPendingSaveActions();
            self->alert(text);
        });
        return false;
    }
    changeMainWindowName(projectName(path));
    pf::MainThread::post([weak, controller, problems = result.problems] {
        // The folder is written and read back: the work is safe.
        if (controller) {
            controller->clearDocumentChangedStatus();
            controller->closeSaveWindowInMainThread();
        }
        auto self = weak.lock();
        if (!self)
            return;
        if (!problems.isEmpty())
            self->alert(
                QStringLiteral("The project was saved without some of its media."), problems.join(QLatin1Char('\n')));
        // Comes after the alert about missing media, so the user learns of it before the window
        // closes or another project replaces this one.
        self->doSomethingAfterSave();
    });
    return true;
}

// Carries out what was put off until the save. It is reached after a successful save, since a
// failed one clears the flags instead.
void AppDelegate::doSomethingAfterSave()
{
    auto controller = mainController();
    if (controller)
        controller->closeSaveWindowInMainThread();
    if (closeWindowAfterSave()) {
        // The flag goes down before its step runs, so the request cannot be repeated by a later
        // save. The two below do the same.
        setCloseWindowAfterSave(false);
        if (QWidget* window = mainWindow())
            window->close();
    }
    if (openNewAfterSave()) {
        setOpenNewAfterSave(false);
        openNewProject();
    }
    if (openExistAfterSave()) {
        setOpenExistAfterSave(false);
        openExistProject();
    }
    if (openDoubleClickedProjectAfterSave())
        p_openFileWithDoubleClickProject(doubleClickedFile());
}

// The flag is set before the save starts, so it is in place whenever the save ends.
void AppDelegate::saveProjectAndCloseWindow()
{
    setCloseWindowAfterSave(true);
    saveProjectAction();
}

void AppDelegate::saveProjectAndOpenNew()
{
    setOpenNewAfterSave(true);
    saveProjectAction();
}

void AppDelegate::saveProjectAndOpenExist()
{
    setOpenExistAfterSave(true);
    saveProjectAction();
}

// The path is stored because the save ends later on; doSomethingAfterSave reads it back from
// doubleClickedFile.
void AppDelegate::p_saveCurrentAndOpenDoubleClickedProject(const QString& path)
{
    setDoubleClickedFile(path);
    setOpenDoubleClickedProjectAfterSave(true);
    saveProjectAction();
}

void AppDelegate::showProjectNotExistAction()
{
    projectDialogs()->alert(nullptr,
        QStringLiteral("The document “%1” can’t be saved . The file doesn’t exist .")
            .arg(projectName(existedProjectPath())),
        QString());
}

// Opening a handed-over project ----------------------------------------------------------

bool AppDelegate::applicationOpenFile(const QString& path)
{
    qCInfo(lcProject).noquote() << "open file" << path;
    // A request left from an earlier hand-over is dropped, so that just the newest file can follow
    // a save.
    setOpenDoubleClickedProjectAfterSave(false);
    setDoubleClickedFile(path);
    auto controller = mainController();
    bool opened = false;
    if (!controller || !controller->isDocumentEdited()) {
        opened = p_openFileWithDoubleClickProject(path);
    } else {
        auto weak = weakOf(*this);
        alertSavePanelWithAction(
            [&opened, weak] {
                // Reported as opened at once, although the saving and opening come later. Writing
                // through the reference works because the prompt runs the chosen function before
                // it returns.
                opened = true;
                pf::MainThread::post([weak] {
                    if (auto self = weak.lock())
                        self->p_saveCurrentAndOpenDoubleClickedProject(self->doubleClickedFile());
                });
            },
            [&opened, this] { opened = p_openFileWithDoubleClickProject(doubleClickedFile()); }, {});
    }
    if (controller)
        controller->showWindow();
    return opened;
}

// Used both directly and after a save. The stored path and the flag are cleared whether or not
// opening worked, so a bad project is not tried again after the next save.
bool AppDelegate::p_openFileWithDoubleClickProject(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QString folder = projectFolderOf(path);
    const bool opened = !folder.isEmpty() && loadDocumentAtPath(folder);
    setDoubleClickedFile({});
    setOpenDoubleClickedProjectAfterSave(false);
    return opened;
}

// Save a copy and switch to it -----------------------------------------------------------

void AppDelegate::openSaveAsPanelWindow()
{
    const QString chosen = projectDialogs()->chooseProjectToSave(mainWindow(), kUntitled);
    if (chosen.isEmpty())
        return;
    const QString path = withExtension(QFileInfo(chosen).absoluteFilePath());
    auto weak = weakOf(*this);
    startProjectWork([weak, path] {
        if (auto self = weak.lock())
            self->copyCurrentProjectToPathAndLoad(path);
    });
}

// Works on the folder on disk and runs on the worker. The copy is then opened like any other
// project, which makes it the current one.
void AppDelegate::copyCurrentProjectToPathAndLoad(const QString& path)
{
    const QString from = existedProjectPath();
    QString reason;
    if (from.isEmpty() || !QFileInfo(from).isDir())
        reason = QStringLiteral("the project has no folder to copy");
    else if (QFileInfo::exists(path))
        reason = QStringLiteral("something is already at %1").arg(path);
    // The copy is tried only if no reason against it was found; if it fails, it fills in the same
    // string for the alert.
    if (!reason.isEmpty() || !copyFolder(from, path, &reason)) {
        // Waits for the alert to finish, because the function refers to the local reason.
        pf::MainThread::perform(
            [&] { alert(QStringLiteral("The project could not be copied to “%1”.").arg(path), reason); }, true);
        return;
    }
    loadDocumentAtPath(path);
}
