// The menu pane's background sheet in the real main window offscreen: opening on a page, the
// library grid and its tiles, the still-picture canvas with its crop overlay, a local picture,
// the tab of each kind, and what Apply, Apply to all and Cancel leave in the pages.
#include "Controller/BackgroundPictureWindowController.h"

#include "AppExtention/Convert/BackPictureItem.h"
#include "AppExtention/Convert/BackgroundRenderData.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "View/BackgroundSheet/BgPictureCanvasView.h"
#include "View/BackgroundSheet/BgPictureShapeView.h"
#include "View/BackgroundSheet/BgPictureTableView.h"
#include "View/BackgroundSheet/SingleBackgroundView.h"

#include "DVDLibrary/DVDLibraryResource.h"
#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include "BackgroundSheetFixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

using namespace bgsheetfixtures;

TEST_F(BackgroundSheet, OpensOverTheMainWindowOnThePagesLibraryBackground)
{
    open();
    QDialog* window = sheet->window();
    EXPECT_EQ(window->parentWidget(), m_controller->window());
    // Window modality blocks the main window only, not the whole application.
    EXPECT_EQ(window->windowModality(), Qt::WindowModal);
    EXPECT_FALSE(sheet->isDvd16_9());
    EXPECT_FALSE(sheet->useLocal());
    EXPECT_EQ(sheet->localPath(), QString(""));
    EXPECT_EQ(sheet->templateSource(), library[2]);
    // Two rectangles in picture points describe a background: the canvas is the 16:9 part of the
    // picture, and the crop is the part of that canvas the disc shows. On a 4:3 disc the crop is
    // 900 * 4 / 3 = 1200 wide and centred, so it starts at (1600 - 1200) / 2 = 200.
    EXPECT_EQ(sheet->imageCanvasRect(), QRectF(0, 0, 1600, 900));
    EXPECT_EQ(sheet->imageCropRect(), QRectF(200, 0, 1200, 900));
    EXPECT_EQ(sheet->imageModeTabView()->currentIndex(), 0);
    EXPECT_EQ(sheet->canvasRect(), QRectF(20, 10, 640, 360));
    // The crop shows on the canvas scaled by 640 / 1600 = 0.4.
    expectRect(sheet->canvasView()->shapeView()->cropRect(), QRectF(100, 10, 480, 360));

    // One tile per library background, in rows inside the scroll view; only the page's one marked.
    const auto shown = tiles();
    ASSERT_EQ(shown.size(), qsizetype(library.size()));
    const float width = float(sheet->pictureScrollView()->viewport()->width());
    const int64_t columns = BackgroundPictureWindowController::numberOfColumnsForText(width);
    // Fatal, because the row count below is worked out from the number of columns and needs at
    // least one.
    ASSERT_GE(columns, 1);
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->backSource(), library[size_t(i)]);
        EXPECT_EQ(shown[i]->isChosen(), i == 2) << i;
        // Widget geometry is in whole points, so the computed rectangle is rounded with toRect
        // before the two are compared.
        EXPECT_EQ(QRectF(shown[i]->geometry()),
            QRectF(BackgroundPictureWindowController::rectForSingleTextViewAtIndex(i, width).toRect()));
    }
    const int64_t rows = BackgroundPictureWindowController::numberOfRowsForText(shown.size(), columns);
    // Rows are 90 high with 5 between them and at both ends, so two rows need 2 * 90 + 3 * 5 =
    // 195. The table may be taller than that, but not shorter.
    EXPECT_GE(sheet->pictureTableView()->height(), rows * 90 + (rows + 1) * 5);
}

