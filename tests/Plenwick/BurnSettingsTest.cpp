// The Burn button's menu checks, the burn settings sheet and the start of a run, over a
// project of one hour of material at 4000 kbps (a still picture entry of 3600 s, 2087354105
// projected bytes). Alerts answer from a table, the burner's disc and the volumes' free space
// are scripted, and production records what it was asked to make.
#include "BurnSheetDoubles.h"
#include "ProjectModelFixtures.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "Controller/MainWindowBurn.h"
#include "Controller/MainWindowQuality.h"
#include "DVDProduction/BurnDVDCtrl.h"
#include "View/CustomCapacityView.h"

#include "DVDLibrary/DVDBurn.h"
#include "DVDLibrary/DVDLibrary.h"

#include "Burn/Burner.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <map>

namespace {

// SetUp asserts that the quality object computes exactly this total, so limits built from it, such
// as one byte less in DiscStatus, sit right at the edge of what the sheet compares.
constexpr int64_t kOneHourBytes = 2087354105;
// 2087354105 times 2.5 is 5218385262.5, and the half byte is dropped. This is the need expected of
// the volume with the work folder; an output volume of its own needs kOneHourBytes.
constexpr int64_t kOneHourNeed = 5218385262; // 2.5 times, truncated

using burnsheet::TableAlerts;

// Stands in for the drive and its disc. Tests change the public fields directly, and the sheet
// sees the new values the next time it asks, normally after a device event or a change of output
// type.
class FakeBurner : public burnsettings::Burner {
public:
    std::vector<pf::burn::Device> devices() const override
    {
        ++queries;
        return deviceList;
    }
    pf::burn::Device device() const override
    {
        ++queries;
        return chosen;
    }
    void setDevice(const pf::burn::Device& device) override { chosen = device; }
    bool mediaIsPresent() const override
    {
        ++queries;
        return present;
    }
    bool mediaIsBlank() const override { return blank; }
    // Fixed at false, so a disc that is present and not blank has nothing else that could make it
    // usable.
    bool mediaIsOverwritable() const override { return false; }
    int64_t mediaWritableSpace() const override { return writable; }
    // Derived from the same field as the byte count, in sectors of 2048 bytes, so the two agree up
    // to rounding: 4700000000 bytes give 2294921 whole sectors.
    int64_t mediaFreeSectors() const override { return writable / 2048; }
    int64_t mediaUsedSectors() const override { return 0; }
    // Null is enough here because RecordingProduction stores the pointer without using it.
    // RealBurnerOnAPseudoDrive checks for a burner that is not null.
    std::shared_ptr<production::BurnDVDBurner> productionBurner() override { return nullptr; }

    std::vector<pf::burn::Device> deviceList { { QStringLiteral("/dev/sr0"), QStringLiteral("Acme"),
        QStringLiteral("Writer"), true } };
    // Starts empty, so a test can see which drive the sheet picked by itself when it opened.
    pf::burn::Device chosen;
    bool present = true;
    bool blank = true;
    int64_t writable = 4700000000;
    // Counts calls to devices, device and mediaIsPresent, the questions that show whether the
    // sheet turned to the drive at all. It is mutable because those methods are const.
    mutable int queries = 0;
};

// One recorded call. Fields that an operation does not take keep their defaults: a "media" run has
// no name, a "dvd" run has no path, and copies stays 0 for everything but "dvd". Tests can
// therefore compare a field without first asking which operation ran.
struct ProductionRun {
    QString operation;
    QString path;
    QString name;
    int copies = 0;
    std::shared_ptr<DVDLibrary> library;
    std::shared_ptr<production::BurnDVDBurner> burner;
};

// Returns at once after noting the arguments, so a test can look at runs straight after the click
// that started them. Tests with several rows clear runs before each start.
class RecordingProduction : public burnsettings::Production {
public:
    void burnMedia(const std::shared_ptr<DVDLibrary>& library, const QString& path) override
    {
        runs.push_back({ QStringLiteral("media"), path, {}, 0, library, nullptr });
    }
    void burnIso(const std::shared_ptr<DVDLibrary>& library, const QString& path, const QString& name) override
    {
        runs.push_back({ QStringLiteral("iso"), path, name, 0, library, nullptr });
    }
    void burnDvd(const std::shared_ptr<DVDLibrary>& library, const std::shared_ptr<production::BurnDVDBurner>& burner,
        const QString& name, int copies) override
    {
        runs.push_back({ QStringLiteral("dvd"), {}, name, copies, library, burner });
    }

    std::vector<ProductionRun> runs;
};

std::shared_ptr<DVDPageItem> pageItem(int64_t type)
{
    auto item = std::make_shared<DVDPageItem>();
    item->setType(type);
    return item;
}

// Builds the quality object, the scripted burner, alerts and production, and one MainWindowBurn
// joined to them. Tests change the project, the library or a double, then open the sheet and read
// its widgets. The callbacks given to the sheet capture this, so they read the fixture's fields at
// the moment of the call and a test may change those fields at any time.
class BurnSettingsTest : public modelfixtures::ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        // The default output folder lives under the home folder.
        for (const char* name : { "HOME", "XDG_CONFIG_HOME" })
            m_saved.emplace(name, qgetenv(name));
        ASSERT_TRUE(m_home.isValid());
        // Both variables are redirected before the sheet is built and before a default output path
        // is asked for, so the paths land in the temporary folder and not in the real home.
        qputenv("HOME", QFile::encodeName(m_home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(QStringLiteral(".config"))));

