/*
 * Builds the main window in code and connects its widgets to the list, menu, quality, preview and
 * burn objects that do the work. The static make() first builds the widget tree and then creates
 * the controllers that fill it, so methods reached in between test their members for null. A
 * boolean mode and the current tab mirror each other: changing either leads to the other, and the
 * comparison in the tab handler stops the loop. Closing runs from the window's close event through
 * an asynchronous save prompt to a second close. Project commands are forwarded to the application
 * delegate by name.
 */
#include "Controller/MainWindowWidgetController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Function/CustomTransparentButtonCell.h"
#include "AppExtention/Function/CustomTransparentPopUpButtonCell.h"
#include "AppExtention/Function/SlicedImage.h"
#include "AppTheme/ThemeExtention.h"
#include "AppTheme/WndTitleBackView.h"
#include "Controller/ClipEditWindowController.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowBurn.h"
#include "Controller/MainWindowQuality.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/VideoEditWindowController.h"
#include "Core/MainThread.h"
#include "DVDProduction/BurnDVDCtrl.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "HelperExtention.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/UI/NoCenterWindow.h"
#include "View/BurnToDVDBackView.h"
#include "View/CustomCapacityView.h"
#include "View/ListEditView/ListTableView.h"
#include "View/MainDownView.h"
#include "View/MenuBackgroundBottomView.h"

#include "DVDLibrary/DVDBurn.h"
#include "DVDLibrary/DVDLibrary.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <mutex>

