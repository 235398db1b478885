// The disc preview window under the offscreen platform: its size per aspect, the main window
// hidden while it is open, pointer presses on the picture, the scrub bar, the time texts, and
// what its views draw, read back from grabs. The player's timer is stopped; the test ticks.
#include "DVDProduction/DVDPlayCtrl.h"
#include "DVDProduction/DVDPlayer.h"
#include "DVDProduction/PreviewDVDBackView.h"
#include "DVDProduction/PreviewDVDBottomView.h"
#include "DVDProduction/ProgressBackView.h"

#include "Korrafin/HeldAudioDevice.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include "DVDPlayerFixtures.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

using namespace dvdplayerfixtures;

namespace {

int grey(QRgb pixel)
{
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

bool near(QRgb a, QRgb b, int tolerance = 10)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

class DVDPreviewWindowTest : public modelfixtures::ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        ASSERT_FALSE(minuteClip().isEmpty());
        disc = std::make_unique<SmallDisc>();
        mainWindow = std::make_unique<QWidget>();
        mainWindow->resize(300, 200);
        mainWindow->show();
        controller = std::make_shared<DVDPlayCtrl>();
        window = controller->window();
        ASSERT_TRUE(window);
        player = controller->player();
        ASSERT_TRUE(player);
        player->timer()->stop();
        controller->setModalWindow(mainWindow.get());
    }
    void TearDown() override
    {
        controller.reset();
        mainWindow.reset();
        disc.reset();
        ProjectModelTest::TearDown();
    }

    // One tick: the frame at the current time, then the window's redisplay.
    void tick()
    {
        player->need_update_image();
        player->timerUpdateImageMethod();
        QCoreApplication::processEvents();
    }

    // Where a menu point lies in the picture view (menu points are 640 x 480 from the lower
    // left, fitted into the view).
    QPoint viewPoint(const QPointF& menuPoint) const
    {
        const QRectF target
            = PreviewDisplayView::pictureTarget(QSizeF(640, 480), QRectF(controller->playerView()->rect()));
        return QPoint(int(target.x() + menuPoint.x() / 640 * target.width()),
            int(target.bottom() - menuPoint.y() / 480 * target.height()));
    }

    std::unique_ptr<SmallDisc> disc;
    std::unique_ptr<QWidget> mainWindow;
    std::shared_ptr<DVDPlayCtrl> controller;
    DVDPlayWindow* window = nullptr;
    std::shared_ptr<DVDPlayer> player;
};

} // namespace

TEST(DVDPreviewTimes, ShownInWholeSeconds)
{
    struct Case {
        double seconds;
        const char* text;
    };
    for (const auto& c : { Case { 3725.4, "01:02:05" }, Case { 59.5, "00:01:00" }, Case { 59.49, "00:00:59" },
             Case { 0, "00:00:00" }, Case { 36000, "10:00:00" } })
        EXPECT_EQ(DVDPlayCtrl::timeStrFromFFTime(fftime(c.seconds * kSecond)).toStdString(), c.text) << c.seconds;
}

// Showing the unedited frame or the edited one changes the picture, so the view redraws at
// once, as it does for a new player, rather than with the next frame of a playing movie.
TEST(PreviewDisplay, RedrawsWhenShowOriginChanges)
{
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            paints += event->type() == QEvent::Paint;
            return false;
        }
    } counter;
    PreviewDisplayView view;
    view.resize(64, 36);
    view.show();
    QCoreApplication::processEvents();
    view.installEventFilter(&counter);
    view.setShowOrigin(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(view.showOrigin());
    EXPECT_GT(counter.paints, 0);
}

TEST_F(DVDPreviewWindowTest, OpensAtTheDiscsWidthAndGivesTheMainWindowBack)
{
    const int height = window->height();
    for (const int aspect : { 1, 0 }) {
        SCOPED_TRACE(aspect);
        disc->dvd->setAspectType(aspect);
        controller->setModalWindow(mainWindow.get());
        controller->playDVD(disc->dvd);
        EXPECT_EQ(window->width(), aspect ? 854 : 640);
        EXPECT_EQ(window->height(), height);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(mainWindow->isVisible());
        EXPECT_EQ(player->dvd(), disc->dvd);
        EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));

        // The close key.
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("closeDVD")), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        EXPECT_TRUE(mainWindow->isVisible());
        EXPECT_FALSE(player->dvd());
        EXPECT_TRUE(player->movies().empty());
        EXPECT_FALSE(controller->modalWindow());
    }
}

