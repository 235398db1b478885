// The video tab of the background sheet in the real main window offscreen, with generated
// clips: the trim fields and buttons, the trim bar, the crop overlay with its start crop of the
// disc's aspect, the volume, play and pause, and what Apply hands the pages.
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/FFMovieTime2PlayTimeMsStringTransformer.h"
#include "View/BackgroundSheet/BgPicVideoDisplayView.h"
#include "View/BackgroundSheet/VideoPlayerCropView.h"
#include "View/MenuSheets/BgPicVideoProgressView.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "BackgroundSheetFixtures.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

using namespace bgsheetfixtures;

namespace {

// Builds a clip from two generated inputs, a plain blue picture and a 440 Hz tone. Both get the
// same length and "-t" caps the output at it, so neither stream outlasts the other. Calls that
// share a file name also pass the same size, rate and length, so one name stands for one clip;
// keep it so when adding a case.
QString clipWithTone(const QString& name, const QString& size, const QString& rate, const QString& seconds)
{
    // For the ten-second clip the picture source becomes "color=c=blue:s=64x36:r=2:d=10".
    return testsupport::ffmpegFixture(name,
        { "-f", "lavfi", "-i", QString("color=c=blue:s=%1:r=%2:d=%3").arg(size, rate, seconds), "-f", "lavfi", "-i",
            QString("sine=f=440:r=44100:d=%1").arg(seconds), "-c:v", "ffv1", "-c:a", "pcm_s16le", "-t", seconds });
}

QString tenSeconds()
{
    return clipWithTone("bg_video_tab_10s.mkv", "64x36", "2", "10");
}

double seconds(fftime time)
{
    return lm_ff_time_to_double(time);
}

fftime timeOf(float value)
{
    return fftime(std::trunc(double(value) * double(lm_default_time_base())));
}

// Tests call load() first and then edit through the sheet's widgets or methods. They read the
// outcome back through movie(), engine() and the fields, so a check covers both what is stored and
// what is shown.
class VideoTabEditing : public BackgroundSheet {
protected:
    // Returns void because ASSERT macros need it; a failed ASSERT leaves only this function, not
    // the test that called it. Tests that change the disc's aspect must do so before this call, as
    // the start crop is made from it here.
    void load(const QString& path)
    {
        ASSERT_FALSE(path.isEmpty());
        open();
        sheet->setUseDynamicBack(true);
        sheet->setDynamicType(1);
        sheet->p_changeTabviewShow();
        sheet->createBackVideoDataWithPath(path);
        ASSERT_TRUE(sheet->currentVideoData());
        // Handles the events queued by opening and loading, so tests read settled geometry and
        // field texts.
        QApplication::processEvents();
    }

    // Needs a loaded video. It asks the sheet each time, so it follows the sheet to a new video
    // instead of holding on to the old one.
    std::shared_ptr<TQMovie> movie() const { return sheet->currentVideoData()->tqmovie(); }

    // The engine's own movie object, used to check that the volume gets past the sheet. The cast
    // gives null for another kind of movie.
    std::shared_ptr<LMFFMovie> engine() const { return std::dynamic_pointer_cast<LMFFMovie>(movie()->movie()); }

    // Types into a field as a user does and leaves it with Return.
    static void type(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        // With the old text selected, the first key replaces it; otherwise the keys would be added
        // to the time or volume already shown.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // Sends the enter and the drop straight to the target, with no real drag. The drop follows
    // only if the enter was accepted, as in a real drag.
    void dropOn(QWidget* target, const QString& file)
    {
        // Can live on the stack: the events hold only a pointer to it, and sendEvent returns after
        // they are handled.
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(file) });
        const QPoint middle = target->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent dropped(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
    }
};

} // namespace

