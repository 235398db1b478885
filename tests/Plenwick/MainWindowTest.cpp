// The main window built for real and shown offscreen: its construction and look, the two
// modes with the menu model resynchronised on entering the menu mode, the Delete command in
// each mode, the edited mark set from a worker thread, and closing with and without changes.
#include "Controller/MainWindowWidgetController.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppTheme/ThemeExtention.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowBurn.h"
#include "Controller/MainWindowQuality.h"
#include "Controller/MenuEditViewController.h"
#include "Core/MainThread.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "View/CustomCapacityView.h"
#include "View/MainDownView.h"
#include "View/MenuBackgroundBottomView.h"

#include "BurnSheetDoubles.h"
#include "ProjectModelFixtures.h"
#include "ScriptedProjectDialogs.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <atomic>
#include <thread>

using namespace modelfixtures;

namespace {

// The value a grey component is drawn with.
int greyLevel(double white)
{
    return qRound(white * 255);
}

bool isGrey(QRgb pixel, int level, int tolerance = 1)
{
    return std::abs(qRed(pixel) - level) <= tolerance && std::abs(qGreen(pixel) - level) <= tolerance
        && std::abs(qBlue(pixel) - level) <= tolerance;
}

QString greyText(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}

class MainWindow : public ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        MainWindowWidgetController::setTerminateHandler([this] { ++m_terminated; });
        m_controller = MainWindowWidgetController::make();
        m_delegate->setMainController(m_controller);
    }

    void TearDown() override
    {
        for (QMessageBox* alert : m_controller->window()->findChildren<QMessageBox*>())
            delete alert;
        m_delegate->setMainController(nullptr);
        m_controller.reset();
        MainWindowWidgetController::setTerminateHandler(nullptr);
        ProjectModelTest::TearDown();
    }

    QImage grabShown()
    {
        QWidget* window = m_controller->window();
        window->show();
        EXPECT_TRUE(testsupport::processEventsUntil([window] { return window->isVisible(); }));
        return window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    static void saveGrab(const QImage& image, const QString& name)
    {
        const QString folder = QStringLiteral(PLENWICK_BINARY_DIR "/test-output");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name));
    }

    std::shared_ptr<MainWindowWidgetController> m_controller;
    int m_terminated = 0;
};

} // namespace

TEST_F(MainWindow, IsBuiltWithItsControlsChildrenAndPlace)
{
    QTabWidget* tabs = m_controller->mainTabView();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabBar()->tabData(0).toString(), "source");
    EXPECT_EQ(tabs->tabBar()->tabData(1).toString(), "menu");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_TRUE(m_controller->isEditSource());

    QComboBox* discs = m_controller->dvdModelPopButton();
    ASSERT_EQ(discs->count(), 2);
    EXPECT_EQ(discs->itemText(0), "D5 / 4.7GB");
    EXPECT_EQ(discs->itemText(1), "D9 / 8.3GB");
    EXPECT_EQ(discs->currentIndex(), 0);
    EXPECT_EQ(m_controller->minQualityValue(), 500);
    EXPECT_EQ(m_controller->maxQualityValue(), 8000);
    EXPECT_EQ(m_controller->totalUsedSpace(), 0);

    // Every child exists for the registry, the list pane added the project's first page, and
    // the slideshow editor runs as a sheet on this window at the wide preview.
    ASSERT_TRUE(m_controller->listEditController());
    ASSERT_TRUE(m_controller->menuEditController());
    EXPECT_TRUE(m_controller->clipEditController());
    EXPECT_TRUE(m_controller->videoEditController());
    EXPECT_TRUE(m_controller->burner());
    EXPECT_TRUE(m_controller->dvdPlay());
    EXPECT_TRUE(m_controller->menuEditController()->bgMusicController());
    EXPECT_TRUE(m_controller->menuEditController()->buttonEditController());
    EXPECT_EQ(MenuEditViewController::shared(), m_controller->menuEditController());
    EXPECT_EQ(m_delegate->dateResource()->dvdPageArray().size(), 1u);
    auto editor = m_controller->imageEditController();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->enumDisplayRatio(), 1);
    EXPECT_EQ(editor->wndSheetedWindow(), m_controller->window());
    EXPECT_FALSE(m_controller->isDocumentEdited());

    QWidget* window = m_controller->window();
    const QRect available = window->screen()->availableGeometry();
    EXPECT_EQ(window->height(), 720);
    EXPECT_EQ(window->y(), available.y() + (available.height() - 720) / 2);
}