namespace {

// The tab identifiers serve as object names and as tab data. Lookups compare the tab data, so
// translating the visible labels doesn't affect them.
const QString kSourceTab = QStringLiteral("source");
const QString kMenuTab = QStringLiteral("menu");
const QString kDeleteAction = QStringLiteral("delete:");
constexpr int kWindowHeight = 720;

// Guards the two hooks below. It is held just long enough to assign or copy one and is released
// before the hook is called, so a hook may itself install another without deadlocking.
std::mutex g_hooksLock;
MainWindowWidgetController::SavePrompt g_savePrompt;
std::function<void()> g_terminate;

// Returns as soon as the alert is open; the answer reaches done later, from the alert's finished
// signal. Callers must not expect a result when this function returns.
void standardSavePrompt(QWidget* window, std::function<void(MainWindowWidgetController::SaveAnswer)> done)
{
    auto* alert = new QMessageBox(window);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(QMessageBox::tr(MainWindowWidgetController::kSavePromptText));
    QPushButton* save = alert->addButton(QMessageBox::tr("Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = alert->addButton(QMessageBox::tr("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = alert->addButton(QMessageBox::tr("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(save);
    // Escape and the title bar's close button count as Cancel, so dismissing the alert never
    // discards a project.
    alert->setEscapeButton(cancel);
    // Nothing keeps a pointer to the alert after this function returns, so it has to delete itself
    // once it closes.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, save, dontSave, done] {
        // Whatever isn't Save or Don't Save, including no button at all, falls through to Cancel.
        const QAbstractButton* pressed = alert->clickedButton();
        done(pressed == save          ? MainWindowWidgetController::SaveAnswerSave
                : pressed == dontSave ? MainWindowWidgetController::SaveAnswerDontSave
                                      : MainWindowWidgetController::SaveAnswerCancel);
    });
    alert->open();
}

// Keeps the device notification alive until the application object goes.
class NotificationKeeper : public QObject {
public:
    NotificationKeeper(std::shared_ptr<DVDBurnNotification> notification, QObject* parent)
        : QObject(parent)
        , m_notification(std::move(notification))
    {
    }

private:
    // Holds the reference that awakeFromNib() hands over. As a child of the application object,
    // the keeper can outlive the controller that the notification reports to.
    std::shared_ptr<DVDBurnNotification> m_notification;
};

} // namespace

// The window asks its controller before it closes and tells it once it has. It keeps the place
// its construction gives it: the launch's request to centre it does not move it.
class MainWindowWidgetController::Window : public NoCenterWindow {
public:
    // The reference is weak, so the window never extends the controller's life, and the lock in
    // closeEvent() yields null once the controller is being destroyed.
    explicit Window(std::weak_ptr<MainWindowWidgetController> controller)
        : m_controller(std::move(controller))
    {
    }

    // The edited mark without a "[*]" placeholder in the title, which the title strip would
    // draw as it is: the window manager's title gets a "*" after the name instead.
    void setEdited(bool edited)
    {
        if (edited == isWindowModified())
            return;
        // Setting the attribute directly avoids setWindowModified(), which expects the placeholder
        // in the title. The attribute alone announces nothing, so the change event is sent by hand
        // below and leads to refreshNativeTitle().
        setAttribute(Qt::WA_WindowModified, edited);
        QEvent changed(QEvent::ModifiedChange);
        QCoreApplication::sendEvent(this, &changed);
    }

protected:
    void changeEvent(QEvent* event) override
    {
        NoCenterWindow::changeEvent(event);
        // Qt writes the plain title to the native window whenever the title changes, which would
        // drop the asterisk, so it is put back after a title change as well as after a change of
        // the mark.
        if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange)
            refreshNativeTitle();
    }

    void showEvent(QShowEvent* event) override
    {
        NoCenterWindow::showEvent(event);
        // Before the first show there may be no native window, and a title or mark set by then
        // could not be passed on. It is applied here.
        refreshNativeTitle();
    }

    void closeEvent(QCloseEvent* event) override
    {
        // The strong reference keeps the controller alive for the rest of the event, even if
        // ending the application releases the other owners. Without a controller the window closes
        // unasked.
        auto controller = m_controller.lock();
        if (controller && !controller->windowShouldClose()) {
            event->ignore();
            return;
        }
        // The event is accepted before the controller is told, because windowWillClose() goes on
        // to end the application.
        event->accept();
        if (controller)
            controller->windowWillClose();
    }

private:
    void refreshNativeTitle()
    {
        // An edited window titled "Holiday" shows "Holiday*" in the window manager, while
        // windowTitle() itself stays "Holiday" for the title strip.
        if (QWindow* native = windowHandle())
            native->setTitle(isWindowModified() ? windowTitle() + QLatin1Char('*') : windowTitle());
    }

    std::weak_ptr<MainWindowWidgetController> m_controller;
};

// Construction takes two steps because weak_from_this() and shared_from_this() work only once a
// shared_ptr owns the object; called from the constructor, they would give an empty pointer or
// throw. buildWindow() must come first, since awakeFromNib() puts its panes into the containers
// made there.
std::shared_ptr<MainWindowWidgetController> MainWindowWidgetController::make()
{
    std::shared_ptr<MainWindowWidgetController> controller(new MainWindowWidgetController);
    controller->buildWindow();
    controller->awakeFromNib();
    return controller;
}

// The disc calls back here for a new capacity value. Until m_quality exists, changeCapacityValue()
// does nothing, so an early call is harmless.
MainWindowWidgetController::MainWindowWidgetController()
    : m_disc([this] { changeCapacityValue(); })
{
}

MainWindowWidgetController::~MainWindowWidgetController()
{
    // The shared menu pane is withdrawn only if it is still this controller's own. Another
    // controller may have registered its pane since, and that one must stay.
    if (MenuEditViewController::shared() == m_menuEditController)
        MenuEditViewController::setShared(nullptr);
    // The panes' views and the sheets live in the window; the window goes first so each goes
    // once.
    delete m_window.data();
}

// An empty prompt brings back the standard alert. The hook is read when a close is attempted, so a
// change applies from the next attempt on.
void MainWindowWidgetController::setSavePrompt(SavePrompt prompt)
{
    std::lock_guard lock(g_hooksLock);
    g_savePrompt = std::move(prompt);
}

void MainWindowWidgetController::setTerminateHandler(std::function<void()> handler)
{
    std::lock_guard lock(g_hooksLock);
    g_terminate = std::move(handler);
}

// The widget accessors return borrowed pointers held in QPointers: they turn null when the window
// destroys its children, so callers should not store the raw pointer beyond that.
QWidget* MainWindowWidgetController::window() const
{
    return m_window;
}

QTabWidget* MainWindowWidgetController::mainTabView() const
{
    return m_mainTabView;
}

QWidget* MainWindowWidgetController::listContainerView() const
{
    return m_listContainerView;
}

QWidget* MainWindowWidgetController::menuEditContainerView() const
{
    return m_menuEditContainerView;
}

MainDownView* MainWindowWidgetController::mainDownView() const
{
    return m_mainDownView;
}

MenuBackgroundBottomView* MainWindowWidgetController::menuBottomView() const
{
    return m_menuBottomView;
}

QWidget* MainWindowWidgetController::capacityContainerView() const
{
    return m_capacityContainerView;
}

CustomCapacityView* MainWindowWidgetController::capacityView() const
{
    return m_capacityView;
}

bool MainWindowWidgetController::canBurn() const
{
    return m_burn && m_burn->canBurn();
}

// This and the quality getters below report zero or an empty string until awakeFromNib() has
// created the quality controller.
int64_t MainWindowWidgetController::totalUsedSpace() const
{
    return m_quality ? m_quality->totalUsedSpace() : 0;
}

int64_t MainWindowWidgetController::minQualityValue() const
{
    return m_quality ? m_quality->minQualityValue() : 0;
}

int64_t MainWindowWidgetController::maxQualityValue() const
{
    return m_quality ? m_quality->maxQualityValue() : 0;
}

int64_t MainWindowWidgetController::qualityValue() const
{
    return m_quality ? m_quality->qualityValue() : 0;
}

QString MainWindowWidgetController::customDVDBitrateString() const
{
    return m_quality ? m_quality->customDVDBitrateString() : QString();
}

QComboBox* MainWindowWidgetController::dvdModelPopButton() const
{
    return m_dvdModelPopButton;
}

QComboBox* MainWindowWidgetController::dvdQualityPopBtn() const
{
    return m_dvdQualityPopBtn;
}

QPushButton* MainWindowWidgetController::previewButton() const
{
    return m_previewButton;
}

QPushButton* MainWindowWidgetController::burnButton() const
{
    return m_burnButton;
}

QDialog* MainWindowWidgetController::saveWindow() const
{
    return m_saveWindow;
}

QProgressBar* MainWindowWidgetController::saveProgress() const
{
    return m_saveProgress;
}

QAction* MainWindowWidgetController::deleteItem() const
{
    return m_deleteItem;
}

// Creates widgets and connections but no controllers. Parents and layouts take ownership of the
// widgets, so deleting the window frees the whole tree.
void MainWindowWidgetController::buildWindow()
{
    m_window = new Window(weak_from_this());
    m_window->setObjectName(QStringLiteral("MainWindowController"));
    m_window->setWindowTitle(QCoreApplication::applicationName());
    // The width of 1100 decides the horizontal place: on a free area 1920 wide starting at 0 the
    // centre is 959, so the window's left edge goes to 959 - 550 = 409.
    m_window->resize(1100, kWindowHeight);
    // Across the screen the window starts in the middle of the free area; its height and its
    // place up and down follow at construction.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_window->move(screen->availableGeometry().center().x() - m_window->width() / 2, m_window->y());

    auto* central = new QWidget(m_window);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_mainTabView = new QTabWidget(central);
    m_mainTabView->setDocumentMode(true);
    m_listContainerView = new QWidget;
    m_listContainerView->setObjectName(kSourceTab);
    (new QVBoxLayout(m_listContainerView))->setContentsMargins(0, 0, 0, 0);
    m_mainTabView->addTab(m_listContainerView, QTabWidget::tr("Source"));
    // The position 0 here, and 1 for the menu page, depends on the order of the addTab() calls.
    // Inserting a tab before them means adjusting these numbers too; later code finds the tabs by
    // identifier.
    m_mainTabView->tabBar()->setTabData(0, kSourceTab);

    auto* menuPage = new QWidget;
    menuPage->setObjectName(kMenuTab);
    auto* menuColumn = new QVBoxLayout(menuPage);
    menuColumn->setContentsMargins(0, 0, 0, 0);
    menuColumn->setSpacing(0);
    m_menuEditContainerView = new QWidget(menuPage);
    (new QVBoxLayout(m_menuEditContainerView))->setContentsMargins(0, 0, 0, 0);
    menuColumn->addWidget(m_menuEditContainerView, 1);
    m_menuBottomView = new MenuBackgroundBottomView(menuPage);
    m_menuBottomView->setFixedHeight(36);
    menuColumn->addWidget(m_menuBottomView);
    m_mainTabView->addTab(menuPage, QTabWidget::tr("Menu"));
    m_mainTabView->tabBar()->setTabData(1, kMenuTab);
    column->addWidget(m_mainTabView, 1);

    m_mainDownView = new MainDownView(central);
    m_mainDownView->setFixedHeight(56);
    auto* bar = new QHBoxLayout(m_mainDownView);
    bar->setContentsMargins(12, 8, 12, 8);
    m_previewButton = new QPushButton(QPushButton::tr("Preview"), m_mainDownView);
    SlicedImage::useCell<CustomTransparentButtonCell>(m_previewButton);
    bar->addWidget(m_previewButton);
    // The stretch keeps Preview at the left edge and pushes the capacity, disc, quality and burn
    // controls to the right.
    bar->addStretch(1);
    m_capacityContainerView = new QWidget(m_mainDownView);
    m_capacityContainerView->setMinimumWidth(320);
    (new QVBoxLayout(m_capacityContainerView))->setContentsMargins(0, 0, 0, 0);
    m_capacityView = new CustomCapacityView(m_capacityContainerView);
    m_capacityContainerView->layout()->addWidget(m_capacityView);
    bar->addWidget(m_capacityContainerView);
    m_dvdModelPopButton = new QComboBox(m_mainDownView);
    SlicedImage::useCell<CustomTransparentPopUpButtonCell>(m_dvdModelPopButton);
    bar->addWidget(m_dvdModelPopButton);
    m_dvdQualityPopBtn = new QComboBox(m_mainDownView);
    SlicedImage::useCell<CustomTransparentPopUpButtonCell>(m_dvdQualityPopBtn);
    bar->addWidget(m_dvdQualityPopBtn);
    auto* burnBack = new BurnToDVDBackView(m_mainDownView);
    auto* burnRow = new QHBoxLayout(burnBack);
    burnRow->setContentsMargins(0, 0, 0, 0);
    m_burnButton = new QPushButton(QPushButton::tr("Burn"), burnBack);
    SlicedImage::useCell<CustomTransparentButtonCell>(m_burnButton);
    burnRow->addWidget(m_burnButton);
    bar->addWidget(burnBack);
    column->addWidget(m_mainDownView);
    m_window->setCentralWidget(central);

    m_saveWindow = new QDialog(m_window);
    m_saveWindow->setWindowModality(Qt::WindowModal);
    m_saveWindow->setWindowTitle(QDialog::tr("Saving"));
    auto* saveColumn = new QVBoxLayout(m_saveWindow);
    saveColumn->addWidget(new QLabel(QLabel::tr("Saving the project…"), m_saveWindow));
    m_saveProgress = new QProgressBar(m_saveWindow);
    // A range of 0 to 1 is the idle state. showSaveWindow() switches to 0 to 0, which Qt draws as
    // a busy indicator without a percentage.
    m_saveProgress->setRange(0, 1);
    saveColumn->addWidget(m_saveProgress);

    m_deleteItem = new QAction(QAction::tr("Delete"), m_window);
    m_deleteItem->setShortcut(QKeySequence::Delete);
    // The action name attached here is what validateMenuItem() recognises. Without it, Delete
    // would count as valid with nothing selected.
    AppDelegate::setActionOf(m_deleteItem, kDeleteAction);
    // Adding the action to the window makes its shortcut work there, whether or not a menu also
    // shows it.
    m_window->addAction(m_deleteItem);

    // The handlers capture a weak pointer. A strong one would be stored in the window's
    // connections and keep the controller alive, while the window is deleted only by the
    // controller's destructor, so neither would ever go.
    std::weak_ptr<MainWindowWidgetController> weak = weak_from_this();
    QObject::connect(m_deleteItem, &QAction::triggered, m_window, [weak] {
        auto self = weak.lock();
        // The rule is checked again when the action fires, because the shortcut can arrive while
        // the action still looks enabled. In source mode with nothing selected the key then does
        // nothing.
        if (self && self->validateMenuItem(self->m_deleteItem))
            self->deleteAction();
    });
    QObject::connect(m_previewButton, &QPushButton::clicked, m_window, [weak] {
        if (auto self = weak.lock())
            self->previewDvdButtonAction();
    });
    QObject::connect(m_burnButton, &QPushButton::clicked, m_window, [weak] {
        if (auto self = weak.lock())
            self->burnDvdButtonAction();
    });
    // The bar reports the click before it switches tabs, so a text edit ends while its own page is
    // still showing. The index isn't needed, since the focus is cleared whichever tab was hit.
    QObject::connect(m_mainTabView->tabBar(), &QTabBar::tabBarClicked, m_window, [weak](int) {
        if (auto self = weak.lock())
            self->tabViewWillSelectTabViewItem();
    });
    // Connected after both tabs are in place, so the change that Qt reports when the first tab is
    // added doesn't reach tabDidChange().
    QObject::connect(m_mainTabView, &QTabWidget::currentChanged, m_window, [weak](int index) {
        if (auto self = weak.lock())
            self->tabDidChange(index);
    });
}

// Runs once, from make(), on a window that is already built. Later steps use earlier ones: the
// burn object needs the quality controller and the burner, and the new-project step comes after
// the panes exist.
void MainWindowWidgetController::awakeFromNib()
{
    ThemeExtention::changeTitleBarTheme(m_window, new WndTitleBackView(QRect(0, 0, 20, 20)));

    m_isEditSource = true;
    flushEditSourceOrMenuIfChanged();

    m_listEditController = std::make_shared<ListEditViewController>();
    m_listEditController->awakeFromNib();
    m_listContainerView->layout()->addWidget(m_listEditController->view());

    m_clipEditController = std::make_shared<ClipEditWindowController>();
    m_clipEditController->window();
    m_videoEditController = std::make_shared<VideoEditWindowController>();
    m_videoEditController->window();

    m_menuEditController = std::make_shared<MenuEditViewController>();
    m_menuEditController->awakeFromNib();
    m_menuEditContainerView->layout()->addWidget(m_menuEditController->view());
    // Publishes this pane as the shared one; the destructor takes the registration back.
    MenuEditViewController::setShared(m_menuEditController);

    MainWindowQuality::fillDvdModelPopButton(m_dvdModelPopButton);
    m_quality = std::make_unique<MainWindowQuality>(m_dvdQualityPopBtn, m_capacityView, m_dvdModelPopButton, m_window);
    // The custom quality dialog may be absent, so it gets the themed title strip only when there
    // is one.
    if (QDialog* dialog = m_quality->customQualityWindow())
        ThemeExtention::changeTitleBarTheme(dialog, new WndTitleBackView(QRect(0, 0, 20, 20)));

    m_dvdPlay = std::make_shared<DVDPlayCtrl>();
    HelperExtention::centreOnScreen(m_dvdPlay->window());

    m_burner = std::make_shared<DVDBurn>();
    // Not kept here: it lives as long as the application and reports to this controller.
    auto notification = std::make_shared<DVDBurnNotification>();
    // The delegate is passed as a weak pointer because the notification lasts as long as the
    // application and must not keep this controller alive with it.
    notification->setDelegate(std::weak_ptr<DVDBurnNotificationDelegate>(shared_from_this()));
    if (QCoreApplication* application = QCoreApplication::instance())
        new NotificationKeeper(std::move(notification), application);

    // The burn object is given the quality controller by reference, so m_quality must not be
    // replaced while m_burn exists. The disc is passed as a callback and is fetched when asked
    // for, not fixed at this point.
    m_burn = std::make_unique<MainWindowBurn>(
        *m_quality, burnsettings::Burner::forDVDBurn(m_burner), [this] { return m_disc.getDVDObj(); }, m_window);

    m_imageEditController = std::make_shared<KZRenderEditWCtrl>(QStringLiteral("KZRenderEditWCtrl"));
    m_imageEditController->setEnumDisplayRatio(1);
    m_imageEditController->window();
    m_imageEditController->setWndSheetedWindow(m_window);

    clearDocumentChangedStatus();
    // The project the application starts with is a new one.
    if (auto delegate = AppDelegate::shared(); delegate && !delegate->isExistedProject())
        setupNewProject();

    // The height is fixed; the window sits centred in the screen's free area, x and width kept.
    QScreen* screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 0, kWindowHeight);
    const QRect frame = m_window->geometry();
    // For a free area starting at y = 25 and 1055 high, the top goes to 25 + (1055 - 720) / 2 =
    // 192, with the half pixel dropped.
    m_window->setGeometry(
        frame.x(), available.y() + (available.height() - kWindowHeight) / 2, frame.width(), kWindowHeight);
}

