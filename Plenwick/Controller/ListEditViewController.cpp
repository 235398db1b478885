#include "Controller/ListEditViewController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "View/ListEditView/ListTableView.h"

#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

ListEditViewController::ListEditViewController() = default;

ListEditViewController::~ListEditViewController()
{
    delete m_view.data();
}

QWidget* ListEditViewController::view()
{
    if (!m_view) {
        m_view = new QWidget;
        m_view->setObjectName(QStringLiteral("listEditView"));
        auto* layout = new QVBoxLayout(m_view);
        layout->setContentsMargins(0, 0, 0, 0);
        m_listTableView = new ListTableView(weak_from_this(), m_view);
        layout->addWidget(m_listTableView);
    }
    return m_view;
}

ListTableView* ListEditViewController::listTableView()
{
    view();
    return m_listTableView;
}

void ListEditViewController::awakeFromNib()
{
    view();
    setSelection(SelectedNone, nullptr);
    auto delegate = ControllerFunction::appDelegate();
    auto data = delegate ? delegate->dateResource() : nullptr;
    if (data && data->dvdPageArray().empty())
        addMenuPageAction();
}

void ListEditViewController::addMenuPageToArray()
{
    auto delegate = ControllerFunction::appDelegate();
    if (!delegate)
        return;
    auto page = std::make_shared<DVDPageData>();
    delegate->addDvdPageToArray(page);
    setCurrentDVDPage(page);
    delegate->b_initMenuDrawerInDvd();
}

void ListEditViewController::listSourceHasChanged()
{
    auto main = ControllerFunction::mainController();
    if (main) {
        main->initDvdResource();
        main->changeCapacityValue();
    }
    if (!currentDVDPage()) {
        auto delegate = ControllerFunction::appDelegate();
        auto data = delegate ? delegate->dateResource() : nullptr;
        if (data && !data->dvdPageArray().empty())
            setCurrentDVDPage(data->dvdPageArray().back());
    }
    if (main)
        main->setDocumentEdited(true);
}

void ListEditViewController::deleteSelectedData()
{
    auto object = selectedObject();
    switch (m_selectedType) {
    case SelectedMedia:
        if (auto media = std::dynamic_pointer_cast<MediaData>(object)) {
            if (auto title = media->superTitleData()) {
                auto clips = title->mediaDataArray();
                std::erase(clips, media);
                title->setMediaDataArray(clips);
            }
        }
        break;
    case SelectedTitle:
        if (auto title = std::dynamic_pointer_cast<DVDTitleData>(object)) {
            if (auto page = title->superPage()) {
                auto titles = page->titleDataArray();
                std::erase(titles, title);
                page->setTitleDataArray(titles);
            }
        }
        break;
    case SelectedPage:
        if (auto page = std::dynamic_pointer_cast<DVDPageData>(object)) {
            if (auto delegate = ControllerFunction::appDelegate())
                delegate->removeDvdPageFromArray(page);
            if (currentDVDPage() == page)
                setCurrentDVDPage(nullptr);
        }
        break;
    default:
        break;
    }
    setSelection(SelectedNone, nullptr);
    if (auto* table = listTableView())
        table->reloadView();
}

void ListEditViewController::setSelection(int64_t type, const std::shared_ptr<pf::Object>& object)
{
    m_selectedType = object ? type : SelectedNone;
    m_selectedObject = object;
}
