// The video editing sheet on the real main window, offscreen, over generated clips: opening
// and closing, the preview layout and pictures, the rectangle mapping, audio, the edit
// settings, the trim list and its timeline, subtitles, the text popover and the image well.
#include "Controller/VideoEditWindowController.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/ProjectFolder.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Convert/VideoEditPlayer.h"
#include "AppExtention/Function/FileManagerExtention.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/VideoEdit/VideoEditTransformers.h"
#include "Controller/VideoEdit/WaterMarkTextViewController.h"
#include "DVDProduction/DVDChapterVideo.h"
#include "DVDProduction/DVDTitleVideo.h"
#include "DVDProduction/MakeDVDVideo.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/VideoEditView/MenuPictureShowView.h"
#include "View/VideoEditView/VEMoviePlayerDisplayView.h"
#include "View/VideoEditView/VEPlayerCropView.h"
#include "View/VideoEditView/VEPlayerProgressBarView.h"
#include "View/VideoEditView/VideoEditPaintedViews.h"

#include "Core/MainThread.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "DVDLibrary/DVDLibrary.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <atomic>
#include <thread>

using namespace listfixtures;
using namespace modelfixtures;

namespace {

// The product is rounded to the nearest tick, not cut. A value such as 2.9 has no exact binary
// form, and tests compare times made here with ==, so the same number has to give the same whole
// tick.
fftime seconds(double value)
{
    return fftime(std::llround(value * kSecond));
}

// Takes a start and a duration, while trims() reports a start and a stop: trim(0.5, 1.0) comes
// back from there as the pair 0.5, 1.5.
std::shared_ptr<MovieTrimItem> trim(double start, double duration)
{
    auto item = std::make_shared<MovieTrimItem>();
    item->setStart(start);
    item->setDuration(duration);
    return item;
}

// Holds the sheet's controller and the helpers that drive it. A test calls open() first, since
// that sets m_bar, which pressBar(), midY(), x() and setTrims() use without a check. It then acts
// through the controls, the timeline or the controller, and reads the result from the sheet, its
// movie or its effector.
class VideoSheet : public ListWindowTest {
protected:
    void SetUp() override
    {
        // The inherited part is set up first and torn down last, so the main window and its
        // controller are there for as long as the sheet is used.
        ListWindowTest::SetUp();
        showWindow();
        m_sheet = m_controller->videoEditController();
        // Stands in for the file panel: it counts the question and answers with m_fileAnswer at
        // once, so no dialog waits for a user. An empty answer plays a cancelled panel.
        VideoEditWindowController::setFileQuestion([this](QWidget*, const QString&, const QStringList&) {
            ++m_fileQuestions;
            return m_fileAnswer;
        });
    }

    void TearDown() override
    {
        // A test may leave the sheet open or may have closed it itself, so the sheet is closed
        // here just when it is still on screen.
        if (m_sheet->window()->isVisible())
            m_sheet->doneVideoEdit();
        // The question is set on the class, not on one sheet, and it captures this fixture. It has
        // to be taken back before the fixture dies, or a later question would use a dangling
        // pointer.
        VideoEditWindowController::setFileQuestion(nullptr);
        // The shared reference is given up before the base class tears down, so that this fixture
        // does not keep the sheet alive beyond its main window.
        m_sheet.reset();
        ListWindowTest::TearDown();
    }

    // Imports the file as the only clip of the project and opens the sheet on it, paused on
    // its first frame.
    std::shared_ptr<MediaData> open(const QString& fixture, fftime sectionStart = 0)
    {
        auto resource = SectionDataResource::resourceWithPath(fixture);
        EXPECT_TRUE(resource);
        auto clip = importEntry(resource);
        EXPECT_TRUE(clip);
        // EXPECT_TRUE does not leave the function, and ASSERT_TRUE cannot be used in one that
        // returns a value, so a failed import returns null here. Callers assert on the result.
        if (!clip)
            return nullptr;
        // The start has to be in place before the sheet is given the clip, as the sheet takes the
        // imported part from it. With 1 s on a 4 s file the timeline is 3 s long.
        clip->sectionItem()->setStartTimeInMedia(sectionStart);
        show({ pageOf({ titleOf({ clip }) }) });
        m_sheet->updateWindowWithMedia(clip);
        // Paused so that the play head stays where a test puts it and the timeline's positions do
        // not drift between two checks.
        m_sheet->pause();
        // The picture and the duration arrive while events run. Both are awaited: tests read the
        // preview's picture, and x() can turn a time into a point only on a timeline that has a
        // length.
        EXPECT_TRUE(testsupport::processEventsUntil([&] {
            auto frame = m_sheet->player()->currentMovieImage();
            return frame && !frame->originSize().isEmpty() && m_sheet->playerProgressBarView()->duration() > 100;
        }));
        pf::MainThread::processEvents();
        m_bar = m_sheet->playerProgressBarView();
        return clip;
    }

    // Plays a press, an optional drag and a release with points in the bar's own coordinates.
    // sendEvent delivers at once, so the handlers have run when this returns. Without dragTo the
    // release comes at the pressed point, which makes it a click.
    void pressBar(const QPointF& point, std::optional<QPointF> dragTo = std::nullopt)
    {
        auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, m_bar->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(m_bar, &event);
        };
        send(QEvent::MouseButtonPress, point, Qt::LeftButton);
        if (dragTo) {
            // A stop halfway makes the drag arrive in two steps, as a real one comes in several. A
            // limit must hold on the way as well as at the end.
            send(QEvent::MouseMove, (point + *dragTo) / 2, Qt::LeftButton);
            send(QEvent::MouseMove, *dragTo, Qt::LeftButton);
        }
        send(QEvent::MouseButtonRelease, dragTo.value_or(point), Qt::NoButton);
    }

    // The height at which a press counts as on the bar. The tests use y = 1 as the contrary case,
    // above the bar and off the handles.
    double midY() const { return m_bar->contentRect().center().y(); }
    double x(double secondsValue) const { return m_bar->timeToPoint(seconds(secondsValue)); }

    // The pairs are start and duration in seconds. The selection is cleared with the list, because
    // an index kept from the old list could point at a different piece or past the end of the new
    // one.
    void setTrims(std::initializer_list<std::pair<double, double>> trims)
    {
        TQMovie::TrimList list;
        for (const auto& [start, duration] : trims)
            list.push_back(trim(start, duration));
        m_sheet->tqMovie()->setTrimArray(list);
        m_bar->setSelectedTrimIndex(VideoEditWindowController::kNoTrimSelection);
    }

    // Gives start and stop in seconds, in the list's order. It reads through the sheet's movie, so
    // it works only while the sheet has a clip; after closing, a test has to read from a movie it
    // kept.
    std::vector<std::pair<double, double>> trims() const
    {
        std::vector<std::pair<double, double>> spans;
        for (const auto& item : m_sheet->tqMovie()->trimArray())
            spans.emplace_back(item->start(), item->stop());
        return spans;
    }

    std::shared_ptr<VideoEditWindowController> m_sheet;
    // Set by open() and null before it. It points to the sheet's own view, so it is not deleted
    // here.
    VEPlayerProgressBarView* m_bar = nullptr;
    int m_fileQuestions = 0;
    // What the replaced file question returns; a test sets it before the action that asks.
    QString m_fileAnswer;
};

// Renders the widget with its children and reads one pixel. The point is in widget coordinates,
// which match the image's as long as one point is one pixel. A whole rendering is made per call,
// so tests that read several pixels grab once themselves.
QRgb pixel(QWidget* widget, QPoint at)
{
    return widget->grab().toImage().pixel(at);
}

// Tells the ground grey, 51 in all three channels, with 1 to spare for rounding: 50 to 52 pass, 53
// does not.
bool isGround(QRgb color)
{
    return qAbs(qRed(color) - 51) <= 1 && qAbs(qGreen(color) - 51) <= 1 && qAbs(qBlue(color) - 51) <= 1;
}

// Opening and closing.

TEST_F(VideoSheet, OpensOnTheClipsImportedPartAndPlaysItsEditedPicture)
{
    auto clip = open(twoToneClip(), kSecond);
    ASSERT_TRUE(clip);
    QDialog* window = m_sheet->window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->parentWidget(), m_controller->window());
    EXPECT_TRUE(window->isModal());
    EXPECT_EQ(m_sheet->media(), clip);
    EXPECT_EQ(m_sheet->tqMovie(), clip->tqmovie());
    EXPECT_EQ(clip->tqmovie()->trimStart(), kSecond);
    EXPECT_EQ(m_sheet->importMovieStart(), kSecond);
    EXPECT_EQ(m_sheet->importMovieStop(), clip->sectionItem()->endTimeInMedia());
    EXPECT_EQ(m_sheet->player()->oldMovieTrimStart(), kSecond);
    EXPECT_EQ(m_sheet->currentEditType(), QStringLiteral("trim"));
    EXPECT_FALSE(m_sheet->originPlayerView()->isVisible());
    // The timeline spans the imported part: 3 s of the 4 s file.
    EXPECT_NEAR(lm_ff_time_to_double(m_bar->duration()), 3.0, 0.1);
    EXPECT_EQ(m_sheet->currentLeftTimeStr(), QStringLiteral("-00:00:03"));

    // The preview shows the frame over the grey ground, fitted into the player area.
    VEMoviePlayerDisplayView* preview = m_sheet->effectPlayerView();
    const QRectF picture = preview->pictureRect();
    // An empty rectangle has a centre too, and the pixel there would say nothing about the
    // picture, so the test stops first.
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_FALSE(isGround(pixel(preview, picture.center().toPoint())));

    // The mark is taken off first, so that finding it set further down can only be the work of
    // what follows.
    m_controller->setDocumentEdited(false);
    // A running preview and a selection are set up just before the close, so that the checks after
    // it have something to see ended.
    m_sheet->playTrimAction();
    ASSERT_TRUE(m_sheet->isPlayTrim());
    m_bar->setSelectedTrimIndex(0);
    m_sheet->control<QPushButton>(QStringLiteral("doneVideoEdit"))->click();
    EXPECT_FALSE(window->isVisible());
    // Closing marks the project edited though nothing changed, ends the trim preview and
    // clears the selection.
    EXPECT_TRUE(m_controller->window()->isWindowModified());
    EXPECT_FALSE(m_sheet->isPlayTrim());
    EXPECT_FALSE(m_sheet->player()->isPreview());
    EXPECT_EQ(m_bar->selectedTrimIndex(), VideoEditWindowController::kNoTrimSelection);
    // The sheet lets go of the clip and its movie on closing. Tests that check the movie
    // afterwards therefore keep their own pointer to it.
    EXPECT_FALSE(m_sheet->media());
    EXPECT_FALSE(m_sheet->tqMovie());
    // The clip's row in the list gives the length of the imported part, 4 - 1 = 3 s, not that of
    // the file.
    EXPECT_EQ(clip->mediaDataView()->mediaTime()->text(), "00:00:03");
}