// A 4:3 page in the 854-wide window of a 16:9 disc: grey bands beside the picture.
TEST_F(DVDPreviewWindowTest, PointerOnThePictureDrivesTheMenu)
{
    disc->dvd->setAspectType(1);
    controller->playDVD(disc->dvd);
    tick();
    auto* view = controller->playerView();
    ASSERT_EQ(view->size(), QSize(854, 480));
    ASSERT_TRUE(player->currentMovieImage());

    // Beside the picture nothing lights and nothing is pressed, even level with a button.
    const QPoint button = viewPoint(disc->toTitle1->frame().center());
    QTest::mouseMove(view, QPoint(30, button.y()));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(30, button.y()));
    EXPECT_TRUE(player->dvd_highlight_rect().isEmpty());
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));

    QTest::mouseMove(view, button);
    EXPECT_EQ(player->dvd_highlight_rect(), disc->toTitle1->frame());
    QTest::mouseClick(view, Qt::LeftButton, {}, button);
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c1));

    // The buttons of the bar.
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("nextChapter")), Qt::LeftButton);
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c2));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("prevChapter")), Qt::LeftButton);
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c1));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("showDVDMenu")), Qt::LeftButton);
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));

    // The plain back view presses buttons too, without lighting them.
    auto* back = new PreviewDVDBackView(window);
    back->setGeometry(view->geometry());
    tick();
    QTest::mouseClick(back, Qt::LeftButton, {}, QPoint(30, button.y()));
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageA));
    QTest::mouseClick(back, Qt::LeftButton, {}, button);
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->c1));
    delete back;
}

// Dragging the knob past the left end seeks to 0, past the right end to the end of the title,
// and the title's end leads back to the menu once playback passes it.
TEST_F(DVDPreviewWindowTest, ScrubBarSeeksWithinTheListAndTheNavigationFollows)
{
    controller->playDVD(disc->dvd);
    player->clickPoint(normalisedCentre(disc->pageA->nextButtonItem()->frame()));
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->pageB));
    player->clickPoint(normalisedCentre(disc->toTitle2->frame()));
    ASSERT_EQ(player->current_play(), pf::ObjectRef(disc->d1));
    ASSERT_EQ(player->duration(), 4 * kSecond);
    tick();

    auto* bar = controller->progressView();
    const int y = bar->height() / 2;
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, y));
    EXPECT_NEAR(double(player->currentTime()) / kSecond, 2.0, 0.05);
    QTest::mouseMove(bar, QPoint(-40, y));
    EXPECT_EQ(player->currentTime(), 0);
    QTest::mouseMove(bar, QPoint(bar->width() + 40, y));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(bar->width() + 40, y));
    EXPECT_EQ(player->currentTime(), 4 * kSecond);
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->d1));

    // The remaining time never shows below zero, even with the clock a little past the end.
    player->play();
    ASSERT_TRUE(player->isPlay());
    const auto engine = std::dynamic_pointer_cast<LMFFMovie>(player->ffmovie());
    ASSERT_TRUE(engine);
    {
        heldaudio::HeldAudioDevices held;
        heldaudio::renderSlices(*engine, 4);
        ASSERT_GT(player->currentTime(), player->duration());
        controller->imageDidFlushInPlayer(player.get());
        EXPECT_EQ(controller->playerLeftTime()->text().toStdString(), "00:00:00");
        EXPECT_EQ(controller->playerPlayTime()->text().toStdString(), "00:00:04");
        EXPECT_EQ(controller->playPauseButton()->icon().name().toStdString(), "dvd-pause");
        player->timerUpdateImageMethod();
    }
    EXPECT_EQ(player->current_play(), pf::ObjectRef(disc->pageB));
    QTest::mouseClick(controller->playPauseButton(), Qt::LeftButton);
    EXPECT_FALSE(player->isPlay());
    EXPECT_EQ(controller->playPauseButton()->icon().name().toStdString(), "dvd-play");
}

