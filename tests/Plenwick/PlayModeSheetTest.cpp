// The play-mode sheet in the real main window offscreen: the loop length pop-up and the page
// durations it sets, the play settings, the play buttons of every page, the highlight colours
// with their opacities, the preview's timed showing, and Done. Then the preview view and the
// sheet's painted panels on their own.
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/PlayModeWindowController.h"
#include "View/MenuEditView/MenuEditShapeView.h"
#include "View/MenuSheets/BgMusicBgView.h"
#include "View/MenuSheets/ChooseBorderPreviewView.h"
#include "View/MenuSheets/PlayModeBgView.h"
#include "View/MenuSheets/PlayModeBottomBackView.h"
#include "View/MenuSheets/PlayModeMiddleBackView.h"

#include "FieldFocusFixtures.h"
#include "MenuSheetFixtures.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEnterEvent>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace menusheets;

namespace {

// Times for trims are in microseconds, while page durations are in seconds. The sheet tests
// prepare the disc and its pages, open the sheet, work its widgets and read the outcome back from
// the disc, the pages or the sheet. Preparation comes before opening because the widgets are
// expected to show the model's values from then on. Most results are read before Done, since the
// settings are written as each widget changes. The later tests need no main window: they hand the
// preview a controller of its own, or paint a panel and read its pixels.
constexpr fftime kSecond = 1000000;

bool hasPlayButton(const std::shared_ptr<DVDPage>& page)
{
    // Held in a local so that begin() and end() belong to one container, even if the getter
    // returns a new one at each call.
    const auto items = page->itemArray();
    return std::any_of(items.begin(), items.end(), [](const auto& item) { return item->isPlayButtonItem(); });
}

class PlayModeSheet : public MenuSheetTest<PlayModeWindowController> {
protected:
    PlayModeSheet()
        : MenuSheetTest(&MenuEditViewController::playModeController, "showPlayModeWindowAction")
    {
    }

    // The base runs first because the sheet comes from it. A failed assertion here also keeps the
    // test body from running, so the tests can use the pop-up without checking it.
    void SetUp() override
    {
        MenuSheetTest::SetUp();
        pop = sheet->loopSecPopButton();
        ASSERT_TRUE(pop);
    }

    // The button is found by its object name and gets a real click. A failed assertion ends only
    // this helper, not the test that called it, so the test goes on after the failure is recorded.
    void done()
    {
        QTest::mouseClick(window->findChild<QPushButton*>("doneAction"), Qt::LeftButton);
        ASSERT_FALSE(window->isVisible());
    }

    // Picks the pop-up item as the user does.
    void choose(const QString& title)
    {
        // The default search matches the whole text, so "5" doesn't find "15" or "50". It gives -1
        // for a title that isn't in the list.
        const int index = pop->findText(title);
        ASSERT_GE(index, 0) << title.toStdString();
        // Setting the index in code doesn't emit activated, which Qt keeps for the user's choice,
        // so the signal is sent by hand. The index goes first so that a handler reading the
        // current item finds the new one.
        pop->setCurrentIndex(index);
        emit pop->activated(index);
    }

    QCheckBox* check(const char* name) { return window->findChild<QCheckBox*>(name); }
    QSlider* slider(const char* name) { return window->findChild<QSlider*>(name); }

    QComboBox* pop = nullptr;
};

} // namespace

TEST_F(PlayModeSheet, LoopLengthPopUpListsFiveToSixtyThenTheMusicLength)
{
    open();
    // Twelve lengths, one separator and the music item. The separator takes up an index of its
    // own, which puts the music item at 13.
    ASSERT_EQ(pop->count(), 14);
    for (int i = 1; i <= 12; ++i) {
        EXPECT_EQ(pop->itemText(i - 1), QString::number(5 * i));
        // The data is the step, not the seconds: the item "20" carries 4.
        EXPECT_EQ(pop->itemData(i - 1).toInt(), i);
    }
    EXPECT_TRUE(pop->itemText(12).isEmpty()) << "a separator";
    EXPECT_FALSE(pop->model()->flags(pop->model()->index(12, 0)) & Qt::ItemIsSelectable);
    EXPECT_EQ(pop->itemText(13), "Background Music Length");
    // This lies outside the steps 1 to 12, so the data alone tells the music item from a fixed
    // length.
    EXPECT_EQ(pop->itemData(13).toInt(), 9999);
}

