/*
 * Holds the open project's two roots, the window controller and the main menu, and takes the
 * application from launch to quit. Launch has two steps: applicationWillFinishLaunching creates
 * the roots and the menu, then applicationDidFinishLaunching prepares the work folder and the
 * pools, makes the window, hangs the menu on it and opens the files requested in the meantime.
 * Menu items carry their command as a string, which setMainMenu wires to performAction. The roots,
 * the flags and the launch state sit behind m_lock, a non-recursive mutex, so key-value notices
 * and the opening of documents happen outside it.
 */
#include "AppDelegate.h"
#include "HelperExtention.h"

#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/FileLogger.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "AppExtention/UserConfig.h"
#include "Controller/MainWindowController.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"

#include "Core/Application.h"
#include "Core/MainThread.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>

#include <atomic>
#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcApp, "plenwick.app")

std::mutex g_sharedLock;
// Read and replaced under g_sharedLock. Readers get their own shared_ptr, so a delegate in use
// stays alive when another one is installed.
std::shared_ptr<AppDelegate> g_shared;
std::atomic<AppDelegate::UrlOpener> g_urlOpener { nullptr };

// A dynamic property on the QAction: actionOf and setActionOf both go through this name, so an
// item needs no subclass to carry its command.
const char* const kActionProperty = "plenwickAction";

// Actions are compared as whole strings, colon included. A change here changes both the items that
// makeMainMenu builds and the branch of performAction that answers them.
const QString kAbout = QStringLiteral("orderFrontStandardAboutPanel:");
const QString kHide = QStringLiteral("hide:");
const QString kTerminate = QStringLiteral("terminate:");
const QString kSupport = QStringLiteral("support:");
const QString kShowLog = QStringLiteral("showLoggerFile");

// A stored value that is empty counts as missing and gives the default, so the address builders
// below never get an empty host from an empty setting.
QString setting(const char* key, const char* defaultValue)
{
    const QString value = QSettings().value(QString::fromLatin1(key)).toString();
    return value.isEmpty() ? QString::fromLatin1(defaultValue) : value;
}

// The item together with the menu that directly holds it, which setupSupportMenu needs to insert a
// neighbour. Both are null when nothing matched.
struct Found {
    QMenu* menu = nullptr;
    QAction* item = nullptr;
};

// An item without an action reads as an empty string, so a search for an empty action stops at the
// first untagged item, which can be a separator.
Found search(QMenu* menu, const QString& action)
{
    if (!menu)
        return {};
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu()) {
            if (Found inner = search(submenu, action); inner.item)
                return inner;
        }
        if (AppDelegate::actionOf(item) == action)
            return { menu, item };
    }
    return {};
}

// Calls the block on leaf items, separators included; an item that holds a submenu is entered but
// not passed itself. Unlike search, it needs a non-null menu.
void forEachItem(QMenu* menu, const std::function<void(QAction*)>& block)
{
    for (QAction* item : menu->actions()) {
        if (QMenu* submenu = item->menu())
            forEachItem(submenu, block);
        else
            block(item);
    }
}

QAction* addItem(QMenu* menu, const QString& title, const QString& action, const QKeySequence& shortcut = {})
{
    QAction* item = menu->addAction(title);
    AppDelegate::setActionOf(item, action);
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

} // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate()
{
    // The worker is joined while the members still exist. A std::thread destroyed while joinable
    // would end the process through std::terminate.
    if (m_projectWorker.joinable())
        m_projectWorker.join();
    // The menu first: the main window's menu bar shows its items.
    m_mainMenu.reset();
}

std::shared_ptr<AppDelegate> AppDelegate::shared()
{
    std::lock_guard lock(g_sharedLock);
    return g_shared;
}

void AppDelegate::setShared(std::shared_ptr<AppDelegate> delegate)
{
    // Declared before the lock, so it is destroyed after the lock is released. The previous
    // delegate's destructor may then call shared() without blocking on a mutex this thread holds.
    std::shared_ptr<AppDelegate> old;
    std::lock_guard lock(g_sharedLock);
    old = std::exchange(g_shared, std::move(delegate));
}

