// The background-music sheet in the real main window offscreen, over generated sounds: which
// files it takes, what it loads from a page, clearing, the volume field, the trim bar, the time
// label, and how Apply, Apply to all and Cancel leave the pages.
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "View/MenuSheets/BgMusicProgressView.h"

#include "Korrafin/Movie/LMFFMovie.h"

#include "MenuSheetFixtures.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace menusheets;

namespace {

// An fftime counts microseconds, so half a second is 500000 and the trim and fade values below are
// in that unit.
constexpr fftime kSecond = 1000000;

// Answers -1 when the movie is not an LMFFMovie. That lies outside the 0 to 3 the volume field
// clamps to, so a comparison with an expected volume fails instead of passing by chance. The music
// and its tqmovie must exist, as neither is checked.
double engineVolume(const std::shared_ptr<MusicData>& music)
{
    auto engine = std::dynamic_pointer_cast<LMFFMovie>(music->tqmovie()->movie());
    return engine ? engine->volume() : -1;
}

// A page music on the file, trimmed and faded as given.
std::shared_ptr<MusicData> pageMusic(const QString& path, fftime start, fftime stop, fftime fade, double volume)
{
    auto music = MusicData::musicDataWithPath(path);
    music->tqmovie()->setTrimStart(start);
    music->tqmovie()->setTrimStop(stop);
    music->tqmovie()->setFadeIn(fade);
    music->tqmovie()->setFadeOut(fade);
    auto engine = std::dynamic_pointer_cast<LMFFMovie>(music->tqmovie()->movie());
    // EXPECT_TRUE records the failure but does not return, so the if below it still has to guard
    // the call on a null engine.
    EXPECT_TRUE(engine);
    if (engine)
        engine->setVolume(volume);
    return music;
}

// Names the controller and menu action that open() uses, but does not open the sheet itself. A
// test can therefore give the pages their music or set the DVD options first, which matters
// because the sheet loads the page's music as it opens.
class MusicSheet : public MenuSheetTest<BackgroundMusicWindowController> {
protected:
    MusicSheet()
        : MenuSheetTest(&MenuEditViewController::bgMusicController, "showMenuMusicWindowAction")
    {
    }

    // Finds the button by its object name and clicks it as a user would. An ASSERT here leaves
    // only this helper, so after a missing or disabled button the test fails but still runs on.
    void click(const char* name)
    {
        // Lets pending updates reach the widgets first; otherwise a button that has just become
        // usable could still read as disabled.
        pf::MainThread::processEvents();
        auto* button = window->findChild<QPushButton*>(name);
        ASSERT_TRUE(button) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        pf::MainThread::processEvents();
    }

    void typeVolume(const QString& text)
    {
        pf::MainThread::processEvents();
        auto* field = window->findChild<QLineEdit*>("volumeField");
        ASSERT_TRUE(field);
        field->setFocus();
        // With the old text selected, the first key replaces it; without this the typed digits
        // would join the number already shown.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        pf::MainThread::processEvents();
    }
};

} // namespace