// The parts count from the right: "2:05" is 2 * 60 + 5 = 125 and "1:00:00" is 3600. Text that is
// no number and text with four parts both give 0 instead of an error, and the trim fields build on
// that.
TEST(BackgroundVideoTimeText, ReadsHoursMinutesAndSeconds)
{
    const struct {
        const char* text;
        double seconds;
    } cases[] = {
        { "2:05", 125 },
        { "1:30", 90 },
        { "00:00:09.500", 9.5 },
        { "1:00:00", 3600 },
        { "4", 4 },
        { "05.250", 5.25 },
        { "abc", 0 },
        { "1:2:3:4", 0 },
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FFMovieTime2PlayTimeMsStringTransformer::stringToSecond(c.text), c.seconds) << c.text;
}

TEST_F(VideoTabEditing, TypedTrimsAreClampedToTheVideoAndASecondApart)
{
    load(tenSeconds());
    // Read from the clip because a container may not store exactly 10 s; the rows below use it
    // wherever the video's end is the limit.
    const double duration = seconds(movie()->movie()->duration());
    ASSERT_NEAR(duration, 10, 0.01);
    QLineEdit* start = sheet->trimStartField();
    QLineEdit* stop = sheet->trimEndFiled();
    QLineEdit* length = sheet->trimDurationField();
    ASSERT_TRUE(start && stop && length);
    EXPECT_EQ(start->text(), QString("00:00:00.000"));
    EXPECT_EQ(length->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->movie()->duration()));
    EXPECT_TRUE(length->isReadOnly());

    // Each row: the field, what is typed, then the trims expected, in seconds.
    const struct {
        bool startField;
        const char* text;
        double start;
        double stop;
    } steps[] = {
        { true, "00:00:09.500", duration - 1, duration }, // at most a second before the stop
        { false, "1:30", duration - 1, duration }, // at most the video's length
        { true, "2", 2, duration }, { false, "4", 2, 4 }, { false, "2.5", 2, 3 }, // at least a second after the start
        { true, "3.5", 2, 3 }, { true, "abc", 0, 3 }, // unreadable: 0
        { false, "nothing", 0, 1 }, // unreadable: start + 1 s
    };
    // The rows share one sheet, so each starts from the trims the last one left and their order
    // matters. After "4" the trims are 2 and 4; "2.5" lies under 2 + 1, so the stop becomes 3;
    // "3.5" then lies over 3 - 1, so the start stays at 2.
    for (const auto& step : steps) {
        type(step.startField ? start : stop, step.text);
        EXPECT_NEAR(seconds(movie()->trimStart()), step.start, 1e-3) << step.text;
        EXPECT_NEAR(seconds(movie()->trimStop()), step.stop, 1e-3) << step.text;
        // The fields show the stored trims, not the typed text: "1:30" turns into the video's
        // length.
        EXPECT_EQ(start->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->trimStart()));
        EXPECT_EQ(stop->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->trimStop()));
        EXPECT_EQ(length->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->trimDuration()));
    }

    // A new start moves the play head there; a new stop does not.
    type(stop, "8");
    // The stop had to go to 8 first: the rows above left it at 1, which would have held the start
    // at 0.
    type(start, "5");
    EXPECT_EQ(sheet->player()->currentTime(), movie()->trimStart());
    type(stop, "7");
    EXPECT_EQ(sheet->player()->currentTime(), movie()->trimStart());
}