// Returns true for an unedited window or a close already confirmed by Don't Save. Otherwise it
// starts the prompt and refuses this close; a later close() does the real closing once the answer
// is in.
bool MainWindowWidgetController::windowShouldClose()
{
    if (m_closeConfirmed || !isDocumentEdited())
        return true;
    SavePrompt prompt;
    {
        // The hook is copied under the lock and called outside it, as the prompt may run arbitrary
        // code, including the setters.
        std::lock_guard lock(g_hooksLock);
        prompt = g_savePrompt;
    }
    if (!prompt)
        prompt = standardSavePrompt;
    std::weak_ptr<MainWindowWidgetController> weak = weak_from_this();
    // The answer may come at once; its action still runs on a later turn, outside this close.
    prompt(m_window, [weak](SaveAnswer answer) {
        pf::MainThread::post([weak, answer] {
            auto self = weak.lock();
            if (!self)
                return;
            switch (answer) {
            case SaveAnswerSave:
                // The delegate does both the saving and the closing, so this branch must not close
                // the window itself.
                if (auto delegate = AppDelegate::shared())
                    delegate->performAction(QStringLiteral("saveProjectAndCloseWindow"));
                break;
            case SaveAnswerDontSave:
                // The flag must be set before close(), which enters windowShouldClose() again at
                // once; with the edited mark still set, it would otherwise prompt a second time.
                self->m_closeConfirmed = true;
                // If the close is refused after all, the confirmation is withdrawn, so the next
                // attempt asks again instead of dropping the edits silently.
                if (self->m_window && !self->m_window->close())
                    self->m_closeConfirmed = false;
                break;
            case SaveAnswerCancel:
                break;
            }
        });
    });
    return false;
}