        // The material and the bitrate must be in place before changeCapacityValue, which works
        // out the total that the assertion below compares.
        setListMedia(true);
        disc()->setDvdBitrate(4000);
        MainWindowQuality::fillDvdModelPopButton(&m_model);
        m_quality = std::make_unique<MainWindowQuality>(&m_popUp, &m_view, &m_model);
        m_quality->changeCapacityValue();
        ASSERT_EQ(m_quality->totalUsedSpace(), kOneHourBytes);

        m_library = std::make_shared<DVDLibrary>();
        // The bitrate is held twice, by the project resource and by the library. MenuLengthCheck
        // varies the library's value alone.
        m_library->setDvdBitrate(4000);
        m_burn = std::make_unique<MainWindowBurn>(*m_quality, m_burner, [this] { return m_library; });
        m_burn->setUserInterface(m_alerts);
        m_burn->setProduction(m_production);
        m_burn->setFreeSpaceReader([this](const QString& path) {
            // Recording the path lets FreeSpaceOfEveryVolumeWritten check which folders were asked
            // about and in what order.
            m_askedPaths.push_back(path);
            const bool work = path == FileManagerExtention::tempUsedFileDirectory();
            // The work folder gets m_work in either mode. With m_oneVolume set, other paths get
            // m_work too, so both answers carry the same volume name, "work"; otherwise they get
            // m_output.
            return work || m_oneVolume ? m_work : m_output;
        });
    }
    void TearDown() override
    {
        // The sheet was built on a reference to m_quality, so it goes first. The environment is
        // restored only after both are gone.
        m_burn.reset();
        m_quality.reset();
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
        ProjectModelTest::TearDown();
    }

    std::shared_ptr<DVDResource> disc() { return m_delegate->dvd(); }

    // One hour of material in one title, or a list with only an empty page (a new project).
    void setListMedia(bool withMedia)
    {
        // The page is added in both cases. Without media it has no titles, which is the state that
        // gives the "Please import some media." status although the page array is not empty.
        auto page = std::make_shared<DVDPageData>();
        if (withMedia) {
            auto media = std::make_shared<MediaData>();
            // A still picture takes its length from the duration set here, so no media file has to
            // exist on disk.
            media->setIsImageData(true);
            media->setImageDataDuration(3600);
            auto title = std::make_shared<DVDTitleData>();
            title->setMediaDataArray({ media });
            page->setTitleDataArray({ title });
        }
        m_delegate->dateResource()->setDvdPageArray({ page });
    }

    void setMenus(const std::vector<double>& seconds)
    {
        // Replaces the library's whole menu list with pages that carry nothing but a duration, the
        // value the menu length check adds up.
        std::vector<pf::ObjectRef> menus;
        for (double duration : seconds) {
            auto page = std::make_shared<DVDPage>();
            page->setMenuDuration(duration);
            menus.push_back(page);
        }
        m_library->setMenus(menus);
    }

    void chooseOutput(int type)
    {
        // A real click runs the same signals as a user's choice, which is what brings the status
        // and the visible option view up to date. The assertion catches a click that had no
        // effect, but as it sits in a helper it ends the helper and not the calling test.
        m_burn->burnType()->button(type)->click();
        ASSERT_EQ(m_burn->burnType()->checkedId(), type);
    }

    QString outputFolder() const { return m_burn->selectedDirLabel()->text(); }

    QTemporaryDir m_home;
    // The keys are string literals, which live for the whole program, so TearDown can still use
    // them after the loop in SetUp has ended.
    std::map<const char*, QByteArray> m_saved;
    QComboBox m_popUp;
    QComboBox m_model;
    CustomCapacityView m_view;
    std::unique_ptr<MainWindowQuality> m_quality;
    std::shared_ptr<DVDLibrary> m_library;
    std::shared_ptr<FakeBurner> m_burner = std::make_shared<FakeBurner>();
    std::shared_ptr<TableAlerts> m_alerts = std::make_shared<TableAlerts>();
    std::shared_ptr<RecordingProduction> m_production = std::make_shared<RecordingProduction>();
    std::unique_ptr<MainWindowBurn> m_burn;
    // One shared volume is the default. With that, m_output is not handed out until a test clears
    // this flag.
    bool m_oneVolume = true;
    // 2 to the power 50 bytes is far above any need in these tests, so the free space alert stays
    // out of the way unless a test lowers the value.
    burnsettings::VolumeSpace m_work { QStringLiteral("work"), int64_t(1) << 50 };
    burnsettings::VolumeSpace m_output { QStringLiteral("output"), int64_t(1) << 50 };
    std::vector<QString> m_askedPaths;
};

