// The title item editor and the static-text window in the real main window offscreen: loading
// the kinds, switching between picture and text and round and framed, the zoom about the
// centre, rounding, the frame grid, the picture source (still from a real clip, picture file),
// adding static texts and copying one text's style to every text of its kind.
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/TitleTextEditWindowController.h"
#include "View/MenuEditView/SingleFrameView.h"
#include "View/MenuEditView/TitleTextWndBgView.h"
#include "View/MenuItemEditors/ImageWell.h"
#include "View/MenuItemEditors/ShadowControlView.h"
#include "View/MenuItemEditors/TextStylePanelView.h"
#include "View/MenuItemEditors/TileGridView.h"

#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "MenuItemEditorFixtures.h"
#include "support/RectExpectations.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

namespace {

using editorfixtures::itemOf;
using editorfixtures::textItemOf;
using testsupport::expectRect;

// Drives the title editor that the base fixture's menu hands out. A test usually loads an item,
// sets a control or value, calls the matching action and then reads the item back, so both the
// editor's state and what it wrote are checked.
class TitleEditor : public editorfixtures::MenuItemEditorTest {
protected:
    void SetUp() override
    {
        // The base set-up has to come first because m_menu is used right after it.
        MenuItemEditorTest::SetUp();
        m_editor = m_menu->titleTextEditController();
        ASSERT_TRUE(m_editor);
    }
    void TearDown() override
    {
        // The question hook is static and outlives the editor. Clearing it keeps a lambda that
        // captured a test's local variables from being called in a later test.
        TitleTextEditWindowController::setApplyToAllQuestion(nullptr);
        // The fixture gives up its reference before the base class takes the menu down.
        m_editor.reset();
        MenuItemEditorTest::TearDown();
    }

    // Shows a page with the item in front and the others behind it, selects the item, and fills
    // the editor's controls from it. Properties the controls should reflect must be set on the
    // item before this call. The item is returned so that it can be created and loaded in one
    // expression.
    std::shared_ptr<DVDPageItem> load(
        const std::shared_ptr<DVDPageItem>& item, std::vector<std::shared_ptr<DVDPageItem>> others = {})
    {
        others.insert(others.begin(), item);
        show(others, item);
        m_editor->updateWndSettingWhenEditTitleMedia();
        return item;
    }

    std::shared_ptr<TitleTextEditWindowController> m_editor;
};

} // namespace