void MainWindowWidgetController::windowWillClose()
{
    // The confirmation holds for one close only; if the window is shown again and edited, the
    // prompt comes back.
    m_closeConfirmed = false;
    std::function<void()> terminate;
    {
        std::lock_guard lock(g_hooksLock);
        terminate = g_terminate;
    }
    if (terminate)
        terminate();
    else
        QCoreApplication::quit();
}

// An index outside the bar, such as -1, gives an empty string, which matches neither tab
// identifier.
QString MainWindowWidgetController::identifierOfTab(int index) const
{
    return m_mainTabView ? m_mainTabView->tabBar()->tabData(index).toString() : QString();
}

int MainWindowWidgetController::indexOfTab(const QString& identifier) const
{
    for (int i = 0; m_mainTabView && i < m_mainTabView->count(); ++i) {
        if (identifierOfTab(i) == identifier)
            return i;
    }
    return -1;
}

// Set the mode first, then call this. In menu mode the list pane is told of the change before the
// tab switches, and also when the menu tab is already in front.
void MainWindowWidgetController::flushEditSourceOrMenuIfChanged()
{
    if (!m_isEditSource && m_listEditController)
        m_listEditController->listSourceHasChanged();
    const int index = indexOfTab(m_isEditSource ? kSourceTab : kMenuTab);
    if (index >= 0 && m_mainTabView->currentIndex() != index) {
        tabViewWillSelectTabViewItem();
        // This triggers tabDidChange(), which finds the mode already matching the tab and stops.
        // Setting the tab before the mode would flip the mode instead.
        m_mainTabView->setCurrentIndex(index);
    }
}