std::shared_ptr<DVDLibraryResource> AppDelegate::dvdLibSource() const
{
    return DVDLibraryResource::share();
}

std::shared_ptr<DVDResource> AppDelegate::dvd() const
{
    std::lock_guard lock(m_lock);
    return m_dvd;
}

void AppDelegate::setDvd(std::shared_ptr<DVDResource> dvd)
{
    // Both notices are sent with m_lock free, because an observer that answers by calling dvd()
    // takes the same mutex and would otherwise deadlock. An observer told of the change already
    // reads the new disc.
    willChangeValueForKey(QStringLiteral("dvd"));
    {
        std::lock_guard lock(m_lock);
        m_dvd = std::move(dvd);
    }
    didChangeValueForKey(QStringLiteral("dvd"));
}

std::shared_ptr<DataResource> AppDelegate::dateResource() const
{
    std::lock_guard lock(m_lock);
    return m_dateResource;
}

void AppDelegate::setDateResource(std::shared_ptr<DataResource> resource)
{
    // The same order as in setDvd: the lock covers the assignment alone, and observers may read
    // dateResource() during either notice.
    willChangeValueForKey(QStringLiteral("dateResource"));
    {
        std::lock_guard lock(m_lock);
        m_dateResource = std::move(resource);
    }
    didChangeValueForKey(QStringLiteral("dateResource"));
}

std::shared_ptr<MainWindowController> AppDelegate::mainController() const
{
    std::lock_guard lock(m_lock);
    return m_mainController;
}

void AppDelegate::setMainController(std::shared_ptr<MainWindowController> controller)
{
    // Outlives the lock, as in setShared: the old controller is released after m_lock is free, so
    // its destructor can still use the delegate's getters.
    std::shared_ptr<MainWindowController> old;
    std::lock_guard lock(m_lock);
    old = std::exchange(m_mainController, std::move(controller));
}

// Defines a locked getter that returns a copy and a locked setter. Unlike the two roots, these
// values send no key-value notices. Each call locks on its own, so reading two flags in a row is
// not one consistent snapshot.
#define APP_DELEGATE_FLAG(Type, getter, setter, member)                                                                \
    Type AppDelegate::getter() const                                                                                   \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        return member;                                                                                                 \
    }                                                                                                                  \
    void AppDelegate::setter(Type value)                                                                               \
    {                                                                                                                  \
        std::lock_guard lock(m_lock);                                                                                  \
        member = std::move(value);                                                                                     \
    }

APP_DELEGATE_FLAG(bool, isExistedProject, setIsExistedProject, m_isExistedProject)
APP_DELEGATE_FLAG(QString, existedProjectPath, setExistedProjectPath, m_existedProjectPath)
APP_DELEGATE_FLAG(bool, closeWindowAfterSave, setCloseWindowAfterSave, m_closeWindowAfterSave)
APP_DELEGATE_FLAG(bool, openNewAfterSave, setOpenNewAfterSave, m_openNewAfterSave)
APP_DELEGATE_FLAG(bool, openExistAfterSave, setOpenExistAfterSave, m_openExistAfterSave)
APP_DELEGATE_FLAG(
    bool, openDoubleClickedProjectAfterSave, setOpenDoubleClickedProjectAfterSave, m_openDoubleClickedProjectAfterSave)
APP_DELEGATE_FLAG(QString, doubleClickedFile, setDoubleClickedFile, m_doubleClickedFile)

#undef APP_DELEGATE_FLAG

void AppDelegate::applicationWillFinishLaunching()
{
    // Both roots exist from this step on, so the forwarding methods such as addDvdPageToArray have
    // a target before the window is made.
    setDateResource(std::make_shared<DataResource>());
    DVDLibraryResource::share();
    setDvd(std::make_shared<DVDResource>());
    if (!m_mainMenu)
        setMainMenu(makeMainMenu());
}

