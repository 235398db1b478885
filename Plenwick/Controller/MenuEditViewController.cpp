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
#include "View/MenuEditView/MenuCanvasBgView.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include <QMessageBox>
#include <QPushButton>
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
        m_canvasBackground = new MenuCanvasBgView(m_view);
        auto* panelLayout = new QVBoxLayout(m_canvasBackground);
        panelLayout->setContentsMargins(0, 0, 0, 0);
        m_canvas = new MenuEditCanvasView(m_canvasBackground);
        panelLayout->addWidget(m_canvas);
        layout->addWidget(m_canvasBackground, 1);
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
    flushCanvasViewWhenWindowFrameChanged();
    clearShapeViewSelection();
}

void MenuEditViewController::updateMenuPage(const std::shared_ptr<DVDPage>& page)
{
    if (!page)
        return;
    m_currentMenu = page;
    if (auto delegate = ControllerFunction::appDelegate())
        delegate->b_initMenuDrawerInDvd();
    flushCanvasViewWhenWindowFrameChanged();
    clearShapeViewSelection();
}

void MenuEditViewController::displayCanvasView()
{
    if (m_canvas)
        m_canvas->update();
}

MenuEditCanvasView* MenuEditViewController::canvasView()
{
    view();
    return m_canvas;
}

MenuEditShapeView* MenuEditViewController::shapeView()
{
    view();
    return m_canvas ? m_canvas->shapeView() : nullptr;
}

MenuCanvasBgView* MenuEditViewController::canvasBackgroundView()
{
    view();
    return m_canvasBackground;
}

QRectF MenuEditViewController::menuCanvasRect() const
{
    auto delegate = ControllerFunction::appDelegate();
    auto disc = delegate ? delegate->dvd() : nullptr;
    if (!disc)
        return QRectF();
    return QRectF(0, 0, disc->aspectType() == 0 ? 640 : 854, 480);
}

MenuEditViewController::ItemList MenuEditViewController::textItemArray() const
{
    ItemList texts;
    if (!m_currentMenu)
        return texts;
    for (const auto& item : m_currentMenu->itemArray()) {
        if (!item || item->type() != DVDPageItem::StaticText)
            continue;
        if (auto text = item->textSource())
            text->setMedia(item);
        texts.push_back(item);
    }
    return texts;
}

MenuEditViewController::ItemList MenuEditViewController::pageItemArray() const
{
    ItemList others;
    if (!m_currentMenu)
        return others;
    for (const auto& item : m_currentMenu->itemArray()) {
        if (!item || item->type() == DVDPageItem::StaticText)
            continue;
        if (item->type() == DVDPageItem::TextTitle) {
            if (auto text = item->textSource())
                text->setMedia(item);
        }
        others.push_back(item);
    }
    return others;
}

MenuEditViewController::ItemList MenuEditViewController::sourceArray() const
{
    ItemList items = textItemArray();
    const ItemList others = pageItemArray();
    items.insert(items.end(), others.begin(), others.end());
    return items;
}

MenuEditViewController::ItemList MenuEditViewController::sourceArrayForDraw() const
{
    ItemList items = pageItemArray();
    const ItemList texts = textItemArray();
    items.insert(items.end(), texts.begin(), texts.end());
    return items;
}

std::shared_ptr<DVDPageItem> MenuEditViewController::currentItem() const
{
    return m_currentItem;
}

void MenuEditViewController::updateCurrentItem(const std::shared_ptr<DVDPageItem>& item)
{
    m_currentItem = item;
    displayCanvasView();
}

void MenuEditViewController::shapeViewSelectionUpdate()
{
    const ItemList selected = selectedItems();
    updateCurrentItem(selected.size() == 1 ? selected.front() : nullptr);
}

void MenuEditViewController::clearShapeViewSelection()
{
    if (m_canvas)
        m_canvas->shapeView()->setSelectedItemArray({});
    displayCanvasView();
    shapeViewSelectionUpdate();
}