void MainWindowWidgetController::editModeChangedAction()
{
    m_isEditSource = !m_isEditSource;
    flushEditSourceOrMenuIfChanged();
}

void MainWindowWidgetController::tabDidChange(int index)
{
    // A tab chosen on the bar (or from the keyboard) changes the mode the way the mode
    // switch does, so the menu model is never shown unsynchronised.
    const bool sourceShown = identifierOfTab(index) == kSourceTab;
    // When the user picks Menu in source mode, sourceShown is false and m_isEditSource true, so
    // the mode flips and the list pane synchronises; the tab is already current, so it isn't set
    // again. After a switch made in code the two values agree and nothing happens.
    if (sourceShown != m_isEditSource)
        editModeChangedAction();
}

void MainWindowWidgetController::tabViewWillSelectTabViewItem()
{
    if (!m_window)
        return;
    // Taking the focus away makes an editor finish its entry, as a line edit does when it loses
    // focus.
    if (QWidget* focus = m_window->focusWidget())
        focus->clearFocus();
}

void MainWindowWidgetController::initDvdResource()
{
    m_disc.flushDVDResourceBeforeEdit();
    if (m_menuEditController)
        m_menuEditController->flushDVDPageEditWhenOpen();
}

void MainWindowWidgetController::b_updateDVDMenuMenuRender()
{
    m_disc.b_updateDVDMenuMenuRender();
}