TEST_F(MusicSheet, TakesFilesWithSoundOfHalfASecondOrMore)
{
    open();
    const QString kept = toneSeconds("3");
    // A first good file gives the refused cases something to lose: keeping an existing record is a
    // stronger check than staying empty.
    sheet->createMusicDataWithPath(kept);
    const auto first = sheet->musicData();
    ASSERT_TRUE(first);

    struct Case {
        const char* name;
        QString path;
        bool taken;
        fftime length;
    };
    // The cases run on one open sheet, so their order counts: the three refused ones must leave
    // the first 3 s tone in place, and each taken one replaces the record before it. 0.4 s and
    // exactly 0.5 s sit on either side of the limit, which is itself accepted.
    const Case cases[] = {
        { "0.4 s of sound", toneSeconds("0.4"), false, 0 },
        { "a silent video", silentClip(), false, 0 },
        { "no such file", QStringLiteral("/nonexistent/none.wav"), false, 0 },
        { "exactly 0.5 s", toneSeconds("0.5"), true, 500000 },
        { "a video with sound", clipWithSound(), true, 2 * kSecond },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = sheet->musicData();
        const QString pathBefore = sheet->musicPath();
        sheet->createMusicDataWithPath(c.path);
        if (!c.taken) {
            EXPECT_EQ(sheet->musicData(), before) << "ignored silently";
            EXPECT_EQ(sheet->musicPath(), pathBefore);
            continue;
        }
        const auto music = sheet->musicData();
        ASSERT_NE(music, before);
        EXPECT_EQ(sheet->musicPath(), c.path);
        EXPECT_EQ(music->tqmovie()->trimStart(), 0);
        // The length may differ from the nominal one by up to 30 ms, 30000 here. The next check is
        // exact, because the trim stop must equal the duration the movie itself reports.
        EXPECT_NEAR(double(music->tqmovie()->trimStop()), double(c.length), 30000);
        EXPECT_EQ(music->tqmovie()->trimStop(), music->tqmovie()->movie()->duration()) << "the whole file";
        EXPECT_EQ(sheet->player()->tqMovie(), music->tqmovie());
        EXPECT_EQ(sheet->progressView()->currentTime(), 0);
    }
    EXPECT_NE(sheet->musicData(), m_menu->currentMenu()->music()) << "pages change only on apply";
}

TEST_F(MusicSheet, ClearResetsFadesAndVolumeAndTheNextFileTakesTheFades)
{
    // The 2 s fades and the 2.0 volume differ from the defaults of 3 s and 1.0 checked below, so a
    // Clear that left them alone would show.
    m_menu->currentMenu()->setMusic(pageMusic(toneSeconds("3"), 0, 3 * kSecond, 2 * kSecond, 2.0));
    open();
    ASSERT_TRUE(sheet->hasMusicData());
    click("clearButtonAction");
    EXPECT_FALSE(sheet->musicData());
    EXPECT_EQ(sheet->musicPath(), "No Audio");
    EXPECT_EQ(sheet->fadeInButton()->currentText(), "3 s");
    EXPECT_EQ(sheet->fadeOutButton()->currentText(), "3 s");
    EXPECT_FLOAT_EQ(sheet->volume(), 1.0f);
    EXPECT_FALSE(sheet->player()->tqMovie());
    EXPECT_EQ(window->findChild<QLabel*>("musicPath")->text(), "No Audio");
    EXPECT_FALSE(window->findChild<QPushButton*>("playOrPauseAction")->isEnabled());
    EXPECT_TRUE(m_menu->currentMenu()->music()) << "the page keeps its music until an apply";

    // The new record takes both fades from the pop-ups, 3 s each, even though together they are
    // longer than this 3 s file.
    sheet->createMusicDataWithPath(toneSeconds("3"));
    ASSERT_TRUE(sheet->musicData());
    EXPECT_EQ(sheet->musicData()->tqmovie()->fadeIn(), 3 * kSecond);
    EXPECT_EQ(sheet->musicData()->tqmovie()->fadeOut(), 3 * kSecond);
    pf::MainThread::processEvents();
    EXPECT_TRUE(window->findChild<QPushButton*>("playOrPauseAction")->isEnabled());
}