TEST_F(VideoSheet, TheCropTabSharesTheAreaBetweenTheUneditedAndEditedPreviews)
{
    ASSERT_TRUE(open(twoToneClip()));
    auto* area = m_sheet->window()->findChild<VEPlayerBackgroundView*>(QStringLiteral("playerArea"));
    ASSERT_TRUE(area);
    // A fixed area makes the geometry below computable; the events after it let the layout take
    // the new size before the tab is changed.
    area->setFixedSize(1000, 400);
    pf::MainThread::processEvents();
    m_sheet->segmentSelectChanged(1);
    EXPECT_EQ(m_sheet->currentEditType(), QStringLiteral("crop"));
    EXPECT_TRUE(m_sheet->originPlayerView()->isVisible());
    // 320 x 240 is 4:3, as 640 x 480: the left half inset by 6 and moved 2 right is
    // {8, 6, 488, 388}.
    EXPECT_EQ(m_sheet->originPlayerView()->geometry(), QRect(8, 17, 488, 366));
    const QRect edited = m_sheet->effectPlayerView()->geometry();
    // The right half starts at 500; inset by 6 and moved 2 left it starts at 504. The edited
    // picture has to lie within that half, wherever its own shape puts it.
    EXPECT_TRUE(QRect(504, 6, 488, 388).contains(edited)) << edited.x() << " " << edited.width();
    // The rectangle editor lies over the unedited picture, showing the whole-frame crop.
    VEPlayerCropView* editor = m_sheet->playerCropView();
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), QRect(8, 17, 488, 366));
    EXPECT_EQ(editor->cropRect(), QRectF(0, 0, 488, 366));
    EXPECT_FALSE(editor->onlyMove());

    // An edit of the rectangle becomes the crop in video pixels.
    editor->userChangedCropRect(QRectF(122, 0, 244, 183));
    EXPECT_EQ(m_sheet->cropRect(), QRectF(80, 0, 160, 120));
    EXPECT_EQ(m_sheet->effector()->cropRect(), QRectF(80, 0, 160, 120));
    // The number fields are refreshed from the model's announcements, which are delivered while
    // events run, so the text is read after this.
    pf::MainThread::processEvents();
    EXPECT_EQ(m_sheet->control<QLineEdit>(QStringLiteral("cropWidthField"))->text(), "160");

    // Tab 2 is among them although it has a use for the rectangle editor: the watermark is off
    // here, and then the editor stays hidden there as well.
    for (int segment : { 0, 2, 3, 4, 7 }) {
        m_sheet->segmentSelectChanged(segment);
        EXPECT_FALSE(m_sheet->originPlayerView()->isVisible()) << segment;
        EXPECT_FALSE(editor->isVisible()) << segment;
    }
    EXPECT_EQ(m_sheet->currentEditType(), QStringLiteral("audio"));
}

TEST_F(VideoSheet, RectanglesMapBetweenEditorPointsAndVideoPixels)
{
    ASSERT_TRUE(open(largeClip()));
    // A quarter of 1920 x 1080, so 192, 108, 960 and 540 become 48, 27, 240 and 135. Dividing by 4
    // is exact in binary, which lets the way there and back be compared with ==.
    m_sheet->playerCropView()->resize(480, 270);
    EXPECT_EQ(m_sheet->validOriginVideoSize(), QSizeF(1920, 1080));
    const QRectF points = m_sheet->mediaCropToCropViewWithFrame(QRectF(192, 108, 960, 540), false);
    EXPECT_EQ(points, QRectF(48, 27, 240, 135));
    EXPECT_EQ(m_sheet->cropViewRectToMediaCrop(points, false), QRectF(192, 108, 960, 540));
    // An empty editor maps everything to 0 instead of dividing by zero.
    m_sheet->playerCropView()->resize(0, 0);
    EXPECT_EQ(m_sheet->mediaCropToCropViewWithFrame(QRectF(192, 108, 960, 540), false), QRectF(0, 0, 0, 0));
}

// On tab 2 the editor depends on two settings: it shows while the watermark is on, and the type
// decides whether the rectangle may be resized or only moved. The test changes one at a time and
// looks at the editor after each.
TEST_F(VideoSheet, TheWatermarkEditorFollowsTheWatermarksStateAndType)
{
    ASSERT_TRUE(open(twoToneClip()));
    m_sheet->segmentSelectChanged(2);
    VEPlayerCropView* editor = m_sheet->playerCropView();
    EXPECT_FALSE(editor->isVisible());
    m_sheet->setEnableWatermark(true);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_FALSE(editor->onlyMove());
    // Type 1 is the text watermark. Its size follows from its font and words, so the rectangle can
    // be moved but not resized.
    m_sheet->setWatermarkType(1);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->onlyMove());

    // A moved rectangle becomes the watermark's place in output pixels.
    const QSizeF output = m_sheet->validVideoOutputSize();
    ASSERT_FALSE(output.isEmpty());
    const QRectF before = m_sheet->tqMovie()->realWatermarkRect();
    // A move by a quarter of the editor has to be a quarter of the output, whatever their sizes:
    // with an editor 400 wide and an output 720 wide, 100 points become 180 pixels. The tolerance
    // of 1 covers rounding to whole pixels.
    editor->userChangedCropRect(editor->cropRect().translated(editor->width() / 4.0, 0));
    EXPECT_NEAR(m_sheet->tqMovie()->realWatermarkRect().x(), before.x() + output.width() / 4, 1.0);

    // The reset also switches the watermark off, and the editor goes with it although the tab has
    // not changed.
    m_sheet->resetWatermark();
    EXPECT_FALSE(m_sheet->enableWatermark());
    EXPECT_FALSE(editor->isVisible());
}

// Audio.

TEST_F(VideoSheet, TheVolumeFieldTakesAPercentageWithinZeroAndThreeFold)
{
    ASSERT_TRUE(open(twoToneClip()));
    // 250 percent is 2.5. 500 is held at the upper limit 3, -20 is raised to 0, and text that is
    // not a number counts as 0.
    const std::pair<const char*, float> cases[]
        = { { "250", 2.5f }, { "500", 3.0f }, { "-20", 0.0f }, { "abc", 0.0f } };
    QLineEdit* field = m_sheet->control<QLineEdit>(QStringLiteral("volumeField"));
    for (const auto& [text, volume] : cases) {
        field->setText(QString::fromLatin1(text));
        // setText does not send editingFinished, which is the signal the sheet acts on, so it is
        // sent by hand.
        emit field->editingFinished();
        EXPECT_FLOAT_EQ(m_sheet->volume(), volume) << text;
        EXPECT_FLOAT_EQ(float(m_sheet->movie()->volume()), volume) << text;
    }
    // The field is written back from the model once events run: after the last case it shows the
    // volume in force, 0, in place of the typed "abc".
    pf::MainThread::processEvents();
    EXPECT_EQ(field->text(), "0");
}

TEST_F(VideoSheet, TheTrackMenuSelectsOneStreamOrTheFirstForAllTracks)
{
    auto clip = open(twoToneClip());
    ASSERT_TRUE(clip);
    auto* tracks = m_sheet->control<QComboBox>(QStringLiteral("audioTrackPopBtn"));
    // Two streams and the entry for all tracks. The entries count from 1 in their titles and from
    // 0 in their data, so "Audio Track 2" selects stream 1.
    ASSERT_EQ(tracks->count(), 3);
    EXPECT_EQ(tracks->itemText(1), "Audio Track 2");
    EXPECT_EQ(tracks->currentText(), "All Tracks");
    m_sheet->submenuStreamsItemAction(tracks->itemData(1).toInt());
    EXPECT_EQ(clip->audioTreamTag(), 1);
    EXPECT_EQ(m_sheet->movie()->selectAudioStreams(), LMIndexSet(std::set<int64_t> { 1 }));
    // 99 is beyond both streams. The clip keeps the number as its choice, while the engine is
    // given the first stream alone, so the two are checked apart.
    m_sheet->submenuStreamsItemAction(99);
    EXPECT_EQ(clip->audioTreamTag(), 99);
    EXPECT_EQ(m_sheet->movie()->selectAudioStreams(), LMIndexSet(std::set<int64_t> { 0 }));
}

// Edit settings.

TEST_F(VideoSheet, RotationAndFlipsCountQuarterTurns)
{
    ASSERT_TRUE(open(twoToneClip()));
    // A left turn adds 90 and a right turn takes 90 off, and the result stays within 0 to 270: 270
    // + 90 gives 0, and 0 - 90 gives 270. 89.99 counts as one quarter, so the next left turn gives
    // 180; cutting the fraction off would give 90.
    struct Case {
        float from;
        bool left;
        float to;
    };
    for (const Case& c :
        { Case { 0, true, 90 }, Case { 270, true, 0 }, Case { 0, false, 270 }, Case { 89.99f, true, 180 } }) {
        m_sheet->setRotate(c.from);
        c.left ? m_sheet->rotateLeft() : m_sheet->rotateRight();
        EXPECT_EQ(m_sheet->rotate(), c.to) << c.from;
        EXPECT_EQ(m_sheet->effector()->rotate(), c.to);
    }
    m_sheet->resetRotate();
    // A quarter turn swaps the picture's axes, so the flip that looks horizontal on screen is kept
    // as the vertical one. At 180, below, the axes lie along the frame again and the same command
    // sets the horizontal flip.
    m_sheet->setRotate(90);
    m_sheet->horizontalFlip();
    EXPECT_TRUE(m_sheet->vflip());
    EXPECT_FALSE(m_sheet->hflip());
    m_sheet->setRotate(180);
    m_sheet->horizontalFlip();
    EXPECT_TRUE(m_sheet->hflip());
    // The reset clears the flips together with the angle, and both flips are set at this point.
    m_sheet->resetRotate();
    EXPECT_FALSE(m_sheet->hflip() || m_sheet->vflip());
    EXPECT_EQ(m_sheet->rotate(), 0);
}

