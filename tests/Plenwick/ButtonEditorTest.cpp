// The button item editor in the real main window offscreen: the tile grid of the button's
// kind, user pictures, the default text of a first opening, the picture and text looks with
// the zoom, and undo of typed text.
#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "Controller/ButtonEditWindowController.h"
#include "View/MenuEditView/SingleButtonView.h"
#include "View/MenuItemEditors/ColorWell.h"
#include "View/MenuItemEditors/FontPopUpButton.h"
#include "View/MenuItemEditors/TextStylePanelView.h"
#include "View/MenuItemEditors/TileGridView.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include "MenuItemEditorFixtures.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QUndoStack>

namespace {

using editorfixtures::itemOf;

// Fixture for tests that drive the main window's own button edit controller directly. The base
// supplies the window, the menu view, the disc and a scratch folder; the tests then compare the
// item, the disc and the editor's widgets after each action.
class ButtonEditor : public editorfixtures::MenuItemEditorTest {
protected:
    // The base has to run first, since the editor is taken from the menu it builds. A failed
    // assertion here keeps the test body from running, so the tests may use the editor without
    // checking it.
    void SetUp() override
    {
        MenuItemEditorTest::SetUp();
        m_editor = m_menu->buttonEditController();
        ASSERT_TRUE(m_editor);
        m_library = DVDLibraryResource::share()->buttons();
        ASSERT_GE(m_library.size(), 6u);
    }
    // Lets go of this fixture's share of the controller before the base takes its own objects
    // down.
    void TearDown() override
    {
        m_editor.reset();
        MenuItemEditorTest::TearDown();
    }

    // Gives the first library picture, in library order, whose name has this ending, or null when
    // there is none. The endings in use are "-pre", "-play" and "-next".
    std::shared_ptr<DVDLibraryButtonResource> libraryPicture(const QString& ending) const
    {
        for (const auto& picture : m_library)
            if (picture->name().endsWith(ending))
                return picture;
        return nullptr;
    }

    // Shows one button item and loads the editor from it. The picture is set before the editor
    // reads the item, because the grid's kind comes from that picture. The fixed frame has its
    // centre at (240, 220), from which the zoom test's numbers follow.
    std::shared_ptr<DVDPageItem> load(int64_t type, const std::shared_ptr<DVDLibraryButtonResource>& picture)
    {
        auto item = itemOf(type, { 200, 200, 80, 40 });
        item->setButtonResource(picture);
        show({ item }, item);
        m_editor->updateButtonAttributes();
        return item;
    }

    // The pictures in tile order, so comparing two results checks order as well as content. Each
    // tile must be a SingleButtonView, as the cast is not checked.
    std::vector<std::shared_ptr<DVDLibraryButtonResource>> shownPictures() const
    {
        std::vector<std::shared_ptr<DVDLibraryButtonResource>> shown;
        for (QWidget* tile : m_editor->buttonTabLeView()->tiles())
            shown.push_back(qobject_cast<SingleButtonView*>(tile)->btnSource());
        return shown;
    }

