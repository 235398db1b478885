// The library tiles of the title and button editors: the thumbnail fitted into the inset
// bounds, the yellow mark on the tile in use, and what a click applies (nothing without a
// current item, nothing on a button tile while the button editor edits no button).
#include "Controller/ButtonEditWindowController.h"
#include "View/MenuEditView/SingleButtonView.h"
#include "View/MenuEditView/SingleFrameView.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include "MenuItemEditorFixtures.h"

#include <QTest>

namespace {

using editorfixtures::itemOf;

QImage wideRed()
{
    QImage image(QSize(20, 10), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::red);
    return image;
}

bool isYellowish(const QColor& c)
{
    return c.red() > 200 && c.green() > 200 && c.blue() < 80;
}

class LibraryPickers : public editorfixtures::MenuItemEditorTest { };

} // namespace

TEST_F(LibraryPickers, ATileFitsItsThumbnailIntoTheInsetBoundsAndMarksTheFrameInUse)
{
    const auto frames = DVDLibraryResource::share()->frames();
    ASSERT_GE(frames.size(), 2u);
    SingleFrameView tile;
    tile.resize(90, 90);
    tile.setFrameSource(frames[1]);
    tile.setImage(wideRed());
    EXPECT_EQ(tile.imageRect(), QRectF(10, 10, 70, 70));

    // No current item: no mark; a 20 x 10 picture is scaled up to 70 x 35, letter-boxed.
    QImage shot = tile.grab().toImage();
    EXPECT_EQ(shot.pixelColor(45, 45), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(11, 45), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(45, 20), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(45, 70), QColor(Qt::red));
    EXPECT_FALSE(isYellowish(shot.pixelColor(3, 45)));

    // A click without a current item sets nothing.
    QTest::mouseClick(&tile, Qt::LeftButton);

    auto item = itemOf(DVDPageItem::Title, { 100, 100, 200, 150 });
    item->setFrameResource(frames[0]);
    show({ item }, item);
    EXPECT_FALSE(tile.isChosen());
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(item->frameResource(), frames[1]);
    shot = tile.grab().toImage();
    EXPECT_TRUE(isYellowish(shot.pixelColor(3, 45))) << shot.pixelColor(3, 45).name().toStdString();

    // A tile without a picture draws the mark alone.
    SingleFrameView empty;
    empty.resize(90, 90);
    empty.setFrameSource(frames[1]);
    shot = empty.grab().toImage();
    EXPECT_TRUE(isYellowish(shot.pixelColor(3, 45)));
}

TEST_F(LibraryPickers, AButtonTileAppliesOnlyWhileTheButtonEditorEditsAButton)
{
    const auto buttons = DVDLibraryResource::share()->buttons();
    ASSERT_GE(buttons.size(), 2u);
    auto editor = m_menu->buttonEditController();
    ASSERT_TRUE(editor);
    SingleButtonView tile;
    tile.resize(90, 90);
    tile.setBtnSource(buttons[1]);

    // A title item loaded into the button editor: not a button, clicks do nothing.
    auto title = itemOf(DVDPageItem::Title, { 100, 100, 200, 150 });
    title->setButtonResource(buttons[0]);
    show({ title }, title);
    editor->updateButtonAttributes();
    EXPECT_FALSE(editor->isButtonType());
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(title->buttonResource(), buttons[0]);

    auto play = itemOf(DVDPageItem::PlayButton, { 100, 100, 60, 40 });
    play->setButtonResource(buttons[0]);
    show({ play }, play);
    editor->updateButtonAttributes();
    EXPECT_TRUE(editor->isButtonType());
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(play->buttonResource(), buttons[1]);
    EXPECT_TRUE(tile.isChosen());
}