TEST_F(VideoSheet, ResetsAndCropKeysWriteTheEffector)
{
    ASSERT_TRUE(open(twoToneClip()));
    // Any name that is not empty will do, as the reset is expected to empty it.
    m_sheet->setEffectName(QStringLiteral("anything"));
    m_sheet->setSaturation(0.9f);
    m_sheet->setContrast(0.9f);
    m_sheet->resetEffect();
    EXPECT_TRUE(m_sheet->effectName().isEmpty());
    EXPECT_FLOAT_EQ(m_sheet->saturation(), 0.5f);
    EXPECT_FLOAT_EQ(m_sheet->brightness(), 0.5f);
    // The resting values are not all in the middle of the range: contrast rests at 0.25, the other
    // three at 0.5.
    EXPECT_FLOAT_EQ(m_sheet->contrast(), 0.25f);
    EXPECT_FLOAT_EQ(m_sheet->hue(), 0.5f);

    m_sheet->setCropRect(QRectF(10, 10, 50, 50));
    m_sheet->setZoomType(4);
    m_sheet->resetCrop();
    EXPECT_EQ(m_sheet->cropRect(), QRectF(0, 0, 320, 240));
    // The largest width is what the frame has to the right of the crop's left edge, 320 - 0 here.
    EXPECT_FLOAT_EQ(m_sheet->maxCropRectWidth(), 320);
    EXPECT_EQ(m_sheet->zoomType(), 2);
    // Component keys have no limits.
    m_sheet->setCropRectX(100);
    EXPECT_FLOAT_EQ(m_sheet->cropRectX(), 100);
    // The largest x is the frame's width less the crop's: 320 - 320 = 0. The x just written is 100
    // all the same, so this limit is there to be asked for and the setter does not apply it.
    EXPECT_FLOAT_EQ(m_sheet->maxCropRectX(), 0);

    // The size fields keep the crop inside the frame and at least the editor's minimum.
    m_sheet->resetCrop();
    m_sheet->setCropRectX(100);
    // From x = 100 the frame has 320 - 100 = 220 left, so 1000 becomes 220. A height of 0, below,
    // is raised to the editor's smallest length as measured in video pixels.
    m_sheet->cropWidthChanged(1000);
    EXPECT_FLOAT_EQ(m_sheet->cropRectWidth(), 220);
    m_sheet->cropHeightChanged(0);
    EXPECT_FLOAT_EQ(m_sheet->cropRectHeight(), m_sheet->minLengthOfCropToVideo());
}

// Runs six sliders through five ways of moving them. For each pair it counts the slider's steps
// and the model's writes and wants them equal: fewer writes would mean a lost step, more would
// mean that the model's answer came back as another change.
TEST_F(VideoSheet, EveryWayASliderMovesReachesTheModelOncePerStep)
{
    ASSERT_TRUE(open(twoToneClip()));
    QDialog* window = m_sheet->window();
    // Keyboard focus goes to the active window, and the key cases below need a slider that has it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // scale is the number of slider units to a model value of 1, so a slider at 250 with scale
    // 1000 stands for 0.25. model reads the effector or the movie rather than the sheet, which
    // shows that the value got all the way through.
    struct Slider {
        const char* key;
        int segment;
        double scale;
        std::function<double()> model;
    };
    const Slider sliders[] = {
        { "saturation", 1, 1000, [this] { return m_sheet->effector()->saturation(); } },
        { "brightness", 1, 1000, [this] { return m_sheet->effector()->brightness(); } },
        { "contrast", 1, 1000, [this] { return m_sheet->effector()->contrast(); } },
        { "hue", 1, 1000, [this] { return m_sheet->effector()->hue(); } },
        { "watermarkOpacity", 2, 100, [this] { return m_sheet->tqMovie()->watermarkOpacity(); } },
        { "subtitlePosition", 3, 100, [this] { return m_sheet->effector()->subtitlePosition(); } },
    };
    enum class Road { Wheel, ArrowKey, PageKey, GrooveClick, HandleDrag };
    const std::pair<Road, const char*> roads[] = { { Road::Wheel, "wheel" }, { Road::ArrowKey, "arrow key" },
        { Road::PageKey, "page key" }, { Road::GrooveClick, "click on the groove" },
        { Road::HandleDrag, "drag of the handle" } };
    for (const Slider& slider : sliders) {
        // The slider lies on its own tab, and a hidden one could not take the mouse or the focus.
        QTest::mouseClick(
            m_sheet->control<QPushButton>(QStringLiteral("editSegment%1").arg(slider.segment)), Qt::LeftButton);
        auto* control = m_sheet->control<QSlider>(QString::fromLatin1(slider.key));
        ASSERT_TRUE(control && control->isVisible()) << slider.key;
        for (const auto& [road, name] : roads) {
            SCOPED_TRACE(testing::Message() << slider.key << ", " << name);
            // Towards the far side, so that every road has room to move.
            const bool up = control->value() < (control->minimum() + control->maximum()) / 2;
            int steps = 0;
            const auto counting = QObject::connect(control, &QSlider::valueChanged, [&steps] { ++steps; });
            int writes = 0;
            auto watch = m_sheet->observe(QString::fromLatin1(slider.key),
                [&writes](pf::Object&, const QString&, pf::ChangePhase phase) {
                    // A change is announced before and after it happens; counting one of the two
                    // phases gives one count for a write.
                    if (phase == pf::ChangePhase::WillChange)
                        ++writes;
                });
            // QSlider fills this option in a protected method, so it is built by hand from the
            // slider's public values. The style needs it to tell where the handle is now.
            QStyleOptionSlider option;
            option.initFrom(control);
            option.orientation = control->orientation();
            option.minimum = control->minimum();
            option.maximum = control->maximum();
            option.sliderPosition = control->sliderPosition();
            option.sliderValue = control->value();
            option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
            const QPoint handle
                = control->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, control).center();
            // As Qt itself reports them, a move names no button of its own and shows the held one
            // in its state, while a press and a release name the left button.
            auto mouse = [control](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
                QMouseEvent event(type, at, control->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                    held, Qt::NoModifier);
                QApplication::sendEvent(control, &event);
            };
            switch (road) {
            case Road::Wheel: {
                // Turned over a slider that was never clicked, so without the focus.
                control->clearFocus();
                const QPointF at = QPointF(control->rect().center());
                // 120 is one notch of a common wheel. A positive turn raises the slider's value
                // and a negative one lowers it.
                QWheelEvent wheel(at, control->mapToGlobal(at), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(control, &wheel);
                break;
            }
            case Road::ArrowKey:
            case Road::PageKey: {
                // Tabbed to.
                control->setFocus(Qt::TabFocusReason);
                const bool page = road == Road::PageKey;
                QTest::keyClick(
                    control, up ? (page ? Qt::Key_PageUp : Qt::Key_Right) : (page ? Qt::Key_PageDown : Qt::Key_Left));
                break;
            }
            case Road::GrooveClick: {
                // Three pixels from the end the slider is to move towards, so the click falls on
                // the groove and away from the handle.
                const QPoint at(up ? control->width() - 3 : 3, control->height() / 2);
                mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
                mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
                break;
            }
            case Road::HandleDrag: {
                // Forty pixels with a stop halfway, which can give more than one step. That is why
                // the steps are only required to be at least one.
                const QPoint to = handle + QPoint(up ? 40 : -40, 0);
                mouse(QEvent::MouseButtonPress, handle, Qt::LeftButton);
                mouse(QEvent::MouseMove, (handle + to) / 2, Qt::LeftButton);
                mouse(QEvent::MouseMove, to, Qt::LeftButton);
                mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
                break;
            }
            }
            // The counting lambda refers to a local of this pass, so the connection has to end
            // within it. It also keeps the slider's changes after this point out of the count.
            QObject::disconnect(counting);
            EXPECT_GE(steps, 1);
            // The actual promise: one write for one step, also for a drag that passes through
            // several values.
            EXPECT_EQ(writes, steps);
            EXPECT_NEAR(slider.model(), control->value() / slider.scale, 1e-6);
            // The model's announcements come back to the slider without moving it again.
            pf::MainThread::processEvents();
            EXPECT_NEAR(slider.model(), control->value() / slider.scale, 1e-6);
        }
    }
}