// A project opened before the window existed gets no extra page.
TEST(MainWindowOverAProject, KeepsTheProjectsPages)
{
    auto delegate = std::make_shared<AppDelegate>();
    delegate->setDvd(std::make_shared<DVDResource>());
    delegate->setDateResource(std::make_shared<DataResource>());
    delegate->dateResource()->addDvdPageToArray(std::make_shared<DVDPageData>());
    delegate->dateResource()->addDvdPageToArray(std::make_shared<DVDPageData>());
    AppDelegate::setShared(delegate);
    {
        auto controller = MainWindowWidgetController::make();
        EXPECT_EQ(delegate->dateResource()->dvdPageArray().size(), 2u);
    }
    AppDelegate::setShared(nullptr);
}

TEST_F(MainWindow, DrawsItsBarsTitleStripAndTabs)
{
    const QImage shown = grabShown();
    saveGrab(shown, QStringLiteral("main-window-source.png"));
    QWidget* window = m_controller->window();
    const int x = window->width() / 3;

    // The title strip runs across the top, darker at its top edge than at its bottom.
    const QRgb stripTop = shown.pixel(4, 1);
    const QRgb stripBottom = shown.pixel(4, ThemeExtention::kTitleBarHeight - 2);
    EXPECT_TRUE(isGrey(stripTop, greyLevel(0.2), 2)) << greyText(stripTop).toStdString();
    EXPECT_TRUE(isGrey(stripBottom, greyLevel(0.25), 2)) << greyText(stripBottom).toStdString();

    // The bottom bar: a dark row, a light row, then a gradient from 0.14 to 0.12.
    MainDownView* bar = m_controller->mainDownView();
    const int top = bar->mapTo(window, QPoint(0, 0)).y();
    struct Row {
        int y;
        double grey;
    };
    const Row rows[] = {
        { top, 0.03 },
        { top + 1, 0.16 },
        { top + 2, 0.14 },
        { top + bar->height() - 1, 0.12 },
    };
    for (const Row& row : rows) {
        const QRgb pixel = shown.pixel(x, row.y);
        EXPECT_TRUE(isGrey(pixel, greyLevel(row.grey)))
            << "row " << row.y - top << ": " << greyText(pixel).toStdString();
    }

    // The tab bar shows both tabs below the strip, with their titles drawn.
    QTabBar* tabBar = m_controller->mainTabView()->tabBar();
    for (int i = 0; i < 2; ++i) {
        const QRect tab = tabBar->tabRect(i).translated(tabBar->mapTo(window, QPoint(0, 0)));
        EXPECT_GE(tab.top(), ThemeExtention::kTitleBarHeight);
        QSet<QRgb> colours;
        for (int yy = tab.top(); yy <= tab.bottom(); ++yy) {
            for (int xx = tab.left(); xx <= tab.right(); ++xx)
                colours.insert(shown.pixel(xx, yy));
        }
        EXPECT_GT(colours.size(), 2) << "tab " << i;
    }

    // In menu mode the menu pane's bottom bar shows its dark top row.
    m_controller->editModeChangedAction();
    const QImage menu = grabShown();
    saveGrab(menu, QStringLiteral("main-window-menu.png"));
    MenuBackgroundBottomView* menuBar = m_controller->menuBottomView();
    ASSERT_TRUE(menuBar->isVisible());
    const int menuTop = menuBar->mapTo(window, QPoint(0, 0)).y();
    EXPECT_TRUE(isGrey(menu.pixel(x, menuTop), greyLevel(0.03))) << greyText(menu.pixel(x, menuTop)).toStdString();
    EXPECT_FALSE(isGrey(menu.pixel(x, menuTop + 1), greyLevel(0.03)));
}