void MainWindowWidgetController::changeCapacityValue()
{
    if (m_quality)
        m_quality->changeCapacityValue();
}

void MainWindowWidgetController::updateDVDQualityPopBtnWhenOpenProject()
{
    if (m_quality)
        m_quality->setDvdQualityMenu();
}

void MainWindowWidgetController::setupNewProject()
{
    auto delegate = AppDelegate::shared();
    if (auto dvd = delegate ? delegate->dvd() : nullptr)
        MainWindowBurn::chooseTVStandardForNewProject(*dvd);
}

// The mode alone picks the target, not the keyboard focus.
void MainWindowWidgetController::deleteAction()
{
    if (m_isEditSource) {
        if (m_listEditController)
            m_listEditController->deleteSelectedData();
    } else if (m_menuEditController) {
        m_menuEditController->deleteCurrentTextItem();
    }
}

// Only Delete in source mode is restricted, where a selected type of 0 means no selection. Other
// items, a null item and Delete in menu mode are reported as valid.
bool MainWindowWidgetController::validateMenuItem(const QAction* item) const
{
    if (item && AppDelegate::actionOf(item) == kDeleteAction && m_isEditSource)
        return m_listEditController && m_listEditController->selectedType() != 0;
    return true;
}

void MainWindowWidgetController::openNewProjectInFirstResponder()
{
    // This and the next three commands pass an action name to the delegate. The strings are
    // matched at run time, so a misspelt one isn't caught by the compiler. Without a delegate the
    // command is dropped.
    if (auto delegate = AppDelegate::shared())
        delegate->performAction(QStringLiteral("openNewProjectAction:"));
}