TEST_F(VideoSheet, WithKeepAspectATypedCropSideSetsTheOther)
{
    ASSERT_TRUE(open(twoToneClip()));
    QDialog* window = m_sheet->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(m_sheet->control<QPushButton>(QStringLiteral("editSegment1")), Qt::LeftButton);
    auto* zoom = m_sheet->control<QComboBox>(QStringLiteral("zoomType"));
    auto* width = m_sheet->control<QLineEdit>(QStringLiteral("cropWidthField"));
    auto* height = m_sheet->control<QLineEdit>(QStringLiteral("cropHeightField"));
    ASSERT_TRUE(zoom && width && height);
    // kept is the size after typing; the corner stays in place. Past the edge: from x 200, 120 are
    // left, and 80:60 makes the height 90. Off the top: 200 wide at 80:40 would be 100 high, but
    // above y 180 only 60 remain, so the height is 60 and the width comes back to 120. Without the
    // aspect, 160 leaves the height at 240.
    struct Case {
        const char* name;
        const char* zoom;
        QRectF crop;
        bool widthField;
        const char* typed;
        QSizeF kept;
    };
    // The clip is 320 x 240.
    const Case cases[] = {
        { "a width", "Keep Aspect", { 0, 0, 320, 240 }, true, "160", { 160, 120 } },
        { "a height", "Keep Aspect", { 0, 0, 320, 240 }, false, "60", { 80, 60 } },
        { "a width past the frame's edge", "Keep Aspect", { 200, 0, 80, 60 }, true, "200", { 120, 90 } },
        { "a height pushed off the top", "Keep Aspect", { 0, 180, 80, 40 }, true, "200", { 120, 60 } },
        { "any proportion without it", "Full Screen", { 0, 0, 320, 240 }, true, "160", { 160, 240 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting rectangle also fixes the proportion that is kept: 80 x 60 gives 4:3, and 80
        // x 40 gives 2:1.
        m_sheet->setCropRect(c.crop);
        // Chosen as a user does, with the arrow keys on the closed pop-up.
        const int wanted = zoom->findText(QString::fromLatin1(c.zoom));
        ASSERT_GE(wanted, 0);
        // The count bounds the walk, so a pop-up that does not answer the keys ends in the
        // assertion below and not in an endless loop.
        for (int step = 0; step < zoom->count() && zoom->currentIndex() != wanted; ++step)
            QTest::keyClick(zoom, zoom->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(zoom->currentIndex(), wanted);
        ASSERT_EQ(m_sheet->zoomType(), zoom->currentData().toInt());
        QLineEdit* field = c.widthField ? width : height;
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return field->hasFocus(); }));
        // Selecting everything first makes the typed digits replace the old number and not add to
        // it.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(m_sheet->cropRect(), QRectF(c.crop.topLeft(), c.kept));
        // Checked next to the sheet's own value, because the effector is what crops the picture.
        EXPECT_EQ(m_sheet->effector()->cropRect().size(), c.kept);
        // Both fields have to show the result: the one typed in when its number was limited, and
        // the other because it was worked out.
        EXPECT_EQ(width->text(), QString::number(c.kept.width()));
        EXPECT_EQ(height->text(), QString::number(c.kept.height()));
    }
}

TEST_F(VideoSheet, WatermarkSizeFieldsStayWithinTheRoomLeft)
{
    ASSERT_TRUE(open(twoToneClip()));
    const QRectF room = m_sheet->maxWatermarkRect();
    ASSERT_FALSE(room.isEmpty());
    // With the watermark at x = 100 the width left is the room's less 100, and that is what the
    // far too large value below becomes.
    m_sheet->setWatermarkPoint(QPointF(100, 50));
    m_sheet->setWatermarkImageDisplayWidth(100000);
    EXPECT_NEAR(m_sheet->watermarkImageDisplayWidth(), room.width() - 100, 0.01);
    // A negative height is raised to 0.
    m_sheet->setWatermarkImageDisplayHeight(-5);
    EXPECT_NEAR(m_sheet->watermarkImageDisplayHeight(), 0, 0.01);
    // Positions take any value.
    m_sheet->setWatermarkPointX(-30);
    EXPECT_NEAR(m_sheet->watermarkPointX(), -30, 0.01);
}

TEST_F(VideoSheet, PanelChangesActByTabAndNotWhileClosed)
{
    auto clip = open(twoToneClip());
    ASSERT_TRUE(clip);
    // Kept here because the sheet has no movie after it closes, and the last check looks at this
    // one.
    auto movie = clip->tqmovie();
    const QFont watermarkFont = movie->watermarkTextFont();
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPixelSize(33);
    // The tab decides who gets a font or colour from the panels: the subtitle on tab 3, the
    // watermark on tab 2. Each half of the test also checks that the other's setting stayed as it
    // was.
    m_sheet->segmentSelectChanged(3);
    m_sheet->changeFont(chosen);
    m_sheet->colorPanelColorDidChange(Qt::red);
    EXPECT_EQ(m_sheet->subtitleFontName(), "DejaVu Serif");
    EXPECT_EQ(m_sheet->subtitleColor(), QColor(Qt::red));
    EXPECT_EQ(movie->watermarkTextFont(), watermarkFont);

    m_sheet->segmentSelectChanged(2);
    m_sheet->colorPanelColorDidChange(Qt::blue);
    EXPECT_EQ(movie->watermarkTextColor(), QColor(Qt::blue));
    EXPECT_EQ(m_sheet->subtitleColor(), QColor(Qt::red));

    m_sheet->doneVideoEdit();
    // The colour panel can outlive the sheet, so a change that comes after closing must do
    // nothing: the watermark stays blue.
    m_sheet->colorPanelColorDidChange(Qt::green);
    EXPECT_EQ(movie->watermarkTextColor(), QColor(Qt::blue));
}

// Trim list and timeline.

TEST_F(VideoSheet, AddingATrimNeedsRoomAtThePlayHead)
{
    ASSERT_TRUE(open(twoToneClip()));
    // Exactly 4 s, so that the cases near the end do not depend on the length measured from the
    // encoded file.
    m_bar->setDuration(seconds(4));
    setTrims({ { 1.0, 1.0 } });
    // A new piece is 1 s long and the one there runs from 1 to 2. From 2.5 it ends at 3.5 and from
    // 3.0 exactly at 4, so both fit. From 3.5 half a second is missing and from 0.5 it would run
    // into the piece. 0.0 is refused too, though it would end just where the piece starts.
    struct Case {
        double playHead;
        bool enabled;
    };
    // Inside, on either end, a second or less before a piece, and too near the end.
    for (const Case& c : { Case { 1.5, false }, Case { 1.0, false }, Case { 2.0, false }, Case { 0.5, false },
             Case { 0.0, false }, Case { 3.5, false }, Case { 2.5, true }, Case { 3.0, true } }) {
        m_bar->setCurrentTime(seconds(c.playHead));
        EXPECT_EQ(m_sheet->addTrimEnable(), c.enabled) << c.playHead;
    }

    // The play head on a piece's end adds nothing; between pieces the new one goes in start
    // order and is selected.
    m_bar->setCurrentTime(seconds(2.0));
    m_sheet->addTrimAction();
    EXPECT_EQ(trims().size(), 1u);
    // Pieces from 0 to 1 and from 3 to 4. The new one at 1.5 ends at 2.5, so it belongs between
    // them at index 1 and not at the end of the list.
    setTrims({ { 0.0, 1.0 }, { 3.0, 1.0 } });
    m_bar->setCurrentTime(seconds(1.5));
    m_sheet->addTrimAction();
    ASSERT_EQ(trims().size(), 3u);
    EXPECT_DOUBLE_EQ(trims()[1].first, 1.5);
    EXPECT_DOUBLE_EQ(trims()[1].second, 2.5);
    EXPECT_EQ(m_bar->selectedTrimIndex(), 1);
    // A piece made by the sheet has the start of the clip's imported part as its base.
    EXPECT_EQ(m_sheet->tqMovie()->trimArray()[1]->baseStartTime(), m_sheet->importMovieStart());

    // Deleting without a selection changes nothing.
    m_bar->setSelectedTrimIndex(VideoEditWindowController::kNoTrimSelection);
    EXPECT_FALSE(m_sheet->deleteTrimButtonEnable());
    m_sheet->deleteTrimAction();
    EXPECT_EQ(trims().size(), 3u);
}

TEST_F(VideoSheet, AFullTrimListTakesNoMore)
{
    ASSERT_TRUE(open(twoToneClip()));
    TQMovie::TrimList list;
    // The pieces start at 100 s, far behind the clip's end, so the play head at 0 has free room
    // and the count is the one thing left to refuse the new piece.
    for (int index = 0; index < VideoEditWindowController::kMaxTrimCount; ++index)
        list.push_back(trim(100 + index * 2, 1));
    m_sheet->tqMovie()->setTrimArray(list);
    EXPECT_FALSE(m_sheet->trimCountLessThanFive());
    m_bar->setCurrentTime(0);
    m_sheet->addTrimAction();
    EXPECT_EQ(m_sheet->tqMovie()->trimArray().size(), size_t(VideoEditWindowController::kMaxTrimCount));
}

TEST_F(VideoSheet, PressesOnTheTimelineSelectSeekAndDragHandles)
{
    ASSERT_TRUE(open(twoToneClip()));
    // Taken before any drag, as the position at which the last piece's end has to stop.
    const fftime duration = m_bar->duration();
    // As spans these are 0.5 to 1.5 and 2.0 to 3.0, which leaves a gap from 1.5 to 2.0 for the
    // press between pieces.
    setTrims({ { 0.5, 1.0 }, { 2.0, 1.0 } });

    // A press on a piece selects it and seeks; between pieces it clears the selection.
    pressBar(QPointF(x(1.0), midY()));
    EXPECT_EQ(m_bar->selectedTrimIndex(), 0);
    // A press lands on a pixel, and the time is worked back from it, so it matches only within the
    // width of a few pixels.
    EXPECT_NEAR(lm_ff_time_to_double(m_bar->currentTime()), 1.0, 0.05);
    // The field shows whole seconds with the rest cut off, so a start at 0.5 reads as 0.
    EXPECT_EQ(m_sheet->control<QLineEdit>(QStringLiteral("trimStartField"))->text(), "00:00:00");
    pressBar(QPointF(x(1.75), midY()));
    EXPECT_EQ(m_bar->selectedTrimIndex(), VideoEditWindowController::kNoTrimSelection);
    // Off the bar and off every handle nothing happens.
    const fftime before = m_bar->currentTime();
    pressBar(QPointF(x(1.0), 1), QPointF(x(2.5), 1));
    EXPECT_EQ(m_bar->currentTime(), before);
    EXPECT_EQ(m_bar->selectedTrimIndex(), VideoEditWindowController::kNoTrimSelection);

    // The lower part of the second piece's start handle drags its start; it stops at the
    // first piece's end, and the end stays where it was.
    const QRectF startHandle = m_bar->leftTrimButtonRect(float(x(2.0)));
    // One point above the handle's bottom, inside the part that takes hold of it. At the middle of
    // the bar a press would count as one on the piece.
    const QPointF grip(startHandle.center().x(), startHandle.bottom() - 1);
    // The pull reaches to time 0, well beyond the first piece, so the start has to stop at 1.5. As
    // the end stays at 3.0, the piece grows from 1 s to 1.5 s.
    pressBar(grip, grip - QPointF(x(2.0) - x(0.0), 0));
    EXPECT_EQ(m_bar->selectedTrimIndex(), 1);
    EXPECT_NEAR(trims()[1].first, 1.5, 0.02);
    EXPECT_NEAR(trims()[1].second, 3.0, 0.02);
    // Dragging a handle does not start playback, and the play head goes along with the dragged
    // edge, so the preview shows the frame where the piece will begin.
    EXPECT_FALSE(m_sheet->player()->isPlay());
    EXPECT_NEAR(lm_ff_time_to_double(m_bar->currentTime()), trims()[1].first, 0.02);

    // The last piece's end handle stops at the bar's end.
    const QRectF endHandle = m_bar->rightTrimButtonRect(float(x(trims()[1].second)));
    const QPointF endGrip(endHandle.center().x(), endHandle.bottom() - 1);
    // 500 points are more than is needed to reach the end, so the limit decides where the piece
    // stops.
    pressBar(endGrip, endGrip + QPointF(500, 0));
    EXPECT_NEAR(trims()[1].second, lm_ff_time_to_double(duration), 0.02);

    // A start dragged towards the end keeps a second.
    const QRectF firstStart = m_bar->leftTrimButtonRect(float(x(0.5)));
    const QPointF firstGrip(firstStart.center().x(), firstStart.bottom() - 1);
    // The first piece ends at 1.5. A start at 1.4 would leave 0.1 s, so it is held at 0.5, a full
    // second before the end, and does not move at all.
    pressBar(firstGrip, firstGrip + QPointF(x(1.4) - x(0.5), 0));
    EXPECT_NEAR(trims()[0].second - trims()[0].first, 1.0, 0.02);
}