TEST_F(MusicSheet, OpensAFreshRecordOfThePageMusic)
{
    // Each value differs from what a newly chosen file would get (trim 0 to 3 s, fades of 3 s,
    // volume 1.0), so a sheet that reloaded the file without copying the page's settings would
    // fail.
    auto music = pageMusic(toneSeconds("3"), 500000, 2500000, 2 * kSecond, 2.5);
    m_menu->currentMenu()->setMusic(music);
    open();
    const auto copy = sheet->musicData();
    ASSERT_TRUE(copy);
    // Both the record and its tqmovie must be new objects; a new record around a shared tqmovie
    // would let the trim and fade edits reach the page at once.
    EXPECT_NE(copy, music);
    EXPECT_NE(copy->tqmovie(), music->tqmovie());
    EXPECT_EQ(copy->tqmovie()->trimStart(), 500000);
    EXPECT_EQ(copy->tqmovie()->trimStop(), 2500000);
    EXPECT_EQ(sheet->fadeInButton()->currentText(), "2 s");
    EXPECT_EQ(sheet->fadeOutButton()->currentText(), "2 s");
    EXPECT_FLOAT_EQ(sheet->volume(), 2.5f);
    EXPECT_DOUBLE_EQ(engineVolume(copy), 2.5);
    EXPECT_EQ(sheet->musicPath(), toneSeconds("3"));
    EXPECT_EQ(sheet->player()->currentTime(), 500000) << "the preview starts at the trim start";

    // Edits stay on the sheet's record.
    sheet->fadeInButton()->setCurrentIndex(5);
    // QComboBox sends its activated signal only for a user's choice, not for an index set in code,
    // so the handler is called directly. Row 5 stands for 5 s.
    sheet->fadeInChanged();
    EXPECT_EQ(copy->tqmovie()->fadeIn(), 5 * kSecond);
    EXPECT_EQ(music->tqmovie()->fadeIn(), 2 * kSecond);
}

TEST_F(MusicSheet, VolumeFieldClampsAndSetsTheMusic)
{
    open();
    sheet->createMusicDataWithPath(toneSeconds("3"));
    struct Case {
        const char* typed;
        float volume;
        const char* shown;
    };
    // Values outside 0 to 3 go to the nearer end. The last case depends on the one before it: text
    // that is no number leaves the 1.5 set by the third row.
    const Case cases[] = {
        { "5", 3.0f, "3.00" },
        { "-1", 0.0f, "0.00" },
        { "1.5", 1.5f, "1.50" },
        { "loud", 1.5f, "1.50" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeVolume(QString::fromLatin1(c.typed));
        EXPECT_FLOAT_EQ(sheet->volume(), c.volume);
        EXPECT_EQ(window->findChild<QLineEdit*>("volumeField")->text(), c.shown);
        EXPECT_DOUBLE_EQ(engineVolume(sheet->musicData()), double(c.volume));
        // The slider holds hundredths, so 1.5 shows as 150. The cast cuts off rather than rounds,
        // which is exact for these volumes but may be one too low for others.
        EXPECT_EQ(window->findChild<QSlider*>("volumeSlider")->value(), int(c.volume * 100));
    }
}

// The shown volume is what a newly chosen file gets, not a silent 1.0 behind a 2.0 slider.
TEST_F(MusicSheet, ANewFileTakesTheShownVolume)
{
    open();
    sheet->createMusicDataWithPath(toneSeconds("3"));
    typeVolume("2");
    // The second file must be one the sheet accepts, and 0.5 s is just long enough. Were it
    // refused, the old record with its 2.0 would stay and the checks would pass without testing
    // anything.
    sheet->createMusicDataWithPath(toneSeconds("0.5"));
    EXPECT_FLOAT_EQ(sheet->volume(), 2.0f);
    EXPECT_DOUBLE_EQ(engineVolume(sheet->musicData()), 2.0);
}

TEST_F(MusicSheet, ChoosesAFileThroughTheOpenPanel)
{
    open();
    click("chooseMusicAction");
    QFileDialog* panel = sheet->openPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->parentWidget(), window);
    // Typed into the panel's name field, as a user may.
    auto* name = panel->findChild<QLineEdit*>("fileNameEdit");
    // The field belongs to Qt's own file dialog; a native panel has no such child widget, and the
    // test would stop here.
    ASSERT_TRUE(name);
    name->setText(clipWithSound());
    // QFileDialog declares accept() protected while QDialog has it public, so the call goes
    // through the base type. As accept() is virtual, QFileDialog's version still runs.
    static_cast<QDialog*>(panel)->accept();
    pf::MainThread::processEvents();
    ASSERT_TRUE(sheet->musicData());
    EXPECT_EQ(sheet->musicPath(), clipWithSound());
}