TEST_F(BackgroundSheet, GridAndCanvasGeometry)
{
    EXPECT_EQ(BackgroundPictureWindowController::numberOfColumnsForText(600), 5);
    // Five tiles of 100 leave 100 points over, shared equally by the six gaps: four between the
    // tiles and one at each end.
    EXPECT_NEAR(BackgroundPictureWindowController::realInterSpaceForText(600, 5), 100.0 / 6, 1e-9);
    // A tile is 100 wide, yet 109 points hold none, because the gaps on both sides count too.
    // Callers must be ready for a result of 0.
    EXPECT_EQ(BackgroundPictureWindowController::numberOfColumnsForText(109), 0);
    // Thirteen tiles in rows of five fill two rows and start a third, so the count rounds up.
    EXPECT_EQ(BackgroundPictureWindowController::numberOfRowsForText(13, 5), 3);
    // Index 6 in five columns is row 1, column 1. x is two gaps plus one tile, about 133.3, and y
    // is 5 + 90 + 5 = 100.
    EXPECT_EQ(BackgroundPictureWindowController::rectForSingleTextViewAtIndex(6, 600),
        QRectF(100.0 / 6 + 100 + 100.0 / 6, 100, 100, 90));

    // The canvas rectangle keeps its 640 x 360 size and is centred in the view. In a view 620 wide
    // it overhangs by 10 points on each side, hence the negative x.
    const struct {
        QSize view;
        QRectF canvas;
    } cases[] = {
        { { 680, 380 }, { 20, 10, 640, 360 } },
        { { 620, 380 }, { -10, 10, 640, 360 } },
    };
    sheet->window();
    for (const auto& c : cases) {
        sheet->canvasView()->setFixedSize(c.view);
        EXPECT_EQ(sheet->canvasRect(), c.canvas);
    }
}

