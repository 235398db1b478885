// The chapter-marker sheet on the real main window, offscreen: marker arithmetic, the timeline's
// geometry, pictures and mouse handling, and applying markers to generated clips as chapters or
// as separate titles, checked through the model and the list's names after the reload.
#include "Controller/ClipEditWindowController.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/FFMovieTime2PlayTimeMsStringTransformer.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowWidgetController.h"
#include "View/ClipEditView/ClipDownControlView.h"
#include "View/ClipEditView/ClipEditPlayerProgressView.h"
#include "View/ListEditView/ListTableView.h"

#include "Core/MainThread.h"
#include "Korrafin/Base/LMFunctions.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

using namespace modelfixtures;

namespace {

// Converts seconds to the ticks of fftime. It rounds to the nearest tick, because a product such
// as 2.2 * kSecond may fall just below the whole number and plain truncation would lose a tick.
fftime seconds(double value)
{
    return fftime(std::llround(value * kSecond));
}

// Fixture around the sheet of the real main window. A test adds a clip with addTitle, opens it
// with open, sets markers or sends input, and reads the result back with markerSeconds or
// describe. The questions that would block on a dialog are replaced with functions.
class ChapterSheet : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // Answers yes without a dialog, so a file with chapters is imported as a group of them.
        ListEditViewController::setChapterQuestion([](QWidget*) { return true; });
        // Records each question and gives the answer the test has chosen in m_apply. The function
        // holds this fixture's pointer, so it must be removed before the fixture goes.
        ClipEditWindowController::setApplyQuestion([this](QWidget*, const QString& message) {
            m_questions << message;
            return m_apply;
        });
        showWindow();
        m_sheet = m_controller->clipEditController();
        // New titles go onto the project's first page, which is also the one describe reads.
        m_page = m_delegate->dateResource()->dvdPageArray().front();
    }

    // A sheet left open by a test is cancelled first, while its window and the question functions
    // still exist. The base then closes down the main window.
    void TearDown() override
    {
        if (m_sheet->window()->isVisible())
            m_sheet->cancelButtonAction();
        // The questions are static and outlive the test, so the function that points to this
        // fixture is taken out here.
        ClipEditWindowController::setApplyQuestion(nullptr);
        ListEditViewController::setChapterQuestion(nullptr);
        m_sheet.reset();
        ListWindowTest::TearDown();
    }

    // A new title at the end of the page holding the file: a plain clip, or a group of its
    // chapters.
    std::shared_ptr<MediaData> addTitle(const QString& fixture, const QString& name, bool chapters)
    {
        // A folder per file, so that cases may reuse a name.
        const QString folder = m_dir.filePath(QStringLiteral("clip-%1").arg(++m_files));
        QDir().mkpath(folder);
        const QString path = folder + QLatin1Char('/') + name;
        // QFile::copy does not overwrite an existing file, so the fresh folder is what lets
        // several cases use the same name.
        EXPECT_TRUE(QFile::copy(fixture, path));
        // Both ways give a list with one entry: either the group made from the file's chapters or
        // the single plain clip.
        auto medias = chapters ? m_list->createMediaDataAlertApplyChaptersWithPaths({ path })
                               : std::vector { m_list->createMediaDataWithPath(path) };
        EXPECT_EQ(medias.size(), 1u);
        // Assertions that end the test work only in functions returning void, so failure is
        // reported by returning null and each caller checks for it.
        if (medias.empty() || !medias.front())
            return nullptr;
        auto title = ListEditViewController::createDVDTitleDataWithMedia(medias.front());
        // The title must know its page, and the page must list the title; both links are set
        // before the list reloads.
        title->setSuperPage(m_page);
        // Works on a copy of the array, so the change takes effect only when it is set back.
        auto titles = m_page->titleDataArray();
        titles.push_back(title);
        m_page->setTitleDataArray(titles);
        m_list->reloadListTableView();
        return medias.front();
    }

    // Opens the sheet paused, with its timeline showing the first frame.
    void open(const std::shared_ptr<MediaData>& media)
    {
        m_sheet->showWindowWithMediaData(media);
        ASSERT_TRUE(m_sheet->window()->isVisible());
        // Paused, the play head stays put and moves only when a test seeks, which lets the tests
        // compare exact times.
        m_sheet->pause();
        // Lets queued events through, so that the first frame has reached the timeline before a
        // test looks at it.
        pf::MainThread::processEvents();
        m_timeline = m_sheet->playerProgressView();
        ASSERT_TRUE(m_timeline);
        // Presses and pixel checks need room. With 10 points of margin on each side, a width above
        // 300 leaves a six second clip over 46 points per second.
        ASSERT_GT(m_timeline->width(), 300);
    }

    // Seeks and waits for the frame that moves the play head there.
    void seekAndWait(fftime time)
    {
        m_sheet->seek(time);
        // Waits for exactly this time, to the tick, because tests compute button states and pixel
        // positions from it. On timeout the time actually reached is printed.
        ASSERT_TRUE(testsupport::processEventsUntil([&] { return m_timeline->currentTime() == time; }))
            << m_timeline->currentTime();
    }

    // Replaces the whole list with new marker objects, so pointers to earlier ones no longer
    // belong to it. The first and last times stand for the start and the end and have to be passed
    // too.
    void setMarkers(std::initializer_list<double> times)
    {
        ClipEditWindowController::MarkerList markers;
        for (double time : times)
            markers.push_back(std::make_shared<ClipMarker>(seconds(time)));
        m_sheet->setMarkerArray(markers);
        // Clears the selection, which could otherwise still refer to a marker that is no longer in
        // the list.
        m_sheet->setSelectedMarker(nullptr);
    }

    // Marker times in list order, start and end included; an exact comparison therefore checks
    // sorting as well.
    std::vector<double> markerSeconds() const
    {
        std::vector<double> times;
        for (const auto& marker : m_sheet->markerArray())
            times.push_back(marker->markDoubleTime());
        return times;
    }

    // Presses, optionally drags, and releases on the timeline at points of its own.
    void press(const QPointF& point, std::optional<QPointF> dragTo = std::nullopt)
    {
        // sendEvent delivers at once, so the effects on markers and player can be checked right
        // after press returns. Timeline redraws that follow a new frame still need waiting for.
        auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, m_timeline->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QApplication::sendEvent(m_timeline, &event);
        };
        send(QEvent::MouseButtonPress, point, Qt::LeftButton);
        if (dragTo) {
            // Two moves, one halfway and one at the target, so that a drag has to accumulate or
            // recompute its travel correctly over several events.
            send(QEvent::MouseMove, (point + *dragTo) / 2, Qt::LeftButton);
            send(QEvent::MouseMove, *dragTo, Qt::LeftButton);
        }
        // After the release no button is held, hence NoButton in the button state. Without a drag
        // the release is at the press point.
        send(QEvent::MouseButtonRelease, dragTo.value_or(point), Qt::NoButton);
    }

    // The page as text: each title's entries with their ranges in seconds, chapters in braces.
    QString describe() const
    {
        // Entries without a section give no range. A whole six second clip reads "clip.mkv 0-6",
        // as doubles are written without trailing zeros.
        auto range = [](const std::shared_ptr<MediaData>& media) {
            const auto item = media->sectionItem();
            return item ? QStringLiteral(" %1-%2")
                              .arg(lm_ff_time_to_double(item->startTimeInMedia()))
                              .arg(lm_ff_time_to_double(item->endTimeInMedia()))
                        : QString();
        };
        QStringList titles;
        for (const auto& title : m_page->titleDataArray()) {
            QStringList medias;
            for (const auto& media : title->mediaDataArray()) {
                QString text = media->name() + range(media);
                // A group reads like "Merge_Videos {a 0-2, b 2-4}", so one string comparison
                // covers names, ranges, order and nesting.
                if (media->hasSubMedia()) {
                    QStringList chapters;
                    for (const auto& chapter : media->subMediaArray())
                        chapters << chapter->name() + range(chapter);
                    text += QStringLiteral(" {") + chapters.join(QStringLiteral(", ")) + QLatin1Char('}');
                }
                medias << text;
            }
            // Entries of one title are parted by a bar and titles by a semicolon, which tells two
            // entries in one title from two titles.
            titles << title->name() + QStringLiteral(": ") + medias.join(QStringLiteral(" | "));
        }
        return titles.join(QStringLiteral("; "));
    }

    // Shared with the main window's controller and released in TearDown.
    std::shared_ptr<ClipEditWindowController> m_sheet;
    std::shared_ptr<DVDPageData> m_page;
    // Owned by the sheet's window; null until open has run.
    ClipEditPlayerProgressView* m_timeline = nullptr;
    // The messages of the apply questions, in the order they were asked.
    QStringList m_questions;
    // The answer given to every apply question; set to false to decline.
    bool m_apply = true;
    // Numbers the folders made by addTitle, starting at clip-1.
    int m_files = 0;
};

} // namespace