TEST_F(MusicSheet, TimeLabelShowsTheWholeFile)
{
    open();
    pf::MainThread::processEvents();
    auto* label = window->findChild<QLabel*>("playTimeStr");
    EXPECT_EQ(label->text(), "00:00:00/00:00:00");
    EXPECT_EQ(sheet->playTimeColor(), QColor(Qt::gray));

    // The generated file must last 3723 s, which is 1 hour, 2 minutes and 3 seconds, so that each
    // part of the label gets a different value.
    sheet->createMusicDataWithPath(longSilence());
    ASSERT_TRUE(sheet->musicData());
    sheet->flushPlayerTimeLabel();
    pf::MainThread::processEvents();
    EXPECT_EQ(label->text(), "00:00:00/01:02:03");
    EXPECT_EQ(sheet->playTimeColor(), QColor(Qt::white));
}

TEST_F(MusicSheet, PlaysAndPausesThePreview)
{
    open();
    sheet->createMusicDataWithPath(toneSeconds("3"));
    click("playOrPauseAction");
    EXPECT_TRUE(sheet->player()->isPlay());
    EXPECT_EQ(sheet->playBtnTootip(), "Pause");
    EXPECT_EQ(sheet->playPauseImage(), BackgroundMusicWindowController::namedImage("Clip_Pause"));
    // The file starts at 0, so a bar time above 0 shows that the preview is really running and
    // that its progress reaches the bar. The wait is needed as playback advances only while events
    // are processed.
    ASSERT_TRUE(testsupport::processEventsUntil([this] { return sheet->progressView()->currentTime() > 0; }));
    click("playOrPauseAction");
    EXPECT_FALSE(sheet->player()->isPlay());
    // The sheet's own value changes at once, but the button's tooltip is read only after the
    // events have run.
    EXPECT_EQ(sheet->playBtnTootip(), "Play");
    pf::MainThread::processEvents();
    EXPECT_EQ(window->findChild<QPushButton*>("playOrPauseAction")->toolTip(), "Play");
}

TEST_F(MusicSheet, TrimBarEditsTheSheetsMusicAndSeeksThePreview)
{
    open();
    sheet->createMusicDataWithPath(toneSeconds("3"));
    BgMusicProgressView* bar = sheet->progressView();
    // The bar must hold the sheet's very record; with a copy, the drag below would not change the
    // trim start read from the sheet.
    ASSERT_EQ(bar->currentMedia(), sheet->musicData());
    const QPointF from = bar->leftTrimIconRect().center();
    // The bar's width stands for the whole 3 s, so a third of it is one second. Dragging the left
    // handle that far moves the trim start from 0 to about 1000000, with 2 microseconds allowed
    // for rounding.
    const double second = bar->contentRect().width() / 3;
    sendMouse(bar, QEvent::MouseButtonPress, from);
    sendMouse(bar, QEvent::MouseMove, from + QPointF(second, 0));
    sendMouse(bar, QEvent::MouseButtonRelease, from + QPointF(second, 0));
    const fftime start = sheet->musicData()->tqmovie()->trimStart();
    EXPECT_NEAR(double(start), double(kSecond), 2);
    EXPECT_EQ(sheet->player()->currentTime(), start);

    // A press on the bar seeks the player.
    const QPointF middle(bar->contentRect().center());
    sendMouse(bar, QEvent::MouseButtonPress, middle);
    sendMouse(bar, QEvent::MouseButtonRelease, middle);
    // The middle means 1.5 s of the whole file, although the trim start is now at 1 s. A scale
    // over the trimmed part alone would give 2 s.
    EXPECT_NEAR(double(sheet->player()->currentTime()), 1.5 * kSecond, 2);
}

TEST_F(MusicSheet, ApplyGivesTheCurrentPageTheRecordAndItsLength)
{
    m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(true);
    open();
    sheet->createMusicDataWithPath(toneSeconds("3"));
    const auto music = sheet->musicData();
    music->tqmovie()->setTrimStart(500000);
    // Forgets the changes made so far, so that the edited state checked below can come only from
    // the click on Apply.
    m_controller->clearDocumentChangedStatus();
    click("applyAction");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(pages[0]->music(), music) << "this very record";
    // The page's length is in seconds, not microseconds: the trim runs from 0.5 s to 3 s, which
    // leaves 2.5.
    EXPECT_DOUBLE_EQ(pages[0]->menuDuration(), 2.5);
    EXPECT_FALSE(pages[1]->music());
    EXPECT_FALSE(pages[2]->music());
    EXPECT_TRUE(m_controller->isDocumentEdited());
    EXPECT_FALSE(sheet->player()->isPlay());
}