bool MenuEditViewController::hasSelectedOneItem() const
{
    return m_canvas && m_canvas->shapeView()->isSelectedOne();
}

bool MenuEditViewController::hasSelectAndSelectedAllPageItemText() const
{
    const ItemList selected = selectedItems();
    return !selected.empty() && std::all_of(selected.begin(), selected.end(), [](const auto& item) {
        return item->type() == DVDPageItem::StaticText;
    });
}

bool MenuEditViewController::p_hasSelectAndSelectedContainPlayButton() const
{
    const ItemList selected = selectedItems();
    return std::any_of(
        selected.begin(), selected.end(), [](const auto& item) { return item->type() == DVDPageItem::PlayButton; });
}

bool MenuEditViewController::p_hasSelectAndSelectedContainOtherButtonNoPlay() const
{
    const ItemList selected = selectedItems();
    return std::any_of(selected.begin(), selected.end(), [](const auto& item) {
        return item->type() == DVDPageItem::PreviousButton || item->type() == DVDPageItem::NextButton;
    });
}

void MenuEditViewController::b_showAlertMenuEditCanNotDeleteOrDragIn()
{
    QString message;
    QString go;
    bool toPlaySetting = false;
    if (p_hasSelectAndSelectedContainPlayButton()) {
        message = QStringLiteral("You need click \"Play Setting\" button to add/remove play button .");
        go = QStringLiteral("Goto Play Setting");
        toPlaySetting = true;
    } else if (p_hasSelectAndSelectedContainOtherButtonNoPlay()) {
        return;
    } else {
        message = QStringLiteral("You need go to \"Video List\" then add or delete DVD video?");
        go = QStringLiteral("Goto Video List");
    }
    auto* alert = new QMessageBox(m_view ? m_view->window() : nullptr);
    alert->setIcon(QMessageBox::Warning);
    alert->setText(message);
    QPushButton* lead = alert->addButton(go, QMessageBox::AcceptRole);
    alert->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    alert->setDefaultButton(lead);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    // Window-modal rather than a nested loop, so a drop or a Delete returns first.
    QObject::connect(alert, &QMessageBox::finished, alert, [alert, lead, toPlaySetting] {
        if (alert->clickedButton() != lead)
            return;
        auto controller = ControllerFunction::menuEditController();
        if (!controller)
            return;
        if (toPlaySetting)
            controller->showPlayModeWindowAction();
        else
            controller->editModeChangedAction();
    });
    alert->open();
}

void MenuEditViewController::flushCanvasViewWhenWindowFrameChanged()
{
    if (m_canvas)
        m_canvas->updateViewBoundsWhenMenuPageChanged();
}

void MenuEditViewController::showPlayModeWindowAction() { }

void MenuEditViewController::editModeChangedAction()
{
    if (auto main = ControllerFunction::mainController())
        main->editModeChangedAction();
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
    // Only static texts belong to the page alone; titles follow the video list and the
    // buttons the play setting.
    if (!hasSelectAndSelectedAllPageItemText()) {
        b_showAlertMenuEditCanNotDeleteOrDragIn();
        return;
    }
    auto items = m_currentMenu->itemArray();
    std::erase_if(
        items, [&](const auto& item) { return std::find(selected.begin(), selected.end(), item) != selected.end(); });
    m_currentMenu->setItemArray(items);
    displayCanvasView();
    clearShapeViewSelection();
    updateCurrentItem(nullptr);
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

MenuEditViewController::ItemList MenuEditViewController::selectedItems() const
{
    return m_canvas ? m_canvas->shapeView()->selectedItemArray() : ItemList();
}

void MenuEditViewController::setSelectedItems(ItemList items)
{
    if (MenuEditShapeView* overlay = shapeView())
        overlay->setSelectedItemArray(std::move(items));
    shapeViewSelectionUpdate();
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