TEST(ChapterTimeText, ShowsSinglePrecisionMillisecondsAndParsesTypedTimes)
{
    const struct {
        // As a float, 2.3 is about 2.29999995, and cutting it to milliseconds leaves 2.299. The
        // others are exact in single precision: 3723.5 is 1 * 3600 + 2 * 60 + 3.5.
        double seconds;
        const char* text;
    } shown[] = {
        { 2.3, "00:00:02.299" },
        { 1.5, "00:00:01.500" },
        { 3723.5, "01:02:03.500" },
        { 0, "00:00:00.000" },
    };
    for (const auto& c : shown)
        EXPECT_EQ(FFMovieTime2PlayTimeMsStringTransformer::timeText(seconds(c.seconds)), c.text) << c.seconds;

    const struct {
        // Parts are read from the right as seconds, minutes and hours, so "1:30" is 90. A part
        // that is no number counts as 0, which leaves 120 for "2:x", while more than three parts
        // make the whole text 0.
        const char* text;
        double seconds;
    } typed[] = {
        { "1:02:03.5", 3723.5 },
        { "1:30", 90 },
        { "75", 75 },
        { "1:2:3:4", 0 },
        { "abc", 0 },
        { "2:x", 120 },
        { "", 0 },
    };
    FFMovieTime2PlayTimeMsStringTransformer transformer;
    for (const auto& c : typed) {
        EXPECT_DOUBLE_EQ(FFMovieTime2PlayTimeMsStringTransformer::stringToSecond(c.text), c.seconds) << c.text;
        // The same texts through the transformer must give whole ticks, the form in which the
        // marker times are kept.
        EXPECT_EQ(
            transformer.reverseTransformedValue(pf::Value(QString::fromLatin1(c.text))).toInt64(), seconds(c.seconds))
            << c.text;
    }
    // A text-to-number conversion may accept "nan" as a valid double. It has no place on the
    // timeline, so the result must be 0.
    EXPECT_EQ(transformer.reverseTransformedValue(pf::Value(QStringLiteral("nan"))).toInt64(), 0);
}