TEST_F(VideoSheet, TheTimeFieldsLimitTheSelectedPiece)
{
    ASSERT_TRUE(open(twoToneClip()));
    const double length = lm_ff_time_to_double(m_sheet->player()->duration());
    setTrims({ { 0.0, 1.0 }, { 1.5, 1.0 } });
    // Without a selection the start reads as 0, and writing one, below, changes neither piece.
    EXPECT_EQ(m_sheet->selectedStartTime(), 0);
    m_sheet->setSelectedStartTime(seconds(0.2));
    EXPECT_EQ(trims()[1].first, 1.5);

    m_bar->setSelectedTrimIndex(1);
    // A start at 2.4 would leave 0.1 s before the end at 2.5. It is held at 2.5 - 1 = 1.5, which
    // is where it was.
    m_sheet->setSelectedStartTime(seconds(2.4));
    EXPECT_DOUBLE_EQ(trims()[1].first, 1.5);
    // 0.3 lies inside the first piece, so the start stops at that piece's end, 1.0. The end does
    // not move along and the piece is 1.5 s long afterwards.
    m_sheet->setSelectedStartTime(seconds(0.3));
    EXPECT_DOUBLE_EQ(trims()[1].first, 1.0);
    EXPECT_DOUBLE_EQ(trims()[1].second, 2.5);
    m_sheet->setSelectedEndTime(seconds(100));
    EXPECT_NEAR(trims()[1].second, length, 1e-6);
    // The end keeps a second from the start as well: 1.2 is raised to 1.0 + 1 = 2.0.
    m_sheet->setSelectedEndTime(seconds(1.2));
    EXPECT_DOUBLE_EQ(trims()[1].second, 2.0);

    // Typing a new time moves the play head to the start it gives (limited by the previous
    // piece); typing the start that is already there does not.
    QLineEdit* start = m_sheet->trimStartField();
    auto type = [&](const char* text) {
        // 2.9 is a time that none of the limits gives, so a play head that moves can be told from
        // one that stayed.
        m_sheet->seek(seconds(2.9));
        EXPECT_TRUE(testsupport::processEventsUntil([&] { return m_bar->currentTime() == seconds(2.9); }));
        start->setText(QString::fromLatin1(text));
        // setText clears the mark that typing sets, and that mark tells an edit by the user from a
        // text the program wrote. It is set again to play the typing.
        start->setModified(true);
        emit start->editingFinished();
    };
    // 0 is limited to the first piece's end, 1.0, which is the start already in force; the play
    // head still goes there because the typed time was a new one.
    type("00:00:00");
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return m_bar->currentTime() != seconds(2.9); }));
    EXPECT_EQ(m_bar->currentTime(), seconds(1.0));
    EXPECT_DOUBLE_EQ(trims()[1].first, 1.0);
    type("00:00:01");
    // A seek would arrive while events run, so they get their turn before the play head is found
    // unmoved.
    pf::MainThread::processEvents();
    EXPECT_EQ(m_bar->currentTime(), seconds(2.9));
}

// A typed time is written when the edit ends, and what ends it may also change the selection or
// close the sheet. The text has to go into the piece that was selected while typing, before the
// other action takes effect.
TEST_F(VideoSheet, ATypedTrimTimeGoesIntoThePieceItWasTypedFor)
{
    auto clip = open(twoToneClip());
    ASSERT_TRUE(clip);
    const auto movie = clip->tqmovie();
    QDialog* window = m_sheet->window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QLineEdit* start = m_sheet->trimStartField();
    QLineEdit* end = m_sheet->trimEndFiled();
    // An ASSERT inside a lambda leaves only the lambda, so a button that is missing or disabled
    // fails the test without stopping the case.
    auto click = [this](const char* name) {
        auto* button = m_sheet->control<QPushButton>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };

    // The buttons and the timeline take no focus, so the field keeps it while they act.
    enum class Then { Return, FocusOther, PressOtherPiece, Preview, Play, Done };
    // first is the span expected of piece A afterwards, as start and stop. A runs from 0.5 to 2.5:
    // a start of 1 typed into it gives 1.0 to 2.5, and an end of 2 gives 0.5 to 2.0. The Done case
    // has to come last, because it closes the sheet that the others work on.
    struct Case {
        const char* name;
        bool startField;
        const char* typed;
        Then then;
        std::pair<double, double> first;
    };
    const Case cases[] = {
        { "start, Return", true, "00:00:01", Then::Return, { 1.0, 2.5 } },
        { "end, Return", false, "00:00:02", Then::Return, { 0.5, 2.0 } },
        { "start, a click in the end field", true, "00:00:01", Then::FocusOther, { 1.0, 2.5 } },
        { "start, a press on the other piece", true, "00:00:01", Then::PressOtherPiece, { 1.0, 2.5 } },
        { "end, a press on the other piece", false, "00:00:02", Then::PressOtherPiece, { 0.5, 2.0 } },
        { "start, Preview", true, "00:00:01", Then::Preview, { 1.0, 2.5 } },
        { "end, play", false, "00:00:02", Then::Play, { 0.5, 2.0 } },
        { "start, Done", true, "00:00:01", Then::Done, { 1.0, 2.5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(window->isVisible());
        // A 0.5-2.5 s, B 3-4 s; A selected by a press on it.
        setTrims({ { 0.5, 2.0 }, { 3.0, 1.0 } });
        pressBar(QPointF(x(1.5), midY()));
        ASSERT_EQ(m_bar->selectedTrimIndex(), 0);
        QLineEdit* field = c.startField ? start : end;
        // The fields are enabled for a selection, and that reaches them while events run. A click
        // on a disabled field would give it no focus.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return field->isEnabled(); }));
        QTest::mouseClick(field, Qt::LeftButton);
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return field->hasFocus(); }));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromLatin1(c.typed));

        switch (c.then) {
        case Then::Return:
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case Then::FocusOther:
            QTest::mouseClick(c.startField ? end : start, Qt::LeftButton);
            break;
        case Then::PressOtherPiece:
            // 3.5 is inside B. The press selects B while the field still holds the text typed for
            // A, which is the moment at which the time could go into the wrong piece.
            pressBar(QPointF(x(3.5), midY()));
            EXPECT_EQ(m_bar->selectedTrimIndex(), 1);
            break;
        case Then::Preview:
            click("playTrimAction");
            EXPECT_TRUE(m_sheet->isPlayTrim());
            break;
        case Then::Play:
            click("playOrPausePlayer");
            break;
        case Then::Done:
            click("doneVideoEdit");
            break;
        }
        std::vector<std::pair<double, double>> spans;
        // Read from the movie kept above and not through trims(), since the sheet has no movie
        // left after Done.
        for (const auto& item : movie->trimArray())
            spans.emplace_back(item->start(), item->stop());
        ASSERT_EQ(spans.size(), 2u);
        EXPECT_NEAR(spans[0].first, c.first.first, 1e-6);
        EXPECT_NEAR(spans[0].second, c.first.second, 1e-6);
        EXPECT_NEAR(spans[1].first, 3.0, 1e-6) << "the other piece is left alone";
        EXPECT_NEAR(spans[1].second, 4.0, 1e-6);

        if (c.then == Then::PressOtherPiece) {
            // Once written, the field shows the piece now selected, though it keeps the focus.
            const QString shown = c.startField ? "00:00:03" : "00:00:04";
            EXPECT_TRUE(testsupport::processEventsUntil([&] { return field->text() == shown; })) << field->text().toStdString();
            EXPECT_TRUE(field->hasFocus());
        }
        // A second click ends the preview, so that the next case starts from the ordinary state.
        if (c.then == Then::Preview)
            click("playTrimAction");
        if (c.then == Then::Play)
            m_sheet->pause();
    }
    EXPECT_FALSE(window->isVisible());
}

