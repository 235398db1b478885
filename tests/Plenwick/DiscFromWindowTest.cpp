// A disc made from the main window as a person would make it: a new project, one clip put into
// the list, Burn, an image named on the settings sheet, produced by the real burn window and
// workflow; then the image read back, played by libdvdnav (in a child process) and previewed.
#include "BurnSheetDoubles.h"
#include "BurnWorkflowSupport.h"
#include "MenuDiscSupport.h"
#include "ProjectModelFixtures.h"

#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowBurn.h"
#include "Controller/MainWindowWidgetController.h"
#include "DVDProduction/BurnDVDCtrl.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"
#include "DVDProduction/DVDTitleVideo.h"

#include "DvdnavProbe.h"
#include "Korrafin/DVD/LMDVD.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <dvdread/ifo_read.h>

namespace {

// 4 s of 160x90 at 30 fps with a tone.
QString fourSecondClip()
{
    return testsupport::ffmpegFixture(QStringLiteral("window_disc_clip_4s.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=160x90:r=30:d=4", "-f", "lavfi", "-i", "sine=f=440:r=48000:d=4", "-ac", "2",
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// Production as the window starts it, the burn window's alerts and file viewer answered by the
// test's table.
class TableAnsweredProduction : public burnsettings::Production {
public:
    explicit TableAnsweredProduction(std::shared_ptr<burnflow::TableUserInterface> ui)
        : m_ui(std::move(ui))
    {
    }
    void burnMedia(const std::shared_ptr<DVDLibrary>&, const QString& path) override
    {
        ADD_FAILURE() << "folder run " << path.toStdString();
    }
    void burnIso(const std::shared_ptr<DVDLibrary>& library, const QString& path, const QString& name) override
    {
        ++runs;
        auto window = std::make_shared<BurnDVDCtrl>();
        window->setUserInterface(m_ui);
        window->burnIso(library, path, name);
    }
    void burnDvd(const std::shared_ptr<DVDLibrary>&, const std::shared_ptr<production::BurnDVDBurner>&, const QString&,
        int) override
    {
        ADD_FAILURE() << "disc run";
    }
    int runs = 0;

private:
    std::shared_ptr<burnflow::TableUserInterface> m_ui;
};

int fromBcd(uint8_t value)
{
    return (value >> 4) * 10 + (value & 0x0f);
}

// The playing time of the disc's titles (seconds) and their frame rate, from the information
// files; empty when they cannot be read.
std::vector<std::pair<double, double>> titleTimes(dvd_reader_t* reader)
{
    std::vector<std::pair<double, double>> out;
    ifo_handle_t* vmg = ifoOpen(reader, 0);
    if (!vmg || !vmg->tt_srpt)
        return out;
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
        const title_info_t& title = vmg->tt_srpt->title[t];
        ifo_handle_t* vts = ifoOpen(reader, title.title_set_nr);
        if (!vts || !vts->vts_ptt_srpt || !vts->vts_pgcit) {
            if (vts)
                ifoClose(vts);
            continue;
        }
        const int pgcn = vts->vts_ptt_srpt->title[title.vts_ttn - 1].ptt[0].pgcn;
        const dvd_time_t& time = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc->playback_time;
        const double rate = (time.frame_u >> 6) == 1 ? 25 : 30000.0 / 1001;
        out.emplace_back(fromBcd(time.hour) * 3600 + fromBcd(time.minute) * 60 + fromBcd(time.second)
                + fromBcd(time.frame_u & 0x3f) / rate,
            rate);
        ifoClose(vts);
    }
    ifoClose(vmg);
    return out;
}

class DiscFromWindow : public burnflow::ProductionTest {
protected:
    void SetUp() override
    {
        burnflow::ProductionTest::SetUp();
        BurnDVDWorkflow::setEncoderFactory({});
        m_delegate = modelfixtures::installFreshDelegate();
        MainWindowWidgetController::setTerminateHandler([] {});
    }
    void TearDown() override
    {
        if (m_controller) {
            for (QMessageBox* alert : m_controller->window()->findChildren<QMessageBox*>())
                delete alert;
        }
        m_delegate->setMainController(nullptr);
        m_controller.reset();
        MainWindowWidgetController::setTerminateHandler(nullptr);
        AppDelegate::setShared(nullptr);
        burnflow::ProductionTest::TearDown();
    }

    std::shared_ptr<AppDelegate> m_delegate;
    std::shared_ptr<MainWindowWidgetController> m_controller;
    std::shared_ptr<burnflow::TableUserInterface> m_ui = std::make_shared<burnflow::TableUserInterface>();
};

} // namespace

TEST_F(DiscFromWindow, OneClipBecomesAnImageThatPlaysAndPreviews)
{
    // A new project: the window made over it, as at launch, refreshes quality and capacity.
    m_controller = MainWindowWidgetController::make();
    m_delegate->setMainController(m_controller);
    std::shared_ptr<MainWindowController> shell = m_controller;
    shell->updateDVDQualityPopBtnWhenOpenProject();
    shell->changeCapacityValue();
    m_controller->window()->show();

    // The clip imported into the list's page as one title, the list then reloaded.
    const QString clip = fourSecondClip();
    ASSERT_FALSE(clip.isEmpty());
    auto media = modelfixtures::importClip(clip);
    ASSERT_TRUE(media);
    ASSERT_EQ(m_delegate->dateResource()->dvdPageArray().size(), 1u);
    auto listPage = m_delegate->dateResource()->dvdPageArray().front();
    auto title = menudisc::titleOn(listPage, { media });
    listPage->setTitleDataArray({ title });
    const int64_t emptySize = m_controller->totalUsedSpace();
    m_controller->listEditController()->listSourceHasChanged();
    EXPECT_GT(m_controller->totalUsedSpace(), emptySize);
    // The menu pane does not place new title buttons yet: they go where a new one goes.
    ASSERT_TRUE(listPage->menuPage());
    menudisc::flushMenuItemsFrameInPage(listPage->menuPage());

    // Burn: an image named "My Disc" into the output folder.
    auto alerts = std::make_shared<burnsheet::TableAlerts>();
    auto production = std::make_shared<TableAnsweredProduction>(m_ui);
    MainWindowBurn& burn = m_controller->burn();
    burn.setUserInterface(alerts);
    burn.setProduction(production);
    QTest::mouseClick(m_controller->burnButton(), Qt::LeftButton);
    QDialog* sheet = burn.burnSettingWindow();
    ASSERT_TRUE(sheet && sheet->isVisible());
    burn.burnType()->button(MainWindowBurn::BurnToIso)->click();
    const QString folder = path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(folder));
    burn.selectedDirLabel()->setText(folder);
    burn.dvdNameField()->setText(QStringLiteral("My Disc"));
    burn.updateDVDBurnStatus();
    ASSERT_TRUE(m_controller->canBurn()) << burn.statusLabel()->text().toStdString();
    QTest::mouseClick(burn.startButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(production->runs, 1);
    EXPECT_TRUE(alerts->shown.empty()) << alerts->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_ui->alerts.empty()) << m_ui->messageTexts().join(QLatin1Char('|')).toStdString();

    const QString iso = folder + QStringLiteral("/My Disc.iso");
    ASSERT_TRUE(QFileInfo(iso).isFile());
    EXPECT_EQ(m_ui->revealed, std::vector<QString> { iso });
    EXPECT_TRUE(workFolders().isEmpty());

    // One title of 4 s, give or take a frame, on the volume "My Disc".
    auto read = LMDVD::open(iso);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->volume(), QStringLiteral("My Disc"));
    EXPECT_TRUE(read->problems().isEmpty()) << read->problems().join(QLatin1Char('|')).toStdString();
    const auto times = titleTimes(read->dvd());
    ASSERT_EQ(times.size(), 1u);
    EXPECT_NEAR(times[0].first, 4.0, 1.0 / times[0].second + 1e-6);

