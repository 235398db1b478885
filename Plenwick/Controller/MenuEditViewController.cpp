#include "Controller/MenuEditViewController.h"

#include "Core/MainThread.h"

#include <mutex>

namespace {

std::mutex g_lock;
std::weak_ptr<MenuEditViewController> g_shared;

} // namespace

MenuEditViewController::~MenuEditViewController() = default;

std::shared_ptr<BackgroundMusicWindowController> MenuEditViewController::bgMusicController() const
{
    return nullptr;
}

std::shared_ptr<BackgroundPictureWindowController> MenuEditViewController::bgPictureController() const
{
    return nullptr;
}

std::shared_ptr<PlayModeWindowController> MenuEditViewController::playModeController() const
{
    return nullptr;
}

std::shared_ptr<TitleTextEditWindowController> MenuEditViewController::titleTextEditController() const
{
    return nullptr;
}

std::shared_ptr<ButtonEditWindowController> MenuEditViewController::buttonEditController() const
{
    return nullptr;
}

std::shared_ptr<MenuEditViewController> MenuEditViewController::shared()
{
    std::lock_guard lock(g_lock);
    return g_shared.lock();
}

void MenuEditViewController::setShared(const std::shared_ptr<MenuEditViewController>& controller)
{
    std::lock_guard lock(g_lock);
    g_shared = controller;
}

std::shared_ptr<DVDPage> MenuEditViewController::editorCurrentMenu()
{
    auto controller = shared();
    return controller ? controller->currentMenu() : nullptr;
}

void MenuEditViewController::redrawEditorCanvas()
{
    if (pf::MainThread::isMainThread()) {
        if (auto controller = shared())
            controller->displayCanvasView();
        return;
    }
    if (!shared())
        return;
    pf::MainThread::post([] {
        if (auto controller = shared())
            controller->displayCanvasView();
    });
}
