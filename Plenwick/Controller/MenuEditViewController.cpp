#include "Controller/MenuEditViewController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "Controller/ButtonEditWindowController.h"
#include "Controller/MainWindowController.h"
#include "Controller/PlayModeWindowController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "ControllerFunction.h"
#include "Core/MainThread.h"

#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <mutex>

namespace {

std::mutex g_lock;
std::weak_ptr<MenuEditViewController> g_shared;

} // namespace

MenuEditViewController::MenuEditViewController() = default;

MenuEditViewController::~MenuEditViewController()
{
    delete m_view.data();
}

QWidget* MenuEditViewController::view()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("menuEditView"));
        auto* layout = new QVBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
        m_canvas = new QLabel(m_view);
        m_canvas->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_canvas, 1);
    }
    return m_view;
}

void MenuEditViewController::awakeFromNib()
{
    view();
    m_bgMusicController = std::make_shared<BackgroundMusicWindowController>();
    m_bgPictureController = std::make_shared<BackgroundPictureWindowController>();
    m_playModeController = std::make_shared<PlayModeWindowController>();
    m_titleTextEditController = std::make_shared<TitleTextEditWindowController>();
    m_buttonEditController = std::make_shared<ButtonEditWindowController>();
}

std::shared_ptr<DVDPage> MenuEditViewController::currentMenu() const
{
    return m_currentMenu;
}

void MenuEditViewController::setCurrentMenu(const std::shared_ptr<DVDPage>& page)
{
    m_currentMenu = page;
    m_selectedItems.clear();
    displayCanvasView();
}

void MenuEditViewController::displayCanvasView()
{
    if (!m_canvas)
        return;
    if (!m_currentMenu) {
        m_canvas->clear();
        return;
    }
    m_canvas->setText(QLabel::tr("%n item(s)", nullptr, int(m_currentMenu->itemArray().size())));
}

void MenuEditViewController::flushDVDPageEditWhenOpen()
{
    auto delegate = ControllerFunction::appDelegate();
    auto disc = delegate ? delegate->dvd() : nullptr;
    if (!disc) {
        setCurrentMenu(nullptr);
        return;
    }
    const auto roots = disc->noSubMenuArray();
    setCurrentMenu(disc->useNoMenu() || roots.empty() ? nullptr : roots.front());
}

void MenuEditViewController::deleteCurrentTextItem()
{
    const ItemList selected = selectedItems();
    if (!m_currentMenu || selected.empty())
        return;
    const bool allTexts
        = std::all_of(selected.begin(), selected.end(), [](const auto& item) { return item->isTextItem(); });
    if (!allTexts) {
        auto* alert = new QMessageBox(QMessageBox::Warning, QString(),
            QMessageBox::tr("Only text items can be deleted from a menu page."), QMessageBox::Ok,
            m_view ? m_view->window() : nullptr);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->setWindowModality(Qt::WindowModal);
        alert->open();
        return;
    }
    auto items = m_currentMenu->itemArray();
    std::erase_if(
        items, [&](const auto& item) { return std::find(selected.begin(), selected.end(), item) != selected.end(); });
    m_currentMenu->setItemArray(items);
    m_selectedItems.clear();
    displayCanvasView();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

MenuEditViewController::ItemList MenuEditViewController::selectedItems() const
{
    ItemList items;
    for (const auto& weak : m_selectedItems) {
        if (auto item = weak.lock())
            items.push_back(item);
    }
    return items;
}

void MenuEditViewController::setSelectedItems(ItemList items)
{
    m_selectedItems.assign(items.begin(), items.end());
}

std::shared_ptr<BackgroundMusicWindowController> MenuEditViewController::bgMusicController() const
{
    return m_bgMusicController;
}

std::shared_ptr<BackgroundPictureWindowController> MenuEditViewController::bgPictureController() const
{
    return m_bgPictureController;
}

std::shared_ptr<PlayModeWindowController> MenuEditViewController::playModeController() const
{
    return m_playModeController;
}

std::shared_ptr<TitleTextEditWindowController> MenuEditViewController::titleTextEditController() const
{
    return m_titleTextEditController;
}

std::shared_ptr<ButtonEditWindowController> MenuEditViewController::buttonEditController() const
{
    return m_buttonEditController;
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