// Entering menu mode, by the mode switch or on the tab bar, resynchronises the menu model
// from the list and marks the document edited, even when nothing in the list changed.
TEST_F(MainWindow, EnteringMenuModeResynchronisesTheMenuModel)
{
    auto listPage = m_delegate->dateResource()->dvdPageArray().front();
    auto title = std::make_shared<DVDTitleData>();
    title->setSuperPage(listPage);
    listPage->setTitleDataArray({ title });
    ASSERT_TRUE(m_delegate->dvd()->pageArray().empty());

    m_controller->editModeChangedAction();
    EXPECT_FALSE(m_controller->isEditSource());
    EXPECT_EQ(m_controller->mainTabView()->currentIndex(), 1);
    EXPECT_TRUE(m_controller->isDocumentEdited());
    ASSERT_EQ(m_delegate->dvd()->pageArray().size(), 1u);
    auto menuPage = m_delegate->dvd()->pageArray().front();
    EXPECT_EQ(m_controller->menuEditController()->currentMenu(), menuPage);
    EXPECT_EQ(m_controller->listEditController()->currentDVDPage(), listPage);

    m_controller->editModeChangedAction();
    EXPECT_TRUE(m_controller->isEditSource());
    EXPECT_EQ(m_controller->mainTabView()->currentIndex(), 0);

    // The tab bar takes the same road; the resync keeps the user's page.
    m_controller->clearDocumentChangedStatus();
    m_controller->mainTabView()->setCurrentIndex(1);
    EXPECT_FALSE(m_controller->isEditSource());
    EXPECT_TRUE(m_controller->isDocumentEdited());
    ASSERT_EQ(m_delegate->dvd()->pageArray().size(), 1u);
    EXPECT_EQ(m_delegate->dvd()->pageArray().front(), menuPage);
    m_controller->mainTabView()->setCurrentIndex(0);
    EXPECT_TRUE(m_controller->isEditSource());
}

TEST_F(MainWindow, DeleteFollowsTheModeAndTheSelection)
{
    enum Selection { None, Page, Title, TextItem, TextAndButton };
    struct Case {
        const char* name;
        bool menuMode;
        Selection selection;
        bool enabled;
        bool removed;
    };
    const Case cases[] = {
        { "source, nothing selected", false, None, false, false },
        { "source, a page", false, Page, true, true },
        { "source, a title", false, Title, true, true },
        { "menu, nothing selected", true, None, true, false },
        { "menu, a text", true, TextItem, true, true },
        { "menu, a text and a button", true, TextAndButton, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto data = m_delegate->dateResource();
        auto page = std::make_shared<DVDPageData>();
        auto title = std::make_shared<DVDTitleData>();
        title->setSuperPage(page);
        page->setTitleDataArray({ title });
        data->addDvdPageToArray(page);
        auto list = m_controller->listEditController();
        auto menuEditor = m_controller->menuEditController();
        if (c.menuMode != !m_controller->isEditSource())
            m_controller->editModeChangedAction();
        ASSERT_EQ(m_controller->isEditSource(), !c.menuMode);

        auto menu = std::make_shared<DVDPage>();
        auto text = std::make_shared<DVDPageItem>();
        text->setType(DVDPageItem::StaticText);
        auto button = std::make_shared<DVDPageItem>();
        button->setType(DVDPageItem::Title);
        menu->setItemArray({ text, button });
        menuEditor->setCurrentMenu(menu);

        list->setSelection(0, nullptr);
        if (c.selection == Page)
            list->setSelection(ListEditViewController::SelectedPage, page);
        else if (c.selection == Title)
            list->setSelection(ListEditViewController::SelectedTitle, title);
        else if (c.selection == TextItem)
            menuEditor->setSelectedItems({ text });
        else if (c.selection == TextAndButton)
            menuEditor->setSelectedItems({ text, button });

        QAction* deleteItem = m_controller->deleteItem();
        EXPECT_EQ(m_controller->validateMenuItem(deleteItem), c.enabled);
        // Other commands are never disabled.
        QAction other;
        EXPECT_TRUE(m_controller->validateMenuItem(&other));
        deleteItem->trigger();

        const auto pages = data->dvdPageArray();
        const bool pageGone = std::find(pages.begin(), pages.end(), page) == pages.end();
        const bool titleGone = page->titleDataArray().empty();
        const bool textGone = menu->itemArray().size() == 1;
        EXPECT_EQ(pageGone, c.removed && c.selection == Page);
        // A deleted page takes its titles with it.
        EXPECT_EQ(titleGone, c.removed && (c.selection == Title || c.selection == Page));
        EXPECT_EQ(textGone, c.removed && c.selection == TextItem);
        EXPECT_EQ(menu->itemArray().back(), button);
        // Refused in menu mode: the user is told why.
        EXPECT_EQ(!m_controller->window()->findChildren<QMessageBox*>().isEmpty(), c.selection == TextAndButton);
        for (QMessageBox* alert : m_controller->window()->findChildren<QMessageBox*>())
            delete alert;
    }
}

TEST_F(MainWindow, EditedMarkFromAWorkerShowsBeforeTheCallReturns)
{
    QWidget* window = m_controller->window();
    window->show();
    ASSERT_FALSE(window->isWindowModified());
    std::atomic<bool> done { false };
    std::atomic<bool> shownOnReturn { false };
    std::thread worker([&] {
        m_controller->setDocumentEdited(true);
        shownOnReturn = window->isWindowModified();
        done = true;
    });
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(shownOnReturn);
    EXPECT_TRUE(window->isWindowModified());
    // The window manager's title carries the mark; the title itself, which the strip draws,
    // stays the name.
    ASSERT_TRUE(window->windowHandle());
    EXPECT_EQ(window->windowHandle()->title(), window->windowTitle() + "*");
    m_controller->clearDocumentChangedStatus();
    EXPECT_EQ(window->windowHandle()->title(), window->windowTitle());
    EXPECT_FALSE(window->windowTitle().contains("*"));

    // The save-progress sheet from a worker: shown busy, then gone.
    done = false;
    std::thread saver([&] {
        m_controller->showSaveWindowInMainThread();
        shownOnReturn = m_controller->saveWindow()->isVisible();
        done = true;
    });
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return done.load(); }));
    saver.join();
    EXPECT_TRUE(shownOnReturn);
    EXPECT_EQ(m_controller->saveWindow()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(m_controller->saveProgress()->maximum(), 0);
    m_controller->closeSaveWindowInMainThread();
    EXPECT_FALSE(m_controller->saveWindow()->isVisible());
}