TEST_F(BurnSettingsTest, MenuLengthCheck)
{
    struct Case {
        std::vector<double> menus;
        bool noMenu;
        int64_t bitrate;
        // The bitrate in kbps that fits the menu budget over the summed menu length. The sheet
        // opens when k reaches the library's bitrate: k 2999 passes at 2999 and fails at 3000. A
        // higher k passes even below the bitrate, as 3105 does at 8000, while 2999 does not.
        int k;
        bool opens;
    };
    // The message's 35 minutes are 2100 s, the first row; the second row reaches the same 2100 s
    // as 1000 + 1100 and so the same k of 3105, which shows that lengths are added. 2160 s is one
    // minute too long at 8000. At bitrate 2000 the limit lies between 2961 s, with k 2000, and
    // 2962 s, with k 1999. With menus turned off, 9000 s does not matter.
    const Case cases[] = {
        { { 2100 }, false, 8000, 3105, true },
        { { 1000, 1100 }, false, 8000, 3105, true },
        { { 2160 }, false, 3000, 2999, false },
        { { 2160 }, false, 8000, 2999, false },
        { { 2160 }, false, 2999, 2999, true },
        { { 2961 }, false, 2000, 2000, true },
        { { 2962 }, false, 2000, 1999, false },
        { { 9000 }, true, 8000, 3105, true },
    };
    for (const Case& c : cases) {
        // The trace shows the total length for rows of one or two menus, and it needs at least one
        // entry because front is called on the list.
        SCOPED_TRACE(c.menus.front() + (c.menus.size() > 1 ? c.menus.back() : 0));
        setMenus(c.menus);
        m_library->setNoMenu(c.noMenu);
        m_library->setDvdBitrate(c.bitrate);
        if (!c.noMenu) {
            EXPECT_EQ(MainWindowQuality::getDvdSizeToBitrate(
                          MainWindowBurn::kMenuBudgetBytes, MainWindowBurn::getDVDMenuTotalLength(m_library)),
                c.k);
        }
        m_alerts->shown.clear();
        m_burn->burnDvdButtonAction();
        EXPECT_EQ(m_burn->burnSettingWindow()->isVisible(), c.opens);
        ASSERT_EQ(m_alerts->shown.size(), c.opens ? 0u : 1u);
        if (!c.opens) {
            EXPECT_EQ(m_alerts->shown.front().messageText,
                QStringLiteral("The menu total length too long ,  need reduce menu length .  Best let the menu "
                               "total length not more than 35 minutes ."));
            EXPECT_EQ(m_alerts->shown.front().buttons, QStringList { QStringLiteral("OK") });
        }
        // Closes the sheet so that isVisible in the next row tells about that row and not about a
        // window left open.
        m_burn->cancelBurnAction();
    }
}