TEST_F(VideoSheet, DeletingOrResettingEndsTheTrimPreview)
{
    ASSERT_TRUE(open(twoToneClip()));
    setTrims({ { 0.0, 1.0 }, { 1.5, 1.0 } });
    m_sheet->playTrimAction();
    EXPECT_TRUE(m_sheet->player()->isPreview());
    EXPECT_EQ(m_sheet->playPreviewImageName(), "video_edit_preview_stop");
    m_bar->setSelectedTrimIndex(1);
    // The delete command is available while a piece is selected, and after the deletion, further
    // down, no longer.
    ASSERT_TRUE(m_sheet->validateMenuItem(m_sheet->deleteCommand()));
    m_sheet->flushPlayerProgressTimeStr();
    pf::MainThread::processEvents();
    m_sheet->deleteCommand()->trigger();
    EXPECT_EQ(trims().size(), 1u);
    EXPECT_FALSE(m_sheet->isPlayTrim());
    EXPECT_FALSE(m_sheet->player()->isPreview());
    EXPECT_EQ(m_sheet->playPreviewImageName(), "video_edit_preview");
    EXPECT_FALSE(m_sheet->validateMenuItem(m_sheet->deleteCommand()));

    // One piece is left, enough to preview again, so that the reset too has a running preview to
    // end.
    m_sheet->playTrimAction();
    m_sheet->resetTrimAction();
    EXPECT_TRUE(trims().empty());
    EXPECT_FALSE(m_sheet->isPlayTrim());
    EXPECT_FALSE(m_sheet->player()->isPreview());
    // With no pieces there is nothing to preview, and the command is off.
    EXPECT_FALSE(m_sheet->previewTrimEnable());
}

TEST_F(VideoSheet, TheTimelinePaintsPiecesAndTheSelection)
{
    ASSERT_TRUE(open(twoToneClip()));
    // The pieces are 0.5 to 1.5 and 2.0 to 2.8. The pixels are taken at 1.0 and 2.4, well inside
    // them and away from their handles.
    setTrims({ { 0.5, 1.0 }, { 2.0, 0.8 } });
    m_bar->setSelectedTrimIndex(1);
    // The play head is put behind both pieces, so that its mark does not cover a sampled pixel.
    m_bar->setCurrentTime(seconds(3));
    const QImage picture = m_bar->grab().toImage();
    const QColor plain = picture.pixelColor(QPoint(int(x(1.0)), int(midY())));
    const QColor selected = picture.pixelColor(QPoint(int(x(2.4)), int(midY())));
    EXPECT_EQ(plain, QColor(Qt::green));
    // The selected colour is checked by ranges: much red, some green and little blue, which the
    // plain green of the other piece cannot meet.
    EXPECT_GT(selected.red(), 200);
    EXPECT_GT(selected.green(), 100);
    EXPECT_LT(selected.blue(), 60);
    EXPECT_NE(selected, QColor(Qt::green));
}

// Subtitles.

TEST_F(VideoSheet, SubtitleFilesAreReadInTheirEncoding)
{
    QTemporaryDir dir;
    // The same word twice: é is two bytes in UTF-8 and the single byte E9 in Latin 1. That byte
    // before a line end is not valid UTF-8, so the second file cannot pass for the first.
    const QString utf8
        = testsupport::writeFile(dir, QStringLiteral("u.srt"), "1\n00:00:00,000 --> 00:00:01,000\nCaf\xc3\xa9\n");
    const QString latin
        = testsupport::writeFile(dir, QStringLiteral("l.srt"), "1\n00:00:00,000 --> 00:00:01,000\nCaf\xe9\n");
    // "日本" in Shift JIS.
    const QString sjis = testsupport::writeFile(dir, QStringLiteral("s.srt"), "\x93\xfa\x96\x7b\n");

    // A message handler is a plain function pointer, so the lambda cannot capture anything and
    // writes to a static list. The list outlives the test, so it is emptied before use.
    static QStringList logged;
    logged.clear();
    auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        if (text.startsWith(QLatin1String("test ")))
            logged << text;
    });
    EXPECT_EQ(
        VideoEditWindowController::readSubtitleText(utf8, 0).value_or(QString()).right(5), QStringLiteral("Café\n"));
    // The UTF-8 file is read without any encoding from the table being tried.
    EXPECT_TRUE(logged.isEmpty());
    EXPECT_EQ(
        VideoEditWindowController::readSubtitleText(latin, 0).value_or(QString()).right(5), QStringLiteral("Café\n"));
    // Automatic is logged but not tried, UTF-8 fails, Latin 1 reads it.
    EXPECT_EQ(logged, QStringList({ "test Automatic", "test Unicode (UTF-8)", "test Western (ISO Latin 1)" }));
    EXPECT_EQ(VideoEditWindowController::readSubtitleText(sjis, 0x80000A01).value_or(QString()),
        QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac\n"));
    // A chosen encoding that does not decode the file falls back to detection, then the table.
    EXPECT_EQ(VideoEditWindowController::readSubtitleText(sjis, 4).value_or(QString()),
        QString::fromLatin1("\x93\xfa\x96\x7b\n"));
    // A file that is not there gives no value at all, which differs from an empty text.
    EXPECT_FALSE(VideoEditWindowController::readSubtitleText(dir.filePath(QStringLiteral("none.srt")), 0));
    // The handler is one for the whole program, so the previous one is put back for the tests that
    // follow.
    qInstallMessageHandler(previous);
}

TEST_F(VideoSheet, OpeningSubtitlesFromTheListAndThePanel)
{
    ASSERT_TRUE(open(twoToneClip()));
    QTemporaryDir dir;
    const QString words = subtitleFile(dir);
    const QString broken = testsupport::writeFile(dir, QStringLiteral("broken.srt"), "no subtitle here");

    m_fileAnswer = words;
    // This value is a command in the list of files and not a path: it opens the question, and the
    // path becomes the answer.
    m_sheet->setSubtitlePath(QString::fromLatin1(VideoEditWindowController::kLoadSubtitleAction));
    EXPECT_EQ(m_fileQuestions, 1);
    EXPECT_TRUE(m_sheet->movie()->hasSubtitle());
    EXPECT_EQ(m_sheet->subtitlePath(), words);
    // The button asks the same question and gets the same file. The list still has one entry for
    // it, third after the two fixed ones.
    m_sheet->subtitleChooseFile();
    ASSERT_EQ(m_sheet->subtitlePaths().size(), 3u);
    EXPECT_EQ(m_sheet->subtitlePaths()[2].value(QStringLiteral("title")).toString(), "words.srt");
    pf::MainThread::processEvents();
    auto* files = m_sheet->control<QComboBox>(QStringLiteral("subtitlePathButton"));
    EXPECT_EQ(files->count(), 3);
    EXPECT_EQ(files->currentText(), "words.srt");

    // A cancelled panel leaves the subtitle in place.
    m_fileAnswer.clear();
    m_sheet->setSubtitlePath(QString::fromLatin1(VideoEditWindowController::kLoadSubtitleAction));
    EXPECT_TRUE(m_sheet->movie()->hasSubtitle());
    EXPECT_EQ(m_sheet->subtitlePath(), words);

    // A file without subtitles removes it; its path is kept.
    m_sheet->setSubtitlePath(broken);
    EXPECT_FALSE(m_sheet->movie()->hasSubtitle());
    EXPECT_EQ(m_sheet->subtitlePath(), broken);
}

namespace {

// 4 s of plain grey with a tone: a subtitle's text is all that marks a frame.
QString greyClip()
{
    // At 10 frames a second a frame lasts 0.1 s, shorter than the distances the cue checks keep
    // from a cue's edges.
    return testsupport::ffmpegFixture(QStringLiteral("subtitle_grey.mkv"),
        { "-f", "lavfi", "-i", "color=c=gray:s=320x240:r=10:d=4", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=4", "-c:v",
            "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac" });
}

// Picks an entry of a pop-up as a user does with the keyboard: opens it, walks to the entry and
// presses Return.
void pick(QComboBox* box, const QString& text)
{
    const int row = box->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    box->setFocus();
    // Alt with the down arrow opens a combo box, where the arrow alone would change its value. The
    // list takes the keys only once it is visible, hence the wait.
    QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* view = box->view();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return view->isVisible(); }));
    // The walk starts from the first entry whatever was selected before, so the row number is the
    // number of steps down.
    QTest::keyClick(view, Qt::Key_Home);
    for (int step = 0; step < row; ++step)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    pf::MainThread::processEvents();
}

// The subtitle text the engine movie draws at the time.
QString cueAt(LMFFMovie& engine, double at)
{
    QString text;
    engine.setExportMovie(false);
    engine.seek(fftime(std::llround(at * kSecond)));
    // The callback writes to a local by reference and the text is returned right after, so the
    // decoding has to be finished within this call. Outside a cue, or when no frame comes, the
    // text stays empty.
    engine.decodeImageAtTime(
        kLMCurrentTimeMarker,
        [&](const auto& image) {
            if (auto frame = std::dynamic_pointer_cast<LMMovieImage>(image))
                text = frame->subtitleCurrentString();
        },
        true);
    return text;
}

// The encoded title's frame at the time, in grey.
QImage frameAt(const QString& title, double at, const QTemporaryDir& dir)
{
    // The time is part of the name, so the frames of one title lie side by side in the folder.
    const QString picture = dir.filePath(QStringLiteral("frame-%1.pgm").arg(at));
    // With -ss behind the input, ffmpeg decodes from the start and drops what comes before the
    // time, which is exact to the frame. A failed run gives a null image.
    if (testsupport::runTool(QStringLiteral("ffmpeg"),
            { "-v", "error", "-y", "-i", title, "-ss", QString::number(at), "-frames:v", "1", "-pix_fmt", "gray",
                picture })
        != 0)
        return {};
    return QImage(picture);
}

// How many pixels of the lower half, where subtitles go, differ clearly between two frames.
int differingPixels(const QImage& frame, const QImage& reference)
{
    // -1 tells frames that cannot be compared from frames that do not differ, which give 0.
    // Callers that look for a small number have to rule it out themselves.
    if (frame.isNull() || frame.size() != reference.size())
        return -1;
    int differing = 0;
    for (int y = frame.height() / 2; y < frame.height(); ++y) {
        // A difference of more than 60 grey levels is beyond what compression does to a plain
        // ground but is reached by the text. Each such pixel adds 1.
        for (int x = 0; x < frame.width(); ++x)
            differing += std::abs(qGray(frame.pixel(x, y)) - qGray(reference.pixel(x, y))) > 60;
    }
    return differing;
}