    // Makes a real image file and a user picture from it. The kind is set by hand, since the
    // numbered file name carries none of the kind endings.
    std::shared_ptr<CustomButtonImageResource> userPicture(int64_t kind)
    {
        QImage image(QSize(30, 20), QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        const QString path = m_dir.filePath(QStringLiteral("user%1.png").arg(m_userPictures++));
        EXPECT_TRUE(image.save(path));
        auto picture = CustomButtonImageResource::createCustomButtonResourceWithPath(path);
        picture->setType(kind);
        return picture;
    }

    std::shared_ptr<ButtonEditWindowController> m_editor;
    // The library's pictures as read in SetUp, in the order the grid is expected to keep.
    std::vector<std::shared_ptr<DVDLibraryButtonResource>> m_library;
    // Counts the files written by userPicture, so each one gets its own path: user0.png, user1.png
    // and so on.
    int m_userPictures = 0;
};

} // namespace

TEST(ButtonKinds, TheKindFollowsTheEndOfThePicturesName)
{
    struct Case {
        const char* name;
        int64_t kind;
    };
    // The last two names have no kind ending: one has no suffix, and the other has "pre" at its
    // start, where it must not count.
    for (const Case& c : { Case { "Arrow-pre", 1 }, Case { "Arrow-play", 2 }, Case { "Arrow-next", 3 },
             Case { "Arrow", 0 }, Case { "pre-Arrow", 0 } }) {
        SCOPED_TRACE(c.name);
        auto picture = std::make_shared<DVDLibraryButtonResource>();
        picture->setName(QString::fromLatin1(c.name));
        EXPECT_EQ(ButtonEditWindowController::buttonType(picture), c.kind);
    }
    // A missing picture is of kind 0, the same as one whose name tells nothing.
    EXPECT_EQ(ButtonEditWindowController::buttonType(nullptr), 0);
    // This picture is given no name, so the 2 has to come from its stored type.
    auto user = std::make_shared<CustomButtonImageResource>();
    user->setType(2);
    EXPECT_EQ(ButtonEditWindowController::buttonType(user), 2);
}

TEST_F(ButtonEditor, ThePreviousButtonsGridShowsPreviousPicturesThenTheUsersOwn)
{
    auto first = userPicture(1);
    auto second = userPicture(1);
    // The picture of kind 3 stands between the two of kind 1: it must be left out while the other
    // two keep their order.
    m_delegate->dvd()->setCustomButtonImageResourceArray({ first, userPicture(3), second });
    auto pre = libraryPicture(QStringLiteral("-pre"));
    load(DVDPageItem::PreviousButton, pre);
    EXPECT_TRUE(m_editor->isButtonType());
    std::vector<std::shared_ptr<DVDLibraryButtonResource>> expected;
    // The expected list is filtered from the library by the same ending, so it holds for any
    // number of library pictures.
    for (const auto& picture : m_library)
        if (picture->name().endsWith(QLatin1String("-pre")))
            expected.push_back(picture);
    expected.push_back(first);
    expected.push_back(second);
    EXPECT_EQ(shownPictures(), expected);
    // Counts the marked tiles, so that both a missing mark and a second one fail the test.
    int chosen = 0;
    for (QWidget* tile : m_editor->buttonTabLeView()->tiles())
        chosen += qobject_cast<SingleButtonView*>(tile)->isChosen() ? 1 : 0;
    EXPECT_EQ(chosen, 1);
    // Tiles sit in the grid's columns.
    const QList<QWidget*> tiles = m_editor->buttonTabLeView()->tiles();
    // The grid lays its tiles out from its own current width, so the expected rectangles are
    // computed from that width and rounded to whole pixels like widget geometry.
    const double width = m_editor->buttonTabLeView()->width();
    for (int i = 0; i < tiles.size(); ++i)
        EXPECT_EQ(QRectF(tiles[i]->geometry()), TileGridView::rectForTileAtIndex(i, width).toRect()) << i;

    // A picture of no kind: every library picture and the user pictures of kind 0.
    auto plain = userPicture(0);
    // The first picture, of kind 1, stays on the disc but must not show in a grid of kind 0.
    m_delegate->dvd()->setCustomButtonImageResourceArray({ first, plain });
    auto none = std::make_shared<DVDLibraryButtonResource>();
    // "Odd" has none of the three endings, so its kind is 0.
    none->setName(QStringLiteral("Odd"));
    // The item is a play button, yet the grid is not narrowed to play pictures: the current
    // picture sets the kind, not the item's type.
    load(DVDPageItem::PlayButton, none);
    expected = m_library;
    expected.push_back(plain);
    EXPECT_EQ(shownPictures(), expected);
}

TEST_F(ButtonEditor, AUserPictureTakesTheKindOfTheCurrentPictureAndJoinsTheDisc)
{
    load(DVDPageItem::NextButton, libraryPicture(QStringLiteral("-next")));
    // The grid before any choice, to compare with after the cancelled and the completed one.
    const auto before = shownPictures();
    const auto item = m_menu->currentItem();

    // An empty path stands for a cancelled file panel; the action must then leave both the grid
    // and the disc alone.
    TextStyleEditing::setImageOpenPanel([](QWidget*) { return QString(); });
    m_editor->chooseButtonLocalImageAction();
    EXPECT_EQ(shownPictures(), before);
    EXPECT_TRUE(m_delegate->dvd()->customButtonImageResourceArray().empty());

    QImage image(QSize(30, 20), QImage::Format_RGB32);
    image.fill(Qt::magenta);
    const QString path = m_dir.filePath(QStringLiteral("mine.png"));
    // The file has to exist before the action runs, because the picture is made from it.
    ASSERT_TRUE(image.save(path));
    TextStyleEditing::setImageOpenPanel([&](QWidget*) { return path; });
    m_editor->chooseButtonLocalImageAction();
    const auto pictures = m_delegate->dvd()->customButtonImageResourceArray();
    ASSERT_EQ(pictures.size(), 1u);
    // The new picture gets kind 3 from the "-next" picture that was current when the action ran.
    EXPECT_EQ(pictures[0]->type(), 3);
    // Item and disc hold the same object, not two pictures made from one file.
    EXPECT_EQ(item->buttonResource(), pictures[0]);
    auto after = shownPictures();
    // The new tile comes last. Taking it off and comparing the rest shows that the earlier tiles
    // kept their order.
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_EQ(after.back(), pictures[0]);
    after.pop_back();
    EXPECT_EQ(after, before);
    EXPECT_TRUE(qobject_cast<SingleButtonView*>(m_editor->buttonTabLeView()->tiles().back())->isChosen());

    // Every next button of the disc shows it.
    load(DVDPageItem::NextButton, libraryPicture(QStringLiteral("-next")));
    // The item loaded here still has a library picture, so the user picture can only have come
    // from the disc's array.
    EXPECT_EQ(shownPictures().back(), pictures[0]);
}

TEST_F(ButtonEditor, FirstOpeningGivesTheButtonItsTextWhileThePictureStays)
{
    struct Case {
        int64_t type;
        const char* text;
    };
    // All three items get the same "-play" picture, so the differing texts must come from the
    // item's type.
    for (const Case& c : { Case { DVDPageItem::PlayButton, "Play" }, Case { DVDPageItem::PreviousButton, "Previous" },
             Case { DVDPageItem::NextButton, "Next" } }) {
        SCOPED_TRACE(c.text);
        auto item = load(c.type, libraryPicture(QStringLiteral("-play")));
        ASSERT_TRUE(item->textSource());
        EXPECT_EQ(item->textSource()->textString(), c.text);
        // The default look of the text: 30 points and no background.
        EXPECT_EQ(EffectTextImage::fontPointSize(item->textSource()->textFont()), 30);
        EXPECT_EQ(item->textSource()->backgroundType(), EffectTextImage::BackgroundNone);
        // The text is only prepared. The button goes on showing its picture, and the editor opens
        // on the picture tab.
        EXPECT_EQ(item->buttonUseType(), 0);
        EXPECT_EQ(m_editor->tabView()->currentIndex(), 0);
        // A second opening keeps the text.
        item->textSource()->setTextString(QStringLiteral("Go"));
        // The item has its text by now, so loading it again must not put the default back over
        // "Go".
        m_editor->updateButtonAttributes();
        EXPECT_EQ(item->textSource()->textString(), "Go");
    }
}

TEST_F(ButtonEditor, PictureToTextAndBackRestoresTheZoomedFrame)
{
    auto item = load(DVDPageItem::PlayButton, libraryPicture(QStringLiteral("-play")));
    EXPECT_EQ(m_editor->zoomControlView()->parentWidget(), m_editor->tempZoomContainerView());
    // The smallest zoom is 30 divided by the loaded width: 30 / 80 = 0.375.
    EXPECT_FLOAT_EQ(m_editor->minZoom(), 30.0f / 80.0f);
    // Setting the value alone does not resize the item; the action that follows applies it.
    m_editor->setZoomValue(1.5f);
    m_editor->zoomChangedAction();
    const QRectF zoomed = item->frame();
    // 80 by 40 times 1.5 is 120 by 60. Kept around the centre (240, 220), the corner moves to (240
    // - 60, 220 - 30) = (180, 190).
    EXPECT_EQ(zoomed, QRectF(180, 190, 120, 60));
    // The zoomed frame is also saved on the item; it is what the way back from the text look
    // restores.
    EXPECT_EQ(item->titleOldFrame(), zoomed);

    // As with the zoom, the look is set first and the action then carries it out.
    m_editor->setButtonUseType(1);
    m_editor->useImageOrTextAction();
    EXPECT_EQ(item->buttonUseType(), 1);
    EXPECT_EQ(m_editor->tabView()->currentIndex(), 1);
    // No zoom for the text look (hidden in its place, still the window's), and the zoom
    // reference (the frame at loading) stays.
    EXPECT_TRUE(m_editor->zoomControlView()->isHidden());
    EXPECT_EQ(m_editor->zoomControlView()->parentWidget(), m_editor->tempZoomContainerView());
    EXPECT_EQ(m_editor->oldFrame(), QRectF(200, 200, 80, 40));
    // The text look takes its width from the text but keeps the picture's horizontal centre. The
    // tolerance absorbs rounding from computing the centre.
    EXPECT_NEAR(item->frame().center().x(), zoomed.center().x(), 1e-6);
    EXPECT_NEAR(item->frame().width(), item->textSource()->size().width(), 1e-6);
    // Loading the item again while it shows text must not take the text's frame as the new zoom
    // reference, or later zooms would scale from the wrong size.
    m_editor->updateButtonAttributes();
    EXPECT_EQ(m_editor->oldFrame(), QRectF(200, 200, 80, 40));

    m_editor->setButtonUseType(0);
    m_editor->useImageOrTextAction();
    EXPECT_EQ(item->buttonUseType(), 0);
    EXPECT_EQ(m_editor->zoomControlView()->parentWidget(), m_editor->tempZoomContainerView());
    EXPECT_FALSE(m_editor->zoomControlView()->isHidden());
    // Back to the zoomed width of 120, neither the loaded 80 nor the width of the text.
    EXPECT_NEAR(item->frame().width(), zoomed.width(), 1e-6);
    EXPECT_NEAR(item->frame().center().x(), zoomed.center().x(), 1e-6);
    EXPECT_NEAR(item->frame().center().y(), zoomed.center().y(), 1e-6);
}

TEST_F(ButtonEditor, AClickOnTheLookAlreadyShownChangesNothing)
{
    struct Case {
        const char* name;
        int64_t look;
        const char* radio;
        const char* other;
    };
    const Case cases[] = {
        // Never switched to text, the saved picture frame is still the zero rectangle.
        { "picture", 0, "pictureLookRadio", "textLookRadio" },
        { "text", 1, "textLookRadio", "pictureLookRadio" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemOf(DVDPageItem::PlayButton, { 200, 200, 80, 40 });
        item->setButtonResource(libraryPicture(QStringLiteral("-play")));
        // The look is set on the item before the editor loads it, so the radio is already checked
        // without any switch having run.
        item->setButtonUseType(c.look);
        // An item that starts as text needs a saved picture frame for the switch at the end of the
        // round to return to.
        if (c.look == 1)
            item->setTitleOldFrame({ 150, 150, 120, 60 });
        show({ item }, item);
        m_editor->updateButtonAttributes();
        QDialog* window = m_editor->window();
        auto* radio = shownControl<QAbstractButton>(window, c.radio);
        // If this radio were not checked yet, the click below would be a real change and the case
        // would prove nothing.
        ASSERT_TRUE(radio && radio->isChecked());
        // Both frames are kept: a repeated switch could move the item or overwrite the saved
        // picture frame.
        const QRectF frame = item->frame();
        const QRectF saved = item->titleOldFrame();

        // Qt still emits clicked for a radio button that is already checked, so the editor's
        // handler has to notice that nothing changed.
        QTest::mouseClick(radio, Qt::LeftButton);
        EXPECT_TRUE(radio->isChecked());
        EXPECT_EQ(item->frame(), frame);
        EXPECT_EQ(item->titleOldFrame(), saved);
        EXPECT_EQ(item->buttonUseType(), c.look);
        EXPECT_EQ(m_editor->tabView()->currentIndex(), int(c.look));

        // The other look is still a change.
        QTest::mouseClick(window->findChild<QAbstractButton*>(QString::fromLatin1(c.other)), Qt::LeftButton);
        // The looks are 0 and 1, so 1 - look is the other one.
        EXPECT_EQ(item->buttonUseType(), 1 - c.look);
        // Closes the window so that the next case opens it afresh with its own item.
        window->close();
    }
}

TEST_F(ButtonEditor, TheZoomControlsStayTheWindowsWhileTheTextLookShows)
{
    load(DVDPageItem::PlayButton, libraryPicture(QStringLiteral("-play")));
    // QPointer turns null once its object is deleted, which makes the deletion at the end
    // observable.
    QPointer<QDialog> window = m_editor->window();
    auto* text = shownControl<QAbstractButton>(window, "textLookRadio");
    QPointer<QWidget> zoom = m_editor->zoomControlView();
    // The zoom controls must be visible at first, otherwise finding them hidden later would mean
    // nothing.
    ASSERT_TRUE(text && zoom && zoom->isVisible());
    QTest::mouseClick(text, Qt::LeftButton);
    EXPECT_EQ(m_editor->buttonUseType(), 1);
    EXPECT_FALSE(zoom->isVisible());
    // Hidden but still inside the window: were they detached, deleting the window would leave them
    // behind.
    EXPECT_TRUE(window->isAncestorOf(zoom));

    // Closed while the text look shows, the window still holds them and takes them along.
    window->close();
    EXPECT_TRUE(window->isAncestorOf(zoom));
    // Deleting a QWidget deletes its children, so the zoom controls must be gone too.
    delete window.data();
    EXPECT_TRUE(zoom.isNull());
}

TEST_F(ButtonEditor, TypedTextIsUndoableAndReCentresTheItem)
{
    auto item = load(DVDPageItem::PlayButton, libraryPicture(QStringLiteral("-play")));
    m_editor->setButtonUseType(1);
    m_editor->useImageOrTextAction();
    // Measured after the switch to text, so that it is the size of "Play" and not the picture's
    // frame.
    const QSizeF before = item->frame().size();
    const QPointF centre = item->frame().center();
    // The longer text widens the item and puts one step on the undo stack.
    m_editor->setTextViewString(QStringLiteral("Play the whole disc"));
    EXPECT_EQ(item->textSource()->textString(), "Play the whole disc");
    EXPECT_GT(item->frame().width(), before.width());
    m_editor->undoManager()->undo();
    EXPECT_EQ(item->textSource()->textString(), "Play");
    // Undo must restore the frame along with the text, so the item's size is again that of the
    // text, around the old centre.
    EXPECT_EQ(item->frame().size(), item->textSource()->size());
    EXPECT_NEAR(item->frame().width(), before.width(), 1e-6);
    EXPECT_NEAR(item->frame().center().x(), centre.x(), 1e-6);
    EXPECT_NEAR(item->frame().center().y(), centre.y(), 1e-6);
}

TEST_F(ButtonEditor, EnableAllControlsSetsTheSeventeenStyleControls)
{
    TextStylePanelView* panel = m_editor->textEditView();
    // Two of the style controls are sampled here and two others after enabling.
    m_editor->enableAllControls(false);
    EXPECT_FALSE(panel->fontButton->isEnabled());
    EXPECT_FALSE(panel->backFilletSlider->isEnabled());
    // The text field is not among the switched controls; it stays usable while they are off.
    EXPECT_TRUE(panel->textStringField->isEnabled());
    m_editor->enableAllControls(true);
    EXPECT_TRUE(panel->fillGradientEndColorWell->isEnabled());
    EXPECT_TRUE(panel->backdropChooseButton->isEnabled());
}

TEST_F(ButtonEditor, ClosingTheEditorMarksTheDocumentEdited)
{
    load(DVDPageItem::PlayButton, libraryPicture(QStringLiteral("-play")));
    // Cleared after loading, so that the flag checked at the end must have been set by what
    // follows.
    m_controller->setDocumentEdited(false);
    const QString opened = runAndClose([&] {
        m_editor->window()->setWindowModality(Qt::ApplicationModal);
        // exec() blocks until the dialog closes, so it runs inside runAndClose, which closes it
        // and reports what was opened.
        m_editor->window()->exec();
    });
    EXPECT_EQ(opened, "ButtonEditWindowController");
    EXPECT_TRUE(m_controller->isDocumentEdited());
}