TEST_F(BurnSettingsTest, TitlesPerPageCheck)
{
    // Page entries are counted against 12 for 16:9 (aspect 1) and 18 for 4:3 (aspect 0). Previous
    // and next count as two, so 10 + 2 = 12 passes and 16 + 2 = 18 passes, while 17 + 2 = 19 asks.
    // Static texts are left out of the count.
    struct Case {
        const char* what;
        int64_t aspect;
        int titles;
        int staticTexts;
        bool showPlay;
        // A play button counts once, whether it is on the page or just switched on. 10 + 2 + 1 =
        // 13 asks in both forms, and 9 + 2 + 1 = 12 passes with the button both shown and on the
        // page; counting it twice would give 13 and ask.
        bool playOnPage;
        bool asks;
    };
    const Case cases[] = {
        { "16:9, 10 titles with previous and next", 1, 10, 0, false, false, false },
        { "static texts do not count", 1, 10, 4, false, false, false },
        { "16:9 with the play button on the page", 1, 10, 0, true, true, true },
        { "a shown play button not yet on the page", 1, 10, 0, true, false, true },
        { "16:9, 9 titles and the play button", 1, 9, 0, true, true, false },
        { "4:3, 16 titles with previous and next", 0, 16, 0, false, false, false },
        { "4:3, 17 titles with previous and next", 0, 17, 0, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DVDPage::ItemList items;
        for (int i = 0; i < c.titles; ++i)
            items.push_back(pageItem(DVDPageItem::Title));
        for (int i = 0; i < c.staticTexts; ++i)
            items.push_back(pageItem(DVDPageItem::StaticText));
        items.push_back(pageItem(DVDPageItem::PreviousButton));
        items.push_back(pageItem(DVDPageItem::NextButton));
        if (c.playOnPage)
            items.push_back(pageItem(DVDPageItem::PlayButton));
        auto page = std::make_shared<DVDPage>();
        page->setItemArray(items);
        // A smaller page beside it changes nothing: the fullest page counts.
        disc()->setPageArray({ std::make_shared<DVDPage>(), page });
        disc()->setAspectType(c.aspect);
        disc()->setShowPlayButton(c.showPlay);

        // The answer is the index of the pressed button: 1 is Cancel and leaves the sheet closed,
        // 0 is Continue Burn and opens it. Rows that raise no alert must open the sheet with
        // either answer waiting.
        for (int answer : { 1, 0 }) {
            m_alerts->shown.clear();
            m_alerts->answers = { answer };
            m_burn->burnDvdButtonAction();
            ASSERT_EQ(m_alerts->shown.size(), c.asks ? 1u : 0u);
            EXPECT_EQ(m_burn->burnSettingWindow()->isVisible(), !c.asks || answer == 0);
            if (c.asks) {
                EXPECT_EQ(m_alerts->shown.front().messageText,
                    c.aspect ? QStringLiteral("One 16:9 DVD menu page support max 12 video titles , please delete "
                                              "some video titles or create multiple menu pages.")
                             : QStringLiteral("One 4:3 DVD menu page support max 18 video titles , please delete "
                                              "some video titles or create multiple menu pages."));
                EXPECT_EQ(m_alerts->shown.front().buttons,
                    (QStringList { QStringLiteral("Continue Burn"), QStringLiteral("Cancel") }));
            }
            m_burn->cancelBurnAction();
        }
    }
}

TEST_F(BurnSettingsTest, SheetResetsAndKeepsTheProjectStandard)
{
    // An NTSC locale no longer overrides a PAL project at the sheet.
    const QLocale previous;
    // The default locale is shared by the whole process, so it is put back straight after the call
    // under test and before an assertion can leave the function.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    disc()->setDvdFormat(1);
    // From here to the folder label each field gets a value that differs from its default, so the
    // checks after opening prove that the sheet was reset and not merely untouched.
    chooseOutput(MainWindowBurn::BurnToIso);
    m_burn->dvdNameField()->setText(QStringLiteral("Holiday"));
    m_burn->burnToDiscTextLbl()->setText(QStringLiteral("4"));
    m_burn->selectedDirLabel()->setText(m_home.filePath(QStringLiteral("elsewhere")));

    m_burn->burnDvdButtonAction();
    QLocale::setDefault(previous);
    ASSERT_TRUE(m_burn->burnSettingWindow()->isVisible());
    EXPECT_EQ(m_burn->dvdNameField()->text(), QStringLiteral("DVD Name"));
    EXPECT_EQ(m_burn->burnType()->checkedId(), MainWindowBurn::BurnToDisc);
    EXPECT_FALSE(m_burn->dvdOptionView()->isHidden());
    EXPECT_TRUE(m_burn->chooseFolderView()->isHidden());
    EXPECT_EQ(m_burn->burnToDiscTextLbl()->text(), QStringLiteral("1"));
    EXPECT_EQ(outputFolder(), FileManagerExtention::defaultOutputPath());
    // The home path is made canonical first because the temporary folder may be reached through a
    // symbolic link, while the default output path is expected in resolved form.
    EXPECT_TRUE(outputFolder().startsWith(QFileInfo(m_home.path()).canonicalFilePath()));
    EXPECT_EQ(m_burn->tvStandardType()->checkedId(), 1);
    EXPECT_EQ(disc()->dvdFormat(), 1);

    // The radio changes the project's own.
    QAbstractButton* ntsc = m_burn->tvStandardType()->button(0);
    // A radio button reacts on its indicator and text, not on its whole width. A click near the
    // left edge hits it even when the layout has stretched the widget and its centre is empty.
    QTest::mouseClick(ntsc, Qt::LeftButton, {}, QPoint(6, ntsc->height() / 2));
    EXPECT_EQ(disc()->dvdFormat(), 0);

    // The copies field holds at least one.
    m_burn->burnToDiscTextLbl()->setText(QStringLiteral("0"));
    m_burn->burnToDiscTextLblAction();
    EXPECT_EQ(m_burn->burnToDiscTextLbl()->text(), QStringLiteral("1"));

    m_burn->cancelBurnAction();
    EXPECT_FALSE(m_burn->burnSettingWindow()->isVisible());
}

TEST_F(BurnSettingsTest, NewProjectStandardFollowsTheLocale)
{
    const std::pair<QLocale::Territory, int64_t> cases[] = { { QLocale::UnitedStates, 0 }, { QLocale::Japan, 0 },
        { QLocale::Canada, 0 }, { QLocale::Germany, 1 }, { QLocale::UnitedKingdom, 1 } };
    for (const auto& [territory, format] : cases) {
        DVDResource project;
        // Starts from the opposite format, so the row passes only if the function really writes
        // the value. The language stays English throughout, which leaves the territory to decide.
        project.setDvdFormat(1 - format);
        MainWindowBurn::chooseTVStandardForNewProject(project, QLocale(QLocale::English, territory));
        EXPECT_EQ(project.dvdFormat(), format) << QLocale::territoryToString(territory).toStdString();
    }
}

TEST_F(BurnSettingsTest, DiscStatus)
{
    struct Case {
        const char* what;
        bool media;
        bool device;
        bool present;
        bool blank;
        int64_t writable;
        const char* status;
    };
    // Each failing row breaks a single condition and keeps the others good, so its message can
    // come from that condition alone. The table therefore does not fix which message wins when
    // several fail. Space equal to the project's total is enough here, unlike the free space check
    // on the computer's volumes, where equal still raises an alert.
    const Case cases[] = {
        { "a new project's empty page", false, true, true, true, kOneHourBytes, "Please import some media." },
        { "no burner", true, false, true, true, kOneHourBytes, "NO Device." },
        { "no disc", true, true, false, true, kOneHourBytes, "No disc,please insert a blank disc." },
        { "a used disc", true, true, true, false, kOneHourBytes, "Disc not blank,please insert a blank disc." },
        { "a byte short", true, true, true, true, kOneHourBytes - 1, "Disc space is not enough." },
        { "exactly enough", true, true, true, true, kOneHourBytes, "Ready to burn" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setListMedia(c.media);
        m_burner->deviceList.clear();
        // Clearing the chosen drive as well as the list keeps the previous row's selection from
        // standing in for a device.
        m_burner->chosen = {};
        if (c.device)
            m_burner->deviceList.push_back(
                { QStringLiteral("/dev/sr0"), QStringLiteral("Acme"), QStringLiteral("Writer"), true });
        m_burner->present = c.present;
        m_burner->blank = c.blank;
        m_burner->writable = c.writable;
        m_burn->p_doExportFunction();

        const bool ready = QString::fromLatin1(c.status) == QStringLiteral("Ready to burn");
        EXPECT_EQ(m_burn->statusLabel()->text(), QString::fromLatin1(c.status));
        EXPECT_EQ(
            m_burn->statusLabel()->palette().color(QPalette::WindowText), ready ? QColor(Qt::blue) : QColor(Qt::red));
        EXPECT_EQ(m_burn->canBurn(), ready);
        EXPECT_EQ(m_burn->startButton()->isEnabled(), ready);
        m_burn->cancelBurnAction();
    }

    // The disc's events update the status while disc output is chosen.
    m_burn->p_doExportFunction();
    ASSERT_TRUE(m_burn->canBurn());
    m_burner->blank = false;
    // Changing the fake has no effect on the label by itself; the event makes the sheet ask the
    // burner again. The two events are tried in turn, one for the step to "not blank" and one for
    // the way back.
    m_burn->deviceStatusDidChanged();
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("Disc not blank,please insert a blank disc."));
    m_burner->blank = true;
    m_burn->devicesDidChanged();
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("Ready to burn"));
}

