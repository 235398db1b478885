// The application's main window: two modes in tabs, "source" (the list of pages, titles and
// clips) and "menu" (the menu pages' design), the bottom bar with the preview, disc size,
// quality and capacity controls, the save-progress sheet and the edited mark. It owns the
// list and menu panes, the chapter and video sheets, the slideshow editor, the preview and
// the burner for the life of the application.
#pragma once

#include "Controller/MainWindowController.h"
#include "Controller/MainWindowDisc.h"

#include "DVDLibrary/DVDBurnNotification.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class BurnDVDCtrl;
class CustomCapacityView;
class DVDBurn;
class DVDPlayCtrl;
class MainDownView;
class MainWindowBurn;
class MainWindowQuality;
class MenuBackgroundBottomView;
class QAction;
class QComboBox;
class QDialog;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QTabWidget;

class MainWindowWidgetController final : public MainWindowController,
                                         public DVDBurnNotificationDelegate,
                                         public std::enable_shared_from_this<MainWindowWidgetController> {
public:
    // A new window, built and ready to show.
    static std::shared_ptr<MainWindowWidgetController> make();
    ~MainWindowWidgetController() override;

    // What closing the main window ends the application with; nil restores quitting.
    static void setTerminateHandler(std::function<void()> handler);

    QWidget* window() const override;

    std::shared_ptr<ListEditViewController> listEditController() const override { return m_listEditController; }
    std::shared_ptr<ClipEditWindowController> clipEditController() const override { return m_clipEditController; }
    std::shared_ptr<VideoEditWindowController> videoEditController() const override { return m_videoEditController; }
    std::shared_ptr<MenuEditViewController> menuEditController() const override { return m_menuEditController; }
    std::shared_ptr<KZRenderEditWCtrl> imageEditController() const override { return m_imageEditController; }

    MainWindowDisc& disc() { return m_disc; }
    // The quality and capacity controls, and the burn settings sheet with the start of a burn.
    MainWindowQuality& quality() { return *m_quality; }
    MainWindowBurn& burn() { return *m_burn; }
    std::shared_ptr<DVDBurn> burner() const { return m_burner; }
    std::shared_ptr<DVDPlayCtrl> dvdPlay() const { return m_dvdPlay; }
    std::shared_ptr<BurnDVDCtrl> dvdBurner() const { return m_dvdBurner; }
    void setDvdBurner(std::shared_ptr<BurnDVDCtrl> burner) { m_dvdBurner = std::move(burner); }

    // Outlets.
    QTabWidget* mainTabView() const;
    QWidget* listContainerView() const;
    QWidget* menuEditContainerView() const;
    MainDownView* mainDownView() const;
    MenuBackgroundBottomView* menuBottomView() const;
    // Where the capacity bar goes.
    QWidget* capacityContainerView() const;
    CustomCapacityView* capacityView() const;
    QComboBox* dvdModelPopButton() const;
    QComboBox* dvdQualityPopBtn() const;
    QPushButton* previewButton() const;
    QPushButton* burnButton() const;
    QDialog* saveWindow() const;
    QProgressBar* saveProgress() const;
    QAction* deleteItem() const;

    bool canBurn() const;
    int64_t totalUsedSpace() const;
    int64_t minQualityValue() const;
    int64_t maxQualityValue() const;
    int64_t qualityValue() const;
    QString customDVDBitrateString() const;

    // Closing: whether the window may close now. With the edited mark set the application
    // delegate's save prompt runs and the answer is NO; its Save saves the project and closes
    // the window once it is saved, Don't Save closes.
    bool windowShouldClose();
    // The main window has closed: the application ends.
    void windowWillClose();

    // Modes.
    bool isEditSource() const override { return m_isEditSource; }
    void setIsEditSource(bool isEditSource) override { m_isEditSource = isEditSource; }
    // Shows the tab of the mode; the menu mode first resynchronises through the list pane.
    void flushEditSourceOrMenuIfChanged() override;
    void editModeChangedAction() override;
    // Ends a text edit before another tab shows.
    void tabViewWillSelectTabViewItem();
    void initDvdResource() override;
    void changeCapacityValue() override;
    void b_updateDVDMenuMenuRender() override;

    // The Delete command: the list's selection in source mode, the menu's text items in menu
    // mode; disabled in source mode with nothing selected.
    void deleteAction();
    bool validateMenuItem(const QAction* item) const;

    // The File menu's project commands (New, Open…, Save, Save As…), handed to the
    // application delegate.
    void openNewProjectInFirstResponder();
    void openExistProjectInFirstResponder();
    void saveProjectInFirstResponder();
    void saveAsNewProjectInFirstResponder();

    void updateDVDQualityPopBtnWhenOpenProject() override;
    void setupNewProject() override;
    void setDocumentEdited(bool edited) override;
    bool isDocumentEdited() const override;
    void clearDocumentChangedStatus() override;
    void showSaveWindow() override;
    void closeSaveWindow() override;
    void showSaveWindowInMainThread() override;
    void closeSaveWindowInMainThread() override;

    // Preview: the main window goes back and the preview plays the project's disc.
    void previewDvdButtonAction();
    void closePreviewWindow() override;

    // The project commands' steps: the window emptied for another project, the first menu
    // page of a new one, and the view refreshed for the project in the delegate.
    void resetWindowWhenOpenNewProject() override;
    void addMenuPageToArray() override;
    void reloadProjectView() override;

    void burnDvdButtonAction();
    void deviceStatusDidChanged() override;
    void devicesDidChanged() override;

private:
    MainWindowWidgetController();
    void buildWindow();
    void awakeFromNib();
    QString identifierOfTab(int index) const;
    int indexOfTab(const QString& identifier) const;
    void tabDidChange(int index);

    class Window;
    QPointer<Window> m_window;
    QPointer<QTabWidget> m_mainTabView;
    QPointer<QWidget> m_listContainerView;
    QPointer<QWidget> m_menuEditContainerView;
    QPointer<MainDownView> m_mainDownView;
    QPointer<MenuBackgroundBottomView> m_menuBottomView;
    QPointer<QWidget> m_capacityContainerView;
    QPointer<CustomCapacityView> m_capacityView;
    QPointer<QComboBox> m_dvdModelPopButton;
    QPointer<QComboBox> m_dvdQualityPopBtn;
    QPointer<QPushButton> m_previewButton;
    QPointer<QPushButton> m_burnButton;
    QPointer<QDialog> m_saveWindow;
    QPointer<QProgressBar> m_saveProgress;
    QPointer<QAction> m_deleteItem;

    bool m_isEditSource = true;
    bool m_closeConfirmed = false;

    MainWindowDisc m_disc;
    std::shared_ptr<ListEditViewController> m_listEditController;
    std::shared_ptr<ClipEditWindowController> m_clipEditController;
    std::shared_ptr<VideoEditWindowController> m_videoEditController;
    std::shared_ptr<KZRenderEditWCtrl> m_imageEditController;
    std::shared_ptr<MenuEditViewController> m_menuEditController;
    std::shared_ptr<DVDBurn> m_burner;
    std::shared_ptr<DVDPlayCtrl> m_dvdPlay;
    std::shared_ptr<BurnDVDCtrl> m_dvdBurner;
    // The burn sheet reads the projected size from the quality controller: made after it,
    // gone before it.
    std::unique_ptr<MainWindowQuality> m_quality;
    std::unique_ptr<MainWindowBurn> m_burn;
};