TEST_F(TitleEditor, LoadingShowsTheItemsKindWithItsControlsInPlace)
{
    // In tab, 0 is round, 1 is framed and 2 is text; in radio, 0 is picture and 1 is text. Round
    // and framed pictures therefore share a radio value and differ in the tab.
    struct Case {
        const char* name;
        int64_t type;
        bool useFrame;
        int tab;
        int radio;
        bool checkBoxHidden;
    };
    const Case cases[] = {
        { "round picture", DVDPageItem::Title, false, 0, 0, false },
        { "framed picture", DVDPageItem::Title, true, 1, 0, false },
        { "text title", DVDPageItem::TextTitle, false, 2, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = c.type == DVDPageItem::TextTitle ? textItemOf(c.type, { 300, 200 }, QStringLiteral("Hi"))
                                                     : itemOf(c.type, { 100, 100, 200, 150 });
        item->setUseFrame(c.useFrame);
        // The use type repeats the kind as a number: 0 round, 1 framed, 2 text. It is set together
        // with useFrame so that the item does not contradict itself when it is loaded.
        item->setTitleUseType(c.type == DVDPageItem::TextTitle ? 2 : (c.useFrame ? 1 : 0));
        item->setTitleRoundValue(0.4);
        load(item);
        EXPECT_EQ(m_editor->window()->windowTitle(), "Frame Edit");
        EXPECT_EQ(m_editor->titleTypeTabView()->currentIndex(), c.tab);
        EXPECT_EQ(m_editor->radioSelectIndex(), c.radio);
        EXPECT_EQ(m_editor->useFrameCheckBox()->isHidden(), c.checkBoxHidden);
        EXPECT_DOUBLE_EQ(m_editor->titleRoundValue(), 0.4);
        // There is one shadow panel, moved between the containers of the tabs, so its current
        // parent tells which tab holds it. The text panel and the image source panel are checked
        // in the same way.
        QWidget* shadowHolder = m_editor->shadowControlView()->parentWidget();
        if (c.tab == 2) {
            EXPECT_EQ(shadowHolder, m_editor->textTitleShadowContainerView());
            EXPECT_EQ(m_editor->textEditView()->parentWidget(), m_editor->textContainerView());
        } else {
            EXPECT_EQ(m_editor->useFrame(), c.useFrame);
            EXPECT_EQ(
                shadowHolder, c.useFrame ? m_editor->frameShadowContainerView() : m_editor->roundShadowContainerView());
            EXPECT_EQ(m_editor->imageTypeControlView()->parentWidget(),
                c.useFrame ? m_editor->frameImageContainerView() : m_editor->roundImageContainerView());
        }
    }
}

TEST_F(TitleEditor, ZoomScalesTheLoadedFrameAboutItsCentreWithinTheLimits)
{
    // The centre is (200, 175), and the zoom results below are measured from it. The page's left
    // edge is 200 away and half the width is 100, which agrees with a largest zoom of 2.
    auto item = load(itemOf(DVDPageItem::Title, { 100, 100, 200, 150 }));
    EXPECT_FLOAT_EQ(m_editor->minZoom(), 0.15f);
    EXPECT_FLOAT_EQ(m_editor->maxZoom(), 2.0f);
    EXPECT_FLOAT_EQ(m_editor->zoomValue(), 1.0f);
    // The slider at its end is the largest zoom.
    m_editor->zoomSlider()->setValue(m_editor->zoomSlider()->maximum());
    // Doubled to 400 x 300 about (200, 175): x = 200 - 200 = 0 and y = 175 - 150 = 25.
    expectRect(item->frame(), { 0, 25, 400, 300 });
    // Zooms scale the frame taken at loading, not the last one.
    m_editor->setZoomValue(0.5f);
    m_editor->zoomChangedAction();
    // Half of the loaded 200 x 150 is 100 x 75. Scaling the previous 400 x 300 instead would have
    // given 200 x 150.
    expectRect(item->frame(), { 150, 137.5, 100, 75 });

    // The size is truncated to whole points before it is scaled.
    auto odd = load(itemOf(DVDPageItem::Title, { 100.7, 100, 200.9, 150.6 }));
    // Taken after loading and before the zoom, because the centre must survive even though the
    // size is truncated.
    const QPointF centre = odd->frame().center();
    m_editor->setZoomValue(1.5f);
    m_editor->zoomChangedAction();
    // 200.9 is cut to 200, and 200 * 1.5 = 300; the height goes from 150.6 to 150 and then to 225.
    // Without the truncation the results would be 301.35 and 225.9, far outside the tolerance.
    EXPECT_NEAR(odd->frame().width(), 300, 1e-4);
    EXPECT_NEAR(odd->frame().height(), 225, 1e-4);
    EXPECT_NEAR(odd->frame().center().x(), centre.x(), 1e-4);
    EXPECT_NEAR(odd->frame().center().y(), centre.y(), 1e-4);

    // A static text beside the item does not limit it; another title does.
    load(itemOf(DVDPageItem::Title, { 100, 100, 200, 150 }),
        { itemOf(DVDPageItem::StaticText, { 350, 100, 100, 100 }) });
    EXPECT_FLOAT_EQ(m_editor->maxZoom(), 2.0f);
    load(itemOf(DVDPageItem::Title, { 100, 100, 200, 150 }), { itemOf(DVDPageItem::Title, { 350, 100, 100, 100 }) });
    // The other title begins at x = 350, which is 150 from the centre at 200. Divided by the half
    // width of 100 this gives 1.5, tighter than the 2 allowed beside the static text with the same
    // rectangle.
    EXPECT_FLOAT_EQ(m_editor->maxZoom(), 1.5f);
}

TEST_F(TitleEditor, UseFrameFitsThePictureTo4By3AboutItsCentre)
{
    struct Case {
        const char* name;
        QRectF frame;
        // The largest 4:3 size inside the frame. For the wide case the height limits it, 200 * 4 /
        // 3 = 266.67; for the tall case the width does, 200 * 3 / 4 = 150.
        QSizeF fitted;
    };
    const Case cases[] = {
        { "wide", { 100, 100, 400, 200 }, { 266.6667, 200 } },
        { "tall", { 200, 40, 200, 400 }, { 200, 150 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = itemOf(DVDPageItem::Title, c.frame);
        // Starts as a round picture, so the first click turns the frame on and the second turns it
        // off.
        item->setUseFrame(false);
        item->setTitleUseType(0);
        load(item);
        QTest::mouseClick(m_editor->useFrameCheckBox(), Qt::LeftButton);
        EXPECT_TRUE(item->useFrame());
        EXPECT_EQ(item->titleUseType(), 1);
        EXPECT_NEAR(item->frame().width(), c.fitted.width(), 1e-3);
        EXPECT_NEAR(item->frame().height(), c.fitted.height(), 1e-3);
        // Compared with the centre from the case table, since the item's own frame has already
        // been changed by the click.
        EXPECT_NEAR(item->frame().center().x(), c.frame.center().x(), 1e-3);
        EXPECT_NEAR(item->frame().center().y(), c.frame.center().y(), 1e-3);
        EXPECT_EQ(m_editor->titleTypeTabView()->currentIndex(), 1);
        EXPECT_EQ(m_editor->imageTypeControlView()->parentWidget(), m_editor->frameImageContainerView());

        // Off again: round, the frame as it is.
        const QRectF framed = item->frame();
        QTest::mouseClick(m_editor->useFrameCheckBox(), Qt::LeftButton);
        EXPECT_FALSE(item->useFrame());
        EXPECT_EQ(item->titleUseType(), 0);
        // The fit is not undone: the wide picture stays 266.67 x 200 and does not return to 400 x
        // 200.
        EXPECT_EQ(item->frame(), framed);
        EXPECT_EQ(m_editor->titleTypeTabView()->currentIndex(), 0);
    }
}

TEST_F(TitleEditor, PictureToTextAndBackKeepsTheWidthAndDropsTheText)
{
    // 300 x 200 is not 4:3, so the height shows later whether the way back restores the old frame
    // or builds a new one from its width.
    auto item = itemOf(DVDPageItem::Title, { 100, 100, 300, 200 });
    item->setUseFrame(false);
    item->setTitleUseType(0);
    load(item);

    m_editor->setRadioSelectIndex(1);
    // The index set above is the choice, and the action applies it to the item, so the two calls
    // belong together in this order.
    m_editor->useImageOrTextTitleRadioAction();
    ASSERT_TRUE(item->textSource());
    EXPECT_EQ(item->type(), DVDPageItem::TextTitle);
    EXPECT_EQ(item->titleUseType(), 2);
    EXPECT_TRUE(item->useStaticImage());
    EXPECT_FALSE(item->useFrame());
    EXPECT_EQ(item->textSource()->textString(), "New Title");
    EXPECT_EQ(item->textSource()->backgroundType(), EffectTextImage::BackgroundColor);
    EXPECT_EQ(item->textSource()->backgroundColor(), QColor::fromRgbF(0.5, 0, 0.5));
    // The picture's frame is stored when the item becomes a text, because the text's own size
    // replaces it and the way back needs the width.
    EXPECT_EQ(item->titleOldFrame(), QRectF(100, 100, 300, 200));
    // The item takes the text's size about the picture's centre.
    EXPECT_NEAR(item->frame().width(), item->textSource()->size().width(), 1e-6);
    EXPECT_NEAR(item->frame().center().x(), 250, 1e-6);
    EXPECT_EQ(m_editor->titleTypeTabView()->currentIndex(), 2);
    EXPECT_EQ(m_editor->textEditView()->parentWidget(), m_editor->textContainerView());

    // Moved while a text, then back: a 4:3 picture as wide as before, where the text was.
    item->setFrame(item->frame().translated(40, 20));
    // Read after the move, so the picture is expected around the text's new place and not around
    // its old centre at x = 250.
    const QPointF textCentre = item->frame().center();
    m_editor->setRadioSelectIndex(0);
    m_editor->useImageOrTextTitleRadioAction();
    EXPECT_EQ(item->type(), DVDPageItem::Title);
    EXPECT_FALSE(item->textSource());
    EXPECT_EQ(item->titleUseType(), 0);
    // The kept width of 300 gives a height of 300 * 3 / 4 = 225, and the offsets 150 and 112.5 are
    // half of each. The former height of 200 is not used.
    expectRect(item->frame(), QRectF(textCentre.x() - 150, textCentre.y() - 112.5, 300, 225));

    // Switching to text again makes a fresh "New Title".
    m_editor->setRadioSelectIndex(1);
    m_editor->useImageOrTextTitleRadioAction();
    EXPECT_EQ(item->textSource()->textString(), "New Title");
}

TEST_F(TitleEditor, AClickOnTheKindAlreadyShownChangesNothing)
{
    struct Case {
        const char* name;
        bool text;
        const char* radio;
    };
    for (const Case& c : { Case { "picture", false, "pictureTitleRadio" }, Case { "text", true, "textTitleRadio" } }) {
        SCOPED_TRACE(c.name);
        auto item = c.text ? textItemOf(DVDPageItem::TextTitle, { 300, 200 }, QStringLiteral("Chapter One"))
                           : itemOf(DVDPageItem::Title, { 100, 100, 300, 200 });
        // The picture frame kept while the title shows its text.
        item->setTitleOldFrame(c.text ? QRectF(50, 50, 300, 225) : QRectF());
        load(item);
        QDialog* window = m_editor->window();
        auto* radio = shownControl<QAbstractButton>(window, c.radio);
        // The radio must be checked already; otherwise the click below would be a real switch and
        // the test would prove nothing.
        ASSERT_TRUE(radio && radio->isChecked());
        const QRectF frame = item->frame();
        const QRectF saved = item->titleOldFrame();
        // Keeps the object itself, so that replacing the text with a new one is noticed even if
        // the new one looked the same.
        const auto text = item->textSource();

        QTest::mouseClick(radio, Qt::LeftButton);
        EXPECT_TRUE(radio->isChecked());
        EXPECT_EQ(item->frame(), frame);
        // The saved picture frame must survive too: a repeated switch to text would overwrite it
        // with the text's frame and lose the picture's width.
        EXPECT_EQ(item->titleOldFrame(), saved);
        EXPECT_EQ(item->type(), c.text ? DVDPageItem::TextTitle : DVDPageItem::Title);
        EXPECT_EQ(item->textSource(), text);
        EXPECT_EQ(m_editor->radioSelectIndex(), c.text ? 1 : 0);
        window->close();
    }
}

TEST_F(TitleEditor, ATitleThatWasTextFromTheStartKeepsItsWidthAsAPicture)
{
    // No picture frame was ever kept: the picture must not shrink to nothing.
    auto item = load(textItemOf(DVDPageItem::TextTitle, { 300, 200 }, QStringLiteral("Chapter One")));
    // The width of the text's frame is the fallback here, so it is read before the switch replaces
    // the frame.
    const double width = item->frame().width();
    m_editor->setRadioSelectIndex(0);
    m_editor->useImageOrTextTitleRadioAction();
    EXPECT_NEAR(item->frame().width(), width, 1e-6);
    // The 4:3 shape again: the height is three quarters of the width.
    EXPECT_NEAR(item->frame().height(), width * 0.75, 1e-6);
}

TEST_F(TitleEditor, RoundingFieldClampsToTheUnitRange)
{
    auto item = load(itemOf(DVDPageItem::Title, { 100, 100, 200, 150 }));
    struct Case {
        const char* typed;
        double stored;
    };
    for (const Case& c : { Case { "1.7", 1.0 }, Case { "-0.3", 0.0 }, Case { "0.25", 0.25 } }) {
        SCOPED_TRACE(c.typed);
        auto* field = m_editor->window()->findChild<QLineEdit*>(QStringLiteral("roundField"));
        ASSERT_TRUE(field);
        field->setText(QString::fromLatin1(c.typed));
        // QLineEdit::setText does not emit editingFinished, so the signal is sent by hand to run
        // the handler.
        emit field->editingFinished();
        EXPECT_NEAR(item->titleRoundValue(), c.stored, 1e-6);
        // The clamped value has to reach the editor's own property as well as the item, or the two
        // would disagree after 1.7 was typed and 1.0 stored.
        EXPECT_NEAR(m_editor->titleRoundValue(), c.stored, 1e-6);
    }
}

TEST_F(TitleEditor, FrameGridHoldsEveryLibraryFrameAndAClickFramesTheItem)
{
    const auto frames = DVDLibraryResource::share()->frames();
    // Two frames are needed: one that is chosen at the start and another to click.
    ASSERT_GE(frames.size(), 2u);
    TileGridView* grid = m_editor->frameTableView();
    // These pointers are taken before the item is loaded and used afterwards, so the test relies
    // on loading to re-mark the existing tiles and not to rebuild them.
    const QList<QWidget*> tiles = grid->tiles();
    ASSERT_EQ(tiles.size(), qsizetype(frames.size()));

    auto item = itemOf(DVDPageItem::Title, { 100, 100, 200, 150 });
    // Set before loading, so that the first tile is already marked as chosen when the click moves
    // the choice.
    item->setFrameResource(frames[0]);
    load(item);
    auto* second = qobject_cast<SingleFrameView*>(tiles[1]);
    ASSERT_TRUE(second);
    // Tile and frame share the same index, which is what lets the checks after the click compare
    // with frames[1].
    EXPECT_EQ(second->frameSource(), frames[1]);
    EXPECT_TRUE(qobject_cast<SingleFrameView*>(tiles[0])->isChosen());
    EXPECT_FALSE(second->isChosen());
    QTest::mouseClick(second, Qt::LeftButton);
    EXPECT_EQ(item->frameResource(), frames[1]);
    EXPECT_TRUE(second->isChosen());
    EXPECT_FALSE(qobject_cast<SingleFrameView*>(tiles[0])->isChosen());
}

// The layout functions are static and take just numbers, so no editor or window is needed here.
TEST(TileGridGeometry, ColumnsGapsAndHeightFollowTheScrollViewWidth)
{
    EXPECT_EQ(TileGridView::numberOfColumns(400), 4);
    // Four tiles of 90 take 360 of the 400, and the remaining 40 is divided over five gaps,
    // counting both edges: 8 each.
    EXPECT_DOUBLE_EQ(TileGridView::realInterSpace(400, 4), 8);
    // Index 4 is the first tile of the second row: x is one gap of 8, and y is the top margin of 5
    // plus one row step of 95.
    EXPECT_EQ(TileGridView::rectForTileAtIndex(4, 400), QRectF(8, 100, 90, 90));
    // The last tile of the first row: 8 + 3 * (90 + 8) = 302, which leaves the same gap of 8 at
    // the right edge.
    EXPECT_EQ(TileGridView::rectForTileAtIndex(3, 400), QRectF(302, 5, 90, 90));
    // Ten tiles fill two rows of four and start a third, so the division rounds up.
    EXPECT_EQ(TileGridView::numberOfRows(10, 4), 3);
    // Three rows of 95 plus a margin of 5 make 290; the two rows in the next check make 195.
    EXPECT_DOUBLE_EQ(TileGridView::gridHeight(10, 400, 100), 290);
    EXPECT_DOUBLE_EQ(TileGridView::gridHeight(6, 400, 100), 195);
    // The third argument is a lower bound: the grid fills a view of 500 although its tiles need
    // just 195.
    EXPECT_DOUBLE_EQ(TileGridView::gridHeight(6, 400, 500), 500);
    // Too narrow for the formula: still one column.
    EXPECT_EQ(TileGridView::rectForTileAtIndex(1, 60).y(), 100);
}

TEST_F(TitleEditor, AStillIsTakenFromTheTitlesVideoAtTheChosenTimeWithinItsLength)
{
    auto media = modelfixtures::importEntry(SectionDataResource::resourceWithPath(modelfixtures::twoToneClip()));
    ASSERT_TRUE(media);
    auto title = std::make_shared<DVDTitleData>();
    // The item refers to a title, and the title holds the media, so the editor has to look inside
    // the title to find the video.
    title->setMediaDataArray({ media });
    auto item = itemOf(DVDPageItem::Title, { 100, 100, 200, 150 });
    item->setMedia(title);
    // Source 1 is a still from the video. It is set before loading, together with the time, so
    // that loading already takes the picture from there.
    item->setTitleUseImageFrom(1);
    item->setTitleVideoImageTime(1 * modelfixtures::kSecond);
    load(item);
    EXPECT_EQ(m_editor->currentMediaMediaData(), media);
    EXPECT_TRUE(m_editor->canEditVideoImage());
    EXPECT_EQ(m_editor->useImageType(), 1);
    EXPECT_EQ(m_editor->imageTabView()->currentIndex(), 0);
    const fftime duration = media->tqmovie()->movie()->duration();
    // The slider counts milliseconds while fftime counts microseconds, hence the division by 1000.
    EXPECT_EQ(m_editor->imageFromTimeSlider()->maximum(), int(duration / 1000));
    // Loading takes a fresh still, fitted into 480 x 320.
    ASSERT_FALSE(m_editor->videoImage().isNull());
    // The height is the limit here: 320 * 4 / 3 rounds to 427, which stays below 480.
    EXPECT_EQ(m_editor->videoImage().size(), QSize(427, 320));
    EXPECT_EQ(item->titleVideoImage().size(), QSize(427, 320));

    auto* field = m_editor->window()->findChild<QLineEdit*>(QStringLiteral("imageFromTimeField"));
    ASSERT_TRUE(field);
    struct Case {
        const char* typed;
        fftime stored;
    };
    // 2.5 s is stored as 2500000; nine minutes lies past the end and becomes the clip's length; a
    // negative entry becomes 0.
    for (const Case& c : { Case { "00:00:02.500", 2500000 }, Case { "00:09:00", duration }, Case { "-3", 0 } }) {
        SCOPED_TRACE(c.typed);
        field->setText(QString::fromLatin1(c.typed));
        // setText resets the modified flag of a QLineEdit, so it is raised again to make the text
        // count as typed by the user.
        field->setModified(true);
        emit field->editingFinished();
        EXPECT_EQ(m_editor->videoImageFromTime(), c.stored);
        EXPECT_EQ(item->titleVideoImageTime(), c.stored);
    }

    // The picture-file source shows the last tab and is written into the item.
    m_editor->setUseImageType(2);
    m_editor->imageFromTypePopBtnChanged();
    EXPECT_EQ(item->titleUseImageFrom(), 2);
    // The source number is not the tab index: source 1 showed tab 0, and source 2 shows the last
    // tab, whatever the count is.
    EXPECT_EQ(m_editor->imageTabView()->currentIndex(), m_editor->imageTabView()->count() - 1);
}

TEST_F(TitleEditor, WithoutAVideoNoStillIsTakenAndTheTimeClampsToZero)
{
    auto item = load(itemOf(DVDPageItem::Title, { 100, 100, 200, 150 }));
    EXPECT_FALSE(m_editor->currentMediaMediaData());
    EXPECT_FALSE(m_editor->canEditVideoImage());
    EXPECT_FALSE(m_editor->imageFromTimeSlider()->isEnabled());
    m_editor->setVideoImageFromTime(4000000);
    // With no video the length to clamp against is zero, so the 4 s set above falls to 0 and is
    // not kept for a later video.
    m_editor->videoImageFromTimeFieldChanged();
    EXPECT_EQ(m_editor->videoImageFromTime(), 0);
    EXPECT_TRUE(item->titleVideoImage().isNull());
}

TEST_F(TitleEditor, APictureFileOrADroppedPictureBecomesTheItemsPicture)
{
    QImage picture(QSize(40, 30), QImage::Format_RGB32);
    picture.fill(Qt::green);
    const QString path = m_dir.filePath(QStringLiteral("picture.png"));
    ASSERT_TRUE(picture.save(path));
    auto item = load(itemOf(DVDPageItem::Title, { 100, 100, 200, 150 }));

    // Cancelled: nothing changes.
    TextStyleEditing::setImageOpenPanel([](QWidget*) { return QString(); });
    // An empty path from the panel stands for a cancelled choice, and the action must then leave
    // the item's picture alone.
    m_editor->loadLocalImageAction();
    EXPECT_TRUE(item->titleLocalImage().isNull());

    QWidget* sheetParent = nullptr;
    // The replacement panel records the window it is given, which shows that the panel would open
    // over the editor's own window.
    TextStyleEditing::setImageOpenPanel([&](QWidget* window) {
        sheetParent = window;
        return path;
    });
    m_editor->loadLocalImageAction();
    EXPECT_EQ(sheetParent, m_editor->window());
    // Checked as fatal because reading a pixel from a missing picture would say nothing. The size
    // 40 x 30 also shows that the file's picture is not rescaled.
    ASSERT_EQ(item->titleLocalImage().size(), QSize(40, 30));
    EXPECT_EQ(item->titleLocalImage().pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(m_editor->localImage().size(), QSize(40, 30));

    // A drop: the well's picture; an empty well clears it.
    ImageWell well;
    // A size and colour different from the file's picture, so a leftover of the earlier load
    // cannot pass for the drop.
    QImage dropped(QSize(8, 8), QImage::Format_RGB32);
    dropped.fill(Qt::blue);
    well.setImage(dropped);
    // The action takes the picture from the well it is handed, so a well outside the editor's
    // window serves as well as its own.
    m_editor->localImageDragInAction(&well);
    EXPECT_EQ(item->titleLocalImage().pixelColor(1, 1), QColor(Qt::blue));
    well.setImage(QImage());
    m_editor->localImageDragInAction(&well);
    EXPECT_TRUE(item->titleLocalImage().isNull());
}

TEST_F(TitleEditor, AddTextPutsANewStaticTextInTheMiddleOfThePageAsItsLastItem)
{
    auto title = itemOf(DVDPageItem::Title, { 100, 100, 200, 150 });
    // Nothing is selected on the page, which shows that adding a text does not depend on a current
    // item.
    auto page = show({ title }, nullptr);
    // Cleared after the page is shown, so that the edited state seen at the end comes from the
    // click.
    m_controller->setDocumentEdited(false);
    auto* add = m_menu->view()->findChild<QPushButton*>(QStringLiteral("addTextButtonAction"));
    ASSERT_TRUE(add && add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    const auto items = page->itemArray();
    ASSERT_EQ(items.size(), 2u);
    // The existing title keeps its place in front, so the new text is appended and not inserted.
    EXPECT_EQ(items[0], title);
    const auto& added = items[1];
    EXPECT_EQ(added->type(), DVDPageItem::StaticText);
    ASSERT_TRUE(added->textSource());
    EXPECT_EQ(added->textSource()->textString(), "Text Here");
    // The text source refers back to the item that owns the text, and a new item needs this link
    // as well as the one from item to text.
    EXPECT_EQ(added->textSource()->media(), added);
    EXPECT_FALSE(added->frameResource());
    EXPECT_FALSE(added->buttonResource());
    EXPECT_TRUE(added->hasShadow());
    EXPECT_EQ(added->shadowAngleValue(), 45);
    EXPECT_EQ(added->shadowBlursizeValue(), 4);
    EXPECT_FLOAT_EQ(added->shadowOffsetValue(), 3.0f);
    EXPECT_EQ(added->shadowColor(), QColor(Qt::black));
    // The middle of the page's 640 x 480 area.
    EXPECT_NEAR(added->frame().center().x(), 320, 1e-6);
    EXPECT_NEAR(added->frame().center().y(), 240, 1e-6);
    // The frame is sized from the text, so it is placed by its centre and has no fixed size of its
    // own.
    EXPECT_EQ(added->frame().size(), added->textSource()->size());
    EXPECT_EQ(added->titleOldFrame(), added->frame());
    // Not selected; the document is edited.
    EXPECT_EQ(m_menu->currentItem(), nullptr);
    EXPECT_TRUE(m_controller->isDocumentEdited());
}

TEST_F(TitleEditor, ApplyToAllCopiesTheStyleToEveryTextOfTheKindOnEveryPage)
{
    // Four texts separate the conditions: the source, one of its kind on the same page, one of its
    // kind on another page, and a text title that must stay as it is.
    auto source = textItemOf(DVDPageItem::StaticText, { 300, 300 }, QStringLiteral("Source"));
    auto sameKind = textItemOf(DVDPageItem::StaticText, { 200, 100 }, QStringLiteral("Other words"));
    auto onOtherPage = textItemOf(DVDPageItem::StaticText, { 400, 200 }, QStringLiteral("Far"));
    auto textTitle = textItemOf(DVDPageItem::TextTitle, { 100, 400 }, QStringLiteral("Title"));
    auto other = std::make_shared<DVDPage>();
    other->setItemArray({ onOtherPage });
    // This page belongs to the document but is not the one shown, so reaching its text means
    // walking the document's pages and not just the current one.
    m_delegate->dvd()->setPageArray({ other });
    show({ source, sameKind, textTitle }, source);

    auto style = source->textSource();
    style->setTextFont(CommonFunction::systemFont(24));
    style->setTextColor(Qt::yellow);
    style->setHasOutline(true);
    style->setOutlineWidth(7);
    style->setBackgroundType(EffectTextImage::BackgroundColor);
    style->setBackgroundColor(Qt::darkBlue);
    // The shadow belongs to the item and not to its text source, so it has to be copied separately
    // from the font, colours and outline above.
    source->setShadowAngleValue(90);
    source->setShadowBlursizeValue(2);
    const QRectF titleFrame = textTitle->frame();

    // Cancelled: nothing.
    QString asked;
    // Replaces the confirmation dialog, so nothing waits for a user; false means the user
    // declined. The message is captured because it names the kind of text that would be changed.
    TitleTextEditWindowController::setApplyToAllQuestion([&](QWidget*, const QString& message) {
        asked = message;
        return false;
    });
    m_editor->applyStaticTextEditToAllAction();
    EXPECT_EQ(asked, "Do you want to apply the text setting to all static texts ?");
    EXPECT_NE(sameKind->textSource()->textColor(), QColor(Qt::yellow));

    TitleTextEditWindowController::setApplyToAllQuestion([](QWidget*, const QString&) { return true; });
    // Taken after the declined attempt and before the accepted one. The new font changes the
    // text's size, and the frame has to grow or shrink around this point.
    const QPointF centre = sameKind->frame().center();
    m_editor->applyStaticTextEditToAllAction();
    for (const auto& changed : { sameKind, onOtherPage }) {
        auto text = changed->textSource();
        EXPECT_EQ(text->textColor(), QColor(Qt::yellow));
        EXPECT_EQ(text->textFont(), style->textFont());
        EXPECT_TRUE(text->hasOutline());
        EXPECT_FLOAT_EQ(text->outlineWidth(), 7);
        EXPECT_EQ(text->backgroundColor(), QColor(Qt::darkBlue));
        EXPECT_EQ(changed->shadowAngleValue(), 90);
        EXPECT_EQ(changed->shadowBlursizeValue(), 2);
        // Copying the style alone is not enough: the frame must follow the text's new size, or the
        // text would be drawn into a rectangle made for its old font.
        EXPECT_EQ(changed->frame().size(), text->size());
    }
    // Style is copied, the words are not.
    EXPECT_EQ(sameKind->textSource()->textString(), "Other words");
    EXPECT_NEAR(sameKind->frame().center().x(), centre.x(), 1e-6);
    EXPECT_NEAR(sameKind->frame().center().y(), centre.y(), 1e-6);
    // Text titles are another kind.
    EXPECT_EQ(textTitle->textSource()->textColor(), QColor(Qt::white));
    EXPECT_EQ(textTitle->frame(), titleFrame);
}

TEST_F(TitleEditor, TheStaticTextWindowHoldsThePanelsAndClosingMarksTheDocumentEdited)
{
    auto text = textItemOf(DVDPageItem::StaticText, { 300, 300 }, QStringLiteral("Static"));
    show({ text }, text);
    // Cleared after the page is shown, so that the edited flag below can be traced to opening and
    // closing the window.
    m_controller->setDocumentEdited(false);
    // The window runs modally, so the helper opens it through the callback, closes it and returns
    // the name of what was open. The checks that follow see the state after closing.
    const QString opened = runAndClose([&] { m_editor->showStaticTextEditWindow(); });
    EXPECT_EQ(opened, "textEditWindow");
    // The text and shadow panels are the same widgets that the title window uses, so opening this
    // window moves them into its own containers.
    EXPECT_EQ(m_editor->textEditView()->parentWidget(), m_editor->textEditContainerView());
    EXPECT_EQ(m_editor->shadowControlView()->parentWidget(), m_editor->textShadowContainerView());
    EXPECT_EQ(m_editor->textViewString(), "Static");
    EXPECT_TRUE(m_controller->isDocumentEdited());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The title window afterwards takes the text panel back for a text title.
    auto title = textItemOf(DVDPageItem::TextTitle, { 200, 200 }, QStringLiteral("Title"));
    load(title);
    // Loading has to move the panel back explicitly; left in the static-text window, it would be
    // missing from the text tab.
    EXPECT_EQ(m_editor->textEditView()->parentWidget(), m_editor->textContainerView());
}

TEST_F(TitleEditor, TheWindowsGroundIsDarkGreyAndAClickOnItEndsTextEditing)
{
    auto* ground = m_editor->window()->findChild<TitleTextWndBgView*>();
    ASSERT_TRUE(ground);
    TitleTextWndBgView panel;
    panel.resize(40, 30);
    // Grabbing renders the widget without showing it. The first and last pixel of the 40 x 30 area
    // are compared, so a fill that stopped short of the far corner would be noticed.
    const QImage shot = panel.grab().toImage();
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(40, 40, 40));
    EXPECT_EQ(shot.pixelColor(39, 29), QColor(40, 40, 40));

    m_editor->window()->show();
    // Showing and activating take effect through events, so the test lets them run. Without a
    // visible, active window the field could not gain the focus that the click is meant to take
    // away.
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return m_editor->window()->isVisible(); }));
    m_editor->window()->activateWindow();
    auto* field = m_editor->window()->findChild<QLineEdit*>(QStringLiteral("roundField"));
    field->setFocus();
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return field->hasFocus(); }));
    // The click goes to the background widget itself, near its corner, and has to clear the focus
    // from the field.
    QTest::mouseClick(ground, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_FALSE(field->hasFocus());
    m_editor->window()->hide();
}

TEST_F(TitleEditor, AStillThatCannotBeDecodedKeepsTheItemsPicture)
{
    // A media without an engine movie behind its edit record answers no frame.
    auto media = std::make_shared<MediaData>();
    // The record exists but its engine movie is empty, so this is a different case from an item
    // that has no media at all.
    media->setTqmovie(TQMovie::movieWithEmptyFFMovie());
    auto item = itemOf(DVDPageItem::Title, { 100, 100, 200, 150 });
    item->setMedia(media);
    QImage kept(QSize(16, 12), QImage::Format_RGB32);
    kept.fill(Qt::darkYellow);
    // Set before loading, since loading takes a still as well; the picture must survive that
    // attempt and the one caused by the new time.
    item->setTitleVideoImage(kept);
    load(item);
    m_editor->setVideoImageFromTime(2000000);
    // The requested time is stored although no frame could be read for it, so the time and the
    // picture are updated independently.
    EXPECT_EQ(item->titleVideoImageTime(), 2000000);
    EXPECT_EQ(item->titleVideoImage(), kept);
}