TEST_F(PlayModeSheet, FixedLoopLengthGoesToEveryPageButTheSlideshowOnes)
{
    // The slideshow must be there before the choice is made, since the choice decides page by page
    // whether to write the length.
    giveSecondPageASlideshow();

    open();
    choose("20");
    EXPECT_FALSE(m_delegate->dvd()->useBackMusicLengthAsPageDuration());
    EXPECT_DOUBLE_EQ(pages[0]->menuDuration(), 20);
    EXPECT_NEAR(pages[1]->menuDuration(), 7.6, 1e-9) << "its slideshow sets the length";
    EXPECT_DOUBLE_EQ(pages[2]->menuDuration(), 20);
    done();

    // Opened again, the first page's length is selected.
    open();
    EXPECT_EQ(pop->currentText(), "20");
}

TEST_F(PlayModeSheet, MusicLengthGivesEachPageItsTrimmedMusicOr15)
{
    auto music = MusicData::musicDataWithPath(longSilence());
    ASSERT_TRUE(music);
    music->tqmovie()->setTrimStart(10 * kSecond);
    // The trimmed length is 52.5 s - 10 s = 42.5 s, which is what the first page must get. The
    // other two pages are given no music here and fall back to 15.
    music->tqmovie()->setTrimStop(52500000);
    pages[0]->setMusic(music);
    // Switched off first, so that finding it on below can only come from the choice.
    m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(false);

    open();
    choose("Background Music Length");
    EXPECT_TRUE(m_delegate->dvd()->useBackMusicLengthAsPageDuration());
    EXPECT_DOUBLE_EQ(pages[0]->menuDuration(), 42.5);
    EXPECT_DOUBLE_EQ(pages[1]->menuDuration(), 15);
    EXPECT_DOUBLE_EQ(pages[2]->menuDuration(), 15);
    done();
    open();
    // No item is named 42.5, so the selection has to come from the disc's flag and not from the
    // first page's length.
    EXPECT_EQ(pop->currentText(), "Background Music Length");
}

TEST_F(PlayModeSheet, ALengthNoItemNamesSelectsNothingAndChangesNoPage)
{
    // With the flag on, the music item would be the one to select. Off, only the page length
    // counts, and 37 isn't a multiple of five.
    m_delegate->dvd()->setUseBackMusicLengthAsPageDuration(false);
    for (const auto& page : pages)
        page->setMenuDuration(37);
    open();
    EXPECT_EQ(pop->currentIndex(), -1);
    // Opening must only read: with nothing selected, no page may be given another length.
    for (const auto& page : pages)
        EXPECT_DOUBLE_EQ(page->menuDuration(), 37);
}