// Times are in seconds and the text is as it should read once decoded. A cue is looked for at its
// middle, and its absence 0.2 s after its end.
struct Cue {
    double from, to;
    QString text;
};

} // namespace

// A subtitle that is not UTF-8, chosen in the sheet in its encoding, is kept with the project:
// it survives saving, quitting (the model and the original file gone) and reopening, with every
// cue in the sheet, the menu's title picture and the disc. A project saved before copies were
// kept reopens its subtitle from the chosen file in the stored encoding.
TEST_F(VideoSheet, SubtitlesInTheirEncodingSurviveSaveQuitAndReopen)
{
    // The gaps leave room for the look after a cue: 1.3, 2.3 and 3.7 lie outside all cues, and the
    // last is still within the 4 s clip. The plain cue in the middle reads the same in any of
    // these encodings; the other two need the right one.
    const std::vector<Cue> latinCues { { 0.3, 1.1, QStringLiteral("Café au lait") },
        { 1.5, 2.1, QStringLiteral("plain words") }, { 2.7, 3.5, QStringLiteral("Crème brûlée") } };
    const std::vector<Cue> japaneseCues { { 0.3, 1.1, QStringLiteral("日本語の字幕") },
        { 1.5, 2.1, QStringLiteral("plain words") }, { 2.7, 3.5, QStringLiteral("さようなら") } };
    const struct {
        const char* what;
        // The file exactly as it lies on disk. A \x escape takes in all hex digits that follow, so
        // the first text is split before an "e" that belongs to the word.
        QByteArray bytes;
        const char* encoding;
        // A reference to one of the two lists above, which live as long as the table does.
        const std::vector<Cue>& cues;
        bool olderProject;
    } cases[] = {
        { "Latin 1",
            "1\n00:00:00,300 --> 00:00:01,100\nCaf\xe9 au lait\n\n2\n00:00:01,500 --> 00:00:02,100\nplain words\n\n"
            "3\n00:00:02,700 --> 00:00:03,500\nCr\xe8me br\xfbl\xe9"
            "e\n\n",
            "Western (ISO Latin 1)", latinCues, false },
        { "Shift JIS",
            "1\n00:00:00,300 --> 00:00:01,100\n\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8e\x9a\x96\x8b\n\n"
            "2\n00:00:01,500 --> 00:00:02,100\nplain words\n\n"
            "3\n00:00:02,700 --> 00:00:03,500\n\x82\xb3\x82\xe6\x82\xa4\x82\xc8\x82\xe7\n\n",
            "Japanese (Shift JIS)", japaneseCues, false },
        { "Shift JIS, saved before copies were kept",
            "1\n00:00:00,300 --> 00:00:01,100\n\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x8e\x9a\x96\x8b\n\n"
            "2\n00:00:01,500 --> 00:00:02,100\nplain words\n\n"
            "3\n00:00:02,700 --> 00:00:03,500\n\x82\xb3\x82\xe6\x82\xa4\x82\xc8\x82\xe7\n\n",
            "Japanese (Shift JIS)", japaneseCues, true },
    };
    const QString clipPath = greyClip();
    ASSERT_FALSE(clipPath.isEmpty());
    const auto expectEveryCue = [](LMFFMovie& engine, const std::vector<Cue>& cues, const char* where) {
        for (const Cue& cue : cues) {
            EXPECT_EQ(cueAt(engine, (cue.from + cue.to) / 2), cue.text) << where << " at " << cue.from;
            EXPECT_EQ(cueAt(engine, cue.to + 0.2), QString()) << where << " after " << cue.from;
        }
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is a project of its own.
        m_delegate->setDvd(std::make_shared<DVDResource>());
        m_delegate->setDateResource(std::make_shared<DataResource>());
        QTemporaryDir dir;
        const QString subtitle = testsupport::writeFile(dir, QStringLiteral("words.srt"), c.bytes);
        auto clip = open(clipPath);
        ASSERT_TRUE(clip);

        // Chosen as a user does: the encoding first, then the file through "Load Subtitle".
        QTest::mouseClick(m_sheet->control<QPushButton>(QStringLiteral("editSegment3")), Qt::LeftButton);
        pick(m_sheet->control<QComboBox>(QStringLiteral("subtitleEncoding")), QString::fromLatin1(c.encoding));
        m_fileAnswer = subtitle;
        pick(m_sheet->control<QComboBox>(QStringLiteral("subtitlePathButton")), QStringLiteral("Load Subtitle"));
        // The assertions in pick() leave only pick(), so its success is made sure of here before
        // the cues are looked at.
        ASSERT_EQ(m_sheet->subtitlePath(), subtitle);
        ASSERT_TRUE(m_sheet->movie()->hasSubtitle());
        expectEveryCue(*m_sheet->movie(), c.cues, "sheet");
        m_sheet->doneVideoEdit();
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return !m_sheet->window()->isVisible(); }));

        // The menu's title picture plays the clip on an engine of its own, with the subtitle.
        const auto pictured = DVDPageItem::moviesWithOwnEngines(DVDPageItem::getTQMovieForMedias({ clip }));
        ASSERT_FALSE(pictured.empty());
        // The picture has an engine of its own, because seeking in a shared one would move the
        // sheet's position too. The subtitle therefore has to be handed over to the second engine.
        ASSERT_NE(pictured[0]->engineMovie(), clip->tqmovie()->engineMovie());
        expectEveryCue(*pictured[0]->engineMovie(), c.cues, "menu picture");

        // Without the copy the project is saved as one from the time before copies, with just the
        // path and the encoding to go by.
        if (c.olderProject)
            clip->tqmovie()->setSubtitleCopy(nullptr);
        const QString folder = dir.filePath(QStringLiteral("Subtitled.plenwick"));
        const auto saved = ProjectFolder::saveReplacing(folder, { m_delegate->dateResource(), m_delegate->dvd() });
        ASSERT_TRUE(saved.saved) << ProjectFolder::failureText(saved).toStdString();
        EXPECT_TRUE(saved.problems.isEmpty()) << saved.problems.join('\n').toStdString();

        // Quit: the model goes, and so do the work folder's copies; the original goes too, but
        // for the older project, which has nothing else.
        clip.reset();
        m_delegate->setDvd(std::make_shared<DVDResource>());
        m_delegate->setDateResource(std::make_shared<DataResource>());
        FileManagerExtention::removeTempFile(QStringLiteral("open-Subtitle-Path"));
        // With the original gone, the text can come only from the copy saved in the project
        // folder. The older project has no copy and keeps its original.
        if (!c.olderProject)
            ASSERT_TRUE(QFile::remove(subtitle));

        const auto loaded = ProjectFolder::load(folder, *m_delegate);
        ASSERT_TRUE(loaded.loaded) << loaded.error.toStdString();
        EXPECT_TRUE(loaded.problems.isEmpty()) << loaded.problems.join('\n').toStdString();
        // The first resource, its first section and that section's clip: the project has just this
        // one.
        const auto reopened = m_delegate->dateResource()
                                  ->sectionDataResourceArray()
                                  .at(0)
                                  ->mediaSectionArray()
                                  .at(0)
                                  ->associatedMedia();
        ASSERT_TRUE(reopened && reopened->tqmovie());

        // The sheet shows the chosen file and encoding, and every cue.
        show(m_delegate->dateResource()->dvdPageArray());
        m_sheet->updateWindowWithMedia(reopened);
        m_sheet->pause();
        pf::MainThread::processEvents();
        // The chosen path is still shown, even where the file itself no longer exists.
        EXPECT_EQ(m_sheet->subtitlePath(), subtitle);
        EXPECT_EQ(m_sheet->control<QComboBox>(QStringLiteral("subtitleEncoding"))->currentText(),
            QString::fromLatin1(c.encoding));
        ASSERT_TRUE(m_sheet->movie()->hasSubtitle());
        expectEveryCue(*m_sheet->movie(), c.cues, "reopened sheet");
        m_sheet->doneVideoEdit();
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return !m_sheet->window()->isVisible(); }));
        const auto repictured = DVDPageItem::moviesWithOwnEngines(DVDPageItem::getTQMovieForMedias({ reopened }));
        ASSERT_FALSE(repictured.empty());
        expectEveryCue(*repictured[0]->engineMovie(), c.cues, "reopened menu picture");
        // The disc is made for the two projects that carry a copy; the older one has shown its
        // text in the sheet and the menu picture, which is enough.
        if (c.olderProject)
            continue;

        // On the disc: the title encoded as production encodes it shows text at every cue and
        // none between them (the frame before the first cue is the blank one).
        auto chapter = std::make_shared<production::DVDChapterVideo>();
        chapter->setMovies(reopened->segmentMovies());
        auto title = std::make_shared<production::DVDTitleVideo>();
        title->setChapters({ chapter });
        auto library = std::make_shared<DVDLibrary>();
        library->setFormat(0);
        library->setDvdBitrate(6000);
        // Without a menu the production has just the title to encode.
        library->setNoMenu(true);
        library->setTitles({ title });
        MakeDVDVideo maker;
        // Written by the encoding thread and read by the waiting loop, so it has to be atomic.
        std::atomic<bool> done { false };
        // Encoding runs beside the main thread, which stays free to handle the events and calls
        // that may come to it meanwhile.
        std::thread encode([&] {
            maker.makeDVDVideo(library, dir.path());
            done = true;
        });
        const bool ended = testsupport::processEventsUntil([&] { return done.load(); }, std::chrono::minutes(5));
        // Joined before the result is asserted: a failed assertion returns at once, and destroying
        // a thread that was not joined ends the whole program.
        encode.join();
        ASSERT_TRUE(ended);
        ASSERT_FALSE(maker.isFailed()) << maker.failureText().toStdString();
        const QString encoded = dir.filePath(QStringLiteral("title0.dvd"));
        // Half of 0.3 s is 0.15 s, before the first cue, so this frame is plain ground as the
        // encoder renders it and a fair reference for the others.
        const QImage blank = frameAt(encoded, c.cues.front().from / 2, dir);
        ASSERT_FALSE(blank.isNull());
        for (const Cue& cue : c.cues) {
            // More than 50 clearly different pixels mean that text is there. It shows the presence
            // of a text, not its wording, which the engine checks above have covered.
            EXPECT_GT(differingPixels(frameAt(encoded, (cue.from + cue.to) / 2, dir), blank), 50) << cue.from;
            const int after = differingPixels(frameAt(encoded, cue.to + 0.2, dir), blank);
            // A frame that could not be read gives -1, which would pass as fewer than 10, so it is
            // ruled out first.
            EXPECT_GE(after, 0) << cue.from;
            EXPECT_LT(after, 10) << cue.from;
        }
    }
}