TEST_F(BurnSettingsTest, FolderOutputStatusNeedsNoDevice)
{
    m_burner->deviceList.clear();
    m_burn->p_doExportFunction();
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("NO Device."));

    // Opening the sheet with disc output has already questioned the burner, so the count restarts
    // here. From now on it must stay at 0 while an image is the output.
    m_burner->queries = 0;
    chooseOutput(MainWindowBurn::BurnToIso);
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("Ready to burn"));
    EXPECT_TRUE(m_burn->canBurn());
    EXPECT_EQ(m_burner->queries, 0);
    EXPECT_TRUE(m_burn->dvdOptionView()->isHidden());
    EXPECT_FALSE(m_burn->chooseFolderView()->isHidden());
    // Device events change nothing now.
    m_burn->deviceStatusDidChanged();
    EXPECT_EQ(m_burner->queries, 0);

    // The label is changed before the type is clicked, so the status worked out for the click sees
    // a folder that does not exist.
    m_burn->selectedDirLabel()->setText(m_home.filePath(QStringLiteral("missing")));
    chooseOutput(MainWindowBurn::BurnToFolder);
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("Please choose an output Directory."));
    EXPECT_FALSE(m_burn->canBurn());

    // Choosing a folder in the panel makes it the output folder.
    const QString chosen = m_home.filePath(QStringLiteral("chosen"));
    ASSERT_TRUE(QDir().mkpath(chosen));
    m_burn->chooseFolderAction();
    // The panel must open without blocking, or chooseFolderAction would not return and the test
    // could not find it. It is looked up as a child of the sheet.
    auto* panel = m_burn->burnSettingWindow()->findChild<QFileDialog*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Choose Directory"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    panel->setDirectory(chosen);
    // accept is protected in QFileDialog but public in QDialog. The call goes through the base
    // type and, being virtual, still runs the file dialog's own version.
    static_cast<QDialog*>(panel)->accept();
    EXPECT_EQ(QFileInfo(outputFolder()).canonicalFilePath(), QFileInfo(chosen).canonicalFilePath());
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("Ready to burn"));
    EXPECT_TRUE(m_burn->canBurn());
    setListMedia(false);
    // Clicking another type makes the sheet work out its status again after the material was
    // removed. The missing media is reported although the output folder is good.
    chooseOutput(MainWindowBurn::BurnToDVDMedia);
    EXPECT_EQ(m_burn->statusLabel()->text(), QStringLiteral("Please import some media."));
    m_burn->cancelBurnAction();
}

