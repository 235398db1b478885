// Production's main road on a tiny disc, as the burn window drives it: the workflow encodes
// the project's titles, slideshows and menu, authors them into a DVD-Video folder and images
// that folder; a player (libdvdnav, in a child process) then follows the menu on both.
#include "BurnWorkflowSupport.h"
#include "TinyDiscSupport.h"

#include "DvdnavProbe.h"
#include "Korrafin/DVD/LMDVD.h"
#include "ProjectModelFixtures.h"

namespace {

// The workflow's fixture (private home and temporary folder) with a project model installed
// and the real stream encoder.
class ProductionRoad : public burnflow::ProductionTest {
protected:
    void SetUp() override
    {
        burnflow::ProductionTest::SetUp();
        BurnDVDWorkflow::setEncoderFactory({});
        m_delegate = modelfixtures::installFreshDelegate();
    }
    void TearDown() override
    {
        AppDelegate::setShared(nullptr);
        burnflow::ProductionTest::TearDown();
    }

    std::shared_ptr<AppDelegate> m_delegate;
    std::shared_ptr<burnflow::TableUserInterface> m_ui = std::make_shared<burnflow::TableUserInterface>();
};

} // namespace

// A 3 s clip title, a title of two slideshows with music under the second, a two-button menu
// with music: the folder and its image hold both titles, and the menu's second button plays
// the second title, then returns to the menu.
TEST_F(ProductionRoad, TinyDiscBecomesAFolderAndAnImageThatPlay)
{
    auto dvd = tinydisc::build();
    ASSERT_TRUE(dvd);
    ASSERT_TRUE(tinydisc::giveSecondTitleSlideshows(dvd));

    const QString media = path(QStringLiteral("out/Tiny.dvdmedia"));
    const QString iso = path(QStringLiteral("out/Tiny.iso"));
    auto flow = std::make_shared<BurnDVDWorkflow>();
    flow->setSheetModalWindow(m_ui);
    bool folderMade = false, imageMade = false;
    ASSERT_TRUE(burnflow::runOffMain(
        [&] {
            folderMade = flow->makeMedia(dvd, media);
            if (folderMade) {
                flow->resetProgress();
                imageMade = flow->makeIso(media, iso, QStringLiteral("TINY"));
            }
        },
        std::chrono::seconds(300)));
    ASSERT_TRUE(folderMade) << flow->failureText().toStdString();
    ASSERT_TRUE(imageMade) << flow->failureText().toStdString();
    EXPECT_TRUE(m_ui->alerts.empty());
    EXPECT_TRUE(workFolders().isEmpty());

    const QStringList expected { "menu buttons 2", "press 2", "title 2", "menu buttons 2", "DONE" };
    for (const QString& disc : { media, iso }) {
        SCOPED_TRACE(disc.toStdString());
        auto read = LMDVD::open(disc);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->titleSources().size(), 2u);
        QString raw;
        EXPECT_EQ(dvdnavprobe::walk(disc, QStringLiteral("2"), &raw).join(QLatin1Char('\n')).toStdString(),
            expected.join(QLatin1Char('\n')).toStdString())
            << raw.toStdString();
    }
}