TEST_F(VideoTabEditing, TheBarSeeksAndTheCurrentTimeBecomesATrim)
{
    load(tenSeconds());
    BgPicVideoProgressView* bar = sheet->videpPlayerProgressView();
    ASSERT_TRUE(bar);
    // The bar now works on the sheet's video.
    EXPECT_EQ(bar->controller().get(), static_cast<BgPicVideoProgressOwner*>(sheet.get()));
    EXPECT_EQ(bar->currentMedia(), sheet->currentVideoData());
    EXPECT_EQ(bar->duration(), movie()->movie()->duration());

    // A press at 30 % of the bar's track moves the player there.
    const QRectF track = bar->contentRect();
    // Cut to a whole pixel, so the press is not at exactly 30 %. The exact check below therefore
    // asks the bar for the time of this pixel, and the looser one allows 0.1 s around 3.
    const QPoint at(int(track.x() + track.width() * 0.3), int(track.center().y()));
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    const fftime expected = bar->pointToTime(float(at.x()));
    EXPECT_NEAR(seconds(sheet->player()->currentTime()), seconds(expected), 0.01);
    EXPECT_NEAR(seconds(sheet->player()->currentTime()), 3, 0.1);

    // A frame arrives: the bar's head and the time label follow the player.
    sheet->player()->timerUpdateImageMethod();
    // The bar gets the new time through the event loop, so the label is read only once the bar has
    // caught up.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return bar->currentTime() == sheet->player()->currentTime(); }));
    EXPECT_EQ(sheet->videoPlayTimeLabel()->text(),
        CommonFunction::timeStrFromSecond(float(seconds(bar->currentTime()))) + QString("/00:00:10"));

    auto* setStart = sheet->window()->findChild<QAbstractButton*>("useCurrentTimeAsTrimStartButton");
    auto* setStop = sheet->window()->findChild<QAbstractButton*>("useCurrentTimeAsTrimStopButton");
    ASSERT_TRUE(setStart && setStop);
    const fftime head = sheet->player()->currentTime();
    setStart->click();
    // The head passes through float seconds on its way to the trim, so the expected value takes
    // the same path; comparing with the head itself could differ by some ticks.
    EXPECT_EQ(movie()->trimStart(), timeOf(float(seconds(head))));
    EXPECT_EQ(sheet->trimStartField()->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->trimStart()));

    // The stop from the current time is kept a second after the start.
    setStop->click();
    // The head still stands on the start, at about 3 s, so a stop there is pushed to about 4.
    EXPECT_EQ(movie()->trimStop(), timeOf(float(seconds(movie()->trimStart())) + 1));

    // Dragging the stop handle writes the trim and the sheet's fields follow.
    sheet->updateTrimStop(10);
    // Read after the stop went back to 10, so the press lands on the handle's present place.
    const QRectF handle = bar->rightTrimIconRect();
    const QPoint grab = handle.center().toPoint();
    const QPoint to(int(track.x() + track.width() * 0.8), grab.y());
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grab);
    // During a drag no button changes while the left one is held, hence NoButton followed by
    // LeftButton.
    QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
    // 80 % of a ten-second track is 8 s; the tolerance covers whole pixels and the point where the
    // handle was grabbed.
    EXPECT_NEAR(seconds(movie()->trimStop()), 8, 0.2);
    EXPECT_EQ(sheet->trimEndFiled()->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->trimStop()));
    EXPECT_EQ(
        sheet->trimDurationField()->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(movie()->trimDuration()));
}

