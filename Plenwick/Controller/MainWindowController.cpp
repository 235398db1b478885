/*
 * Gives the application a main window controller whose optional parts answer nothing, so the shell
 * can call any of them before a fuller controller is installed. make() runs the factory held in a
 * mutex-guarded global, or falls back to a controller owning a bare QMainWindow. A subclass
 * overrides the hooks it supports; showWindow() works for any of them through the virtual
 * window().
 */
#include "Controller/MainWindowController.h"

#include <QCoreApplication>
#include <QMainWindow>

#include <mutex>

namespace {

std::mutex g_lock;
MainWindowController::Factory g_factory;

// The window the application shows until the full main window is built.
class PlainMainWindowController final : public MainWindowController {
public:
    PlainMainWindowController()
        : m_window(std::make_unique<QMainWindow>())
    {
        m_window->setWindowTitle(QCoreApplication::applicationName());
        m_window->resize(1100, 720);
    }

    QWidget* window() const override { return m_window.get(); }

private:
    std::unique_ptr<QMainWindow> m_window;
};

} // namespace

MainWindowController::~MainWindowController() = default;

void MainWindowController::showWindow()
{
    // Fetched once; a controller without a window makes the call do nothing.
    QWidget* shown = window();
    if (!shown)
        return;
    // show() alone keeps the minimized state, so the window is restored first.
    if (shown->isMinimized())
        shown->showNormal();
    shown->show();
    // raise() changes the stacking order and activateWindow() asks for keyboard focus; neither
    // does the other's work.
    shown->raise();
    shown->activateWindow();
}

std::shared_ptr<ListEditViewController> MainWindowController::listEditController() const
{
    return nullptr;
}

std::shared_ptr<ClipEditWindowController> MainWindowController::clipEditController() const
{
    return nullptr;
}

std::shared_ptr<VideoEditWindowController> MainWindowController::videoEditController() const
{
    return nullptr;
}

std::shared_ptr<MenuEditViewController> MainWindowController::menuEditController() const
{
    return nullptr;
}

std::shared_ptr<KZRenderEditWCtrl> MainWindowController::imageEditController() const
{
    return nullptr;
}

void MainWindowController::initDvdResource() { }
void MainWindowController::changeCapacityValue() { }
void MainWindowController::b_updateDVDMenuMenuRender() { }
void MainWindowController::editModeChangedAction() { }
bool MainWindowController::isEditSource() const
{
    // Matches the empty setIsEditSource(): without an override the mode stays source.
    return true;
}

void MainWindowController::setDocumentEdited(bool) { }
bool MainWindowController::isDocumentEdited() const
{
    return false;
}
void MainWindowController::clearDocumentChangedStatus() { }
void MainWindowController::updateDVDQualityPopBtnWhenOpenProject() { }
void MainWindowController::setupNewProject() { }
void MainWindowController::flushEditSourceOrMenuIfChanged() { }
void MainWindowController::setIsEditSource(bool) { }
void MainWindowController::showSaveWindow() { }
void MainWindowController::closeSaveWindow() { }
void MainWindowController::showSaveWindowInMainThread() { }
void MainWindowController::closeSaveWindowInMainThread() { }
void MainWindowController::closePreviewWindow() { }
void MainWindowController::resetWindowWhenOpenNewProject() { }
void MainWindowController::addMenuPageToArray() { }
void MainWindowController::reloadProjectView() { }

std::shared_ptr<MainWindowController> MainWindowController::make()
{
    Factory factory;
    {
        // Only the copy is made under the lock. The factory runs after its release, so it may
        // itself call make() or setFactory() without deadlocking on the non-recursive mutex.
        std::lock_guard lock(g_lock);
        factory = g_factory;
    }
    // Calling an empty std::function would throw. A null controller from an installed factory is
    // passed on as it is.
    if (factory)
        return factory();
    return std::make_shared<PlainMainWindowController>();
}

void MainWindowController::setFactory(Factory factory)
{
    std::lock_guard lock(g_lock);
    g_factory = std::move(factory);
}