TEST_F(ChapterSheet, MarkersKeepASecondFromTheirNeighboursAndFromThePlayHead)
{
    auto clip = addTitle(framesClip(60), QStringLiteral("plain.mkv"), false);
    ASSERT_TRUE(clip);
    open(clip);
    // A clip without chapters opens with just a start and an end marker. Neither counts as an
    // inner marker, so there is nothing to walk to.
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 6 }));
    EXPECT_TRUE(m_sheet->markerArrayWithoutStartEnd().empty());
    EXPECT_FALSE(m_sheet->preMarkerEnable());
    EXPECT_FALSE(m_sheet->nextMarkerEnable());

    // Adding is refused within a second of any marker, the start and end included.
    setMarkers({ 0, 3, 6 });
    const struct {
        // The pairs around 1, 2 and 5 s test the limit to the tick: a full second from a marker is
        // allowed, one tick less is refused. The 3.5 s case lies half a second after the marker at
        // 3.
        fftime playHead;
        bool enabled;
    } adding[] = {
        { seconds(1), true },
        { seconds(1) - 1, false },
        { seconds(2), true },
        { seconds(2) + 1, false },
        { seconds(3.5), false },
        { seconds(5), true },
        { seconds(5) + 1, false },
        { seconds(6), false },
    };
    for (const auto& c : adding) {
        // Moves the play head on the timeline alone, without the player, so times can be tested
        // that no frame falls on exactly.
        m_timeline->setCurrentTime(c.playHead);
        EXPECT_EQ(m_sheet->addMarkButtonEnable(), c.enabled) << c.playHead;
    }

    // A new marker goes in order and is selected.
    m_timeline->setCurrentTime(seconds(1.5));
    // At 1.5 s the play head is 1.5 s from both 0 and 3, so the marker is accepted and goes in at
    // index 1.
    m_sheet->addMarkButtonAction();
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 1.5, 3, 6 }));
    EXPECT_EQ(m_sheet->selectedMarker(), m_sheet->markerArray()[1]);

    // Moving the selected marker: clamped a second inside its neighbours; with neighbours
    // 1.5 s apart the later one's bound wins.
    const struct {
        // Between 0 and 6 the marker at 3 may move within 1 to 5, so 10 gives 5 and -1 gives 1.
        // Between 2 and 3.5 the bounds cross, at least 3 and at most 2.5; the upper one holds, and
        // both 2.8 and 0 end at 2.5.
        std::initializer_list<double> markers;
        size_t selected;
        double requested;
        double kept;
    } moves[] = {
        { { 0, 3, 6 }, 1, 10, 5 },
        { { 0, 3, 6 }, 1, -1, 1 },
        { { 0, 3, 6 }, 1, 0, 1 },
        { { 0, 3, 6 }, 1, 2.5, 2.5 },
        { { 0, 2, 2.2, 3.5, 6 }, 2, 2.8, 2.5 },
        { { 0, 2, 2.2, 3.5, 6 }, 2, 0, 2.5 },
    };
    for (const auto& c : moves) {
        setMarkers(c.markers);
        // The list was just replaced, so the selection has to be taken from the new markers.
        m_sheet->setSelectedMarker(m_sheet->markerArray()[c.selected]);
        m_sheet->setSelectedMarkerTime(seconds(c.requested));
        EXPECT_DOUBLE_EQ(m_sheet->markerArray()[c.selected]->markDoubleTime(), c.kept) << c.requested;
    }
    // The start marker never moves, and nothing moves without a selection.
    setMarkers({ 0, 3, 6 });
    // The first call has no selection and the second has the start marker selected; the one
    // comparison below covers both.
    m_sheet->setSelectedMarkerTime(seconds(4));
    m_sheet->setSelectedMarker(m_sheet->markerArray()[0]);
    m_sheet->setSelectedMarkerTime(seconds(4));
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 3, 6 }));
}

