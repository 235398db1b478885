// The burn progress window: step weights on the bar (also as painted), disc copies with their
// prompts, what is revealed or removed at the end, cancelling, and the real retry sheet.
#include "BurnWorkflowSupport.h"

#include "DVDProduction/BurnDVDCtrl.h"

#include "Korrafin/DVD/LMDVD.h"

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>

using burnflow::ScriptedBurner;
using burnflow::StandInEncoder;
using burnflow::TableUserInterface;

namespace {

const QString kInsertPrompt = QStringLiteral("Please insert a new blank DVD, then click “OK”.");

class BurnDVDCtrlTest : public burnflow::ProductionTest {
protected:
    void SetUp() override
    {
        burnflow::ProductionTest::SetUp();
        m_ctrl = std::make_shared<BurnDVDCtrl>();
        m_ctrl->setUserInterface(m_ui);
    }

    QString tempDVDFolder() const
    {
        return FileManagerExtention::tempFileDirectory(QStringLiteral("TmpDVDPath---Key"));
    }

    std::shared_ptr<TableUserInterface> m_ui = std::make_shared<TableUserInterface>();
    std::shared_ptr<BurnDVDCtrl> m_ctrl;
};

// What the window shows at one moment, read on the main thread.
struct Shown {
    double progress = 0;
    QString percentage;
    QString status;
    int bar = 0;
    int painted = 0; // pixels of the bar's highlight colour in a grab
};

Shown look(BurnDVDCtrl& ctrl)
{
    Shown shown;
    pf::MainThread::perform(
        [&] {
            ctrl.updateBurnProgress();
            shown.progress = ctrl.windowProgress();
            shown.percentage = ctrl.progressTextField()->text();
            shown.status = ctrl.convertStatusTextField()->text();
            shown.bar = ctrl.progressIndicator()->value();
            const QImage image = ctrl.progressIndicator()->grab().toImage();
            const QColor highlight = ctrl.progressIndicator()->palette().color(QPalette::Highlight);
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    shown.painted += std::abs(c.red() - highlight.red()) + std::abs(c.green() - highlight.green())
                            + std::abs(c.blue() - highlight.blue())
                        < 60;
                }
            }
        },
        true);
    return shown;
}

} // namespace

