// The photo slideshow tab of the menu pane's background sheet, in the real main window
// offscreen: importing photos behind the progress sheet, their previews, the grid's slots,
// reordering and deleting, the selection, the duration controls and the preview clock.
#include "AppExtention/Convert/BackPictureItem.h"
#include "View/BackgroundSheet/BackPicTableView.h"
#include "View/BackgroundSheet/MultiBackPicturePreviewView.h"
#include "View/BackgroundSheet/MultiListImageItemView.h"

#include "BackgroundSheetFixtures.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QUrl>

using namespace bgsheetfixtures;

namespace {

// The name serves as the path, so tests can tell photos apart without any file on disk. Scaling
// 640 x 480 to 854 x 480 stretches the picture, which a single flat colour does not show.
std::shared_ptr<BackPictureItem> photoNamed(const QString& name, QColor color = Qt::gray)
{
    auto photo = std::make_shared<BackPictureItem>();
    photo->setPath(name);
    QImage preview(640, 480, QImage::Format_RGB32);
    preview.fill(color);
    photo->setPreviewImage4_3(preview);
    photo->setPreviewImage16_9(preview.scaled(854, 480));
    return photo;
}

// Three vertical bands: left, middle, right, the outer ones `outer` wide.
QImage bands(QSize size, int outer)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::green);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < outer; ++x) {
            picture.setPixelColor(x, y, Qt::red);
            // Mirrors the left band from the right edge: at width 1920 with outer 240, red covers
            // columns 0 to 239 and blue 1680 to 1919.
            picture.setPixelColor(size.width() - 1 - x, y, Qt::blue);
        }
    }
    return picture;
}

class SlideshowTab : public BackgroundSheet {
protected:
    // The flag goes on the page before any test opens the sheet, because the sheet chooses its tab
    // from the page when it opens.
    void SetUp() override
    {
        BackgroundSheet::SetUp();
        pages[0]->setUse_menu_drawer(true);
    }

    // Opens on a slideshow of the named photos.
    void openWith(const std::vector<std::shared_ptr<BackPictureItem>>& photos)
    {
        // The page must have its photos before the sheet opens, since the sheet then works on a
        // list of its own.
        pages[0]->menu_drawer()->setImageItemArray(photos);
        open();
    }

    // The import finishes through the event loop, so the busy state can be checked right after the
    // call and the result only after waiting. A timeout leaves this helper, not the test that
    // called it.
    void importAndWait(const QStringList& paths)
    {
        sheet->importImageDataFromFileWithSheet(paths);
        EXPECT_TRUE(sheet->isImporting());
        EXPECT_TRUE(sheet->importPhotoWindow()->isVisible());
        ASSERT_TRUE(testsupport::processEventsUntil([this] { return !sheet->isImporting(); }));
        EXPECT_FALSE(sheet->importPhotoWindow()->isVisible());
    }

    QString writePicture(const QString& name, QColor color)
    {
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    // Reduces the sheet's list to its paths, in list order, so one comparison covers both
    // membership and order.
    std::vector<QString> paths() const
    {
        std::vector<QString> list;
        for (const auto& photo : sheet->multiSourceArray())
            list.push_back(photo->path());
        return list;
    }
};

} // namespace