TEST_F(ChapterSheet, WalksDeletesAndTypesMarkersThroughTheSheetsControls)
{
    auto clip = addTitle(framesClip(60), QStringLiteral("plain.mkv"), false);
    ASSERT_TRUE(clip);
    open(clip);
    setMarkers({ 0, 1.5, 3, 4.5, 6 });
    auto* dialog = m_sheet->window();
    // The buttons carry the names of their actions as object names, which is how the test finds
    // them in the dialog.
    auto* previous = dialog->findChild<QPushButton*>(QStringLiteral("preMarkerAction"));
    auto* next = dialog->findChild<QPushButton*>(QStringLiteral("nextMarkerAction"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("selectedMarkerTime"));
    ASSERT_TRUE(previous && next && field);

    // Without a selection the walk counts from the first inner marker, so next skips it.
    const struct {
        // The inner markers are 1.5, 3 and 4.5. Two steps forward select 3 and 4.5, a third stays
        // at 4.5, and the way back ends at 1.5 likewise.
        QPushButton* button;
        double selected;
        bool previousEnabled;
        bool nextEnabled;
    } walk[] = {
        { next, 3, true, true },
        { next, 4.5, true, false },
        { next, 4.5, true, false },
        { previous, 3, true, true },
        { previous, 1.5, false, true },
        { previous, 1.5, false, true },
    };
    for (const auto& step : walk) {
        // Brings the buttons up to date first, because whether to click or to call the action
        // depends on their state.
        m_sheet->flushPreNextMarkerEnable();
        pf::MainThread::processEvents();
        if (!step.button->isEnabled()) {
            // A disabled button cannot be clicked; its action must still land on the same marker.
            step.button == next ? m_sheet->nextMarkerAction() : m_sheet->preMarkerAction();
        } else {
            QTest::mouseClick(step.button, Qt::LeftButton);
        }
        pf::MainThread::processEvents();
        ASSERT_TRUE(m_sheet->selectedMarker());
        EXPECT_DOUBLE_EQ(m_sheet->selectedMarker()->markDoubleTime(), step.selected);
        // Selecting a marker also seeks the player to it, so selection, picture and time field
        // agree.
        EXPECT_EQ(m_sheet->player()->currentTime(), seconds(step.selected));
        EXPECT_EQ(previous->isEnabled(), step.previousEnabled) << step.selected;
        EXPECT_EQ(next->isEnabled(), step.nextEnabled) << step.selected;
        EXPECT_EQ(field->text(), FFMovieTime2PlayTimeMsStringTransformer::timeText(seconds(step.selected)));
    }

    // A typed time is clamped and the field then shows the kept time.
    field->setFocus();
    // Selects the old text, so that typing replaces it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("0:10"));
    // The typed text is applied on Return. "0:10" is 10 s, but the marker at 1.5 lies between 0
    // and 3 and may go no further than 2.
    QTest::keyClick(field, Qt::Key_Return);
    pf::MainThread::processEvents();
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2, 3, 4.5, 6 }));
    EXPECT_EQ(field->text(), "00:00:02.000");

    // Delete takes the selected marker out; then there is nothing to delete.
    dialog->setFocus();
    // The focus has moved to the dialog, otherwise the time field would take Delete as an edit of
    // its text.
    QTest::keyClick(dialog, Qt::Key_Delete);
    pf::MainThread::processEvents();
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 3, 4.5, 6 }));
    EXPECT_FALSE(m_sheet->selectedMarker());
    EXPECT_FALSE(field->isEnabled());
    // The command is refused by validation as well, and the key press after it leaves the four
    // markers alone.
    EXPECT_FALSE(m_sheet->validateMenuItem(m_sheet->deleteCommand()));
    QTest::keyClick(dialog, Qt::Key_Delete);
    EXPECT_EQ(m_sheet->markerArray().size(), 4u);

    // The arrow keys step 0.05 s and stay within the video.
    const struct {
        // From 0.03 s a step left would reach -0.02 and stops at 0; from 0.02 s before the end a
        // step right stops at the end.
        fftime from;
        Qt::Key key;
        fftime to;
    } arrows[] = {
        { seconds(0.03), Qt::Key_Left, 0 },
        { seconds(2), Qt::Key_Left, seconds(1.95) },
        { seconds(2), Qt::Key_Right, seconds(2.05) },
        { m_sheet->player()->duration() - seconds(0.02), Qt::Key_Right, m_sheet->player()->duration() },
    };
    for (const auto& c : arrows) {
        m_sheet->seek(c.from);
        QTest::keyClick(dialog, c.key);
        EXPECT_EQ(m_sheet->player()->currentTime(), c.to) << c.from;
    }
}