// A disc run: the folder fills half the bar (the encoder nine tenths of that), the image the
// next 5 %, the first disc the rest up to 99 %; the second and third discs start again from
// 0 after a prompt for a blank disc each. The image is removed after the last success.
TEST_F(BurnDVDCtrlTest, DiscRunFollowsTheWeightsAndBurnsThreeCopies)
{
    std::vector<std::pair<double, Shown>> encoding;
    StandInEncoder::Plan plan;
    plan.onStep = [&](double p) { encoding.emplace_back(p, look(*m_ctrl)); };
    burnflow::useStandInEncoder(plan);

    auto burner = std::make_shared<ScriptedBurner>(int64_t(1) << 32);
    std::vector<Shown> burning;
    burner->onPoll = [&](double) { burning.push_back(look(*m_ctrl)); };
    m_ui->onAlert = [&](const production::BurnDVDAlert& alert) {
        if (alert.messageText == kInsertPrompt)
            burner->insertBlankDisc();
    };
    const QString image = BurnDVDCtrl::currentBurnVideoIso();
    writeBytes(image, "an image of an earlier run");

    // Everything the bar could show meanwhile, looked at on every turn of the modal loop.
    std::vector<double> sampled;
    QTimer sampler;
    sampler.setInterval(1);
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (m_ctrl->flow())
            sampled.push_back(m_ctrl->windowProgress());
    });
    sampler.start();

    m_ctrl->setBurn_device_count(3);
    m_ctrl->burnDvd(burnflow::oneTitleLibrary(), burner, QString());
    sampler.stop();

    const QString success = QStringLiteral("DVD Burn Success");
    EXPECT_EQ(m_ui->messageTexts(), (QStringList { success, kInsertPrompt, success, kInsertPrompt, success }));
    EXPECT_EQ(burner->burns(), 3);

    ASSERT_EQ(encoding.size(), 5u);
    int lastPainted = -1;
    for (const auto& [p, shown] : encoding) {
        SCOPED_TRACE(p);
        EXPECT_NEAR(shown.progress, 0.5 * 0.9 * p, 1e-9);
        EXPECT_EQ(shown.percentage, QString::asprintf("%.0f %%", 100 * 0.45 * p));
        EXPECT_EQ(shown.bar, int(std::lround(0.45 * p * 1000)));
        EXPECT_EQ(shown.status, QStringLiteral("Convert DVD ..."));
        EXPECT_GE(shown.painted, lastPainted);
        lastPainted = shown.painted;
    }
    EXPECT_GT(encoding.back().second.painted, encoding.front().second.painted);

    // Four looks per disc; the first disc runs from 55 % on, later ones from 0.
    ASSERT_EQ(burning.size(), 12u);
    const QString statuses[] = { QStringLiteral("Convert DVD ..."), QStringLiteral("Burn DVD Disc 2 ..."),
        QStringLiteral("Burn DVD Disc 3 ...") };
    for (size_t i = 0; i < burning.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t disc = i / 4;
        const double p = 0.25 * double(i % 4 + 1);
        const double expected = disc == 0 ? 0.55 + 0.45 * std::min(p * 100, 98.0) / 100 : std::min(p, 0.98);
        EXPECT_NEAR(burning[i].progress, expected, 1e-9);
        EXPECT_EQ(burning[i].status, statuses[disc]);
        EXPECT_LE(burning[i].bar, 990);
        if (i % 4 != 0) {
            EXPECT_GE(burning[i].progress, burning[i - 1].progress);
        }
    }
    EXPECT_GE(burning[0].progress, encoding.back().second.progress);
    // It only falls where a further disc starts again. A look taken as the run ends may find
    // the run already gone, which reads 0: that is the window closing, not a fall.
    while (!sampled.empty() && sampled.back() == 0)
        sampled.pop_back();
    ASSERT_FALSE(sampled.empty());
    int restarts = 0;
    for (size_t i = 1; i < sampled.size(); ++i) {
        if (sampled[i] < sampled[i - 1]) {
            ++restarts;
            EXPECT_LE(sampled[i], 0.25) << i;
        }
    }
    EXPECT_LE(restarts, 2);
    EXPECT_LE(*std::max_element(sampled.begin(), sampled.end()), 0.55 + 0.45 * 0.98 + 1e-9);

    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_EQ(m_ui->ratingPrompts, 1);
    EXPECT_TRUE(m_ui->revealed.empty());
    EXPECT_FALSE(QFileInfo::exists(tempDVDFolder()));
    EXPECT_TRUE(workFolders().isEmpty());
    EXPECT_FALSE(m_ctrl->window()->isVisible());
    EXPECT_FALSE(m_ctrl->flow());
}