    // First play leads to the menu; its button plays title 1, which returns to the menu.
    QString raw;
    const QStringList played = dvdnavprobe::walk(iso, QStringLiteral("1"), &raw);
    ASSERT_FALSE(played.isEmpty()) << raw.toStdString();
    ASSERT_TRUE(played.first().startsWith(QLatin1String("menu buttons "))) << raw.toStdString();
    const QStringList expected { played.first(), "press 1", "title 1", played.first(), "DONE" };
    EXPECT_EQ(played.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString())
        << raw.toStdString();

    // Preview starts on that menu; its button plays title 1.
    QTest::mouseClick(m_controller->previewButton(), Qt::LeftButton);
    auto player = m_controller->dvdPlay()->player();
    ASSERT_TRUE(player);
    auto disc = player->dvd();
    ASSERT_TRUE(disc);
    ASSERT_EQ(disc->menus().size(), 1u);
    ASSERT_EQ(disc->titles().size(), 1u);
    EXPECT_EQ(player->current_play(), disc->menus().front());
    auto titleVideo = std::dynamic_pointer_cast<production::DVDTitleVideo>(disc->titles().front());
    ASSERT_TRUE(titleVideo && !titleVideo->chapters().empty());
    auto menu = listPage->menuPage();
    ASSERT_TRUE(menu && title->menuItem());
    EXPECT_EQ(disc->menus().front(), pf::ObjectRef(menu));
    const QRectF button = title->menuItem()->frame();
    const QSizeF size = menu->menuSize();
    const QPointF at(button.center().x() / size.width(), button.center().y() / size.height());
    player->clickPoint(at);
    EXPECT_EQ(player->current_play(), titleVideo->chapters().front());
    m_controller->closePreviewWindow();
    EXPECT_TRUE(m_controller->window()->isVisible());
}
