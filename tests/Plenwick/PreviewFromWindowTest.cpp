// The Preview button of the real main window, offscreen: the preview stands in the window's
// place at once and says it is preparing until the disc's first picture has come.
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/MainWindowWidgetController.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace listfixtures;
using namespace modelfixtures;
using testsupport::processEventsUntil;

namespace {

class PreviewFromWindow : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
    }
};

} // namespace

TEST_F(PreviewFromWindow, ThePreviewShowsAtOnceAndIsBusyUntilItsFirstPicture)
{
    auto clip = importEntry(SectionDataResource::resourceWithPath(copyOf(framesClip(20), QStringLiteral("clip.mkv"))));
    ASSERT_TRUE(clip);
    show({ pageOf({ titleOf({ clip }) }) });
    auto preview = m_controller->dvdPlay();
    const auto hasPicture = [&] {
        const auto frame = preview->player()->currentMovieImage();
        return frame && !frame->outputSize().isEmpty();
    };

    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        QTest::mouseClick(m_controller->previewButton(), Qt::LeftButton);
        // At once, before any picture: the preview is up and busy, the main window gone.
        QWidget* busy = preview->window()->findChild<QWidget*>(QStringLiteral("previewBusy"));
        ASSERT_TRUE(busy) << "the preview shows no busy state";
        EXPECT_TRUE(preview->window()->isVisible());
        EXPECT_FALSE(m_controller->window()->isVisible());
        EXPECT_FALSE(hasPicture());
        EXPECT_TRUE(busy->isVisible());

        // The first picture ends it.
        ASSERT_TRUE(processEventsUntil(hasPicture, std::chrono::seconds(60)));
        EXPECT_TRUE(processEventsUntil([&] { return !busy->isVisible(); }, std::chrono::seconds(30)));

        QTest::mouseClick(preview->window()->findChild<QToolButton*>(QStringLiteral("closeDVD")), Qt::LeftButton);
        EXPECT_FALSE(preview->window()->isVisible());
        EXPECT_TRUE(m_controller->window()->isVisible());
        EXPECT_FALSE(busy->isVisible());
    }
}