TEST_F(MainWindow, ClosingAsksOnlyWithChangesAndQuitsOnceClosed)
{
    auto dialogs = std::make_shared<projectdialogs::ScriptedDialogs>();
    m_delegate->setProjectDialogs(dialogs);
    enum Panel { NoPanel, FolderChosen, PanelCancelled, SaveFails };
    struct Case {
        const char* name;
        bool edited;
        int answer;
        Panel panel;
        bool asked;
        bool closed;
    };
    const Case cases[] = {
        { "unedited", false, ProjectDialogs::kCancel, NoPanel, false, true },
        { "edited, cancel", true, ProjectDialogs::kCancel, NoPanel, true, false },
        { "edited, don't save", true, ProjectDialogs::kDontSave, NoPanel, true, true },
        // Saving closes the window only once the project is saved.
        { "edited, save into a chosen folder", true, ProjectDialogs::kSave, FolderChosen, true, true },
        { "edited, save, the panel cancelled", true, ProjectDialogs::kSave, PanelCancelled, true, false },
        { "edited, save, the save failing", true, ProjectDialogs::kSave, SaveFails, true, false },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* window = m_controller->window();
        window->show();
        m_delegate->setIsExistedProject(false);
        m_controller->setDocumentEdited(c.edited);
        m_terminated = 0;
        dialogs->prompts = 0;
        dialogs->promptedOn = nullptr;
        dialogs->alerts.clear();
        dialogs->answer = c.answer;
        const QString folder = m_dir.filePath(QStringLiteral("Closing-%1.plenwick").arg(++round));
        if (c.panel == FolderChosen || c.panel == SaveFails)
            dialogs->savePaths = { folder };
        ProjectFolder::setSaveFaultHook(
            [fail = c.panel == SaveFails](const QString& step) { return fail && step == QLatin1String("archive"); });

        const bool closedAtOnce = window->close();
        EXPECT_EQ(closedAtOnce, !c.edited);
        // The answer's action is queued on the main thread, the save runs on a worker, and
        // what follows the save is queued again.
        const auto drain = [] {
            bool drained = false;
            pf::MainThread::post([&drained] { drained = true; });
            EXPECT_TRUE(testsupport::processEventsUntil([&] { return drained; }));
        };
        drain();
        m_delegate->waitForProjectWork();
        drain();
        ProjectFolder::setSaveFaultHook(nullptr);

        EXPECT_EQ(dialogs->prompts, c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(dialogs->promptedOn, window);
        }
        EXPECT_EQ(!window->isVisible(), c.closed);
        EXPECT_EQ(m_terminated, c.closed ? 1 : 0);
        const bool saved = c.panel == FolderChosen;
        EXPECT_EQ(QFileInfo(folder + QStringLiteral("/project.data")).isFile(), saved);
        EXPECT_EQ(m_controller->isDocumentEdited(), c.edited && !saved);
        EXPECT_EQ(m_delegate->isExistedProject(), saved);
        // A save that fails says why; nothing is left to close the window later.
        EXPECT_EQ(dialogs->alerts.size(), c.panel == SaveFails ? 1 : 0) << dialogs->alerts.join('|').toStdString();
        EXPECT_FALSE(m_delegate->closeWindowAfterSave());
    }
}

