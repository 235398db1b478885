#include "View/ListEditView/ListTableView.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "Controller/ListEditViewController.h"

ListTableView::ListTableView(std::weak_ptr<ListEditViewController> controller, QWidget* parent)
    : QListWidget(parent)
    , m_controller(std::move(controller))
{
    setObjectName(QStringLiteral("listTableView"));
}

ListTableView::~ListTableView() = default;

void ListTableView::reloadView()
{
    clear();
    auto delegate = AppDelegate::shared();
    auto data = delegate ? delegate->dateResource() : nullptr;
    if (data) {
        int pageNumber = 0;
        for (const auto& page : data->dvdPageArray()) {
            if (!page)
                continue;
            addItem(tr("Menu %1").arg(++pageNumber));
            int titleNumber = 0;
            for (const auto& title : page->titleDataArray()) {
                if (!title)
                    continue;
                addItem(QStringLiteral("    ") + tr("Title %1").arg(++titleNumber));
                for (const auto& media : title->mediaDataArray()) {
                    if (media)
                        addItem(QStringLiteral("        ") + tr("Clip"));
                }
            }
        }
    }
    if (auto controller = m_controller.lock())
        controller->listSourceHasChanged();
}

void ListTableView::removeAllWhenCloseProject()
{
    auto delegate = AppDelegate::shared();
    auto data = delegate ? delegate->dateResource() : nullptr;
    if (data) {
        for (const auto& page : data->dvdPageArray())
            delegate->removeDvdPageFromArray(page);
    }
    if (auto controller = m_controller.lock())
        controller->setCurrentDVDPage(nullptr);
    reloadView();
}