// What the window shows: grey bands, the page's picture, the lit button only, the knob at the
// start of the track, and the bar's dark top line over its gradient.
TEST_F(DVDPreviewWindowTest, GrabShowsPictureHighlightScrubBarAndBars)
{
    disc->dvd->setAspectType(1);
    controller->playDVD(disc->dvd);
    tick();
    auto* view = controller->playerView();
    QTest::mouseMove(view, QPoint(5, 5));
    QTest::mouseMove(view, viewPoint(disc->toTitle1->frame().center()));
    ASSERT_EQ(player->dvd_highlight_rect(), disc->toTitle1->frame());
    player->pause();
    player->seek(0);
    tick();

    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage page = disc->pageA->imageAtTime(0).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(page.size(), QSize(640, 480));
    const QPoint origin = view->mapTo(window, QPoint(0, 0));
    if (qEnvironmentVariableIsSet("PLENWICK_SAVE_GRABS"))
        shot.save(QStringLiteral("%1/dvd_preview.png").arg(qEnvironmentVariable("PLENWICK_SAVE_GRABS")));

    // The bands beside the picture.
    EXPECT_EQ(shot.pixel(origin + QPoint(20, 240)), qRgb(35, 35, 35));
    EXPECT_EQ(shot.pixel(origin + QPoint(833, 10)), qRgb(35, 35, 35));
    // The picture away from the buttons is the page.
    const QPointF plain(600, 240);
    EXPECT_TRUE(near(shot.pixel(origin + viewPoint(plain)), pixelAtMenuPoint(page, plain)));
    // Just inside each title button's frame: the lit one differs from the page, the other not.
    const QPointF litEdge = disc->toTitle1->frame().topLeft() + QPointF(2, 2);
    const QPointF otherEdge = disc->toChapter3->frame().topLeft() + QPointF(2, 2);
    EXPECT_FALSE(near(shot.pixel(origin + viewPoint(litEdge)), pixelAtMenuPoint(page, litEdge), 30));
    EXPECT_TRUE(near(shot.pixel(origin + viewPoint(otherEdge)), pixelAtMenuPoint(page, otherEdge)));

    // The scrub bar at time 0: the knob centred on the track's start, 6 up from the bottom.
    auto* bar = controller->progressView();
    const QPoint barOrigin = bar->mapTo(window, QPoint(0, 0));
    const int knobCentreY = bar->height() - 6 - 6;
    EXPECT_GT(grey(shot.pixel(barOrigin + QPoint(6, knobCentreY))), 150);
    EXPECT_LT(grey(shot.pixel(barOrigin + QPoint(bar->width() / 2, knobCentreY))), 60);
    EXPECT_LT(grey(shot.pixel(barOrigin + QPoint(bar->width() / 2, bar->height() - 12))), 60);

    // The bottom bar: the dark line on its second row, the gradient below it.
    auto* bottom = window->findChild<PreviewDVDBottomView*>();
    ASSERT_TRUE(bottom);
    const QPoint bottomOrigin = bottom->mapTo(window, QPoint(0, 0));
    EXPECT_LE(grey(shot.pixel(bottomOrigin + QPoint(2, 1))), 5);
    const int upper = grey(shot.pixel(bottomOrigin + QPoint(2, 4)));
    const int lower = grey(shot.pixel(bottomOrigin + QPoint(2, bottom->height() - 2)));
    EXPECT_NEAR(upper, 0.17 * 255, 3);
    EXPECT_NEAR(lower, 0.13 * 255, 3);
}

TEST_F(DVDPreviewWindowTest, StillScrubBarPlacesItsPicturesFromTheLowerLeft)
{
    ProgressBackView still;
    still.resize(700, 60);
    QImage shot(still.size(), QImage::Format_ARGB32_Premultiplied);
    shot.fill(Qt::transparent);
    still.render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);
    const int h = still.height();
    // Picture centres: knob 12 x 12 at (220, 32); chapter marks 10 x 14 at (110, 1), (310, 1), (610, 1).
    struct Spot {
        const char* name;
        QPoint at;
    };
    for (const auto& s : { Spot { "knob", QPoint(226, h - 32 - 6) }, Spot { "chapter", QPoint(115, h - 1 - 12) },
             Spot { "accent 1", QPoint(315, h - 1 - 12) }, Spot { "accent 2", QPoint(615, h - 1 - 12) },
             Spot { "track", QPoint(690, h - 26 - 12) } })
        EXPECT_GT(qAlpha(shot.pixel(s.at)), 200) << s.name;
    EXPECT_EQ(qAlpha(shot.pixel(QPoint(500, h - 1 - 12))), 0);
    EXPECT_EQ(qAlpha(shot.pixel(QPoint(20, 2))), 0);
}