TEST_F(BackgroundSheet, ANewPictureResetsTheCropToTheCanvasOrItsMiddleFourThirds)
{
    sheet->window();
    // The canvas is the largest centred 16:9 part of the picture. For 1000 x 1000 that is 1000 * 9
    // / 16 = 562.5 high, starting at (1000 - 562.5) / 2 = 218.75. For 2000 x 900 it is 1600 wide,
    // starting at 200, and the 4:3 crop inside it starts another 200 further in, at 400.
    const struct {
        QSize picture;
        bool wide;
        QRectF canvas;
        QRectF crop;
    } cases[] = {
        { { 1600, 900 }, true, { 0, 0, 1600, 900 }, { 0, 0, 1600, 900 } },
        { { 1000, 1000 }, true, { 0, 218.75, 1000, 562.5 }, { 0, 218.75, 1000, 562.5 } },
        { { 2000, 900 }, true, { 200, 0, 1600, 900 }, { 200, 0, 1600, 900 } },
        { { 1600, 900 }, false, { 0, 0, 1600, 900 }, { 200, 0, 1200, 900 } },
        { { 2000, 900 }, false, { 200, 0, 1600, 900 }, { 400, 0, 1200, 900 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture.width() << "x" << c.picture.height() << " " << c.wide);
        // The aspect has to be set before the picture, because the crop is worked out when the
        // picture changes.
        sheet->setIsDvd16_9(c.wide);
        sheet->flushCanvasImageWhenChanged(halves(c.picture, Qt::red, Qt::blue));
        EXPECT_EQ(sheet->imageCanvasRect(), c.canvas);
        EXPECT_EQ(sheet->imageCropRect(), c.crop);
        // The overlay shows the same crop on the 640 x 360 canvas.
        const double scale = 640 / c.canvas.width();
        expectRect(sheet->canvasView()->shapeView()->cropRect(),
            QRectF(20 + (c.crop.x() - c.canvas.x()) * scale, 10 + (c.crop.y() - c.canvas.y()) * scale,
                c.crop.width() * scale, c.crop.height() * scale),
            1e-3);
    }
}

TEST_F(BackgroundSheet, ClickingATileChoosesItAndDrawsItWithACentredFourThirdsCrop)
{
    open();
    SingleBackgroundView* tile = tiles()[3];
    // One click has to update three things together: the chosen source, the tile marks and the
    // canvas with its crop.
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(sheet->templateSource(), library[3]);
    EXPECT_FALSE(sheet->useLocal());
    EXPECT_TRUE(tile->isChosen());
    EXPECT_FALSE(tiles()[2]->isChosen());
    const QRectF canvas = sheet->imageCanvasRect();
    EXPECT_EQ(canvas, ControllerFunction::imageCanvasWithMax16_9RectWithImage(library[3]->backgroundImage()));
    // A 4:3 crop of full height takes (4 / 3) / (16 / 9) = 0.75 of a 16:9 width, which leaves an
    // eighth on each side. On the 640-wide canvas that is 80 points at each side and a crop 480
    // wide.
    expectRect(sheet->imageCropRect(),
        { canvas.x() + canvas.width() / 8, canvas.y(), canvas.width() * 0.75, canvas.height() });
    expectRect(sheet->canvasView()->shapeView()->cropRect(), { 20 + 80, 10, 480, 360 });

    // The canvas shows the picture; outside the crop the overlay shades it by half, outside the
    // canvas nothing is drawn at all.
    BgPictureShapeView* overlay = sheet->canvasView()->shapeView();
    // The same view is grabbed without and with the overlay, so the shading is measured against
    // the real picture, whatever its colours are.
    overlay->hide();
    const QImage bare = sheet->canvasView()->grab().toImage();
    overlay->show();
    const QImage shown = sheet->canvasView()->grab().toImage();
    // The point (340, 190) is the middle of the canvas rectangle, inside the crop. Below, x = 60
    // falls between the canvas edge at 20 and the crop edge at 100, where the shade lies.
    EXPECT_EQ(shown.pixelColor(340, 190), bare.pixelColor(340, 190));
    const QColor plain = bare.pixelColor(60, 190);
    const QColor shaded = shown.pixelColor(60, 190);
    // A tolerance of 2 leaves room for rounding when half of a colour value is blended.
    EXPECT_NEAR(shaded.red(), plain.red() / 2, 2);
    EXPECT_NEAR(shaded.green(), plain.green() / 2, 2);
    EXPECT_NEAR(shaded.blue(), plain.blue() / 2, 2);
    EXPECT_EQ(shown.pixelColor(5, 190), bare.pixelColor(5, 190)) << "no shade outside the canvas rectangle";
}

TEST_F(BackgroundSheet, TheCropOverlayKeepsTheAspectAndWritesThePictureCropBack)
{
    open();
    sheet->flushCanvasImageWhenChanged(halves({ 1600, 900 }, Qt::red, Qt::blue));
    BgPictureShapeView* overlay = sheet->canvasView()->shapeView();
    expectRect(overlay->cropRect(), QRectF(100, 10, 480, 360));
    EXPECT_EQ(overlay->makeRectForDragType(BgPictureShapeView::kMoveKind), overlay->cropRect());
    // The 6 x 6 handle is centred on the corner (100, 370). The top corners are those with the
    // larger y, so y grows upwards in these rectangles and y = 10 is the bottom edge of the crop.
    expectRect(overlay->makeRectForDragType(CropRect::TopLeft), QRectF(97, 367, 6, 6));

    // The bottom-right corner dragged far towards the top left stops at 40 x 30 (4:3).
    mouse(QEvent::MouseButtonPress, { 579, 11 });
    // The press is one point inside the bottom-right corner at (580, 10). The overlay remembers
    // the opposite corner, which stays in place while the dragged one moves.
    EXPECT_EQ(overlay->fixedPointType(), unsigned(CropRect::TopLeft));
    mouse(QEvent::MouseMove, { -300, 600 });
    // The fixed corner (100, 370) holds and the size stops at the minimum of 40 x 30, so the
    // bottom edge comes to rest at 370 - 30 = 340. Without that limit the drag would turn the
    // rectangle inside out.
    expectRect(overlay->cropRect(), { 100, 340, 40, 30 });
    // After every step the sheet holds the overlay's rectangle in picture points (x 2.5).
    expectRect(sheet->imageCropRect(), { 200, 825, 100, 75 });
    mouse(QEvent::MouseButtonRelease, { -300, 600 });
    EXPECT_EQ(overlay->fixedPointType(), 0u);

    // Grown past the canvas it stops at the first edge it meets on the diagonal.
    mouse(QEvent::MouseButtonPress, { 139, 341 });
    // From the fixed corner there are 560 points of room to the right and 360 down. At 4:3 a width
    // of 560 would need a height of 420, so the bottom edge is met first and the size ends at 480
    // x 360.
    mouse(QEvent::MouseMove, { 2000, -2000 });
    mouse(QEvent::MouseButtonRelease, { 2000, -2000 });
    expectRect(overlay->cropRect(), { 100, 10, 480, 360 });

    // A press in the middle of an edge moves the rectangle; against the canvas edge it stops.
    mouse(QEvent::MouseButtonPress, { 101, 190 });
    EXPECT_EQ(overlay->fixedPointType(), BgPictureShapeView::kMoveKind);
    mouse(QEvent::MouseMove, { -500, 190 });
    mouse(QEvent::MouseButtonRelease, { -500, 190 });
    // The move stops at the canvas edge, x = 20, with the size unchanged. In picture points that
    // is x = 0.
    expectRect(overlay->cropRect(), { 20, 10, 480, 360 });
    expectRect(sheet->imageCropRect(), { 0, 0, 1200, 900 });

    // A press outside the rectangle and its handles does nothing.
    mouse(QEvent::MouseButtonPress, { 600, 100 });
    mouse(QEvent::MouseMove, { 300, 100 });
    mouse(QEvent::MouseButtonRelease, { 300, 100 });
    expectRect(overlay->cropRect(), { 20, 10, 480, 360 });

    // On a 16:9 disc the same corner stops at 40 x 22.5.
    sheet->setIsDvd16_9(true);
    // The full canvas gives the overlay a 16:9 rectangle to start from. With the corner (20, 370)
    // held, the minimum height of 40 * 9 / 16 = 22.5 puts the bottom edge at 347.5.
    overlay->setCropRect(QRectF(20, 10, 640, 360));
    mouse(QEvent::MouseButtonPress, { 659, 11 });
    mouse(QEvent::MouseMove, { -300, 600 });
    mouse(QEvent::MouseButtonRelease, { -300, 600 });
    expectRect(overlay->cropRect(), { 20, 347.5, 40, 22.5 });
}

TEST_F(BackgroundSheet, ALocalPictureComesFromTheOpenPanelAndShowsWhenChosen)
{
    const QString path = m_dir.filePath("local.png");
    ASSERT_TRUE(halves({ 800, 600 }, Qt::green, Qt::green).save(path));
    open();
    // The action returns while the panel is still open, so the test can find the panel by its
    // object name and drive it.
    sheet->choosePictureAction();
    auto* panel = sheet->window()->findChild<QFileDialog*>("choosePicturePanel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    panel->selectFile(path);
    // QFileDialog declares accept as protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(panel, "accept");
    EXPECT_EQ(sheet->localPath(), path);
    ASSERT_TRUE(sheet->localPicResource());
    EXPECT_TRUE(sheet->useLocal()) << "choosing a file selects the local side";
    // The 16:9 part of an 800 x 600 picture is 800 x 450, centred at y = (600 - 450) / 2 = 75.
    EXPECT_EQ(sheet->imageCanvasRect(), QRectF(0, 75, 800, 450));

    auto* local = sheet->window()->findChild<QAbstractButton*>("localPictureButton");
    ASSERT_TRUE(local);
    local->click();
    EXPECT_TRUE(sheet->useLocal());
    // No library tile is marked while the local picture is in use.
    for (SingleBackgroundView* tile : tiles())
        EXPECT_FALSE(tile->isChosen());
    // The middle of the canvas is sampled against loose limits, which tell the green picture from
    // a library one without needing an exact colour.
    const QColor shown = sheet->canvasView()->grab().toImage().pixelColor(340, 190);
    EXPECT_GT(shown.green(), 200);
    EXPECT_LT(shown.red(), 40);

    sheet->applyAction();
    EXPECT_FALSE(sheet->window()->isVisible());
    EXPECT_EQ(pages[0]->backgourndPictureResource(), sheet->localPicResource());
    EXPECT_EQ(pages[0]->imageCanvasRect(), QRectF(0, 75, 800, 450));
    // The disc is 4:3, so the crop of the 450-high canvas is 600 wide and starts at (800 - 600) /
    // 2 = 100.
    EXPECT_EQ(pages[0]->imageCropRect(), QRectF(100, 75, 600, 450));

    // Opened again, the page's picture is recognised as a local one.
    open();
    EXPECT_TRUE(sheet->useLocal());
    EXPECT_EQ(sheet->localPath(), path);
}

TEST_F(BackgroundSheet, APictureChosenWithChooseIsWhatApplyWrites)
{
    const QString path = m_dir.filePath("chosen.png");
    ASSERT_TRUE(halves({ 800, 600 }, Qt::blue, Qt::blue).save(path));
    struct Case {
        const char* name;
        bool libraryBackground;
    };
    // First on a page without background, while no library background was ever chosen.
    for (const Case& c : { Case { "no background yet", false }, Case { "a library background", true } }) {
        SCOPED_TRACE(c.name);
        // Set before open(), because the sheet takes its starting state from the page as it opens.
        pages[0]->setBackgourndPictureResource(c.libraryBackground ? library[2] : nullptr);
        open();
        QDialog* window = sheet->window();
        // "Template backgrounds" is the side shown when Choose... is pressed.
        auto* templates = window->findChild<QAbstractButton*>("libraryPictureButton");
        auto* local = window->findChild<QAbstractButton*>("localPictureButton");
        ASSERT_TRUE(templates && local);
        // Starting from the library side makes the later checks meaningful: the switch to the
        // local side can then only come from accepting the file.
        QTest::mouseClick(templates, Qt::LeftButton);
        ASSERT_FALSE(sheet->useLocal());
        QTest::mouseClick(window->findChild<QPushButton*>("choosePictureButton"), Qt::LeftButton);
        QFileDialog* panel = nullptr;
        // The window can hold several panels with this name, as the loop opens the sheet twice.
        // The visible one is taken, and if none is visible the pointer stays null and the next
        // check fails.
        for (QFileDialog* one : window->findChildren<QFileDialog*>("choosePicturePanel"))
            panel = one->isVisible() ? one : panel;
        ASSERT_TRUE(panel);
        panel->selectFile(path);
        QMetaObject::invokeMethod(panel, "accept");

        // The switch shows the side the preview shows.
        EXPECT_TRUE(local->isChecked());
        EXPECT_TRUE(sheet->useLocal());
        const QColor shown = sheet->canvasView()->grab().toImage().pixelColor(340, 190);
        EXPECT_GT(shown.blue(), 200);
        EXPECT_LT(shown.red(), 40);

        QTest::mouseClick(window->findChild<QPushButton*>("applyButton"), Qt::LeftButton);
        EXPECT_FALSE(window->isVisible());
        ASSERT_TRUE(pages[0]->backgourndPictureResource());
        // Compared by path, because the resource object is created by the sheet and the test has
        // no pointer to it.
        EXPECT_EQ(pages[0]->backgourndPictureResource()->fullPath(), path);
        EXPECT_EQ(pages[0]->imageCanvasRect(), QRectF(0, 75, 800, 450));
    }
}

TEST_F(BackgroundSheet, PagesWithoutALibraryBackgroundOpenOnTheLocalSide)
{
    const QString path = m_dir.filePath("mine.png");
    ASSERT_TRUE(halves({ 400, 300 }, Qt::red, Qt::red).save(path));
    // A resource made straight from a file is not one of the library's, and that is what sends the
    // sheet to the local side.
    pages[0]->setBackgourndPictureResource(DVDMenuBackgroundResource::resourceWithPath(path));
    open();
    EXPECT_TRUE(sheet->useLocal());
    EXPECT_EQ(sheet->localPath(), path);
    EXPECT_EQ(sheet->localPicResource(), pages[0]->backgourndPictureResource());
    // Closed first, so that the next open() starts afresh from the changed page.
    sheet->cancelAction();

    pages[0]->setBackgourndPictureResource(nullptr);
    open();
    EXPECT_TRUE(sheet->useLocal());
    EXPECT_EQ(sheet->localPath(), QString(""));
    EXPECT_FALSE(sheet->localPicResource());
    // The red picture of the first opening must not linger on the canvas when the page has no
    // background.
    EXPECT_TRUE(sheet->canvasView()->image().isNull());
}

TEST_F(BackgroundSheet, EachOpeningShowsTheTabOfThePagesKind)
{
    const struct {
        bool slideshow;
        bool video;
        int tab;
    } cases[] = {
        { true, false, 1 },
        { false, true, 2 },
        { false, false, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Both flags are set on every pass, so nothing carries over from the case before. The
        // still case comes last and leaves the page with both off for the switch check below.
        pages[0]->setUse_menu_drawer(c.slideshow);
        pages[0]->setUse_back_video(c.video);
        open();
        EXPECT_EQ(sheet->imageModeTabView()->currentIndex(), c.tab);
        EXPECT_EQ(sheet->useDynamicBack(), c.slideshow || c.video);
        sheet->cancelAction();
    }
    // The switches choose the tab too.
    open();
    // Type 0 is the slideshow, on tab 1. The type alone does not show that tab, as the sheet has
    // opened on the still one; the button turns the moving background on.
    sheet->setDynamicType(0);
    sheet->window()->findChild<QAbstractButton*>("dynamicBackgroundButton")->click();
    EXPECT_TRUE(sheet->useDynamicBack());
    EXPECT_EQ(sheet->imageModeTabView()->currentIndex(), 1);
}

TEST_F(BackgroundSheet, ApplyRefusesAMovingKindWithNothingToShow)
{
    const struct {
        int64_t type;
        const char* text;
    } cases[] = {
        { 0, "Please import photos ." },
        { 1, "Please import video ." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        open();
        sheet->setUseDynamicBack(true);
        sheet->setDynamicType(c.type);
        // A different tile is chosen first, so the page still holding library[2] below proves that
        // the refusal comes before anything is written, the still picture included.
        QTest::mouseClick(tiles()[0], Qt::LeftButton);
        // Both buttons go through the same check, so both are run against the same sheet, which
        // stays open after each refusal.
        for (auto apply :
            { &BackgroundPictureWindowController::applyAction, &BackgroundPictureWindowController::applyToAllAction }) {
            ((*sheet).*apply)();
            QMessageBox* shown = alert();
            ASSERT_TRUE(shown);
            EXPECT_EQ(shown->text(), QString(c.text));
            EXPECT_EQ(shown->buttons().size(), 1);
            EXPECT_EQ(shown->buttons().front()->text(), QString("OK"));
            EXPECT_TRUE(sheet->window()->isVisible());
            EXPECT_EQ(pages[0]->backgourndPictureResource(), library[2]);
            EXPECT_FALSE(pages[0]->use_menu_drawer() || pages[0]->use_back_video());
            // Deleted so that the next pass cannot find this message box again and take it for its
            // own.
            delete shown;
        }
        sheet->cancelAction();
    }
}

TEST_F(BackgroundSheet, CancelLeavesThePageButMarksTheDocumentEdited)
{
    // Cleared before opening, so the edited mark found at the end comes from opening and
    // cancelling the sheet.
    m_controller->setDocumentEdited(false);
    open();
    QTest::mouseClick(tiles()[3], Qt::LeftButton);
    QTest::mouseClick(sheet->window()->findChild<QAbstractButton*>("cancelButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet->window()->isVisible());
    // The chosen tile lived only in the sheet. Picture and crop reach the page through Apply
    // alone.
    EXPECT_EQ(pages[0]->backgourndPictureResource(), library[2]);
    EXPECT_EQ(pages[0]->imageCropRect(), QRectF(200, 0, 1200, 900));
    EXPECT_TRUE(m_controller->isDocumentEdited());
}

TEST_F(BackgroundSheet, ApplyWritesEveryKindIntoThisPageAndApplyToAllIntoEveryPage)
{
    auto photo = std::make_shared<BackPictureItem>();
    photo->setPath("/photos/one.png");
    // The page gets its photo before open(), which fills the sheet's own list from the page. The
    // one entry checked below is that copy.
    pages[0]->menu_drawer()->setImageItemArray({ photo });
    pages[0]->menu_drawer()->setEveryImageDuration(5.0);
    open();
    QTest::mouseClick(tiles()[3], Qt::LeftButton);
    ASSERT_EQ(sheet->multiSourceArray().size(), 1u);
    QTest::mouseClick(sheet->window()->findChild<QAbstractButton*>("applyButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet->window()->isVisible());
    EXPECT_EQ(pages[0]->backgourndPictureResource(), library[3]);
    EXPECT_EQ(pages[0]->imageCropRect(), sheet->imageCropRect());
    // The still tab was shown: both flags off, yet the slideshow settings are written.
    EXPECT_FALSE(pages[0]->use_menu_drawer());
    EXPECT_FALSE(pages[0]->use_back_video());
    EXPECT_EQ(pages[0]->menu_drawer()->everyImageDuration(), 5.0);
    EXPECT_EQ(pages[0]->menu_drawer()->imageItemArray(), BackgroundRenderData::PictureList({ photo }));
    // Other pages are untouched; closing emptied the sheet's list.
    EXPECT_EQ(pages[1]->backgourndPictureResource(), library[2]);
    // The sheet is reused, so its list is emptied on closing and filled again from the page at the
    // next opening. The photo reaches the second Apply that way.
    EXPECT_TRUE(sheet->multiSourceArray().empty());

    open();
    // Type 0 with one photo in the list passes the check that refuses an empty slideshow.
    sheet->setUseDynamicBack(true);
    sheet->setDynamicType(0);
    QTest::mouseClick(sheet->window()->findChild<QAbstractButton*>("applyToAllButton"), Qt::LeftButton);
    EXPECT_FALSE(sheet->window()->isVisible());
    for (const auto& page : pages) {
        EXPECT_EQ(page->backgourndPictureResource(), library[3]) << "the same resource object on every page";
        EXPECT_TRUE(page->use_menu_drawer());
        EXPECT_FALSE(page->use_back_video());
        EXPECT_EQ(page->menu_drawer()->imageItemArray(), BackgroundRenderData::PictureList({ photo }));
        EXPECT_EQ(page->menu_drawer()->everyImageDuration(), 5.0);
        EXPECT_FALSE(page->videoBackData());
    }
    // The picture resource is shared between pages, but each page keeps its own slideshow settings
    // object, so a later change to one page does not reach the others.
    EXPECT_NE(pages[0]->menu_drawer(), pages[1]->menu_drawer());
}