// The durations are set on the page before opening, one outside the pop-up's choices and one among
// them, so a single opening covers both states of the custom fields.
TEST_F(SlideshowTab, OpensOnThePagesSlideshowWithItsOwnListAndTheFirstPhotoSelected)
{
    const auto a = photoNamed("a"), b = photoNamed("b");
    pages[0]->menu_drawer()->setEveryImageDuration(2.5);
    pages[0]->menu_drawer()->setEveryRenderDuration(1.0);
    openWith({ a, b });
    EXPECT_EQ(sheet->imageModeTabView()->currentIndex(), 1);
    EXPECT_EQ(sheet->multiSourceArray(), BackgroundPictureWindowController::PictureList({ a, b }));
    EXPECT_EQ(sheet->selectedImageItem(), a);
    EXPECT_EQ(sheet->currentRenderData()->everyImageDuration(), 2.5);
    // 2.5 is not among the photo choices: the custom field shows; 1.0 is a transition choice.
    EXPECT_EQ(sheet->imageDurationPopBtn()->currentText(), QString("Custom"));
    EXPECT_FALSE(sheet->customImageDurationView()->isHidden());
    EXPECT_EQ(sheet->transDurationPopBtn()->currentText(), QString("1.0"));
    EXPECT_TRUE(sheet->customTransDurationView()->isHidden());

    // One cell per photo, in slots of a centred row of six.
    ASSERT_EQ(sheet->multiSourceViewArray().size(), 2u);
    BackPicTableView* grid = sheet->listTableView();
    const float gap = grid->back_Pic_Gap();
    EXPECT_EQ(grid->rowCount(), 1);
    // Slots are 100 wide and 90 high after a margin of one gap, so the second photo starts at gap
    // + 100. The int casts cut off a fractional gap.
    EXPECT_EQ(sheet->b_findImageDataViewWithData(b)->geometry(), QRect(int(gap + 100), int(gap), 100, 90));
    // The sheet's list is its own: taking a photo out leaves the page's slideshow alone.
    grid->deleteSelectedItems();
    EXPECT_EQ(sheet->multiSourceArray(), BackgroundPictureWindowController::PictureList({ b }));
    EXPECT_EQ(pages[0]->menu_drawer()->imageItemArray().size(), 2u);
}

TEST_F(SlideshowTab, ImportsPicturesInOrderAtTheInsertionPointAndSkipsOtherFiles)
{
    openWith({ photoNamed("first"), photoNamed("last") });
    const QString red = writePicture("red.png", Qt::red);
    const QString blue = writePicture("blue.png", Qt::blue);
    // The name ends in .png but the content is plain text, so a check of the extension alone would
    // let it through.
    const QString text = testsupport::writeFile(m_dir, "notes.png", "not a picture");
    // With the insertion point at 1, red takes index 1 and blue 2, and "last" moves from 1 to 3.
    // The text file uses up no index, and the insertion point is back at -1 once the import is
    // done.
    sheet->setInsertIndex(1);
    importAndWait({ red, text, blue });
    EXPECT_EQ(paths(), std::vector<QString>({ "first", red, blue, "last" }));
    EXPECT_EQ(sheet->insertIndex(), -1);
    EXPECT_EQ(sheet->multiSourceViewArray().size(), 4u);
    const auto imported = sheet->multiSourceArray()[1];
    EXPECT_EQ(imported->previewImage4_3().size(), QSize(640, 480));
    EXPECT_EQ(imported->previewImage16_9().size(), QSize(854, 480));
    // The 64 x 48 source is already 4:3, so nothing is cut from it, and the centre pixel is well
    // away from any scaling effect at the edges.
    EXPECT_EQ(imported->previewImage4_3().pixelColor(320, 240), QColor(Qt::red));

    // Nothing but non-pictures: the list stays, the progress sheet still closes.
    importAndWait({ text });
    EXPECT_EQ(paths().size(), 4u);

    // Files dropped with no marker are appended.
    sheet->listTableView()->setInsertIndex(-1);
    // This goes through the grid rather than the sheet, so the wait is written out here instead of
    // using importAndWait.
    sheet->listTableView()->addFilesToSource({ red });
    ASSERT_TRUE(testsupport::processEventsUntil([this] { return !sheet->isImporting(); }));
    EXPECT_EQ(paths().back(), red);
}