TEST_F(VideoTabEditing, AVideoStartsWithTheLargestCropOfTheDiscsAspect)
{
    // Aspect 0 is 4:3 and 1 is 16:9, measured in stored pixels and centred. For 1920x1080 at 4:3
    // the width is 1080 * 4 / 3 = 1440, which leaves (1920 - 1440) / 2 = 240 on each side. For
    // 720x576 at 16:9 the height is 720 * 9 / 16 = 405, which leaves 85.5 above and below.
    const struct {
        const char* name;
        const char* size;
        int aspect;
        QRectF crop;
    } cases[] = {
        { "bg_video_tab_1080.mkv", "1920x1080", 0, QRectF(240, 0, 1440, 1080) },
        { "bg_video_tab_1080.mkv", "1920x1080", 1, QRectF(0, 0, 1920, 1080) },
        { "bg_video_tab_576.mkv", "720x576", 1, QRectF(0, 85.5, 720, 405) },
        { "bg_video_tab_576.mkv", "720x576", 0, QRectF(0, 18, 720, 540) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size + QString(" aspect %1").arg(c.aspect).toStdString());
        m_delegate->dvd()->setAspectType(c.aspect);
        load(clipWithTone(c.name, c.size, "2", "1"));
        expectRect(sheet->cropRect(), c.crop);
        EXPECT_EQ(movie()->videoOutputSize(), c.crop.size());
        EXPECT_EQ(sheet->maxCropRect(), QRectF(QPointF(), sheet->validOriginVideoSize()));
        // The limits depend on the current crop: x may grow until the crop meets the right edge,
        // 1920 - 1440 = 480 in the first row, and the height until it meets the far edge from the
        // present y, 576 - 85.5 = 490.5 in the third.
        EXPECT_FLOAT_EQ(sheet->maxCropRectX(), float(sheet->validOriginVideoSize().width() - c.crop.width()));
        EXPECT_FLOAT_EQ(sheet->maxCropRectHeight(), float(sheet->validOriginVideoSize().height() - c.crop.y()));

        // The overlay lies over the picture as the display fits it, its rectangle on the crop.
        VideoPlayerCropView* overlay = sheet->playerCropView();
        BgPicVideoDisplayView* display = sheet->videoPlayerDisplayView();
        ASSERT_TRUE(overlay->isVisible());
        // mapTo and mapFrom work only between a widget and its ancestor, so the overlay's origin
        // goes through the window, which holds both widgets.
        const QRect frame(
            display->mapFrom(sheet->window(), overlay->mapTo(sheet->window(), QPoint(0, 0))), overlay->size());
        EXPECT_TRUE(display->rect().contains(frame));
        const QSizeF video = sheet->validOriginVideoSize();
        EXPECT_NEAR(double(frame.width()) / frame.height(), video.width() / video.height(), 0.01);
        // The overlay's rectangle is in its own points, so the crop is scaled by frame over video:
        // x 240 of 1920 lies at an eighth of the frame's width.
        const QRectF shown = overlay->cropRect();
        EXPECT_NEAR(shown.x(), c.crop.x() / video.width() * frame.width(), 1e-3);
        EXPECT_NEAR(shown.width(), c.crop.width() / video.width() * frame.width(), 1e-3);
        EXPECT_NEAR(shown.height(), c.crop.height() / video.height() * frame.height(), 1e-3);
        // Closes the sheet so that the next row's load() opens it anew with its own aspect.
        sheet->cancelAction();
    }
}

TEST_F(VideoTabEditing, DraggingAndNudgingTheOverlayCropsTheVideoAtItsProportion)
{
    load(clipWithTone("bg_video_tab_1080.mkv", "1920x1080", "2", "1"));
    VideoPlayerCropView* overlay = sheet->playerCropView();
    ASSERT_TRUE(overlay->keepOriginalProportion());
    const QRectF before = overlay->cropRect();
    // Video pixels per overlay point; an overlay 480 points wide would give 4.
    const double scale = 1920.0 / overlay->width();

    // Drag the top-right corner inwards by 40 points.
    const QPointF corner = overlay->widgetPointFromView(QPointF(before.right() - 2, before.bottom() - 2));
    // View coordinates run upwards, so the rectangle's bottom() is the upper edge on screen.
    // Widget coordinates run downwards, so inwards from the top right is left and down.
    const QPointF inward = corner + QPointF(-40, 40);
    QTest::mousePress(overlay, Qt::LeftButton, Qt::NoModifier, corner.toPoint());
    QMouseEvent move(
        QEvent::MouseMove, inward, overlay->mapToGlobal(inward), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &move);
    QTest::mouseRelease(overlay, Qt::LeftButton, Qt::NoModifier, inward.toPoint());
    const QRectF dragged = overlay->cropRect();
    // Without a real shrink, the checks below would also hold for a crop that never moved.
    ASSERT_LT(dragged.width(), before.width());
    const QRectF crop = sheet->cropRect();
    expectRect(crop, sheet->cropViewRectToMediaCrop(dragged, false));
    EXPECT_NEAR(crop.width() / crop.height(), 4.0 / 3.0, 0.02);
    EXPECT_EQ(movie()->videoOutputSize(), crop.size());
    // Dragging the right corner leaves the left edge in place. It may shift by half a point,
    // counted in video pixels.
    EXPECT_NEAR(crop.x(), 240, 0.5 * scale + 1e-6);

    // An arrow key moves it one point right, that is one point's worth of pixels.
    overlay->setFocus();
    QTest::keyClick(overlay, Qt::Key_Right);
    EXPECT_NEAR(sheet->cropRect().x(), crop.x() + scale, 1e-3);
    EXPECT_NEAR(sheet->cropRect().width(), crop.width(), 1e-3);

    // The setters write the crop only.
    const QSizeF output = movie()->videoOutputSize();
    const QRectF shown = overlay->cropRect();
    sheet->setCropRectX(10);
    sheet->setCropRectHeight(500);
    EXPECT_EQ(sheet->cropRect().x(), 10);
    EXPECT_EQ(sheet->cropRect().height(), 500);
    EXPECT_EQ(movie()->videoOutputSize(), output);
    EXPECT_EQ(overlay->cropRect(), shown);
}