// How the copies end: one disc for a count of 0; a failed copy ends the copies and reveals
// the image kept for another try; a cancelled prompt ends them after a good disc.
TEST_F(BurnDVDCtrlTest, CopiesStopAfterAFailureOrACancelledPrompt)
{
    const QString success = QStringLiteral("DVD Burn Success");
    const struct {
        const char* name;
        int count;
        std::vector<ScriptedBurner::Outcome> outcomes;
        bool insertDisc;
        QStringList alerts;
        int burns;
        bool imageKept;
    } cases[] = {
        { "a count of 0 burns one disc", 0, { ScriptedBurner::Finish, ScriptedBurner::Finish }, true, { success }, 1,
            false },
        { "a failed second copy", 3, { ScriptedBurner::Finish, ScriptedBurner::Fail, ScriptedBurner::Finish }, true,
            { success, kInsertPrompt, QStringLiteral("Burn Failed") }, 2, true },
        { "a cancelled prompt", 3, { ScriptedBurner::Finish, ScriptedBurner::Finish }, false,
            { success, kInsertPrompt }, 1, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_ui->alerts.clear();
        m_ui->revealed.clear();
        m_ui->ratingPrompts = 0;
        m_ui->retrySheet = false;
        m_ui->answers[kInsertPrompt] = c.insertDisc ? 0 : 1;
        auto burner = std::make_shared<ScriptedBurner>(int64_t(1) << 32);
        burner->setOutcomes(c.outcomes);
        burner->setBlankAfterLooks(0);
        m_ui->onAlert = [&](const production::BurnDVDAlert& alert) {
            if (alert.messageText == kInsertPrompt && c.insertDisc)
                burner->insertBlankDisc();
        };

        m_ctrl->setBurn_device_count(c.count);
        m_ctrl->burnDvd(burnflow::oneTitleLibrary(), burner, QStringLiteral("COPIES"));

        const QString image = BurnDVDCtrl::currentBurnVideoIso();
        EXPECT_EQ(m_ui->messageTexts(), c.alerts);
        EXPECT_EQ(burner->burns(), c.burns);
        EXPECT_EQ(QFileInfo::exists(image), c.imageKept);
        EXPECT_EQ(m_ui->revealed, c.imageKept ? std::vector<QString> { image } : std::vector<QString> {});
        EXPECT_EQ(m_ui->ratingPrompts, 1);
        EXPECT_FALSE(QFileInfo::exists(tempDVDFolder()));
        QFile::remove(image);
    }
}

// Cancel while the folder is made: the image step and the burn never start, the old image has
// already gone, nothing is revealed and nothing is told.
TEST_F(BurnDVDCtrlTest, CancelWhileMakingTheFolderSkipsTheImageAndTheBurn)
{
    makers::FakeTools tools;
    const QString imaged = path(QStringLiteral("mkisofs-ran"));
    tools.add(QStringLiteral("mkisofs"), QStringLiteral("/usr/bin/touch '%1'\nexit 1\n").arg(imaged).toUtf8());
    StandInEncoder::Plan plan;
    plan.untilCancelled = true;
    plan.onStep = [&](double) { pf::MainThread::perform([&] { m_ctrl->cancelButton()->click(); }, true); };
    burnflow::useStandInEncoder(plan);
    const QString image = BurnDVDCtrl::currentBurnVideoIso();
    writeBytes(image, "an image of an earlier run");
    auto burner = std::make_shared<ScriptedBurner>(int64_t(1) << 32);

    m_ctrl->burnDvd(burnflow::oneTitleLibrary(), burner, QString());

    EXPECT_TRUE(m_ctrl->isCancelled());
    EXPECT_FALSE(QFileInfo::exists(imaged));
    EXPECT_EQ(burner->loads(), 0);
    EXPECT_TRUE(m_ui->alerts.empty()) << m_ui->messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(m_ui->revealed.empty());
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_FALSE(QFileInfo::exists(tempDVDFolder()));
    EXPECT_TRUE(workFolders().isEmpty());
}

// The folder and image entry points reveal their product; an empty name gives "My DVD"; a
// failed run reveals nothing and leaves the old product.
TEST_F(BurnDVDCtrlTest, FolderAndImageRunsRevealTheirProduct)
{
    const QString folder = path(QStringLiteral("out/disc.dvdmedia"));
    m_ctrl->burnMedia(burnflow::oneTitleLibrary(), folder);
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/VIDEO_TS/VIDEO_TS.IFO")));
    EXPECT_EQ(m_ui->revealed, std::vector<QString> { folder });

    const QString iso = path(QStringLiteral("out/disc.iso"));
    m_ctrl->burnIso(burnflow::oneTitleLibrary(), iso, QString());
    ASSERT_TRUE(QFileInfo(iso).isFile());
    QFile file(iso);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly) && file.seek(16 * 2048 + 40));
    EXPECT_EQ(QString::fromLatin1(file.read(32)).trimmed(), QStringLiteral("MY_DVD"));
    const auto disc = LMDVD::open(iso);
    ASSERT_TRUE(disc);
    EXPECT_EQ(disc->volume(), QStringLiteral("My DVD"));
    EXPECT_EQ(m_ui->revealed, (std::vector<QString> { folder, iso }));
    EXPECT_FALSE(QFileInfo::exists(tempDVDFolder()));
    EXPECT_TRUE(m_ui->alerts.empty());

    StandInEncoder::Plan plan;
    plan.failure = QStringLiteral("encoding title 1 (title0.dvd): broken");
    burnflow::useStandInEncoder(plan);
    const auto before = snapshot(iso);
    m_ctrl->burnIso(burnflow::oneTitleLibrary(), iso, QString());
    EXPECT_EQ(m_ui->messageTexts(), QStringList { QStringLiteral("DVD Production Failed") });
    EXPECT_EQ(snapshot(iso), before);
    EXPECT_EQ(m_ui->revealed.size(), 2u);
    EXPECT_TRUE(workFolders().isEmpty());
}