void MainWindowWidgetController::openExistProjectInFirstResponder()
{
    if (auto delegate = AppDelegate::shared())
        delegate->performAction(QStringLiteral("openExistProjectAction:"));
}

void MainWindowWidgetController::saveProjectInFirstResponder()
{
    if (auto delegate = AppDelegate::shared())
        delegate->performAction(QStringLiteral("saveProjectAction:"));
}

void MainWindowWidgetController::saveAsNewProjectInFirstResponder()
{
    if (auto delegate = AppDelegate::shared())
        delegate->performAction(QStringLiteral("saveAsNewProjectAction:"));
}

void MainWindowWidgetController::setDocumentEdited(bool edited)
{
    // The task holds a QPointer rather than the controller, so it can be run from another thread's
    // request and still notice that the window has gone.
    QPointer<Window> window = m_window;
    pf::MainThread::perform(
        [window, edited] {
            if (window)
                window->setEdited(edited);
        },
        true);
}

bool MainWindowWidgetController::isDocumentEdited() const
{
    // The window's own modified attribute is the single record of unsaved changes; there is no
    // second flag to keep in step. Without a window the answer is false.
    return m_window && m_window->isWindowModified();
}

void MainWindowWidgetController::clearDocumentChangedStatus()
{
    setDocumentEdited(false);
}