TEST_F(VideoTabEditing, AFileDroppedOnTheOverlayReplacesTheVideo)
{
    load(tenSeconds());
    const QString other = clipWithTone("bg_video_tab_576.mkv", "720x576", "2", "1");
    ASSERT_TRUE(sheet->playerCropView()->isVisible());
    dropOn(sheet->playerCropView(), other);
    ASSERT_TRUE(sheet->currentVideoData());
    // The first clip was 64x36, so this size can only come from the dropped one.
    EXPECT_EQ(sheet->validOriginVideoSize(), QSizeF(720, 576));
    EXPECT_EQ(sheet->videoDataPath(), other);
}

TEST_F(VideoTabEditing, AVideoOfExactlyHalfASecondIsTaken)
{
    const QString half = clipWithTone("bg_video_tab_half.mkv", "64x36", "10", "0.5");
    ASSERT_FALSE(half.isEmpty());
    open();
    sheet->createBackVideoDataWithPath(half);
    ASSERT_TRUE(sheet->currentVideoData());
    const double duration = seconds(movie()->movie()->duration());
    EXPECT_GE(duration, 0.5);
    // Five frames at 10 per second make 0.5 s; the range leaves room for less than one more frame.
    EXPECT_LT(duration, 0.6);
    // Too short to keep a second between the trims: the stop stays at the video's end.
    sheet->updateTrimStop(0.2);
    // A second after the start would be 1 s, past the end, so the end wins over the one-second
    // gap.
    EXPECT_EQ(movie()->trimStop(), timeOf(float(duration)));
    sheet->updateTrimStart(0.3);
    // A second before the stop would be below zero, so the start is held at 0.
    EXPECT_EQ(movie()->trimStart(), 0);
}

TEST_F(VideoTabEditing, VolumeIsClampedFromTheFieldAndGoesIntoTheMovie)
{
    load(tenSeconds());
    QLineEdit* field = sheet->volumeField();
    QSlider* slider = sheet->volumeSlider();
    ASSERT_TRUE(field && slider);
    EXPECT_FLOAT_EQ(sheet->volumeValue(), 1.0f);
    EXPECT_EQ(slider->value(), 100);

    // Volume runs from 0 to 3. Unreadable text keeps the last value, unlike in the trim fields, so
    // "loud" has to follow "0.5".
    const struct {
        const char* text;
        float volume;
    } cases[] = { { "5", 3 }, { "-1", 0 }, { "0.5", 0.5f }, { "loud", 0.5f } };
    for (const auto& c : cases) {
        type(field, c.text);
        EXPECT_FLOAT_EQ(sheet->volumeValue(), c.volume) << c.text;
        // Exact comparison works because 3, 0 and 0.5 have exact float values.
        EXPECT_DOUBLE_EQ(engine()->volume(), double(c.volume)) << c.text;
        EXPECT_EQ(slider->value(), int(std::lround(c.volume * 100))) << c.text;
        EXPECT_EQ(field->text(), QString::number(double(c.volume), 'f', 2)) << c.text;
    }
    // The slider counts hundredths, and moving it updates the field and the engine just as typing
    // does.
    slider->setValue(150);
    EXPECT_FLOAT_EQ(sheet->volumeValue(), 1.5f);
    EXPECT_DOUBLE_EQ(engine()->volume(), 1.5);
    EXPECT_EQ(field->text(), QString("1.50"));
}