TEST_F(MusicSheet, ClearThenApplyOrApplyToAllRemovesMusic)
{
    struct Case {
        const char* name;
        const char* action;
        bool firstKeeps;
        bool othersKeep;
    };
    // The two flags tell the current page from the others: Apply empties only the first, Apply to
    // all empties each page, and Cancel leaves them as they were even though the sheet was
    // cleared.
    const Case cases[] = {
        { "apply", "applyAction", false, true },
        { "apply to all", "applyToAllAction", false, false },
        { "cancel", "cancelAction", true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again in every round, because the round before may have removed it. Each page gets a
        // record of its own.
        for (const auto& page : pages)
            page->setMusic(pageMusic(toneSeconds("3"), 0, 3 * kSecond, 0, 1.0));
        open();
        click("clearButtonAction");
        m_controller->clearDocumentChangedStatus();
        click(c.action);
        EXPECT_FALSE(window->isVisible());
        // Expected after Cancel as well, even though the pages keep their music in that case.
        EXPECT_TRUE(m_controller->isDocumentEdited());
        EXPECT_EQ(pages[0]->music() != nullptr, c.firstKeeps);
        EXPECT_EQ(pages[1]->music() != nullptr, c.othersKeep);
        EXPECT_EQ(pages[2]->music() != nullptr, c.othersKeep) << "the sub-menu page too";
    }
}

TEST_F(MusicSheet, ApplyToAllSharesTheRecordAndLengthWhereNoBackgroundDecides)
{
    m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(true);
    // Done before the sheet opens, so the second page already has a background with a length of
    // its own when the music is applied.
    giveSecondPageASlideshow();

    open();
    sheet->createMusicDataWithPath(toneSeconds("3"));
    const auto music = sheet->musicData();
    music->tqmovie()->setTrimStop(2 * kSecond);
    click("applyToAllAction");
    for (const auto& page : pages)
        EXPECT_EQ(page->music(), music) << "one record for every page";
    EXPECT_DOUBLE_EQ(pages[0]->menuDuration(), 2.0);
    // This page shares the music but not its length: the slideshow gives 7.6 s, while the other
    // two take the 2 s of trimmed sound.
    EXPECT_NEAR(pages[1]->menuDuration(), 7.6, 1e-9);
    EXPECT_DOUBLE_EQ(pages[2]->menuDuration(), 2.0);
}

// A page music whose file has gone opens as no music, with the same defaults as Clear;
// Cancel keeps the page's music, Apply removes it.
TEST_F(MusicSheet, PageMusicWhoseFileHasGoneOpensAsNoMusic)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gone.wav");
    ASSERT_TRUE(QFile::copy(toneSeconds("3"), path));
    // The record has to be made while the file still exists, since pageMusic needs its engine; the
    // file is removed afterwards. Only the copy is deleted, so the generated tone stays.
    auto music = pageMusic(path, 0, 3 * kSecond, kSecond, 2.0);
    ASSERT_TRUE(QFile::remove(path));
    m_menu->currentMenu()->setMusic(music);

    open();
    EXPECT_FALSE(sheet->musicData());
    EXPECT_EQ(sheet->musicPath(), "No Audio");
    // The page's own settings, 1 s fades and volume 2.0, must not show through once its file
    // cannot be opened.
    EXPECT_EQ(sheet->fadeInButton()->currentText(), "3 s");
    EXPECT_FLOAT_EQ(sheet->volume(), 1.0f);
    click("cancelAction");
    EXPECT_EQ(m_menu->currentMenu()->music(), music);

    // Cancel left the music on the page, so this second opening starts from the same state and
    // shows what Apply does with an empty sheet.
    open();
    click("applyAction");
    EXPECT_FALSE(m_menu->currentMenu()->music());
}