// The standard prompt: the design's question and three buttons, as a sheet on the window.
TEST_F(MainWindow, StandardSavePromptIsASheetWithThreeAnswers)
{
    QWidget* window = m_controller->window();
    window->show();
    m_controller->setDocumentEdited(true);
    EXPECT_FALSE(window->close());
    const auto alerts = window->findChildren<QMessageBox*>();
    ASSERT_EQ(alerts.size(), 1);
    QMessageBox* alert = alerts.front();
    EXPECT_EQ(alert->text(), "Do you want to save the changes made to the document?");
    EXPECT_EQ(alert->windowModality(), Qt::WindowModal);
    QStringList titles;
    for (QAbstractButton* button : alert->buttons())
        titles << button->text();
    titles.sort();
    EXPECT_EQ(titles, QStringList({ "Cancel", "Don't Save", "Save" }));
    for (QAbstractButton* button : alert->buttons()) {
        if (button->text() == "Don't Save")
            button->click();
    }
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return !window->isVisible(); }));
    EXPECT_EQ(m_terminated, 1);
}

// Preview plays the project's disc in the preview window in place of the main window, which
// comes back when the preview is closed (as a new, opened or saved project closes it).
TEST_F(MainWindow, PreviewTakesThePlaceOfTheWindowUntilClosed)
{
    QWidget* window = m_controller->window();
    window->show();
    m_controller->previewButton()->click();
    auto preview = m_controller->dvdPlay();
    ASSERT_TRUE(preview->window());
    EXPECT_TRUE(preview->window()->isVisible());
    EXPECT_EQ(preview->modalWindow(), window);
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(preview->player()->dvd());
    EXPECT_EQ(preview->player()->dvd()->aspectType(), m_delegate->dvd()->aspectType());

    m_controller->closePreviewWindow();
    EXPECT_FALSE(preview->window()->isVisible());
    EXPECT_TRUE(window->isVisible());
}