TEST_F(PlayModeSheet, PlaySettingsWriteTheDiscAtOnce)
{
    auto disc = m_delegate->dvd();
    // The one true value among the three shows up a box that reads another box's setting.
    disc->setAutoPlayFirstTitle(false);
    disc->setPlayTitleSequence(true);
    disc->setLoopVideo(false);
    open();
    EXPECT_FALSE(check("autoPlayWhenInsert")->isChecked());
    EXPECT_TRUE(check("playByTurn")->isChecked());
    EXPECT_FALSE(check("loopVideo")->isChecked());

    struct Case {
        const char* box;
        std::function<bool()> disc;
    };
    const Case cases[] = {
        { "autoPlayWhenInsert", [disc] { return disc->autoPlayFirstTitle(); } },
        { "playByTurn", [disc] { return disc->playTitleSequence(); } },
        { "loopVideo", [disc] { return disc->loopVideo(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const bool before = c.disc();
        check(c.box)->click();
        // Read straight after the click, with the sheet still open, so the write can't be waiting
        // for Done.
        EXPECT_EQ(c.disc(), !before);
        EXPECT_EQ(check(c.box)->isChecked(), !before);
    }
}

TEST_F(PlayModeSheet, PlayButtonLeavesEveryPageAtOnceAndTheSelection)
{
    auto disc = m_delegate->dvd();
    disc->setShowPlayButton(true);
    // The pages' items are brought in line with the flag by this call. Every page must start with
    // a play button, or finding none later would prove nothing.
    m_controller->disc().updatePreNextButtonForDVDPageArray();
    for (const auto& page : pages)
        ASSERT_TRUE(hasPlayButton(page));
    const auto items = pages[0]->itemArray();
    const auto play = std::find_if(items.begin(), items.end(), [](const auto& item) { return item->isPlayButtonItem(); });
    // The play button is selected so that its removal has to clear both the selection and the
    // current item; otherwise the menu would still refer to an item no longer on the page. The
    // search can't have come up empty, as the loop above found a play button on each page.
    m_menu->setSelectedItems({ *play });
    ASSERT_EQ(m_menu->currentItem(), *play);

    open();
    EXPECT_TRUE(check("showPlayButton")->isChecked());
    // Cleared after opening, so the edited mark checked below must come from the click.
    m_controller->clearDocumentChangedStatus();
    check("showPlayButton")->click();
    EXPECT_FALSE(disc->showPlayButton());
    for (const auto& page : pages)
        EXPECT_FALSE(hasPlayButton(page)) << "before Done";
    EXPECT_TRUE(m_menu->selectedItems().empty());
    EXPECT_FALSE(m_menu->currentItem());
    EXPECT_TRUE(m_controller->isDocumentEdited());

    check("showPlayButton")->click();
    for (const auto& page : pages)
        EXPECT_TRUE(hasPlayButton(page));
}

TEST_F(PlayModeSheet, ColoursOpenOpaqueWithTheirOpacityApart)
{
    auto disc = m_delegate->dvd();
    disc->setFillColor(QColor::fromRgbF(1, 0, 0, 0.25f));
    disc->setBorderColor(QColor::fromRgbF(0, 0, 1, 0.75f));
    disc->setBorderWidth(6);
    open();
    EXPECT_EQ(sheet->fillColor(), QColor::fromRgbF(1, 0, 0, 1));
    // QColor stores each channel as an integer, so 0.25 doesn't come back exactly and needs a
    // tolerance. The slider counts in percent, hence 25.
    EXPECT_NEAR(sheet->fillColorAlpha(), 0.25, 1e-3);
    EXPECT_EQ(slider("fillColorAlpha")->value(), 25);
    EXPECT_EQ(sheet->borderColor(), QColor::fromRgbF(0, 0, 1, 1));
    EXPECT_NEAR(sheet->borderColorAlpha(), 0.75, 1e-3);
    EXPECT_FLOAT_EQ(sheet->borderWidth(), 6);
    EXPECT_EQ(slider("borderWidth")->value(), 6);

    slider("fillColorAlpha")->setValue(50);
    // rgb() leaves the opacity out, so the colour and its opacity can be checked apart.
    EXPECT_EQ(disc->fillColor().rgb(), QColor(Qt::red).rgb());
    EXPECT_NEAR(disc->fillColor().alphaF(), 0.5, 1e-2);
    slider("borderWidth")->setValue(12);
    EXPECT_DOUBLE_EQ(disc->borderWidth(), 12);

    // The border well's panel: a new colour keeps the border's own opacity.
    QTest::mouseClick(window->findChild<QPushButton*>("borderColorWell"), Qt::LeftButton);
    auto* panel = window->findChild<QColorDialog*>("colorPanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    // No OK is pressed: the panel's current colour must reach the sheet and the disc as it
    // changes. The sheet keeps the colour opaque, while the disc gets it joined with the opacity
    // of 0.75.
    panel->setCurrentColor(QColor(0, 255, 0));
    EXPECT_EQ(sheet->borderColor(), QColor(0, 255, 0));
    EXPECT_EQ(disc->borderColor().rgb(), QColor(0, 255, 0).rgb());
    EXPECT_NEAR(disc->borderColor().alphaF(), 0.75, 1e-2);
    EXPECT_EQ(disc->fillColor().rgb(), QColor(Qt::red).rgb()) << "the fill is left alone";
    done();
    EXPECT_FALSE(panel->isVisible());
}

// With the pointer away: changes at 0 s, 1.5 s and 2.5 s show the highlight from 0 to 2.0 s and
// from 2.5 to 4.5 s. The hidings are fired by hand, in their order, instead of waited for.
TEST_F(PlayModeSheet, PreviewShowsTwoSecondsAfterTheFirstChangeThenAgain)
{
    open();
    ChooseBorderPreviewView* preview = sheet->previewView();
    ASSERT_FALSE(preview->isChangingValue());

    slider("borderWidth")->setValue(4); // 0 s
    EXPECT_TRUE(preview->isChangingValue());
    auto pending = sheet->pendingPreviewCloses();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending.front()->interval(), 2000);
    EXPECT_TRUE(pending.front()->isSingleShot());
    // Kept by pointer because the next change adds another timer, and this is the one to be fired
    // first.
    QTimer* first = pending.front();

    slider("borderWidth")->setValue(5); // 1.5 s: a second hiding, the first one stands
    ASSERT_EQ(sheet->pendingPreviewCloses().size(), 2u);
    EXPECT_TRUE(preview->isChangingValue());

    first->setInterval(0); // 2.0 s: the first hiding runs and cancels the second
    first->start();
    ASSERT_TRUE(testsupport::processEventsUntil([preview] { return !preview->isChangingValue(); }));
    // A second hiding left running would come due at 3.5 s and cut short the showing that starts
    // at 2.5 s and should last to 4.5 s.
    EXPECT_TRUE(sheet->pendingPreviewCloses().empty());

    slider("borderWidth")->setValue(6); // 2.5 s: shown again, for its own two seconds
    EXPECT_TRUE(preview->isChangingValue());
    EXPECT_EQ(sheet->pendingPreviewCloses().size(), 1u);
    sheet->closePreviewDisplay();
    EXPECT_FALSE(preview->isChangingValue());
}

TEST_F(PlayModeSheet, HidingThatComesDueDuringASliderDragWaitsForTheRelease)
{
    open();
    ChooseBorderPreviewView* preview = sheet->previewView();
    QSlider* width = slider("borderWidth");
    // Puts the slider in its dragging state without mouse events, so the change on the next line
    // counts as part of a drag.
    width->setSliderDown(true);
    width->setValue(9);
    QTimer* hiding = sheet->pendingPreviewCloses().front();
    hiding->setInterval(0);
    hiding->start();
    // Long enough for the zero-interval timer to fire, so the highlight is still up because the
    // hiding was put off, not because it never ran.
    testsupport::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_TRUE(preview->isChangingValue()) << "not while tracking";
    width->setSliderDown(false);
    // No events are processed after the release, so the release itself must do the hiding.
    EXPECT_FALSE(preview->isChangingValue());
}

TEST_F(PlayModeSheet, DoneMarksTheDocumentEditedEvenWithoutAChange)
{
    open();
    m_controller->clearDocumentChangedStatus();
    ASSERT_FALSE(m_controller->isDocumentEdited());
    done();
    EXPECT_TRUE(m_controller->isDocumentEdited());
}

// --- the preview on its own

namespace {

class BorderPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        controller = std::make_shared<PlayModeWindowController>();
        controller->window();
        view.setDelegate(controller);
        view.resize(120, 80);
        controller->setBorderColor(QColor(0, 0, 255));
        controller->setBorderColorAlpha(1.0);
        controller->setFillColor(QColor(255, 255, 0));
        controller->setFillColorAlpha(1.0);
        controller->setBorderWidth(10);
    }

    // A view without a delegate, used as the reference picture. It takes the tested view's size
    // because images of different sizes never compare equal.
    QImage bare() const
    {
        ChooseBorderPreviewView plain;
        plain.resize(view.size());
        return plain.grab().toImage();
    }

    // Declared before the view and so destroyed after it, which keeps the view's delegate alive
    // for the view's whole life.
    std::shared_ptr<PlayModeWindowController> controller;
    ChooseBorderPreviewView view;
};

} // namespace

TEST_F(BorderPreview, ShowsOnlyThePictureWhileIdle)
{
    EXPECT_FALSE(view.image().isNull());
    EXPECT_EQ(view.grab().toImage(), bare());
}

TEST_F(BorderPreview, PaintsTheRingAndTheFillWhileChanging)
{
    struct Case {
        const char* name;
        float width;
        QColor edge;
        QColor middle;
    };
    // The view is 120 by 80, so (2, 2) lies inside a ring of 10 and (60, 40) is the centre. A ring
    // of 50 exceeds half the height, 40, and reaches the centre from above and below. Both colours
    // are opaque, so the pixels can be compared exactly.
    const Case cases[] = {
        { "ring of 10", 10, QColor(0, 0, 255), QColor(255, 255, 0) },
        { "no ring: the fill covers all", 0, QColor(255, 255, 0), QColor(255, 255, 0) },
        { "ring wider than half: no inside", 50, QColor(0, 0, 255), QColor(0, 0, 255) },
    };
    view.setIsChangingValue(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller->setBorderWidth(c.width);
        const QImage picture = view.grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, 2), c.edge);
        EXPECT_EQ(picture.pixelColor(60, 40), c.middle);
    }
}