TEST_F(SlideshowTab, FilesDroppedOnTheGridGoInAtTheSlotUnderThePointer)
{
    openWith({ photoNamed("a"), photoNamed("b"), photoNamed("c") });
    const QString red = writePicture("red.png", Qt::red);
    const QString blue = writePicture("blue.png", Qt::blue);
    BackPicTableView* grid = sheet->listTableView();
    // 190 points into the row lies in the right half of the second cell, whose nearer edge is slot
    // 2, between b and c.
    const QPointF between(grid->back_Pic_Gap() + 190, grid->back_Pic_Gap() + 40);
    QMimeData files;
    // The events only point to this mime data, so it has to outlive all three of them. They are
    // sent in Qt's order: enter, move, then drop.
    files.setUrls({ QUrl::fromLocalFile(red), QUrl::fromLocalFile(blue) });
    QDragEnterEvent enter(between.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(between.toPoint(), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    EXPECT_TRUE(move.isAccepted());
    EXPECT_EQ(grid->insertIndex(), 2);
    QDropEvent drop(between, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &drop);
    // The drop only starts the import; the list changes once the event loop has run it.
    ASSERT_TRUE(testsupport::processEventsUntil([this] { return !sheet->isImporting(); }));
    EXPECT_EQ(paths(), std::vector<QString>({ "a", "b", red, blue, "c" }));
    EXPECT_EQ(grid->insertIndex(), -1);
}

TEST_F(SlideshowTab, PreviewsAreCutFromThePicturesCentreToTheMenuShape)
{
    // 1920 x 1080: the 4:3 preview is the middle 1440 columns (240 cut each side).
    const QImage wide = bands({ 1920, 1080 }, 240);
    // Scaling 1080 rows to 480 makes each preview pixel 2.25 source pixels. Preview column 2
    // therefore comes from about source column 245 and column 637 from about 1673, both just
    // inside the green band of 240 to 1679. A cut a little off centre would bring in red or blue.
    const QImage narrow = BackgroundPictureWindowController::imageWithPicture(wide, { 640, 480 });
    EXPECT_EQ(narrow.pixelColor(2, 240), QColor(Qt::green));
    EXPECT_EQ(narrow.pixelColor(637, 240), QColor(Qt::green));
    // The 16:9 preview takes the whole width.
    const QImage full = BackgroundPictureWindowController::imageWithPicture(wide, { 854, 480 });
    EXPECT_EQ(full.pixelColor(1, 240), QColor(Qt::red));
    EXPECT_EQ(full.pixelColor(852, 240), QColor(Qt::blue));
    EXPECT_EQ(full.pixelColor(427, 240), QColor(Qt::green));

    // 1000 x 1000: both previews are cut from the middle rows; the top and bottom 100 rows,
    // painted apart, never show.
    QImage square(1000, 1000, QImage::Format_RGB32);
    // A 4:3 cut of the square keeps 750 rows, 125 to 874, and the wider one about 562, roughly 219
    // to 780. Both miss the red rows 0 to 99 and 900 to 999.
    square.fill(Qt::green);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 1000; ++x) {
            square.setPixelColor(x, y, Qt::red);
            square.setPixelColor(x, 999 - y, Qt::red);
        }
    for (const QSizeF container : { QSizeF(640, 480), QSizeF(854, 480) }) {
        const QImage preview = BackgroundPictureWindowController::imageWithPicture(square, container);
        EXPECT_EQ(preview.size(), container.toSize());
        // Sampling two rows in from the top and bottom checks both ends of the cut, so a cut
        // shifted towards either end would show red.
        EXPECT_EQ(preview.pixelColor(10, 2), QColor(Qt::green));
        EXPECT_EQ(preview.pixelColor(10, preview.height() - 3), QColor(Qt::green));
    }
}

TEST_F(SlideshowTab, TheGridsSlotsFollowThePointer)
{
    std::vector<std::shared_ptr<BackPictureItem>> photos;
    for (int i = 0; i < 13; ++i)
        photos.push_back(photoNamed(QString::number(i)));
    openWith(photos);
    BackPicTableView* grid = sheet->listTableView();
    // Thirteen photos fill two rows of six and put one in a third; three rows of 90 make the 270
    // in the height below.
    EXPECT_EQ(grid->rowCount(), 3);
    EXPECT_GE(grid->height(), 2 * grid->back_Pic_Gap() + 270);
    const double g = grid->back_Pic_Gap();
    // The expected slots are six per row above plus the nearest cell edge. At g + 130 in the
    // second row that is 6 + 1 = 7, and at g + 170 it is 6 + 2 = 8. Points past the last photo
    // stop at 13, the append position, and a point above and left of the grid gives 0.
    const struct {
        QPointF point;
        int64_t slot;
    } cases[] = {
        { { g + 30, g + 10 }, 0 },
        { { g + 70, g + 10 }, 1 },
        { { g + 130, g + 100 }, 7 },
        { { g + 170, g + 100 }, 8 },
        { { g + 550, g + 200 }, 13 },
        { { g + 350, g + 260 }, 13 },
        { { -50, -50 }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(grid->getSupposedInsertIndex(c.point), c.slot) << c.point.x() << "," << c.point.y();
    // The indexes of dragged cells must survive being packed and unpacked unchanged, including 0
    // and gaps between them.
    EXPECT_EQ(BackPicTableView::unarchivedIndexes(BackPicTableView::archivedIndexes({ 0, 4, 7 })),
        std::set<int64_t>({ 0, 4, 7 }));
}

TEST_F(SlideshowTab, DraggingReordersInsideTheScrollViewAndDeletesOutsideIt)
{
    std::vector<std::shared_ptr<BackPictureItem>> photos;
    for (const char* name : { "a", "b", "c", "d", "e" })
        photos.push_back(photoNamed(name));
    openWith(photos);
    BackPicTableView* grid = sheet->listTableView();
    const double g = grid->back_Pic_Gap();
    // The first photo onto the slot before the fourth lands at index 2.
    grid->doOwnDragEndedAt(grid->mapToGlobal(QPoint(int(g + 310), int(g + 40))), { 0 });
    EXPECT_EQ(paths(), std::vector<QString>({ "b", "c", "a", "d", "e" }));
    // The cell slides into its new slot.
    EXPECT_TRUE(testsupport::processEventsUntil([&] {
        // The move is animated, so the new position is waited for. The photos vector keeps its
        // starting order, which makes photos[0] "a" wherever the sheet has put it.
        return sheet->b_findImageDataViewWithData(photos[0])->geometry().topLeft() == QPoint(int(g + 200), int(g));
    }));

    // Out of the scroll view it is deleted; the selection moves on to the next photo.
    sheet->b_selectBackImageItem(photos[0]);
    QScrollArea* scroll = grid->enclosingScrollView();
    ASSERT_TRUE(scroll);
    // The index passed is the photo's current one, 2 after the first move, not its place in the
    // photos vector. "d" follows it there, hence photos[3] as the new selection.
    grid->doOwnDragEndedAt(scroll->mapToGlobal(QPoint(-40, -40)), { 2 });
    EXPECT_EQ(paths(), std::vector<QString>({ "b", "c", "d", "e" }));
    EXPECT_EQ(sheet->selectedImageItem(), photos[3]);
    EXPECT_FALSE(sheet->b_findImageDataViewWithData(photos[0]));
    EXPECT_EQ(sheet->multiSourceViewArray().size(), 4u);
}

TEST_F(SlideshowTab, ADraggedPhotoEndsWhereItsDragWasLetGo)
{
    // Stands in for the platform's drag loop: the drag passes over the global points, each event
    // going to the widget under the point that takes drops, and ends at the last one, dropped
    // when a widget took it. Afterwards the platform reports the pointer somewhere else.
    struct Drag {
        std::vector<QPoint> path;
        QPoint pointerAfter;
        QPixmap ignoredCursor;
    };
    // The runner below reads this by reference, and each case refills it before starting its drag.
    Drag run;
    QWidget* window = nullptr;
    BackPicTableView::setDragRunner([&](QDrag* drag) {
        // Asked for while the drag object is at hand, so the test can compare it after the drag
        // has ended.
        run.ignoredCursor = drag->dragCursor(Qt::IgnoreAction);
        auto targetAt = [&](const QPoint& global) -> QWidget* {
            const QPoint local = window->mapFromGlobal(global);
            if (!window->rect().contains(local))
                return nullptr;
            QWidget* under = window->childAt(local);
            // childAt gives the deepest widget, which often takes no drops itself, so the search
            // climbs through its parents. Reaching a window that takes none means there is no
            // target.
            for (; under && !under->acceptDrops(); under = under->parentWidget())
                if (under == window)
                    return nullptr;
            return under;
        };
        const Qt::DropActions actions = drag->supportedActions();
        QMimeData* mime = drag->mimeData();
        // A guarded pointer, because handling an event may delete the widget; it then reads as
        // null instead of dangling.
        QPointer<QWidget> target;
        for (const QPoint& global : run.path) {
            QWidget* under = targetAt(global);
            // The old target gets its leave before the new one gets its enter. A widget that
            // refuses the enter does not become the target, so it is asked again at the next point
            // of the path.
            if (under != target) {
                if (target) {
                    QDragLeaveEvent leave;
                    QApplication::sendEvent(target, &leave);
                }
                target = nullptr;
                if (under) {
                    QDragEnterEvent enter(under->mapFromGlobal(global), actions, mime, Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(under, &enter);
                    if (enter.isAccepted())
                        target = under;
                }
            }
            // A move follows even the enter at the same point, so the target sees the exact
            // position before a drop.
            if (target) {
                QDragMoveEvent move(target->mapFromGlobal(global), actions, mime, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(target, &move);
            }
        }
        Qt::DropAction done = Qt::IgnoreAction;
        // The target is the one left by the last point, so a path ending over no accepting widget
        // gets no drop and returns IgnoreAction.
        if (target) {
            QDropEvent drop(QPointF(target->mapFromGlobal(run.path.back())), actions, mime, Qt::LeftButton,
                Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            done = drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
        }
        // Moved before returning, so code that asked for the pointer position after the drag would
        // read this point and not where the drag ended.
        QCursor::setPos(run.pointerAfter);
        return done;
    });
    // The runner holds references to locals of this test. This object is declared after them and
    // so destroyed first, which removes the runner before they go, even when an assertion returns
    // early.
    struct RunnerReset {
        ~RunnerReset() { BackPicTableView::setDragRunner(nullptr); }
    } runnerReset;

    std::vector<std::shared_ptr<BackPictureItem>> photos;
    for (const char* name : { "a", "b", "c", "d", "e" })
        photos.push_back(photoNamed(name));
    BackPicTableView* grid = sheet->listTableView();
    QScrollArea* scroll = grid->enclosingScrollView();
    ASSERT_TRUE(scroll);
    enum Place { BeforeFourth, ScrollBar, BesideTheScrollView, OutsideTheSheet };
    // Positions are worked out at each call, after the case has opened the sheet, because they
    // depend on where its widgets are then.
    auto globalOf = [&](Place place) {
        const double g = grid->back_Pic_Gap();
        switch (place) {
        case BeforeFourth:
            return grid->mapToGlobal(QPoint(int(g + 310), int(g + 40)));
        case ScrollBar:
            // The scroll bar is inside the scroll view but off the grid's cells, where a photo let
            // go is kept and moved to the end.
            return scroll->verticalScrollBar()->mapToGlobal(scroll->verticalScrollBar()->rect().center());
        case BesideTheScrollView:
            return scroll->mapToGlobal(QPoint(-20, 40));
        case OutsideTheSheet:
            return scroll->window()->mapToGlobal(QPoint(-300, -300));
        }
        return QPoint();
    };
    struct Case {
        const char* name;
        Place end;
        Place pointerAfter;
        std::vector<QString> order;
    };
    // In each case the later pointer position would give a different result from the real end:
    // outside for the two that keep the photo, over the grid for the two that delete it. Only the
    // end of the drag can produce the expected order.
    const Case cases[] = {
        { "dropped before the fourth", BeforeFourth, BesideTheScrollView, { "b", "c", "a", "d", "e" } },
        { "dropped on the scroll bar", ScrollBar, OutsideTheSheet, { "b", "c", "d", "e", "a" } },
        { "let go beside the scroll view", BesideTheScrollView, BeforeFourth, { "b", "c", "d", "e" } },
        { "let go outside the sheet", OutsideTheSheet, BeforeFourth, { "b", "c", "d", "e" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Closing the sheet of the previous case lets openWith start again from a to e.
        if (sheet->window()->isVisible())
            sheet->cancelAction();
        openWith(photos);
        window = sheet->window();
        const double g = grid->back_Pic_Gap();
        // Guarded because two of the cases delete the photo and its cell.
        QPointer<MultiListImageItemView> cell = sheet->b_findImageDataViewWithData(photos[0]);
        ASSERT_TRUE(cell);
        const QRect before = cell->geometry();
        // The pointer leaves the first cell over the grid, then goes where the drag ends.
        const QPoint start = grid->mapToGlobal(QPoint(int(g + 50), int(g + 45)));
        run = { { start, grid->mapToGlobal(QPoint(int(g + 150), int(g + 45))), globalOf(c.end) },
            globalOf(c.pointerAfter), {} };

        // The press goes to the cell at its centre, in the cell's own coordinates. The move that
        // follows goes to the grid, 30 points to the right, with the left button still held, and
        // that starts the drag.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 45), QPointF(start), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(cell, &press);
        EXPECT_EQ(sheet->selectedImageItem(), photos[0]);
        const QPointF moved(g + 80, g + 45);
        QMouseEvent move(QEvent::MouseMove, moved, QPointF(grid->mapToGlobal(moved)), Qt::NoButton, Qt::LeftButton,
            Qt::NoModifier);
        QApplication::sendEvent(grid, &move);

        // Over no place that takes it the pointer shows the photo will go.
        EXPECT_FALSE(run.ignoredCursor.isNull());
        EXPECT_EQ(run.ignoredCursor.toImage(), BackPicTableView::disappearingItemCursor().toImage());
        EXPECT_EQ(paths(), c.order);
        EXPECT_EQ(grid->insertIndex(), -1);
        // An expected order of full length means the photo was moved; a shorter one means it was
        // deleted.
        if (c.order.size() == photos.size()) {
            // The cell leaves its old place and slides into its new slot.
            const int index = int(std::find(c.order.begin(), c.order.end(), "a") - c.order.begin());
            // The photo ends at index 2 or 4, so the slot starts at g + 200 or g + 400. Five
            // photos fit in one row, which keeps the top at g.
            const QRect slot(int(std::lround(g + index % 6 * 100)), int(std::lround(g)), 100, 90);
            ASSERT_TRUE(cell);
            // Checked before the event loop runs again: the slide starts from the old place and
            // does not jump.
            EXPECT_EQ(cell->geometry(), before);
            EXPECT_TRUE(testsupport::processEventsUntil([&] { return cell && cell->geometry() == slot; }));
        } else {
            EXPECT_FALSE(sheet->b_findImageDataViewWithData(photos[0]));
        }
    }
}

TEST_F(SlideshowTab, DeletingTheSelectedPhotoSelectsTheNextOrThePrevious)
{
    const auto a = photoNamed("a"), b = photoNamed("b"), c = photoNamed("c");
    openWith({ a, b, c });
    sheet->b_selectBackImageItem(b);
    // The Delete command is offered only while the slideshow is the chosen kind.
    auto* command = sheet->window()->findChild<QAction*>("deleteCommand");
    ASSERT_TRUE(command);
    sheet->setUseDynamicBack(false);
    EXPECT_FALSE(sheet->validateDelete());
    // Triggering the command directly must change nothing while the slideshow is not the chosen
    // kind, so all three photos stay.
    command->trigger();
    EXPECT_EQ(sheet->multiSourceArray().size(), 3u);
    sheet->setUseDynamicBack(true);
    EXPECT_TRUE(sheet->validateDelete());
    command->trigger();
    EXPECT_EQ(sheet->selectedImageItem(), c);
    EXPECT_EQ(sheet->multiSourceArray(), BackgroundPictureWindowController::PictureList({ a, c }));
    // The list is now a and c with c selected. Nothing follows c, so a is selected, and deleting
    // that leaves no selection and an empty list in the render data too.
    sheet->delete_();
    EXPECT_EQ(sheet->selectedImageItem(), a) << "the last one gives way to the one before";
    sheet->delete_();
    EXPECT_FALSE(sheet->selectedImageItem());
    EXPECT_TRUE(sheet->multiSourceArray().empty());
    EXPECT_TRUE(sheet->currentRenderData()->imageItemArray().empty());
}

TEST_F(SlideshowTab, ClickingACellSelectsItAndMarksItYellow)
{
    const auto a = photoNamed("a", Qt::darkGray), b = photoNamed("b", Qt::darkGray);
    openWith({ a, b });
    MultiListImageItemView* cell = sheet->b_findImageDataViewWithData(b);
    ASSERT_TRUE(cell);
    // The cell's 5-point margin takes nothing.
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(2, 45));
    EXPECT_EQ(sheet->selectedImageItem(), a);
    QTest::mouseClick(cell, Qt::LeftButton, Qt::NoModifier, QPoint(50, 45));
    EXPECT_EQ(sheet->selectedImageItem(), b);
    EXPECT_FALSE(b->draggedImage().isNull());
    // x = 3 at mid-height is in the left margin, clear of the dark grey photo. Yellow is tested as
    // strong red and green with little blue, which leaves room for small differences in shade.
    const QColor mark = cell->grab().toImage().pixelColor(3, 45);
    EXPECT_GT(mark.red(), 200);
    EXPECT_GT(mark.green(), 200);
    EXPECT_LT(mark.blue(), 80);
    // The preview shows the selected photo.
    EXPECT_TRUE(sheet->previewView()->isPreviewSelection());
}

TEST_F(SlideshowTab, DurationFieldsAreClamped)
{
    open();
    // The photo time is kept within 0.5 to 10 and the transition within 0 to 4. 4.5 is in range
    // and passes unchanged.
    const struct {
        bool photo;
        double typed;
        double kept;
    } cases[] = {
        { true, 12, 10 },
        { true, 0.2, 0.5 },
        { true, 4.5, 4.5 },
        { false, 5, 4 },
        { false, -1, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* field
            = sheet->window()->findChild<QDoubleSpinBox*>(c.photo ? "imageDurationField" : "transDurationField");
        ASSERT_TRUE(field);
        field->setValue(c.typed);
        // Setting the value from code does not emit editingFinished, so the test emits it to act
        // as the end of typing.
        emit field->editingFinished();
        const auto data = sheet->currentRenderData();
        EXPECT_DOUBLE_EQ(c.photo ? data->everyImageDuration() : data->everyRenderDuration(), c.kept);
        EXPECT_DOUBLE_EQ(field->value(), c.kept);
    }
    // A choice of the pop-up sets the value and hides the custom field.
    QComboBox* popUp = sheet->imageDurationPopBtn();
    popUp->setCurrentIndex(popUp->findText("5.0"));
    // Changing the index from code does not emit the pop-up's activated signal, which is for user
    // choices, so the action is called directly.
    sheet->imageDurationPopBtnAction();
    EXPECT_EQ(sheet->currentRenderData()->everyImageDuration(), 5.0);
    EXPECT_TRUE(sheet->customImageDurationView()->isHidden());
    popUp->setCurrentIndex(popUp->findText("Custom"));
    sheet->imageDurationPopBtnAction();
    EXPECT_FALSE(sheet->customImageDurationView()->isHidden());
}

TEST_F(SlideshowTab, ThePreviewClockRunsToTheSlideshowsLengthAndStops)
{
    pages[0]->menu_drawer()->setEveryImageDuration(3.0);
    pages[0]->menu_drawer()->setEveryRenderDuration(0.8);
    openWith({ photoNamed("a"), photoNamed("b"), photoNamed("c") });
    // Three photos of 3.0 s and two transitions between them of 0.8 s: 9.0 + 1.6 = 10.6. The time
    // string drops the fraction and shows 10.
    EXPECT_NEAR(sheet->totalPreviewTime(), 10.6, 1e-9);
    EXPECT_EQ(sheet->playerTimeString(), QString("00:00:00/00:00:10"));
    EXPECT_EQ(sheet->playButtonImage(), QString("Clip_Play"));
    sheet->playButtonAction();
    EXPECT_TRUE(sheet->isPlay());
    EXPECT_EQ(sheet->playButtonImage(), QString("Clip_Pause"));
    EXPECT_FALSE(sheet->previewView()->isPreviewSelection());
    int ticks = 0;
    // The ticks are made by hand, with no event loop running in between to add timer ticks. The
    // limit of 1000 ends the loop if playback fails to stop.
    while (sheet->isPlay() && ticks < 1000) {
        sheet->updateBackPreviewImage();
        ++ticks;
        if (ticks == 20) {
            // Twenty ticks of 0.05 s make 1.0 s.
            EXPECT_NEAR(sheet->previewView()->playTime_(), 1.0, 1e-9);
        }
    }
    // It stops on the first tick past 10.6 s (the clock adds 0.05 at a time) and returns to 0.
    int expected = 0;
    // The count repeats the clock's own additions, because 0.05 has no exact binary form and the
    // rounding decides whether the tick at 10.6 still counts. Dividing 10.6 by 0.05 could be one
    // off.
    for (double t = 0; t <= 10.6; t += 0.05)
        ++expected;
    EXPECT_EQ(ticks, expected);
    EXPECT_GE(ticks, 212);
    EXPECT_EQ(sheet->playerTime_(), 0);
    EXPECT_EQ(sheet->playButtonImage(), QString("Clip_Play"));

    // Without photos it stops on the first tick.
    sheet->cancelAction();
    // The photos are taken from the page while the sheet is closed, so reopening starts from an
    // empty list with a length of 0, which the first tick already passes.
    pages[0]->menu_drawer()->setImageItemArray({});
    open();
    EXPECT_EQ(sheet->totalPreviewTime(), 0);
    sheet->play();
    sheet->updateBackPreviewImage();
    EXPECT_FALSE(sheet->isPlay());
}

TEST_F(SlideshowTab, ThePreviewBoxDrawsTheSelectedPhotoOrJustItsGround)
{
    openWith({ photoNamed("a", Qt::red) });
    MultiBackPicturePreviewView* preview = sheet->previewView();
    sheet->b_selectBackImageItem(sheet->multiSourceArray().front());
    QImage shown = preview->grab().toImage();
    EXPECT_EQ(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(Qt::red));

    // No photo selected: the grey box and its two bottom lines only.
    sheet->cancelAction();
    sheet->b_selectBackImageItem(nullptr);
    // Confirms that nothing is selected before the separate box is drawn, since a photo would
    // cover the ground measured below.
    ASSERT_FALSE(sheet->selectedImageItem());
    MultiBackPicturePreviewView box;
    box.resize(40, 30);
    box.setIsPreviewSelection(true);
    shown = box.grab().toImage();
    EXPECT_EQ(shown.pixel(20, 10), qRgb(26, 26, 26));
    // Row 29 is the lowest of the 30 and row 28 the one above. Their red values round to 8 and 31,
    // both distinct from the ground's 26.
    EXPECT_EQ(qRed(shown.pixel(20, 29)), qRound(0.03 * 255));
    EXPECT_EQ(qRed(shown.pixel(20, 28)), qRound(0.12 * 255));
}