// A click on the bottom bar or on the other tab ends the text edit in progress.
TEST_F(MainWindow, ClicksOnTheBarOrATabEndTextEditing)
{
    QWidget* window = m_controller->window();
    // In the bar, so that it stays shown whichever tab is.
    auto* field = new QLineEdit(m_controller->mainDownView());
    m_controller->mainDownView()->layout()->addWidget(field);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(m_controller->mainDownView(), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_FALSE(field->hasFocus());

    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTabBar* tabBar = m_controller->mainTabView()->tabBar();
    QTest::mouseClick(tabBar, Qt::LeftButton, {}, tabBar->tabRect(1).center());
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(m_controller->isEditSource());
    EXPECT_TRUE(m_controller->isDocumentEdited());
}

// The bottom bar's controls reach the quality and burn controllers: the pop-up, the bar, the
// window's capacity and project hooks, the duration pass, the Burn button and the burner's
// notifications.
TEST_F(MainWindow, BarControlsDriveQualityCapacityAndBurning)
{
    CustomCapacityView* bar = m_controller->capacityView();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->parentWidget(), m_controller->capacityContainerView());

    auto dvd = m_delegate->dvd();
    std::shared_ptr<MainWindowController> shell = m_controller;
    MainWindowQuality& quality = m_controller->quality();
    const auto projected = [&](int64_t kbps) {
        return MainWindowQuality::projectedBytes(quality.p_dvdTotalVideoTime(), kbps);
    };

    // A list change resynchronises the menus (a page of 15 s) and recomputes the capacity.
    dvd->setDvdBitrate(4000);
    m_controller->listEditController()->listSourceHasChanged();
    EXPECT_GT(m_controller->totalUsedSpace(), 0);
    EXPECT_EQ(m_controller->totalUsedSpace(), projected(4000));
    EXPECT_FLOAT_EQ(bar->capacityValue(), float(double(projected(4000)) / MainWindowQuality::kD5Capacity));
    EXPECT_FALSE(bar->showString().isEmpty());

    // What the edit sheets and the menu pane send after their changes.
    dvd->setDvdBitrate(6000);
    shell->changeCapacityValue();
    EXPECT_EQ(m_controller->totalUsedSpace(), projected(6000));

    // A quality chosen on the pop-up is the project's and the bar follows; so does the disc size.
    QComboBox* popUp = m_controller->dvdQualityPopBtn();
    emit popUp->activated(0);
    EXPECT_EQ(dvd->dvdBitrate(), 8000);
    EXPECT_EQ(m_controller->totalUsedSpace(), projected(8000));
    const float onD5 = bar->capacityValue();
    m_controller->dvdModelPopButton()->setCurrentIndex(1);
    emit m_controller->dvdModelPopButton()->activated(1);
    EXPECT_FLOAT_EQ(bar->capacityValue(), float(double(projected(8000)) / MainWindowQuality::kD9Capacity));
    EXPECT_LT(bar->capacityValue(), onD5);

    // The menu duration pass ends with the capacity.
    dvd->setDvdBitrate(2000);
    m_controller->disc().b_updateDvdMenuDuration();
    EXPECT_EQ(m_controller->totalUsedSpace(), projected(2000));

    // An opened project's own rate shows in the pop-up.
    dvd->setDvdBitrate(300);
    shell->updateDVDQualityPopBtnWhenOpenProject();
    EXPECT_EQ(popUp->currentIndex(), MainWindowQuality::kExistQualityIndex);
    EXPECT_EQ(popUp->currentText(), QStringLiteral("300 kbps"));

    // The Burn button opens the settings sheet (a new project passes the menu checks).
    auto alerts = std::make_shared<burnsheet::TableAlerts>();
    MainWindowBurn& burn = m_controller->burn();
    burn.setUserInterface(alerts);
    QTest::mouseClick(m_controller->burnButton(), Qt::LeftButton);
    ASSERT_TRUE(burn.burnSettingWindow());
    EXPECT_TRUE(burn.burnSettingWindow()->isVisible());
    EXPECT_TRUE(alerts->shown.empty()) << alerts->texts().join(QLatin1Char('|')).toStdString();

    // Device changes reach the sheet's status line.
    for (const auto& notify : { &MainWindowWidgetController::devicesDidChanged,
             &MainWindowWidgetController::deviceStatusDidChanged }) {
        burn.statusLabel()->setText(QStringLiteral("stale"));
        ((*m_controller).*notify)();
        EXPECT_NE(burn.statusLabel()->text(), QStringLiteral("stale"));
    }
    burn.burnSettingWindow()->reject();
}

// A new project takes its TV standard from the locale, once; the window does it for the
// project the application starts with.
TEST_F(MainWindow, NewProjectTakesTheLocalesTVStandard)
{
    const QLocale before;
    struct Case {
        QLocale::Language language;
        QLocale::Territory territory;
        int64_t format;
    };
    for (const Case& c : { Case { QLocale::English, QLocale::UnitedStates, 0 },
             Case { QLocale::Japanese, QLocale::Japan, 0 }, Case { QLocale::German, QLocale::Germany, 1 },
             Case { QLocale::English, QLocale::UnitedKingdom, 1 } }) {
        QLocale::setDefault(QLocale(c.language, c.territory));
        SCOPED_TRACE(QLocale().name().toStdString());
        m_delegate->setDvd(std::make_shared<DVDResource>());
        m_delegate->dvd()->setDvdFormat(1 - c.format);
        std::shared_ptr<MainWindowController> shell = m_controller;
        shell->setupNewProject();
        EXPECT_EQ(m_delegate->dvd()->dvdFormat(), c.format);

        // The window made over a new project sets it; over an opened one it leaves it.
        for (const bool opened : { false, true }) {
            m_delegate->setIsExistedProject(opened);
            m_delegate->dvd()->setDvdFormat(1 - c.format);
            auto other = MainWindowWidgetController::make();
            EXPECT_EQ(m_delegate->dvd()->dvdFormat(), opened ? 1 - c.format : c.format) << opened;
        }
        m_delegate->setIsExistedProject(false);
    }
    QLocale::setDefault(before);
}
