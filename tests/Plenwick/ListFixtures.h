// Fixtures of the list-pane tests: the real main window shown offscreen with its list pane,
// and list entries built by hand (clips named after a source no file is behind, groups,
// titles, pages).
#pragma once

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowWidgetController.h"
#include "Core/MainThread.h"
#include "View/ListEditView/ListTableView.h"

#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QPushButton>
#include <QSize>
#include <QTest>

#include <chrono>

namespace listfixtures {

// A clip whose source file is called `sourceName`; no file is behind it. The project holds the
// source, as it holds every imported one.
inline std::shared_ptr<MediaData> mediaNamed(const QString& sourceName, bool photos = false)
{
    auto source = std::make_shared<DVDFileSource>();
    source->setName(sourceName);
    auto section = std::make_shared<SectionDataResource>();
    section->setFileSource(source);
    auto item = std::make_shared<MediaSectionItem>();
    item->setSuperResource(section);
    section->appendMediaSectionItem(item);
    AppDelegate::shared()->addSectionDataResourceToArray(section);
    auto media = std::make_shared<MediaData>();
    media->setSectionItem(item);
    item->setAssociatedMedia(media);
    media->setIsImageData(photos);
    return media;
}

inline std::shared_ptr<MediaData> groupOf(const std::vector<std::shared_ptr<MediaData>>& chapters)
{
    auto group = std::make_shared<MediaData>();
    group->setHasSubMedia(true);
    for (const auto& chapter : chapters)
        chapter->setIsSubMedia(true);
    group->setSubMediaArray(chapters);
    return group;
}

inline std::shared_ptr<DVDTitleData> titleOf(const std::vector<std::shared_ptr<MediaData>>& medias)
{
    auto title = std::make_shared<DVDTitleData>();
    for (const auto& media : medias)
        media->setSuperTitleData(title);
    title->setMediaDataArray(medias);
    return title;
}

inline std::shared_ptr<DVDPageData> pageOf(const std::vector<std::shared_ptr<DVDTitleData>>& titles)
{
    auto page = std::make_shared<DVDPageData>();
    for (const auto& title : titles)
        title->setSuperPage(page);
    page->setTitleDataArray(titles);
    return page;
}

// The real main window, shown offscreen at `size`, with its list pane.
class ListWindowTest : public modelfixtures::ProjectModelTest {
protected:
    void showWindow(QSize size = QSize(1100, 720))
    {
        MainWindowWidgetController::setTerminateHandler([] {});
        m_controller = MainWindowWidgetController::make();
        m_delegate->setMainController(m_controller);
        m_list = m_controller->listEditController();
        ASSERT_TRUE(m_list);
        m_table = m_list->listTableView();
        m_controller->window()->resize(size);
        m_controller->window()->show();
        ASSERT_TRUE(testsupport::processEventsUntil([this] { return m_table->isVisible(); }));
    }

    void TearDown() override
    {
        m_delegate->setMainController(nullptr);
        m_list.reset();
        m_controller.reset();
        MainWindowWidgetController::setTerminateHandler(nullptr);
        modelfixtures::ProjectModelTest::TearDown();
    }

    // The project shows these pages, freshly reloaded.
    void show(const std::vector<std::shared_ptr<DVDPageData>>& pages)
    {
        m_delegate->dateResource()->setDvdPageArray(pages);
        m_list->setCurrentDVDPage(nullptr);
        m_list->reloadListTableView();
        pf::MainThread::processEvents();
    }

    // Clicks the list's button ("addVideoButton", "addPictureButton"), whose open panel the
    // test has set to choose its files, and waits until the import sheet has come and gone.
    void importThroughButton(const char* button)
    {
        auto* pushButton = m_list->view()->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(pushButton);
        bool sheetSeen = false;
        QTest::mouseClick(pushButton, Qt::LeftButton);
        ASSERT_TRUE(testsupport::processEventsUntil(
            [&] {
                if (m_list->importWindow()->isVisible())
                    sheetSeen = true;
                return sheetSeen && !m_list->importWindow()->isVisible();
            },
            std::chrono::seconds(60)))
            << "the import sheet came and went";
        pf::MainThread::processEvents();
    }

    std::shared_ptr<MainWindowWidgetController> m_controller;
    std::shared_ptr<ListEditViewController> m_list;
    ListTableView* m_table = nullptr;
};

} // namespace listfixtures