TEST_F(ChapterSheet, AddChapterFollowsEveryChangeOfTheMarkersWhilePaused)
{
    auto clip = addTitle(framesClip(60), QStringLiteral("plain.mkv"), false);
    ASSERT_TRUE(clip);
    open(clip);
    auto* dialog = m_sheet->window();
    auto* add = dialog->findChild<QPushButton*>(QStringLiteral("addMarkButtonAction"));
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("selectedMarkerTime"));
    ASSERT_TRUE(add && field);
    seekAndWait(seconds(2));
    // The button's state follows through the event loop after the frame, so it is waited for
    // instead of read at once.
    ASSERT_TRUE(testsupport::processEventsUntil([add] { return add->isEnabled(); }));

    // Paused, no new frame comes to refresh the button: the markers themselves do.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2, 6 }));
    // The play head now stands on the new marker, within a second of it, so adding has to be
    // switched off.
    EXPECT_TRUE(testsupport::processEventsUntil([add] { return !add->isEnabled(); }));
    // A disabled button ignores the click. If it had stayed enabled, a second marker at 2 s would
    // show up here.
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2, 6 })) << "a second marker on the first";

    // Deleted, the marker may go there again.
    dialog->setFocus();
    // The marker just added is the selected one, so Delete removes it without a click on its flag.
    QTest::keyClick(dialog, Qt::Key_Delete);
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 6 }));
    EXPECT_TRUE(testsupport::processEventsUntil([add] { return add->isEnabled(); }));

    // A marker typed away from the play head frees its place.
    setMarkers({ 0, 4, 6 });
    // Pressing the flag selects the marker and seeks to 4 s, so the play head and the marker stand
    // at the same place.
    press(QPointF(m_timeline->markerButtonRect(m_timeline->timeToPoint(seconds(4))).center()));
    ASSERT_TRUE(m_sheet->selectedMarker());
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return m_timeline->currentTime() == seconds(4); }));
    // Both states have to settle before typing: the field accepts text only with a selection, and
    // a button still enabled here would make the later check meaningless.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return field->isEnabled() && !add->isEnabled(); }));
    field->setFocus();
    field->selectAll();
    // 2.5 lies within the allowed 1 to 5, so the marker moves there unclamped while the play head
    // stays at 4.
    QTest::keyClicks(field, QStringLiteral("0:2.5"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2.5, 6 }));
    // From 4 s the nearest markers are now 2.5 and 6, 1.5 and 2 s away, so adding is possible
    // again.
    EXPECT_TRUE(testsupport::processEventsUntil([add] { return add->isEnabled(); }));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2.5, 4, 6 }));
}

TEST_F(ChapterSheet, TimelineDrawsThePlayHeadAboveAndFlagsBelowTheStrip)
{
    auto group = addTitle(chapterClip(), QStringLiteral("chaptered.mkv"), true);
    // The chapters are 0-2, 2-4 and 4-6 s of one source.
    ASSERT_TRUE(group && group->subMediaArray().size() == 3);
    // Opening any chapter shows the markers of the whole source, not just the range of that
    // chapter.
    open(group->subMediaArray()[1]);
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2, 4, 6 }));
    // 3 s is half of the six seconds, so the play head belongs in the middle of the content.
    seekAndWait(seconds(3));
    // Selects the marker at 4 s directly, which leaves the play head at 3 s and gives one flag of
    // each colour.
    m_sheet->setSelectedMarker(m_sheet->markerArray()[2]);

    // grab paints the widget anew. Widget coordinates are then used as image pixels, which holds
    // at a device pixel ratio of 1.
    const QImage picture = m_timeline->grab().toImage();
    const QRectF content = m_timeline->contentRect();
    const double midY = content.center().y();
    const QRectF strip = m_timeline->stripRect();
    auto colourAt = [&](double x, double y) { return picture.pixelColor(int(x), int(y)); };
    // The limits are loose on purpose: they tell a blue flag from a red one without fixing the
    // exact shades.
    auto isFlag = [](const QColor& c) { return c.blue() > 180 && c.red() < 100; };
    auto isSelectedFlag = [](const QColor& c) { return c.red() > 200 && c.blue() < 100; };

    // The play head sits above the strip at 3 s, centred on its time.
    const QPointF head = m_timeline->playHeadCenter();
    EXPECT_NEAR(head.x(), content.x() + content.width() / 2, 0.5);
    EXPECT_LT(head.y(), strip.top());
    EXPECT_EQ(colourAt(head.x(), head.y()), QColor(Qt::white));
    // At the same height but 30 points aside the colour differs, so the white belongs to the play
    // head and not to the background.
    EXPECT_NE(colourAt(head.x() + 30, head.y()), QColor(Qt::white));
    // The strip is drawn across the content.
    EXPECT_GT(colourAt(content.x() + 20, midY).red(), 80);
    // One flag per inner marker, hanging from the strip's lower edge; the selected one differs.
    const QRectF first = m_timeline->markerButtonRect(m_timeline->timeToPoint(seconds(2)));
    const QRectF second = m_timeline->markerButtonRect(m_timeline->timeToPoint(seconds(4)));
    EXPECT_DOUBLE_EQ(first.top(), strip.bottom());
    // Sampled two points above the flag's lower edge, well clear of the strip it hangs from.
    EXPECT_TRUE(isFlag(colourAt(first.center().x(), first.bottom() - 2)));
    EXPECT_TRUE(isSelectedFlag(colourAt(second.center().x(), second.bottom() - 2)));
    // No flag for the start and end markers.
    const QRectF start = m_timeline->markerButtonRect(m_timeline->timeToPoint(0));
    EXPECT_FALSE(isFlag(colourAt(start.center().x(), start.bottom() - 2)));

    // With fewer than three markers no flag is drawn.
    setMarkers({ 0, 6 });
    // Looks again at the spot where the flag for 2 s was just found.
    const QImage bare = m_timeline->grab().toImage();
    EXPECT_FALSE(isFlag(bare.pixelColor(int(first.center().x()), int(first.bottom() - 2))));

    // The lower bar: a dark top row over a light one.
    auto* bar = m_sheet->window()->findChild<ClipDownControlView*>();
    ASSERT_TRUE(bar);
    const QImage barPicture = bar->grab().toImage();
    // Row 0 must be nearly black and row 1 clearly lighter.
    EXPECT_LT(barPicture.pixelColor(5, 0).red(), 15);
    EXPECT_GT(barPicture.pixelColor(5, 1).red(), 40);
}

