// The main window's way to production: the Burn button's checks of the menus, the burn
// settings sheet (disc name, output kind, burner and copies or output folder, TV standard,
// and a status line saying whether burning can start) and the start of a run, which checks the
// name and the free space, builds the disc object and hands it to production.
#pragma once

#include "Controller/BurnSettingsServices.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class DVDLibrary;
class DVDResource;
class MainWindowQuality;
class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class MainWindowBurn {
    Q_DECLARE_TR_FUNCTIONS(MainWindowBurn)

public:
    // Output kinds, the ids of burnType().
    enum BurnType { BurnToDisc = 0, BurnToFolder = 1, BurnToDVDMedia = 2, BurnToIso = 3 };
    // The menu byte budget of production.
    static constexpr int64_t kMenuBudgetBytes = 985661440;
    // Disc names are at most this many UTF-8 bytes.
    static constexpr int kMaxNameBytes = 31;

    using DiscObjectBuilder = std::function<std::shared_ptr<DVDLibrary>()>;

    // The sheet is made on the main window; the quality controller gives the projected size.
    MainWindowBurn(MainWindowQuality& quality, std::shared_ptr<burnsettings::Burner> burner,
        DiscObjectBuilder getDVDObj, QWidget* mainWindow = nullptr);
    ~MainWindowBurn();
    MainWindowBurn(const MainWindowBurn&) = delete;
    MainWindowBurn& operator=(const MainWindowBurn&) = delete;

    void setUserInterface(std::shared_ptr<burnsettings::UserInterface> ui);
    void setProduction(std::shared_ptr<burnsettings::Production> production);
    void setFreeSpaceReader(burnsettings::FreeSpaceReader reader);

    // The Burn button: the disc's DVD-Video limits and the menu checks, then the sheet.
    void burnDvdButtonAction();
    // Every way the disc object breaks the DVD-Video limits, in one alert naming the title,
    // page or chapter; answers whether there was none.
    bool alertDVDLimitsContinue(const std::shared_ptr<DVDLibrary>& library);
    bool alertDVDmenuSizeLimitContinue(const std::shared_ptr<DVDLibrary>& library);
    // The titles-per-page check.
    bool alertDVDMenuTitleLimitContinue();
    // Seconds of the disc object's menus; 0 without menus.
    static double getDVDMenuTotalLength(const std::shared_ptr<DVDLibrary>& library);
    // Opens the sheet on the main window.
    void p_doExportFunction();
    void awakeDVDBurnSettingWindow();

    void burnTypeChangedAction();
    void updateDVDBurnStatus();
    // Red, or blue for "Ready to burn".
    void setStatusString(const QString& text);
    void chooseFolderAction();
    void showFolder();
    void changeDVDBurnDevice();
    void selectDVDDeviceWithIndex(unsigned index);
    void deviceChangedAction();
    // From the burner notification, forwarded by the window.
    void deviceStatusDidChanged();
    void devicesDidChanged();
    void burnToDiscTextLblAction();
    void tvStandardChangedAction();
    void cancelBurnAction();
    void startBurnAction();

    bool canBurn() const { return m_canBurn; }
    // "999.0 MB", "1.0 GB".
    static QString spaceDisplayStringWithSize(int64_t bytes);
    // The typed name, or "My Disc" when empty.
    static QString discName(const QString& typed);
    // The name as a file name: no "/" or control characters, no leading dots.
    static QString discNameForPath(const QString& name);
    // The name as the disc's volume: no control characters.
    static QString discNameForVolume(const QString& name);
    // The first free product path of the kind in the folder; empty for the disc.
    static QString outputPathForType(int type, const QString& folder, const QString& name);
    // A new project's TV standard: NTSC in the NTSC markets, else PAL.
    static void chooseTVStandardForNewProject(DVDResource& disc, const QLocale& locale = QLocale());

    QDialog* burnSettingWindow() const { return m_burnSettingWindow; }
    QButtonGroup* burnType() const { return m_burnType; }
    QLineEdit* dvdNameField() const { return m_dvdNameField; }
    QWidget* dvdOptionView() const { return m_dvdOptionView; }
    QWidget* chooseFolderView() const { return m_chooseFolderView; }
    QLabel* selectedDirLabel() const { return m_selectedDirLabel; }
    QComboBox* devicePopButton() const { return m_devicePopButton; }
    QLineEdit* burnToDiscTextLbl() const { return m_burnToDiscTextLbl; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QButtonGroup* tvStandardType() const { return m_tvStandardType; }
    QPushButton* startButton() const { return m_startButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

private:
    void makeBurnSettingWindow(QWidget* mainWindow);
    void setCanBurn(bool canBurn);
    int runAlert(const production::BurnDVDAlert& alert);
    // Asks whether to go on when the volume of the path has no more than `need` bytes free.
    bool freeSpaceContinue(const burnsettings::VolumeSpace& space, int64_t need);
    bool checkFreeSpace(int type, const QString& folder);
    int selectedBurnType() const;

    MainWindowQuality& m_quality;
    std::shared_ptr<burnsettings::Burner> m_burner;
    DiscObjectBuilder m_getDVDObj;
    std::shared_ptr<burnsettings::UserInterface> m_userInterface;
    std::shared_ptr<burnsettings::Production> m_production;
    burnsettings::FreeSpaceReader m_freeSpaceReader;
    bool m_canBurn = false;
    // The devices listed in the pop-up, by item index.
    std::vector<pf::burn::Device> m_devices;

    QPointer<QDialog> m_burnSettingWindow;
    QPointer<QButtonGroup> m_burnType;
    QPointer<QLineEdit> m_dvdNameField;
    QPointer<QWidget> m_dvdOptionView;
    QPointer<QWidget> m_chooseFolderView;
    QPointer<QLabel> m_selectedDirLabel;
    QPointer<QComboBox> m_devicePopButton;
    QPointer<QLineEdit> m_burnToDiscTextLbl;
    QPointer<QLabel> m_statusLabel;
    QPointer<QButtonGroup> m_tvStandardType;
    QPointer<QPushButton> m_startButton;
    QPointer<QPushButton> m_cancelButton;
};