void AppDelegate::applicationDidFinishLaunching()
{
    FileManagerExtention::removeTempFiles();
    KZResourceItem::configureForImage();

    const QString tempFolder = FileManagerExtention::tempUsedFileDirectory();
    const QString photoFolder = tempFolder + QStringLiteral("/slideshow-photo");
    // The work folder is emptied first and then made again with the photo folder inside it; in the
    // opposite order the new photo folder would be deleted too. If the outer folder fails, the
    // inner one is not tried. A failure is logged and launch goes on.
    QDir(tempFolder).removeRecursively();
    QString why;
    if (!pf::Application::ensurePrivateFolder(tempFolder, &why)
        || !pf::Application::ensurePrivateFolder(photoFolder, &why))
        qCWarning(lcApp).noquote() << "no work folder:" << why;
    // The pair 0, 2 identifies the photo pool; the launch message below asks for the pool with the
    // same pair.
    KZResourcePool::update(photoFolder, 0, 2);

    const QString resources = pf::Application::resourcesPath();
    // Gives an empty path for a missing library; setupOf is called with it all the same, and the
    // counts logged below show how much was found.
    auto resource = [&](const QString& name) {
        const QString path = resources + QLatin1Char('/') + name;
        return QFileInfo::exists(path) ? path : QString();
    };
    KZQuartzPool::setupOf(resource(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(resource(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);

    auto controller = MainWindowController::make();
    setMainController(controller);
    if (QWidget* window = controller ? controller->window() : nullptr) {
        // The bar gets the very same QAction objects, so the titles that setupApp changes
        // afterwards and the log item it inserts show up in the bar without attaching again.
        attachMainMenu(window);
        HelperExtention::centreOnScreen(window);
    }
    setupApp();
    openMainWindowController();

    // Counts a missing pool as 0, so the launch message can be written even when a library did not
    // load.
    auto count = [](int64_t type) {
        auto pool = KZQuartzPool::quartzPoolOf(type);
        return pool ? qsizetype(pool->aryItems().size()) : 0;
    };
    auto photoPool = KZResourcePool::resourcePoolOfSource(0, 2);
    qCInfo(lcApp).noquote()
        << QStringLiteral("launched: photo pool %1, %2 slideshow styles, %3 transitions, %4 menu templates from %5")
               .arg(photoPool ? photoPool->strDir() : QString())
               .arg(count(KZQuartzPool::kTypeSlideshow))
               .arg(count(KZQuartzPool::kTypeTransition))
               .arg(dvdLibSource()->menus().size())
               .arg(resources);
    {
        // Set only after the window has been shown. Until then openFileWhenLaunched queues its
        // paths, and the call below empties that queue.
        std::lock_guard lock(m_lock);
        m_launched = true;
    }
    deliverPendingOpens();
}

void AppDelegate::applicationWillTerminate()
{
    // A save still running finishes before the process ends.
    waitForProjectWork();
    UserConfig::share()->save();
}

bool AppDelegate::isLaunched() const
{
    std::lock_guard lock(m_lock);
    return m_launched;
}

void AppDelegate::openFileWhenLaunched(const QString& path)
{
    {
        // The test and the append share one lock, so a request cannot see the launch as unfinished
        // and then join the queue after it was emptied. The lock ends before applicationOpenFile,
        // since the delegate's own getters take it.
        std::lock_guard lock(m_lock);
        if (!m_launched) {
            m_pendingOpens.append(path);
            return;
        }
    }
    applicationOpenFile(path);
}

void AppDelegate::deliverPendingOpens()
{
    // The queue is swapped out under the lock and worked through without it, in the order of the
    // requests. A second call finds it empty, so no path is opened twice.
    QStringList paths;
    {
        std::lock_guard lock(m_lock);
        paths.swap(m_pendingOpens);
    }
    for (const QString& path : paths)
        applicationOpenFile(path);
}

void AppDelegate::terminate()
{
    // This local shared_ptr keeps the controller alive while close() runs, even if the delegate's
    // own reference is replaced during it.
    auto controller = mainController();
    QWidget* window = controller ? controller->window() : nullptr;
    // Closing may be refused (unsaved work the user keeps); only an accepted close quits.
    if (window && !window->close())
        return;
    QCoreApplication::quit();
}

void AppDelegate::openMainWindowController()
{
    if (auto controller = mainController())
        controller->showWindow();
}

void AppDelegate::addSectionDataResourceToArray(const std::shared_ptr<SectionDataResource>& resource)
{
    // Works on a copy of the root pointer, which keeps that root alive if another thread replaces
    // it meanwhile. Without a root the call does nothing, and the three methods below behave the
    // same way.
    if (auto data = dateResource())
        data->addSectionDataResourceToArray(resource);
}

void AppDelegate::removeSectionDataResourceFromArray(const std::shared_ptr<SectionDataResource>& resource)
{
    if (auto data = dateResource())
        data->removeSectionDataResourceFromArray(resource);
}

void AppDelegate::addDvdPageToArray(const std::shared_ptr<DVDPageData>& page)
{
    if (auto data = dateResource())
        data->addDvdPageToArray(page);
}

void AppDelegate::removeDvdPageFromArray(const std::shared_ptr<DVDPageData>& page)
{
    if (auto data = dateResource())
        data->removeDvdPageFromArray(page);
}

void AppDelegate::b_initMenuDrawerInDvd()
{
    auto disc = dvd();
    if (!disc)
        return;
    for (const auto& page : disc->pageArray()) {
        // A page that already has a drawer keeps it and its use flag, so calling this again does
        // not undo a user's choice.
        if (!page || page->menu_drawer())
            continue;
        page->setUse_menu_drawer(false);
        page->setMenu_drawer(BackgroundRenderData::defaultMenuDrawer());
    }
}

void AppDelegate::changeMainWindowName(const QString& name)
{
    // The posted block holds a weak pointer and its own copy of the name. If the delegate is gone
    // when the main thread gets to it, the title is left alone.
    std::weak_ptr<pf::Object> weak = weak_from_this();
    pf::MainThread::perform(
        [weak, name] {
            if (auto self = std::static_pointer_cast<AppDelegate>(weak.lock()))
                self->changeProjectName(name);
        },
        false);
}

void AppDelegate::changeProjectName(const QString& name)
{
    auto controller = mainController();
    // The active window stands in only when there is no controller at all; a controller without a
    // window changes no title.
    QWidget* window = controller ? controller->window() : QApplication::activeWindow();
    if (window)
        window->setWindowTitle(name);
}

void AppDelegate::makeNewDirAtPath(const QString& path)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // isDir() follows links, so a link to a folder is sorted out here and removed as a link,
    // leaving the target's contents alone. exists() also follows links and is false for a dangling
    // one, which is why the next branch asks isSymLink() as well.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
    FileManagerExtention::createDirectoryAtPathIfCan(path);
}

QMenu* AppDelegate::mainMenu() const
{
    return m_mainMenu.get();
}

void AppDelegate::setMainMenu(std::unique_ptr<QMenu> menu)
{
    m_mainMenu = std::move(menu);
    if (!m_mainMenu)
        return;
    // Connects only the items present now; one added later needs its own connection, as in
    // setupSupportMenu. The captured delegate outlives the connections, because the menu owns the
    // items and the delegate owns the menu.
    forEachItem(m_mainMenu.get(), [this](QAction* item) {
        const QString action = actionOf(item);
        // The log item is left out because performAction has no branch for it: connected here, it
        // would log an unknown command next to its own handler.
        if (action.isEmpty() || action == kShowLog)
            return;
        QObject::connect(item, &QAction::triggered, item, [this, action] {
            if (!performAction(action))
                qCWarning(lcApp).noquote() << "no command for" << action;
        });
    });
}

std::unique_ptr<QMenu> AppDelegate::makeMainMenu()
{
    auto root = std::make_unique<QMenu>();
    auto submenu = [&](const QString& title) {
        // Parented to the root menu, so destroying the root destroys the whole tree; addMenu alone
        // does not take ownership.
        auto* menu = new QMenu(title, root.get());
        root->addMenu(menu);
        return menu;
    };
    QMenu* application = submenu(QCoreApplication::applicationName());
    addItem(application, QStringLiteral("About"), kAbout);
    application->addSeparator();
    addItem(application, QStringLiteral("Hide"), kHide, QKeySequence(Qt::CTRL | Qt::Key_H));
    application->addSeparator();
    addItem(application, QStringLiteral("Quit"), kTerminate, QKeySequence::Quit);

    QMenu* window = submenu(QMenu::tr("&Window"));
    // Shares its action with Hide, so both minimize the window. setupApp retitles items of the
    // first menu only, which leaves this title as it is.
    addItem(window, QMenu::tr("Minimize"), kHide, QKeySequence(Qt::CTRL | Qt::Key_M));

    QMenu* help = submenu(QMenu::tr("&Help"));
    addItem(help, QMenu::tr("Quick Start Guide"), QStringLiteral("help:"), QKeySequence::HelpContents);
    addItem(help, QMenu::tr("%1 Help").arg(QCoreApplication::applicationName()), QStringLiteral("help2:"));
    addItem(help, QMenu::tr("Video Tutorial"), QStringLiteral("helpVideo:"));
    help->addSeparator();
    addItem(help, QMenu::tr("Support"), kSupport);
    return root;
}

QString AppDelegate::actionOf(const QAction* item)
{
    return item ? item->property(kActionProperty).toString() : QString();
}

void AppDelegate::setActionOf(QAction* item, const QString& action)
{
    if (item)
        item->setProperty(kActionProperty, action);
}

void AppDelegate::attachMainMenu(QWidget* window)
{
    auto* mainWindow = qobject_cast<QMainWindow*>(window);
    if (!mainWindow || !m_mainMenu)
        return;
    // The bar shows the menus; they stay ours.
    for (QAction* item : m_mainMenu->actions())
        mainWindow->menuBar()->addAction(item);
}

void AppDelegate::setupApp()
{
    // value(0) gives null for an empty menu where an index would assert, so a menu without items
    // merely skips the retitling.
    QAction* first = m_mainMenu ? m_mainMenu->actions().value(0) : nullptr;
    QMenu* menu = first ? first->menu() : nullptr;
    const QString name = QGuiApplication::applicationDisplayName();
    if (menu) {
        for (QAction* item : menu->actions()) {
            const QString action = actionOf(item);
            if (action == kAbout)
                item->setText(QStringLiteral("About %1").arg(name));
            else if (action == kHide)
                item->setText(QStringLiteral("Hide %1").arg(name));
            else if (action == kTerminate)
                item->setText(QStringLiteral("Quit %1").arg(name));
        }
    }
    setupUpdate();
    setupSupportMenu();
}

QAction* AppDelegate::findMenu(QMenu* menu, const QString& action)
{
    return search(menu, action).item;
}

void AppDelegate::setupSupportMenu()
{
    // search accepts a null menu, so this also covers the case of no main menu. Each call that
    // gets past the check adds one more item, so it should run once per menu.
    const Found found = search(m_mainMenu.get(), kSupport);
    if (!found.item || !FileLogger::share().isLoggerAllowed())
        return;
    auto* item = new QAction(QStringLiteral("Show Log File"), found.menu);
    setActionOf(item, kShowLog);
    QObject::connect(item, &QAction::triggered, item, [] { FileLogger::share().showLoggerFile(); });
    const QList<QAction*> items = found.menu->actions();
    // The position just after the support item. In the menu from makeMainMenu it is the last of
    // five Help entries, index 4, so next is 5; value(5) is null, and insertAction with a null
    // position appends.
    const qsizetype next = items.indexOf(found.item) + 1;
    found.menu->insertAction(items.value(next), item);
}

void AppDelegate::setupUpdate() { }

// True means the action is known, not that it succeeded: a quit the user refuses still answers
// true. For an unknown action the handler connected in setMainMenu writes the warning.
bool AppDelegate::performAction(const QString& action)
{
    auto controller = mainController();
    QWidget* window = controller ? controller->window() : nullptr;
    if (action == kAbout) {
        QMessageBox::about(window, QStringLiteral("About %1").arg(QGuiApplication::applicationDisplayName()),
            QStringLiteral("%1 %2").arg(
                QGuiApplication::applicationDisplayName(), QCoreApplication::applicationVersion()));
    } else if (action == kHide) {
        if (window)
            window->showMinimized();
    } else if (action == kTerminate) {
        terminate();
    } else if (action == QLatin1String("help:")) {
        help();
    } else if (action == QLatin1String("help2:")) {
        help2();
    } else if (action == QLatin1String("helpVideo:")) {
        helpVideo();
    } else if (action == kSupport) {
        support();
    } else if (action == QLatin1String("openNewProjectAction:")) {
        // makeMainMenu creates no items for this and the next three project commands; they are
        // reached through a menu given to setMainMenu or by a direct call.
        openNewProjectAction();
    } else if (action == QLatin1String("openExistProjectAction:")) {
        openExistProjectAction();
    } else if (action == QLatin1String("saveProjectAction:")) {
        saveProjectAction();
    } else if (action == QLatin1String("saveAsNewProjectAction:")) {
        saveAsNewProjectAction();
    } else {
        return false;
    }
    return true;
}

QString AppDelegate::helpDocumentPath(const QString& name)
{
    const QString path = pf::Application::resourcesPath() + QStringLiteral("/Help/") + name + QStringLiteral(".pdf");
    // isFile() also turns down a folder of that name, so callers have to test for an empty path
    // only.
    return QFileInfo(path).isFile() ? path : QString();
}

// The installed document is opened where it lies: a copy in a shared folder could be
// anyone's file by the time it is opened.
void AppDelegate::help()
{
    const QString path = helpDocumentPath(QString::fromLatin1(kHelpDocument));
    if (path.isEmpty() || !openUrl(QUrl::fromLocalFile(path)))
        qCWarning(lcApp).noquote() << "cannot open the help document" << kHelpDocument;
}

void AppDelegate::help2()
{
    const QString path = helpDocumentPath(QString::fromLatin1(kHelpDocument2));
    if (path.isEmpty() || !openUrl(QUrl::fromLocalFile(path)))
        qCWarning(lcApp).noquote() << "cannot open the help document" << kHelpDocument2;
}

void AppDelegate::helpVideo()
{
    openUrl(QUrl(setting(kHelpVideoKey, kDefaultHelpVideo)));
}

void AppDelegate::support()
{
    openSupportLink();
}

void AppDelegate::openSupportLink()
{
    openUrl(supportURL());
}

QUrl AppDelegate::supportURL()
{
    return QUrl(QStringLiteral("https://%1/support").arg(setting(kWebHostKey, kDefaultWebHost)));
}

QUrl AppDelegate::updateURL()
{
    // The two-argument arg() fills both places in one pass, so a percent marker inside the host
    // setting is not taken for the second place.
    return QUrl(QStringLiteral("https://%1/update/%2")
                    .arg(setting(kWebHostKey, kDefaultWebHost), setting(kShortNameKey, kDefaultShortName)));
}

void AppDelegate::openHelpMovieFile(const QString& fileName)
{
    const QString path = pf::Application::resourcesPath() + QLatin1Char('/') + fileName;
    if (!QFileInfo(path).isFile() || !openUrl(QUrl::fromLocalFile(path)))
        qCWarning(lcApp).noquote() << "cannot open" << fileName;
}

int AppDelegate::getANewRandNumber()
{
    // Ranges from 0 to RAND_MAX and follows the std::srand seed; without seeding, the sequence is
    // the same in every run.
    return std::rand();
}

bool AppDelegate::isOptionKeyDown()
{
    // Asks for the state of the keys at this moment, whereas keyboardModifiers() would give the
    // state as of the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

void AppDelegate::setUrlOpener(UrlOpener opener)
{
    g_urlOpener = opener;
}

bool AppDelegate::openUrl(const QUrl& url)
{
    // Loaded once, so the pointer tested is the pointer called even if setUrlOpener runs in
    // between. Null selects the desktop's own handler, so setting null restores the normal
    // behaviour.
    const UrlOpener opener = g_urlOpener.load();
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}