// The size report of a DVD folder: its titles as the engine reads them, then every item.
TEST_F(BurnDVDCtrlTest, MediaSizeInfoListsTitlesAndItems)
{
    const QString media = makers::oneTitleDisc();
    ASSERT_FALSE(media.isEmpty());
    const QString info = BurnDVDCtrl::getDVDMediaSizeInfo(media);
    EXPECT_TRUE(info.startsWith(QStringLiteral("titles 1 "))) << info.toStdString();
    const QString ifo = media + QStringLiteral("/VIDEO_TS/VTS_01_0.IFO");
    EXPECT_TRUE(info.contains(
        QStringLiteral(" VTS_01_0.IFO:%1M ").arg(QString::asprintf("%f", double(QFileInfo(ifo).size()) / 1024 / 1024))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral(" VIDEO_TS:")));
    EXPECT_EQ(BurnDVDCtrl::getDVDMediaSizeInfo(path(QStringLiteral("none"))), QStringLiteral("titles 0"));
}

// The bar runs 0..99 % whatever it is given.
TEST_F(BurnDVDCtrlTest, BarIsClampedAndLabelled)
{
    const struct {
        double p;
        int bar;
        const char* text;
    } cases[] = { { -0.5, 0, "0 %" }, { std::nan(""), 0, "0 %" }, { 0.456, 456, "46 %" }, { 0.995, 990, "99 %" },
        { 7.0, 990, "99 %" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        m_ctrl->updateBurnWindowWithProgress(c.p);
        EXPECT_EQ(m_ctrl->progressIndicator()->value(), c.bar);
        EXPECT_EQ(m_ctrl->progressTextField()->text(), QLatin1String(c.text));
    }
    m_ctrl->updateConvertDefaultTextStatu(QString());
    EXPECT_EQ(m_ctrl->convertStatusTextField()->text(), QStringLiteral("Convert DVD ..."));
}

// The window's own answers: the retry sheet is a window-modal box on the progress window that
// opens without blocking, its "Retry" off until enabled; an alert answers the chosen button.
TEST_F(BurnDVDCtrlTest, RetrySheetIsWindowModalOnTheProgressWindow)
{
    QDialog* window = m_ctrl->window();
    window->show();
    const production::BurnDVDAlert alert { QStringLiteral("Burn Failed"), QStringLiteral("try again"),
        { QStringLiteral("Retry"), QStringLiteral("Cancel") } };
    const struct {
        const char* press;
        int64_t code;
    } cases[] = { { "Retry", production::BurnDVDUserInterface::kAlertDefaultReturn },
        { "Cancel", production::BurnDVDUserInterface::kAlertAlternateReturn } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        std::optional<int64_t> ended;
        auto sheet = m_ctrl->beginSheet(alert, false, [&](int64_t code) { ended = code; });
        auto* box = window->findChild<QMessageBox*>();
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(box->windowModality(), Qt::WindowModal);
        EXPECT_EQ(box->text(), QStringLiteral("Burn Failed"));
        QPushButton* retry = nullptr;
        QPushButton* cancel = nullptr;
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("Retry"))
                retry = button;
            if (button->text() == QStringLiteral("Cancel"))
                cancel = button;
        }
        ASSERT_TRUE(retry && cancel);
        EXPECT_FALSE(retry->isEnabled());
        sheet->setDefaultButtonEnabled(true);
        EXPECT_TRUE(retry->isEnabled());
        (QLatin1String(c.press) == QLatin1String("Retry") ? retry : cancel)->click();
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return ended.has_value(); }));
        EXPECT_EQ(*ended, c.code);
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return !window->findChild<QMessageBox*>(); }));
    }

    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            for (auto* button : box->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Cancel"))
                    button->click();
            }
        }
    });
    EXPECT_EQ(m_ctrl->runAlert({ kInsertPrompt, QString(), { QStringLiteral("OK"), QStringLiteral("Cancel") } }), 1);
    window->hide();
}