void MainWindowWidgetController::showSaveWindow()
{
    if (!m_saveWindow)
        return;
    m_saveProgress->setRange(0, 0);
    // open() returns at once instead of running its own event loop, so the caller can go on to
    // save while the sheet is up.
    m_saveWindow->open();
}

void MainWindowWidgetController::closeSaveWindow()
{
    if (!m_saveWindow)
        return;
    m_saveProgress->setRange(0, 1);
    // The sheet is hidden, not destroyed, because the same dialog serves the next save.
    m_saveWindow->hide();
}

void MainWindowWidgetController::showSaveWindowInMainThread()
{
    // The weak pointer lets the request outlive the controller: if it has gone by the time the
    // main thread runs the task, nothing is shown.
    std::weak_ptr<MainWindowWidgetController> weak = weak_from_this();
    pf::MainThread::perform(
        [weak] {
            if (auto self = weak.lock())
                self->showSaveWindow();
        },
        true);
}

void MainWindowWidgetController::closeSaveWindowInMainThread()
{
    std::weak_ptr<MainWindowWidgetController> weak = weak_from_this();
    pf::MainThread::perform(
        [weak] {
            if (auto self = weak.lock())
                self->closeSaveWindow();
        },
        true);
}

void MainWindowWidgetController::previewDvdButtonAction()
{
    if (!m_dvdPlay)
        return;
    m_window->lower();
    auto dvd = m_disc.getDVDObj();
    // The player is told which window it belongs to before playback starts.
    m_dvdPlay->setModalWindow(m_window);
    m_dvdPlay->playDVD(dvd);
}

void MainWindowWidgetController::closePreviewWindow()
{
    if (!m_dvdPlay)
        return;
    if (QWidget* preview = m_dvdPlay->window(); preview && preview->isVisible())
        preview->close();
}

// Returning to source mode comes first, so the menu tab is no longer in front when its current
// menu is set to null and the list is emptied. As the mode is already source, the flush skips the
// list's synchronisation for the project being left.
void MainWindowWidgetController::resetWindowWhenOpenNewProject()
{
    closePreviewWindow();
    m_isEditSource = true;
    flushEditSourceOrMenuIfChanged();
    if (m_menuEditController)
        m_menuEditController->setCurrentMenu(nullptr);
    if (m_listEditController) {
        if (auto* table = m_listEditController->listTableView())
            table->removeAllWhenCloseProject();
    }
}

void MainWindowWidgetController::addMenuPageToArray()
{
    if (m_listEditController)
        m_listEditController->addMenuPageToArray();
}

void MainWindowWidgetController::reloadProjectView()
{
    if (m_listEditController) {
        if (auto* table = m_listEditController->listTableView())
            table->reloadView();
    }
    // The quality menu is set for the opened project before the capacity is worked out, so the bar
    // isn't left showing the previous choice.
    updateDVDQualityPopBtnWhenOpenProject();
    changeCapacityValue();
}

void MainWindowWidgetController::burnDvdButtonAction()
{
    if (m_burn)
        m_burn->burnDvdButtonAction();
}

void MainWindowWidgetController::deviceStatusDidChanged()
{
    // The notification gets its delegate before m_burn is created, so a device event arriving in
    // between is ignored here, as it is in devicesDidChanged().
    if (m_burn)
        m_burn->deviceStatusDidChanged();
}

void MainWindowWidgetController::devicesDidChanged()
{
    if (m_burn)
        m_burn->devicesDidChanged();
}