TEST_F(VideoTabEditing, PlayAndPauseFollowThePlayer)
{
    load(tenSeconds());
    QAbstractButton* button = sheet->videoPlayPauseButton();
    ASSERT_TRUE(button && button->isEnabled());
    // The image names what a click will do, not the present state: play while paused, pause while
    // playing.
    EXPECT_EQ(sheet->playPauseImage(), QString("Clip_Play"));
    EXPECT_EQ(button->property("imageName").toString(), QString("Clip_Play"));
    button->click();
    EXPECT_TRUE(sheet->player()->isPlay());
    EXPECT_EQ(sheet->playPauseImage(), QString("Clip_Pause"));
    EXPECT_EQ(button->property("imageName").toString(), QString("Clip_Pause"));
    button->click();
    EXPECT_FALSE(sheet->player()->isPlay());
    EXPECT_EQ(button->property("imageName").toString(), QString("Clip_Play"));

    // Closing the sheet stops the preview.
    button->click();
    ASSERT_TRUE(sheet->player()->isPlay());
    sheet->cancelAction();
    EXPECT_FALSE(sheet->player()->isPlay());
}

TEST_F(VideoTabEditing, WithoutAVideoTheEditingControlsAreOff)
{
    open();
    sheet->setUseDynamicBack(true);
    sheet->setDynamicType(1);
    sheet->p_changeTabviewShow();
    ASSERT_FALSE(sheet->currentVideoData());
    EXPECT_FALSE(sheet->hasVideoData());
    for (QWidget* control :
        std::initializer_list<QWidget*> { sheet->trimStartField(), sheet->trimEndFiled(), sheet->volumeSlider(),
            sheet->volumeField(), sheet->videoPlayPauseButton(), sheet->videpPlayerProgressView() })
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_FALSE(sheet->playerCropView()->isVisible());
    EXPECT_EQ(sheet->cropRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(sheet->videoPlayTimeLabel()->text(), QString("00:00:00/00:00:00"));
    // The edits do nothing without a video.
    sheet->updateTrimStart(3);
    sheet->playOrPausePlayer();
    EXPECT_FALSE(sheet->player()->isPlay());
    // Stays enabled because it has to work while there is no video yet.
    auto* choose = sheet->window()->findChild<QAbstractButton*>("chooseVideoButton");
    ASSERT_TRUE(choose);
    EXPECT_TRUE(choose->isEnabled());
}

TEST_F(VideoTabEditing, ApplyHandsThePageTheEditsAndLaterEditsStayInTheSheet)
{
    load(tenSeconds());
    sheet->updateTrimStop(6);
    sheet->updateTrimStart(2);
    type(sheet->volumeField(), "2");
    // Taken before Apply, so the page is compared with what the sheet showed then.
    const QRectF crop = sheet->cropRect();
    sheet->applyAction();
    auto page = pages[0]->videoBackData();
    ASSERT_TRUE(page && page->tqmovie());
    EXPECT_EQ(page->tqmovie()->trimStart(), timeOf(2));
    EXPECT_EQ(page->tqmovie()->trimStop(), timeOf(6));
    // Kept, like the page's data, past the second open(), so the last checks look at the same
    // objects that Apply handed over.
    auto pageEngine = std::dynamic_pointer_cast<LMFFMovie>(page->tqmovie()->movie());
    ASSERT_TRUE(pageEngine);
    EXPECT_DOUBLE_EQ(pageEngine->volume(), 2.0);
    expectRect(page->tqmovie()->movie_effector()->cropRect(), crop);
    EXPECT_EQ(page->tqmovie()->videoOutputSize(), crop.size());

    // Opened again on that page: its video, its volume; edits stay in the sheet.
    open();
    ASSERT_TRUE(sheet->currentVideoData());
    EXPECT_FLOAT_EQ(sheet->volumeValue(), 2.0f);
    EXPECT_EQ(sheet->trimStartField()->text(), QString("00:00:02.000"));
    type(sheet->trimEndFiled(), "9");
    type(sheet->volumeField(), "0.25");
    // The sheet now has a stop of 9 and a volume of 0.25, while the page keeps 6 and 2: until the
    // next Apply, the sheet must edit its own copy.
    EXPECT_EQ(page->tqmovie()->trimStop(), timeOf(6));
    EXPECT_DOUBLE_EQ(pageEngine->volume(), 2.0);
}