TEST_F(BurnSettingsTest, DevicesAreListedByNameOrAddress)
{
    // The shown name is the second and third fields joined by a space and trimmed: "Acme" and
    // "Writer" give "Acme Writer", " Brand " with an empty field gives "Brand". If nothing is
    // left, as in the second entry, the address is shown.
    m_burner->deviceList = { { QStringLiteral("/dev/sr0"), QStringLiteral("Acme"), QStringLiteral("Writer"), true },
        { QStringLiteral("stdio:/tmp/disc.img"), QString(), QString(), true },
        { QStringLiteral("/dev/sr1"), QStringLiteral(" Brand "), QString(), true } };
    m_burn->p_doExportFunction();
    QComboBox* popUp = m_burn->devicePopButton();
    ASSERT_EQ(popUp->count(), 3);
    EXPECT_EQ(popUp->itemText(0), QStringLiteral("Acme Writer"));
    EXPECT_EQ(popUp->itemText(1), QStringLiteral("stdio:/tmp/disc.img"));
    EXPECT_EQ(popUp->itemText(2), QStringLiteral("Brand"));
    // No drive had been chosen before, so opening the sheet selected the first in the list.
    EXPECT_EQ(m_burner->chosen.address, QStringLiteral("/dev/sr0"));

    for (int index : { 1, 2 }) {
        popUp->setCurrentIndex(index);
        // setCurrentIndex in code does not emit activated, which Qt keeps for a choice by the
        // user, so the signal is sent by hand.
        emit popUp->activated(index);
        EXPECT_EQ(m_burner->chosen.address, m_burner->deviceList[size_t(index)].address);
    }
    // With three devices, index 7 is out of range. It must be ignored and leave the drive from the
    // loop's last step, index 2, selected.
    m_burn->selectDVDDeviceWithIndex(7);
    EXPECT_EQ(m_burner->chosen.address, QStringLiteral("/dev/sr1"));
    m_burn->cancelBurnAction();
}

// The real burner on a "stdio:" pseudo-drive: listed by its name, ready for a small project,
// and handed to production.
TEST_F(BurnSettingsTest, RealBurnerOnAPseudoDrive)
{
    const QString drive = m_home.filePath(QStringLiteral("drive.bin"));
    // The address is registered with the shared burner before the sheet is opened, because the
    // sheet fills its list of drives at that point.
    pf::burn::Burner::shared().setExtraAddresses({ QStringLiteral("stdio:") + drive });
    auto burn = std::make_shared<DVDBurn>();
    // Ten seconds at 500 kbps: about 1.5 MB.
    disc()->setDvdBitrate(500);
    m_delegate->dateResource()
        ->dvdPageArray()
        .front()
        ->titleDataArray()
        .front()
        ->mediaDataArray()
        .front()
        ->setImageDataDuration(10);
    // The duration and bitrate changed after SetUp, so the total has to be worked out again;
    // otherwise the sheet would still compare the disc with an hour of material.
    m_quality->changeCapacityValue();
    {
        // A second sheet over the same quality object and library, but with the real burner. The
        // inner scope destroys it before the drive is released and the extra address removed.
        MainWindowBurn sheet(*m_quality, burnsettings::Burner::forDVDBurn(burn), [this] { return m_library; });
        sheet.setUserInterface(m_alerts);
        sheet.setProduction(m_production);
        sheet.p_doExportFunction();
        // The machine may have real drives of its own, so the test does not rely on a fixed index
        // and takes the last entry, where the extra address is expected. An empty list gives -1
        // and stops at the assertion.
        const int last = sheet.devicePopButton()->count() - 1;
        ASSERT_GE(last, 0);
        EXPECT_EQ(sheet.devicePopButton()->itemText(last), QStringLiteral("YOYODYNE WARP DRIVE"));
        sheet.devicePopButton()->setCurrentIndex(last);
        emit sheet.devicePopButton()->activated(last);
        EXPECT_EQ(burn->device().address, QStringLiteral("stdio:") + drive);
        EXPECT_EQ(sheet.statusLabel()->text(), QStringLiteral("Ready to burn"));

        sheet.startBurnAction();
        ASSERT_EQ(m_production->runs.size(), 1u);
        EXPECT_EQ(m_production->runs.front().operation, QStringLiteral("dvd"));
        EXPECT_TRUE(m_production->runs.front().burner);
    }
    // Lets go of the pseudo-drive and then empties the shared burner's extra addresses, so tests
    // that run later in the same process do not find it.
    burn->setDevice({});
    pf::burn::Burner::shared().setExtraAddresses({});
}