TEST_F(BorderPreview, ShowsWhileThePointerIsInsideAndZeroAlphasShowThePicture)
{
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&view, &enter);
    EXPECT_TRUE(view.isMouseEntered());
    // No value is marked as changing here, so the pointer alone brings up the highlight.
    EXPECT_EQ(view.grab().toImage().pixelColor(60, 40), QColor(255, 255, 0));

    controller->setBorderColorAlpha(0);
    controller->setFillColorAlpha(0);
    // The pointer is still inside, so the highlight is still on, but with both opacities at 0 it
    // must leave the picture untouched.
    EXPECT_EQ(view.grab().toImage(), bare());

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_FALSE(view.isMouseEntered());

    // A pointer already inside is noticed at its first move.
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), view.mapToGlobal(QPointF(6, 6)), Qt::NoButton, Qt::NoButton,
        Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    EXPECT_TRUE(view.isMouseEntered());
}

// --- the painted panels

TEST(MenuSheetPanels, PaintTheirGreys)
{
    // Turns a level from 0 to 1 into an 8-bit channel: 0.17 gives 43.35, rounded to 43, and 0.03
    // gives 7.65, rounded to 8.
    auto grey = [](double level) { return qRound(level * 255); };
    PlayModeBgView ground;
    ground.resize(20, 10);
    EXPECT_EQ(ground.grab().toImage().pixelColor(5, 5).red(), grey(0.17));

    PlayModeMiddleBackView middle;
    middle.resize(20, 10);
    const QImage mid = middle.grab().toImage();
    // The top row is a dark line, the next a lighter one, and the flat ground follows below them.
    EXPECT_EQ(mid.pixelColor(5, 0).red(), grey(0.03));
    EXPECT_EQ(mid.pixelColor(5, 1).red(), grey(0.17));
    EXPECT_EQ(mid.pixelColor(5, 6).red(), grey(0.15));

    PlayModeBottomBackView bottom;
    bottom.resize(20, 40);
    const QImage bot = bottom.grab().toImage();
    EXPECT_EQ(bot.pixelColor(5, 0).red(), grey(0.03));
    EXPECT_EQ(bot.pixelColor(5, 1).red(), grey(0.17));
    // From here down the grey runs from 38 to 33. A row is painted at a point within the gradient,
    // not quite at its end, so one step of difference is allowed.
    EXPECT_NEAR(bot.pixelColor(5, 2).red(), grey(0.15), 1);
    EXPECT_NEAR(bot.pixelColor(5, 39).red(), grey(0.13), 1);
    EXPECT_GE(bot.pixelColor(5, 2).red(), bot.pixelColor(5, 39).red()) << "darkening downwards";

    BgMusicBgView music;
    music.resize(20, 10);
    EXPECT_EQ(music.grab().toImage().pixelColor(5, 5), QColor(58, 56, 54));
}

TEST(MenuSheetPanels, MusicGroundTakesTheFocusFromAField)
{
    // The field must hold the window's focus first, or its lack of focus after the press would
    // show nothing.
    focusfixtures::FieldAboveView<BgMusicBgView> shown;
    ASSERT_EQ(shown.window.focusWidget(), shown.field);
    sendMouse(shown.view, QEvent::MouseButtonPress, QPointF(10, 10));
    EXPECT_FALSE(shown.field->hasFocus());
}