TEST_F(ChapterSheet, TimelineGeometryMapsTimesAndPointsOverTheContent)
{
    // A view on its own, with no player to change its size or duration, so the expected numbers
    // can be fixed.
    ClipEditPlayerProgressView view;
    // 420 points less a margin of 10 on each side leave 400 for ten seconds, or 40 points per
    // second.
    view.resize(420, 50);
    view.setDuration(seconds(10));
    const struct {
        // 5 s gives 10 + 5 * 40 = 210. Times past the end stay at 410, but negative ones are not
        // held at the left edge: -5 s gives 10 - 200 = -190.
        fftime time;
        float x;
    } cases[] = { { 0, 10 }, { seconds(5), 210 }, { seconds(10), 410 }, { seconds(20), 410 }, { -seconds(5), -190 } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(view.timeToPoint(c.time), c.x) << c.time;
    // The way back: (110 - 10) / 40 = 2.5 s, and point 0 lies 10 points before the content, which
    // is -0.25 s. The conversion does not clamp; that is left to the seek.
    EXPECT_EQ(view.pointToTime(110), seconds(2.5));
    EXPECT_EQ(view.pointToTime(0), -seconds(0.25));
    // With no duration every time maps to the left end and every point to 0.
    view.setDuration(0);
    // Without this rule a view with no video loaded would divide by zero.
    EXPECT_FLOAT_EQ(view.timeToPoint(seconds(3)), 10);
    EXPECT_EQ(view.pointToTime(300), 0);
    // The zone reaches 5 points past the strip on both sides.
    EXPECT_EQ(view.playHeadZone().left(), 5);
    EXPECT_EQ(view.playHeadZone().right(), 415);
    // A flag's top, one strip height deep, lies in the zone.
    EXPECT_DOUBLE_EQ(view.playHeadZone().bottom() - view.markerButtonRect(100).top(), view.stripRect().height());
    // In the middle of the 50 points of height a press takes the play head; at 2 points from the
    // top it is above the zone.
    EXPECT_EQ(view.drayTypeAtPoint(QPointF(200, 25)), ClipEditPlayerProgressView::DragPlayHead);
    EXPECT_EQ(view.drayTypeAtPoint(QPointF(200, 2)), ClipEditPlayerProgressView::DragNothing);
}

TEST_F(ChapterSheet, PressesOnTheTimelineScrubSelectAndDragMarkers)
{
    auto group = addTitle(chapterClip(), QStringLiteral("chaptered.mkv"), true);
    ASSERT_TRUE(group);
    open(group->subMediaArray().front());
    const QRectF content = m_timeline->contentRect();
    const double midY = content.center().y();
    const fftime duration = m_sheet->player()->duration();
    // The timeline must use the player's duration to the tick, since the expected times below are
    // computed through the timeline and compared with the player.
    ASSERT_EQ(m_timeline->duration(), duration);
    // A point near the flag's lower end, below the play head's zone, where a press takes the
    // marker.
    auto flagGrip = [&](double time) {
        const QRectF flag = m_timeline->markerButtonRect(m_timeline->timeToPoint(seconds(time)));
        return QPointF(flag.center().x(), flag.bottom() - 2);
    };
    // A point just under the flag's upper edge, where the zone covers the flag and a press moves
    // the play head instead.
    auto flagTop = [&](double time) {
        const QRectF flag = m_timeline->markerButtonRect(m_timeline->timeToPoint(seconds(time)));
        return QPointF(flag.center().x(), flag.top() + 1);
    };

    // The play head: left of the strip seeks to 0, right of it to the end.
    const struct {
        // Three points outside the content still lie in the zone. There the conversion gives a
        // time before 0 or beyond the end, and the seek has to hold it at the limit.
        QPointF at;
        fftime time;
    } scrubs[] = {
        { QPointF(content.left() - 3, midY), 0 },
        { QPointF(content.right() + 3, midY), duration },
        { QPointF(content.center().x(), midY - 10), m_timeline->pointToTime(float(content.center().x())) },
        // The top of a flag is in the play head's zone.
        { flagTop(4), m_timeline->pointToTime(float(flagTop(4).x())) },
    };
    for (const auto& c : scrubs) {
        // Each press stands alone, and none of them may select a marker, not even the one on top
        // of a flag.
        press(c.at);
        EXPECT_EQ(m_sheet->player()->currentTime(), c.time) << c.at.x() << "," << c.at.y();
        EXPECT_FALSE(m_sheet->selectedMarker());
    }

    // A press on a flag's grip selects its marker and seeks there; presses beside everything
    // do nothing.
    press(flagGrip(4));
    // The null check comes first because the next line reads the selected marker.
    ASSERT_TRUE(m_sheet->selectedMarker());
    EXPECT_DOUBLE_EQ(m_sheet->selectedMarker()->markDoubleTime(), 4);
    EXPECT_EQ(m_sheet->player()->currentTime(), seconds(4));
    // One point is at the very bottom, below the flags, and the other near the top, above the
    // zone; both must leave time and selection as they were.
    for (const QPointF& beside : { QPointF(content.center().x(), m_timeline->height() - 1.0), QPointF(50, 1) }) {
        press(beside);
        EXPECT_EQ(m_sheet->player()->currentTime(), seconds(4));
        EXPECT_DOUBLE_EQ(m_sheet->selectedMarker()->markDoubleTime(), 4);
    }

    // Overlapping flags: the later marker wins.
    setMarkers({ 0, 3, 3.05, 6 });
    // The two flags are 0.05 s apart, only a few points, so they overlap. The press is even moved
    // two points towards the earlier one and must still take the one at index 2.
    press(flagGrip(3.05) - QPointF(2, 0));
    EXPECT_EQ(m_sheet->selectedMarker(), m_sheet->markerArray()[2]);

    // Dragging a marker moves it by the pointer's travel, and it stops a second before its
    // neighbour; the player shows the kept time.
    setMarkers({ 0, 2, 4, 6 });
    // Points per second, to express the drags below in time.
    const double secondWidth = content.width() / lm_ff_time_to_double(duration);
    // Half a second to the right and 7 points down: just the sideways part counts, so 2 becomes
    // 2.5. The tolerance allows for converting points to time.
    press(flagGrip(2), flagGrip(2) + QPointF(0.5 * secondWidth, 7));
    EXPECT_NEAR(m_sheet->markerArray()[1]->markDoubleTime(), 2.5, 0.01);
    EXPECT_EQ(m_sheet->player()->currentTime(), m_sheet->markerArray()[1]->markTime());
    // Five seconds further would be 7.5, but the next marker is at 4, so the drag ends at exactly
    // 3.
    press(flagGrip(2.5), flagGrip(2.5) + QPointF(5 * secondWidth, 0));
    EXPECT_DOUBLE_EQ(m_sheet->markerArray()[1]->markDoubleTime(), 3);
    EXPECT_EQ(m_sheet->player()->currentTime(), seconds(3));
    // The timeline follows with the next frame, so it too has to arrive at the kept time and not
    // at the pointer's.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return m_timeline->currentTime() == seconds(3); }));
}

TEST_F(ChapterSheet, ApplyingWritesTheSegmentsIntoTheListAsChaptersOrTitles)
{
    enum Opened { Plain, SecondChapter };
    // Both are negative, so they cannot be mistaken for an index among the segments.
    constexpr int kGroup = -1, kGone = -2;
    // One inner marker cuts the clip in two: 0, 2.5 and 6 give 0-2.5 and 2.5-6. For video the
    // pieces become chapters of a group, for the submenu separate entries of the title. With no
    // inner marker both ways give back the one whole clip.
    const struct {
        const char* name;
        Opened opened;
        bool toSubmenu;
        std::initializer_list<double> markers;
        const char* list;
        // Where the opened entry ends: its place among the segments, kGroup or kGone.
        int endsAt;
    } cases[] = {
        { "plain to video with one inner marker", Plain, false, { 0, 2.5, 6 },
            "Title_1: Merge_Videos {clip.mkv_chapter_1 0-2.5, clip.mkv_chapter_2 2.5-6}", kGroup },
        { "plain to submenu", Plain, true, { 0, 2.5, 6 },
            "Title_1: clip.mkv_Submenu_Title_1 0-2.5 | clip.mkv_Submenu_Title_2 2.5-6", 0 },
        { "plain without inner markers", Plain, false, { 0, 6 }, "Title_1: clip.mkv 0-6", 0 },
        { "chapter to video unchanged", SecondChapter, false, { 0, 2, 4, 6 },
            "Title_1: Merge_Videos {clip.mkv_chapter_1 0-2, clip.mkv_chapter_2 2-4, clip.mkv_chapter_3 4-6}", 0 },
        { "chapter to submenu", SecondChapter, true, { 0, 3, 6 },
            "Title_1: clip.mkv_Submenu_Title_1 0-3 | clip.mkv_Submenu_Title_2 3-6", kGone },
        { "chapter without inner markers to video", SecondChapter, false, { 0, 6 }, "Title_1: clip.mkv 0-6", 0 },
        { "chapter without inner markers to submenu", SecondChapter, true, { 0, 6 }, "Title_1: clip.mkv 0-6", 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the page, so each case has a single title and its text starts with "Title_1".
        m_page->setTitleDataArray({});
        const bool chapters = c.opened == SecondChapter;
        auto media = addTitle(chapters ? chapterClip() : framesClip(60), QStringLiteral("clip.mkv"), chapters);
        ASSERT_TRUE(media);
        // The second of three chapters, which shows that applying rewrites the whole source and
        // not only the entry that was opened.
        auto opened = chapters ? media->subMediaArray()[1] : media;
        // An edit of the opened entry, which applying drops.
        auto editedMovie = opened->tqmovie();
        // An empty trim item is enough to mark the old movie. The checks below look for a new
        // movie object without it.
        editedMovie->setTrimArray({ std::make_shared<MovieTrimItem>() });
        // Taken before applying, because the opened entry may not be in the list afterwards while
        // its source still is.
        auto resource = opened->sectionItem()->superResource();

        open(opened);
        setMarkers(c.markers);
        // Leaves just this case's question to compare.
        m_questions.clear();
        c.toSubmenu ? m_sheet->applyToSubmenuAction() : m_sheet->applyToVideoAction();
        pf::MainThread::processEvents();
        // Comparing the whole list shows that exactly one question was asked and that it was the
        // one for this button.
        EXPECT_EQ(m_questions,
            QStringList { QString::fromLatin1(c.toSubmenu ? ClipEditWindowController::kApplyToSubmenuMessage
                                                          : ClipEditWindowController::kApplyToVideoMessage) });
        EXPECT_FALSE(m_sheet->window()->isVisible());
        EXPECT_TRUE(m_controller->isDocumentEdited());
        EXPECT_EQ(describe(), QString::fromLatin1(c.list));

        // The source's ranges are exactly those of the entries now in the list, end to end.
        std::vector<std::shared_ptr<MediaData>> entries;
        // Flattens the page into its playable pieces: a group contributes its chapters and not
        // itself, a plain entry contributes itself.
        for (const auto& title : m_page->titleDataArray())
            for (const auto& entry : title->mediaDataArray()) {
                const auto chapterList = entry->subMediaArray();
                if (entry->hasSubMedia())
                    entries.insert(entries.end(), chapterList.begin(), chapterList.end());
                else
                    entries.push_back(entry);
            }
        const auto sections = resource->mediaSectionArray();
        // Must stop the test on a mismatch, as the loop below indexes both lists with one counter.
        ASSERT_EQ(sections.size(), entries.size());
        fftime end = 0;
        for (size_t i = 0; i < sections.size(); ++i) {
            EXPECT_EQ(sections[i]->associatedMedia(), entries[i]);
            // Each range has to start where the one before ended, from 0 on. With the final check
            // against 6 s this rules out gaps and overlaps.
            EXPECT_EQ(sections[i]->startTimeInMedia(), end);
            end = sections[i]->endTimeInMedia();
            EXPECT_TRUE(entries[i]->tqmovie()->trimArray().empty());
            // Every entry gets a movie of its own, so the edit made before applying cannot carry
            // over.
            EXPECT_NE(entries[i]->tqmovie(), editedMovie);
            EXPECT_FALSE(entries[i]->previewImage().isNull());
        }
        EXPECT_EQ(end, seconds(6));
        const auto titles = m_page->titleDataArray();
        // An opened entry is reused where possible. The second chapter, for example, becomes the
        // first segment when its markers are applied to video.
        const auto place = std::find(entries.begin(), entries.end(), opened);
        // Tells the other way of surviving: the opened clip is now the group itself and so is
        // missing from the flattened list.
        const bool holds = !titles.empty() && titles.front()->mediaDataArray().front() == opened;
        EXPECT_EQ(place != entries.end() ? int(place - entries.begin()) : holds ? kGroup : kGone, c.endsAt);
    }
}

TEST_F(ChapterSheet, DecliningOrCancellingLeavesTheProjectAsItWas)
{
    auto group = addTitle(chapterClip(), QStringLiteral("chaptered.mkv"), true);
    ASSERT_TRUE(group);
    // The page as text before anything is done, compared again after declining and after
    // cancelling.
    const QString before = describe();
    auto resource = group->subMediaArray().front()->sectionItem()->superResource();
    // Keeps the section objects themselves, so a list rebuilt with equal ranges would be noticed
    // as well.
    const auto sections = resource->mediaSectionArray();

    open(group->subMediaArray()[2]);
    EXPECT_TRUE(m_sheet->importMediaIsSubMedia());
    // Changes the sheet's markers only; the project's sections must not follow until they are
    // applied.
    setMarkers({ 0, 1.5, 6 });
    m_apply = false;
    m_sheet->applyToVideoAction();
    m_sheet->applyToSubmenuAction();
    // Both buttons ask, and after a no the sheet stays open with the project unchanged.
    EXPECT_EQ(m_questions.size(), 2);
    EXPECT_TRUE(m_sheet->window()->isVisible());
    EXPECT_EQ(describe(), before);

    QTest::mouseClick(m_sheet->window()->findChild<QPushButton*>(QStringLiteral("cancelButtonAction")), Qt::LeftButton);
    EXPECT_FALSE(m_sheet->window()->isVisible());
    // Cancelling also stops the player and empties the marker list, so nothing goes on behind the
    // closed sheet.
    EXPECT_FALSE(m_sheet->player()->isPlay());
    EXPECT_TRUE(m_sheet->markerArray().empty());
    EXPECT_EQ(describe(), before);
    EXPECT_EQ(resource->mediaSectionArray(), sections);
    // The same section objects could have been changed in place, so their lengths are checked too:
    // each is still 2 s long.
    for (const auto& section : sections)
        EXPECT_EQ(section->endTimeInMedia() - section->startTimeInMedia(), seconds(2));

    // The next opening starts again from the sections.
    open(group->subMediaArray()[0]);
    // The marker at 1.5 s from the cancelled session is gone, and the markers are built again from
    // the three sections.
    EXPECT_EQ(markerSeconds(), (std::vector<double> { 0, 2, 4, 6 }));
    EXPECT_FALSE(m_sheet->selectedMarker());
}