TEST_F(BurnSettingsTest, NamesAndOutputPaths)
{
    // The typed name yields two results. The product name becomes a single safe path component
    // with a free number and the extension; the volume name stays close to what was typed and gets
    // no number, so "My Disc_1.iso" still has the volume name "My Disc". An empty typed name falls
    // back to "My Disc". Folder and package runs carry no volume name.
    struct Case {
        const char* what;
        QString typed;
        int type;
        QStringList existing;
        QString product; // relative to the output folder; empty for the disc
        QString volume;
    };
    // U+65E5 takes three bytes in UTF-8, so ten of them make 30 bytes, within the limit of 31.
    const QString threeBytes = QString(10, QChar(0x65E5));
    // The number goes before the extension, and the extension is part of the comparison: a folder
    // "Trip" does not block "Trip.dvdmedia", but an existing "Trip.dvdmedia" leads to
    // "Trip_1.dvdmedia". In a product name the slash and the tab become underscores and leading
    // dots go, so "../up" gives "_up" and "..." leaves nothing and falls back to "My Disc". The
    // volume name keeps "../up" but loses the tab.
    const Case cases[] = {
        { "folder beside earlier ones", QString(), MainWindowBurn::BurnToFolder,
            { "My Disc", "My Disc_1", "My Disc_2" }, "My Disc_3", {} },
        { "image beside an earlier one", QString(), MainWindowBurn::BurnToIso, { "My Disc.iso" }, "My Disc_1.iso",
            "My Disc" },
        { "package", QStringLiteral("Trip"), MainWindowBurn::BurnToDVDMedia, { "Trip" }, "Trip.dvdmedia", {} },
        { "package beside an earlier one", QStringLiteral("Trip"), MainWindowBurn::BurnToDVDMedia, { "Trip.dvdmedia" },
            "Trip_1.dvdmedia", {} },
        { "31 bytes", QString(31, QLatin1Char('a')), MainWindowBurn::BurnToIso, {},
            QString(31, QLatin1Char('a')) + ".iso", QString(31, QLatin1Char('a')) },
        { "30 bytes in ten three-byte characters", threeBytes, MainWindowBurn::BurnToIso, {}, threeBytes + ".iso",
            threeBytes },
        { "a slash stays inside the folder", QStringLiteral("../up"), MainWindowBurn::BurnToIso, {}, "_up.iso",
            "../up" },
        { "only dots", QStringLiteral("..."), MainWindowBurn::BurnToFolder, {}, "My Disc", {} },
        { "a control character", QStringLiteral("a\tb"), MainWindowBurn::BurnToIso, {}, "a_b.iso", "ab" },
        { "disc", QStringLiteral("Disc Name"), MainWindowBurn::BurnToDisc, {}, {}, "Disc Name" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_burn->p_doExportFunction();
        // The pointer difference is the row's index, so the rows use "out-0" to "out-9" and an
        // earlier row's entries cannot change the numbering in a later one.
        const QString folder = m_home.filePath(QStringLiteral("out-%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString& name : c.existing)
            ASSERT_TRUE(QDir(folder).mkpath(name));
        m_burn->selectedDirLabel()->setText(folder);
        chooseOutput(c.type);
        ASSERT_TRUE(m_burn->canBurn()) << m_burn->statusLabel()->text().toStdString();
        m_burn->dvdNameField()->setText(c.typed);
        m_burn->burnToDiscTextLbl()->setText(QStringLiteral("3"));
        m_production->runs.clear();
        // Clicks the button itself, which also covers its connection to the start action and that
        // it is enabled.
        QTest::mouseClick(m_burn->startButton(), Qt::LeftButton);

        ASSERT_EQ(m_production->runs.size(), 1u);
        const ProductionRun& run = m_production->runs.front();
        EXPECT_EQ(run.library, m_library);
        EXPECT_FALSE(m_burn->burnSettingWindow()->isVisible());
        EXPECT_TRUE(m_alerts->shown.empty());
        if (c.type == MainWindowBurn::BurnToDisc) {
            EXPECT_EQ(run.operation, QStringLiteral("dvd"));
            EXPECT_EQ(run.copies, 3);
        } else {
            EXPECT_EQ(run.operation, c.type == MainWindowBurn::BurnToIso ? "iso" : "media");
            EXPECT_EQ(run.path, folder + QLatin1Char('/') + c.product);
        }
        EXPECT_EQ(run.name, c.volume);
    }
}

TEST_F(BurnSettingsTest, LongNamesStopWithTheSheetOpen)
{
    // 32 letters are 32 bytes and 11 three-byte characters are 33, both over the limit of 31. The
    // second name shows that bytes are counted, although the message speaks of chars.
    const QString names[] = { QString(32, QLatin1Char('a')), QString(11, QChar(0x65E5)) };
    for (const QString& name : names) {
        m_burn->p_doExportFunction();
        chooseOutput(MainWindowBurn::BurnToIso);
        m_burn->dvdNameField()->setText(name);
        m_alerts->shown.clear();
        m_burn->startBurnAction();
        ASSERT_EQ(m_alerts->shown.size(), 1u);
        EXPECT_EQ(
            m_alerts->shown.front().messageText, QStringLiteral("DVD Name is too long, the max length is 31 chars ."));
        EXPECT_EQ(m_alerts->shown.front().informativeText, QStringLiteral("'%1' is too long").arg(name));
        EXPECT_TRUE(m_production->runs.empty());
        EXPECT_TRUE(m_burn->burnSettingWindow()->isVisible());
        m_burn->cancelBurnAction();
    }

    // The start does nothing while the status says burning cannot start.
    m_burn->p_doExportFunction();
    // The disc disappears while the sheet is open. The start action is then called directly,
    // because a click on a disabled button would do nothing and prove nothing about the action's
    // own check.
    m_burner->present = false;
    m_burn->deviceStatusDidChanged();
    ASSERT_FALSE(m_burn->canBurn());
    m_burn->startBurnAction();
    EXPECT_TRUE(m_production->runs.empty());
    m_burn->cancelBurnAction();
}

TEST_F(BurnSettingsTest, FreeSpaceOfEveryVolumeWritten)
{
    // Each volume must have strictly more free space than it needs, so an equal amount raises an
    // alert and one byte more does not. The work volume needs 2.5 times the project. An output
    // folder on the same volume adds no second check, while one on another volume needs the
    // project's size once.
    struct Case {
        const char* what;
        int type;
        bool oneVolume;
        int64_t workFree;
        int64_t outputFree;
        int answer;
        // The expected alerts in order, work volume first. The last row has both volumes at 0, so
        // continuing past the first alert leads to the second with the smaller need.
        std::vector<std::pair<int64_t, int64_t>> alerts; // free, need
        bool runs;
    };
    const int64_t plenty = int64_t(1) << 50;
    const Case cases[] = {
        { "one volume, exactly 2.5 times, stop", MainWindowBurn::BurnToIso, true, kOneHourNeed, 0, 1,
            { { kOneHourNeed, kOneHourNeed } }, false },
        { "one volume, exactly 2.5 times, continue", MainWindowBurn::BurnToIso, true, kOneHourNeed, 0, 0,
            { { kOneHourNeed, kOneHourNeed } }, true },
        { "one volume, a byte more", MainWindowBurn::BurnToFolder, true, kOneHourNeed + 1, 0, 1, {}, true },
        { "output volume holds the product only", MainWindowBurn::BurnToIso, false, kOneHourNeed + 1, kOneHourBytes + 1,
            1, {}, true },
        { "output volume too small", MainWindowBurn::BurnToIso, false, plenty, kOneHourBytes, 1,
            { { kOneHourBytes, kOneHourBytes } }, false },
        { "work volume too small, output fine", MainWindowBurn::BurnToFolder, false, 1000999999, plenty, 1,
            { { 1000999999, kOneHourNeed } }, false },
        { "both short, continue twice", MainWindowBurn::BurnToDisc, false, 0, 0, 0,
            { { 0, kOneHourNeed }, { 0, kOneHourBytes } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_oneVolume = c.oneVolume;
        m_work.freeBytes = c.workFree;
        m_output.freeBytes = c.outputFree;
        m_burn->p_doExportFunction();
        // The sheet opens with disc output chosen, so that row needs no click.
        if (c.type != MainWindowBurn::BurnToDisc)
            chooseOutput(c.type);
        ASSERT_TRUE(m_burn->canBurn());
        m_alerts->shown.clear();
        // One copy of the answer for each expected alert: 1 stops the burn, 0 continues.
        m_alerts->answers = std::deque<int>(c.alerts.size(), c.answer);
        m_production->runs.clear();
        m_askedPaths.clear();
        m_burn->startBurnAction();

        ASSERT_EQ(m_alerts->shown.size(), c.alerts.size());
        for (size_t i = 0; i < c.alerts.size(); ++i) {
            EXPECT_EQ(m_alerts->shown[i].messageText, QStringLiteral("Your computer free hard space not enough ."));
            EXPECT_EQ(m_alerts->shown[i].informativeText,
                QStringLiteral("%1 space is available on your computer.\nTo continue, need %2 free hard space .")
                    .arg(MainWindowBurn::spaceDisplayStringWithSize(c.alerts[i].first),
                        MainWindowBurn::spaceDisplayStringWithSize(c.alerts[i].second)));
            EXPECT_EQ(m_alerts->shown[i].buttons,
                (QStringList { QStringLiteral("Continue Burn"), QStringLiteral("Stop Burn") }));
        }
        EXPECT_EQ(m_production->runs.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(m_burn->burnSettingWindow()->isVisible(), !c.runs);
        // The work folder first; the product's folder unless the user stopped there.
        ASSERT_FALSE(m_askedPaths.empty());
        EXPECT_EQ(m_askedPaths[0], FileManagerExtention::tempUsedFileDirectory());
        if (m_askedPaths.size() > 1) {
            // For a disc the product is first an image file, so the folder of that image is asked
            // about and not the output folder on the sheet.
            EXPECT_EQ(m_askedPaths[1],
                c.type == MainWindowBurn::BurnToDisc ? QFileInfo(BurnDVDCtrl::currentBurnVideoIso()).absolutePath()
                                                     : outputFolder());
        }
        m_burn->cancelBurnAction();
    }
}

TEST(BurnSettingsSizesTest, SpaceDisplayString)
{
    // Bytes are first cut down to whole millions, and GB is used once that count exceeds 1000.
    // 999999 bytes count as 0 MB; 1000999999 gives 1000 and stays "1000.0 MB"; 1001000000 gives
    // 1001 and becomes "1.0 GB". 5218385262 gives 5218, shown as "5.2 GB".
    const std::pair<int64_t, const char*> cases[] = { { 0, "0.0 MB" }, { 999999, "0.0 MB" }, { 999999999, "999.0 MB" },
        { 1000999999, "1000.0 MB" }, { 1001000000, "1.0 GB" }, { 4700000000, "4.7 GB" }, { 5218385262, "5.2 GB" } };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(MainWindowBurn::spaceDisplayStringWithSize(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(BurnSettingsSizesTest, VolumeOfAFolderNotYetMade)
{
    // The work folder may not exist yet: its nearest existing parent's volume counts.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto existing = burnsettings::volumeSpaceAtPath(dir.path());
    const auto missing = burnsettings::volumeSpaceAtPath(dir.filePath(QStringLiteral("not/yet/made")));
    EXPECT_FALSE(existing.volume.isEmpty());
    EXPECT_EQ(missing.volume, existing.volume);
    // The free bytes are not compared with the first reading, since other programs can write to
    // the volume between the two calls.
    EXPECT_GT(missing.freeBytes, 0);
}

} // namespace