TEST_F(VideoSheet, SubtitleFontNameAndSizeChangeOnlyTheirPart)
{
    ASSERT_TRUE(open(twoToneClip()));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    m_sheet->setSubtitleFont(font);
    // A new size keeps the family, and a new family, below, keeps the size of 24.
    m_sheet->setSubtitleFontSize(24);
    EXPECT_EQ(m_sheet->subtitleFontName(), "DejaVu Sans");
    EXPECT_EQ(m_sheet->subtitleFontSize(), 24);
    // A family that is not installed is refused and the previous one stays, where Qt by itself
    // would quietly put another font in its place.
    m_sheet->setSubtitleFontName(QStringLiteral("No Such Font Anywhere"));
    EXPECT_EQ(m_sheet->subtitleFontName(), "DejaVu Sans");
    m_sheet->setSubtitleFontName(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(m_sheet->subtitleFontName(), "DejaVu Serif");
    EXPECT_EQ(m_sheet->subtitleFontSize(), 24);
}

// The text popover and the image well.

TEST_F(VideoSheet, ThePopoverShowsAndSetsTheWatermarkTextStyle)
{
    auto clip = open(twoToneClip());
    ASSERT_TRUE(clip);
    auto movie = clip->tqmovie();
    m_sheet->segmentSelectChanged(2);
    m_sheet->setEnableWatermark(true);
    m_sheet->setWatermarkType(1);
    // Return in the watermark's text field starts a new line; leaving the field stores it.
    auto* field = m_sheet->control<QPlainTextEdit>(QStringLiteral("watermarkText"));
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("Two"));
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("lines"));
    // Focus events are sent by hand: the text is stored when the field loses the focus, and this
    // does it without moving the focus to another control.
    QFocusEvent leave(QEvent::FocusOut);
    QApplication::sendEvent(field, &leave);
    EXPECT_EQ(movie->watermarkText(), QStringLiteral("Two\nlines"));
    // Back to a single line, so that the width measured further down is that of one word.
    m_sheet->setWatermarkText(QStringLiteral("Hello"));
    WaterMarkTextViewController* text = m_sheet->watermarkTextController();
    ASSERT_TRUE(text->sizeButton());

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(80);
    movie->setWatermarkTextFont(font);
    m_sheet->changeWatermarkFont(m_sheet->control<QPushButton>(QStringLiteral("changeWatermarkFont")));
    EXPECT_TRUE(m_sheet->textPopover()->isVisible());
    EXPECT_EQ(text->sizeButton()->currentText(), "80");
    EXPECT_EQ(text->fontButton()->currentText(), "DejaVu Sans");
    // 72 is not among the sizes offered, so the pop-up shows no selection and does not suggest a
    // wrong size. The font was set behind the popover's back, so the popover is told to read it
    // again.
    font.setPixelSize(72);
    movie->setWatermarkTextFont(font);
    text->updateTextMediaAttributes();
    EXPECT_EQ(text->sizeButton()->currentIndex(), -1);

    // The typed size is applied by the action, and the watermark's display size has to follow the
    // new font. The same font is measured here for comparison, with 1 pixel to spare.
    text->sizeButton()->setCurrentText(QStringLiteral("120"));
    text->sizeSelectAction();
    EXPECT_EQ(movie->watermarkTextFont().pixelSize(), 120);
    const QSizeF measured = QFontMetricsF(movie->watermarkTextFont()).size(0, QStringLiteral("Hello"));
    EXPECT_NEAR(movie->watermarkTextDisplaySize().width(), measured.width(), 1.0);
    text->colorChangedAction(Qt::yellow);
    EXPECT_EQ(movie->watermarkTextColor(), QColor(Qt::yellow));
    m_sheet->textPopover()->hide();
}

TEST_F(VideoSheet, TheImageWellFitsThePictureAndTakesDroppedImages)
{
    // The picture is scaled by the smaller ratio and centred. 400 x 100 into 100 x 80 scales by
    // 0.25 to 100 x 25, with its top at 5 + 55 / 2 = 32.5. 100 x 400 scales by 80 / 400 = 0.2 to
    // 20 x 80, with its left at 10 + 80 / 2 = 50.
    const std::tuple<QSizeF, QRectF> fits[]
        = { { QSizeF(400, 100), QRectF(10, 32.5, 100, 25) }, { QSizeF(100, 400), QRectF(50, 5, 20, 80) } };
    for (const auto& [size, expected] : fits)
        EXPECT_EQ(MenuPictureShowView::sizeMaxInSourceRect(size, QRectF(10, 5, 100, 80)), expected);

    ASSERT_TRUE(open(twoToneClip()));
    QTemporaryDir dir;
    const QString note = testsupport::writeFile(dir, QStringLiteral("note.txt"), "words");
    QImage red(40, 20, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString png = dir.filePath(QStringLiteral("mark.png"));
    ASSERT_TRUE(red.save(png));

    // The well is of use while the watermark is on and of type 0, the image. It is asked in three
    // states: off, on with an image, and on with text.
    EXPECT_FALSE(MenuPictureShowView::videoEditCanUse());
    m_sheet->setEnableWatermark(true);
    EXPECT_TRUE(MenuPictureShowView::videoEditCanUse());
    m_sheet->setWatermarkType(1);
    EXPECT_FALSE(MenuPictureShowView::videoEditCanUse());
    m_sheet->setWatermarkType(0);

    // Drops are refused while a panel is attached to the sheet.
    MenuPictureShowView* well = m_sheet->watermarkShowView();
    EXPECT_TRUE(well->acceptsDropNow());
    {
        // The inner block ends the panel's life, and the well has to take drops again once it is
        // gone.
        QDialog panel(m_sheet->window());
        panel.setWindowModality(Qt::WindowModal);
        panel.show();
        EXPECT_FALSE(well->acceptsDropNow());
    }
    EXPECT_TRUE(well->acceptsDropNow());

    // A folder and a text file come before the picture in the list; they are passed over and the
    // first image is taken.
    EXPECT_TRUE(MenuPictureShowView::performDropOfPaths({ dir.path(), note, png }));
    EXPECT_EQ(m_sheet->tqMovie()->watermarkImagePath(), png);
    EXPECT_EQ(m_sheet->watermarkImage().size(), QSize(40, 20));
    EXPECT_EQ(well->showImage().size(), QSize(40, 20));
    const QImage shown = well->grab().toImage();
    // The picture is centred in the well, so the middle pixel is red whatever margins its 2:1
    // shape leaves.
    EXPECT_EQ(shown.pixelColor(well->width() / 2, well->height() / 2), QColor(Qt::red));
}

// Transformers.

TEST(VideoSheetTransformers, TimesNumbersAndPercentages)
{
    FFMovieTime2PlayTimeStringTransformer time;
    // Three parts are needed, so "62:03" gives 0 just as "abc" does. The parts are not held below
    // 60: 90 minutes are taken as 5400 s. The first is 3600 + 2 * 60 + 3 = 3723.
    const std::pair<const char*, int64_t> back[]
        = { { "01:02:03", 3723 }, { "62:03", 0 }, { "abc", 0 }, { "00:90:00", 5400 } };
    for (const auto& [text, secondsValue] : back)
        EXPECT_EQ(time.reverseTransformedValue(pf::Value(QString::fromLatin1(text))).toInt64(), secondsValue * kSecond)
            << text;
    // The fraction is cut and not rounded: 3723.9 s still shows 3 seconds.
    EXPECT_EQ(time.transformedValue(pf::Value(int64_t(3723.9 * kSecond))).toString(), "01:02:03");

    Float2_2StringTransformer twoDecimals;
    EXPECT_EQ(twoDecimals.transformedValue(pf::Value(0.5)).toString(), "0.50");
    // Two decimals are a matter of display. The way back keeps the third, so a typed 1.234 is not
    // shortened.
    EXPECT_EQ(float(twoDecimals.reverseTransformedValue(pf::Value(QStringLiteral("1.234"))).toDouble()), 1.234f);

    FontSizeScaleToPercentValueTransformer percent;
    EXPECT_FLOAT_EQ(float(percent.transformedValue(pf::Value(150.0f)).toDouble()), 0.5f);
    EXPECT_FLOAT_EQ(float(percent.reverseTransformedValue(pf::Value(0.5f)).toDouble()), 150.0f);
    // The three have to be found by name as well, since they can be asked for by a string and not
    // by type.
    for (const char* name : { "FFMovieTime2PlayTimeStringTransformer", "Float2_2StringTransformer",
             "FontSizeScaleToPercentValueTransformer" })
        EXPECT_TRUE(pf::ValueTransformer::valueTransformerForName(QString::fromLatin1(name))) << name;
}

TEST(VideoSheetViews, TheStripAndGroundsPaintTheirGreys)
{
    VECenterBackgroundView strip;
    strip.resize(50, 20);
    const QImage picture = strip.grab().toImage();
    // The first and the last row are black edge lines. Between them the grey starts at 87 and gets
    // darker downwards, so row 3 is lighter than row 17.
    EXPECT_EQ(picture.pixelColor(10, 0), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(10, 19), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(10, 1).red(), 87);
    EXPECT_GT(picture.pixelColor(10, 3).red(), picture.pixelColor(10, 17).red());

    // A preview that has been given no picture shows the ground over its whole area, its middle
    // included.
    VEMoviePlayerDisplayView empty;
    empty.resize(40, 30);
    EXPECT_TRUE(isGround(empty.grab().toImage().pixel(20, 15)));
}

} // namespace
