// The photo-ordering sheet on a real segment: the grid's geometry, choosing by click, Control-
// click and band, moving the chosen photos by a drag onto the grid, deleting them, the zoom and
// the sheet's modal opening and closing. The sheet runs modally; each test acts from inside the
// modal loop and closes the sheet itself.
#include "SlideshowItemFixtures.h"

#include "KZ/Control/KZSortWCtrl.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/UI/KZSortBackView.h"
#include "KZ/UI/KZSortThumbView.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using slideshowfixtures::stillSegment;

QColor colourOf(int index)
{
    return QColor::fromHsv((index * 47) % 360, 200, 230);
}

// A 4:3 picture of its own colour for every photo of the segment.
KZSortWCtrl::Thumbnails thumbnailsOf(const KZSlideshowItem& segment)
{
    KZSortWCtrl::Thumbnails table;
    int index = 0;
    for (const QString& hashID : segment.resourceHashIDs()) {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colourOf(index++));
        table.insert(hashID, picture);
    }
    return table;
}

void sendMouse(QWidget* widget, QEvent::Type type, const QPointF& position, Qt::KeyboardModifiers modifiers = {})
{
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, position, widget->mapToGlobal(position), Qt::LeftButton, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

void click(QWidget* widget, const QPointF& position, Qt::KeyboardModifiers modifiers = {})
{
    sendMouse(widget, QEvent::MouseButtonPress, position, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, position, modifiers);
}

QPointF centreOf(const KZSortThumbView* cell)
{
    return cell->hitTestFrame().center();
}

class SortSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host.resize(900, 700);
        m_host.show();
        m_sheet.setWndSheetedWindow(&m_host);
        m_sheet.window()->resize(700, 500);
    }

    // Opens the sheet for the segment and runs the body inside its modal loop; the sheet is
    // closed with Done afterwards when the body left it open.
    void whileSorting(const std::shared_ptr<KZSlideshowItem>& segment, const std::function<void()>& body,
        const KZSortWCtrl::Thumbnails* thumbnails = nullptr)
    {
        bool ran = false;
        QTimer::singleShot(0, m_sheet.window(), [&] {
            body();
            ran = true;
            if (m_sheet.isSorting())
                m_sheet.btnDone()->click();
        });
        // Never leave a test hanging in the modal loop.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] { m_sheet.done(); });
        guard.start(30000);
        m_sheet.startSorting(segment, thumbnails ? *thumbnails : thumbnailsOf(*segment));
        EXPECT_TRUE(ran);
        EXPECT_FALSE(m_sheet.isSorting());
    }

    QStringList order(const std::shared_ptr<KZSlideshowItem>& segment, const QStringList& original)
    {
        QStringList positions;
        for (const QString& hashID : segment->resourceHashIDs())
            positions << QString::number(original.indexOf(hashID));
        return positions;
    }

    QStringList cellIDs() const
    {
        QStringList ids;
        for (const KZSortThumbView* cell : m_sheet.aryThumbViews())
            ids << cell->strID();
        return ids;
    }

    QWidget m_host;
    KZSortWCtrl m_sheet;
};

} // namespace

TEST(SortGrid, ColumnsFollowTheZoomAndNeverDropBelowOne)
{
    struct Case {
        float width;
        float ratio;
        int64_t columns;
    };
    for (const Case& c : { Case { 1000, 1.0f, 7 }, Case { 1000, 2.0f, 3 }, Case { 130, 1.0f, 1 }, Case { 129, 1.0f, 1 },
             Case { 100, 1.0f, 1 }, Case { 0, 1.0f, 1 }, Case { 255, 1.0f, 2 }, Case { 1000, 0.5f, 15 } }) {
        SCOPED_TRACE(testing::Message() << c.width << " at " << c.ratio);
        EXPECT_EQ(KZSortBackView::columnsOf(c.width, c.ratio), c.columns);
    }
}

TEST(SortGrid, ACellIsMadeOnlyForAPictureAndFitsItInsideItsMargin)
{
    EXPECT_EQ(KZSortThumbView::thumbViewOf(QStringLiteral("1"), QImage()), nullptr);
    struct Case {
        QSize picture;
        QRectF frame;
    };
    // A 120 x 90 cell leaves 110 x 80 inside its 5-point margin.
    for (const Case& c :
        { Case { { 400, 100 }, QRectF(5, 31.25, 110, 27.5) }, Case { { 100, 400 }, QRectF(50, 5, 20, 80) },
            Case { { 160, 120 }, QRectF(6.666666, 5, 106.666666, 80) } }) {
        QImage picture(c.picture, QImage::Format_RGB32);
        picture.fill(Qt::red);
        std::unique_ptr<KZSortThumbView> cell(KZSortThumbView::thumbViewOf(QStringLiteral("1"), picture));
        ASSERT_TRUE(cell);
        cell->resize(120, 90);
        const QRectF frame = cell->hitTestFrame();
        EXPECT_NEAR(frame.x(), c.frame.x(), 1e-3);
        EXPECT_NEAR(frame.y(), c.frame.y(), 1e-3);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1e-3);
        EXPECT_NEAR(frame.height(), c.frame.height(), 1e-3);
    }
    EXPECT_EQ(KZSortThumbView::sourceOperationMask(true), Qt::MoveAction);
    EXPECT_EQ(KZSortThumbView::sourceOperationMask(false), Qt::IgnoreAction);
}

TEST_F(SortSheet, OpensOnTheSegmentLaysTheCellsOutInOrderAndClosesWithDone)
{
    const auto segment = stillSegment(9);
    whileSorting(segment, [&] {
        ASSERT_TRUE(m_sheet.window()->isVisible());
        EXPECT_TRUE(m_sheet.window()->isModal());
        EXPECT_EQ(m_sheet.window()->parentWidget(), &m_host);
        EXPECT_EQ(m_sheet.oItem(), segment);
        EXPECT_FALSE(m_sheet.dicModel().has_value());
        EXPECT_EQ(cellIDs(), segment->resourceHashIDs());
        const int width = m_sheet.slvBackView()->viewport()->width();
        const int64_t columns = KZSortBackView::columnsOf(float(width), 1.0f);
        ASSERT_GE(columns, 2);
        EXPECT_EQ(m_sheet.vBackView()->width(), width);
        for (int i = 0; i < 9; ++i) {
            SCOPED_TRACE(i);
            const QRect frame = m_sheet.aryThumbViews()[i]->geometry();
            EXPECT_EQ(frame.size(), QSize(120, 90));
            EXPECT_EQ(frame.x(), 5 + 125 * int(i % columns));
            EXPECT_EQ(frame.y(), 5 + 95 * int(i / columns));
        }
    });
    EXPECT_EQ(m_sheet.oItem(), nullptr);
    EXPECT_TRUE(m_sheet.vBackView()->cells().isEmpty());
    EXPECT_TRUE(m_sheet.aryThumbViews().isEmpty());
    EXPECT_EQ(segment->resourceHashIDs().size(), 9);
}

// However the sheet is finished, even after something else hid it, the controller lets go of
// the segment, as the slideshow editor's own window does.
TEST_F(SortSheet, FinishingASheetHiddenFromOutsideStillLetsGoOfTheSegment)
{
    const auto segment = stillSegment(3);
    whileSorting(segment, [&] { m_sheet.window()->hide(); });
    ASSERT_EQ(m_sheet.oItem(), segment);
    m_sheet.window()->reject();
    EXPECT_EQ(m_sheet.oItem(), nullptr);
    EXPECT_TRUE(m_sheet.vBackView()->cells().isEmpty());
    EXPECT_EQ(segment->resourceHashIDs().size(), 3);
}

TEST_F(SortSheet, AGridOfManyRowsScrollsAndEscapeAlsoEndsTheSheet)
{
    const auto segment = stillSegment(40);
    whileSorting(segment, [&] {
        const int width = m_sheet.slvBackView()->viewport()->width();
        const int64_t columns = KZSortBackView::columnsOf(float(width), 1.0f);
        const int64_t rows = (40 + columns - 1) / columns;
        EXPECT_EQ(m_sheet.vBackView()->height(), 95 * rows + 5);
        EXPECT_GT(m_sheet.vBackView()->height(), m_sheet.slvBackView()->viewport()->height());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(m_sheet.window(), &escape);
        EXPECT_FALSE(m_sheet.isSorting());
    });
    EXPECT_EQ(m_sheet.oItem(), nullptr);
    EXPECT_TRUE(m_sheet.vBackView()->cells().isEmpty());
}

TEST_F(SortSheet, ClicksChooseOneCellControlClicksToggleAndTheMarginDoesNothing)
{
    const auto segment = stillSegment(5);
    whileSorting(segment, [&] {
        const auto cells = m_sheet.aryThumbViews();
        auto chosen = [&] { return m_sheet.p_chosenIDs(); };
        const QStringList ids = segment->resourceHashIDs();

        click(cells[1], centreOf(cells[1]));
        EXPECT_EQ(chosen(), QStringList { ids[1] });
        click(cells[3], centreOf(cells[3]), Qt::ControlModifier);
        EXPECT_EQ(chosen(), (QStringList { ids[1], ids[3] }));
        // A plain click on a chosen cell keeps the group, so that it can be dragged.
        click(cells[3], centreOf(cells[3]));
        EXPECT_EQ(chosen(), (QStringList { ids[1], ids[3] }));
        click(cells[1], centreOf(cells[1]), Qt::ControlModifier);
        EXPECT_EQ(chosen(), QStringList { ids[3] });
        // The margin around the picture is neither the cell nor the grid.
        click(cells[0], QPointF(2, 2));
        EXPECT_EQ(chosen(), QStringList { ids[3] });
        click(cells[0], centreOf(cells[0]));
        EXPECT_EQ(chosen(), QStringList { ids[0] });
        // A press on the grid outside the cells clears the choice, unless Control is held.
        click(cells[0], centreOf(cells[0]));
        click(m_sheet.vBackView(), QPointF(m_sheet.vBackView()->width() - 3, m_sheet.vBackView()->height() - 3),
            Qt::ControlModifier);
        EXPECT_EQ(chosen(), QStringList { ids[0] });
        click(m_sheet.vBackView(), QPointF(m_sheet.vBackView()->width() - 3, m_sheet.vBackView()->height() - 3));
        EXPECT_TRUE(chosen().isEmpty());
    });
}

TEST_F(SortSheet, TheBandChoosesWhatItTouchesAndWithControlOnlyAdds)
{
    const auto segment = stillSegment(5);
    whileSorting(segment, [&] {
        KZSortBackView* grid = m_sheet.vBackView();
        const auto cells = m_sheet.aryThumbViews();
        const QStringList ids = segment->resourceHashIDs();
        // Rows start at y = 5; the gap row below the first row is empty grid.
        const QPointF start(1, 97);
        sendMouse(grid, QEvent::MouseButtonPress, start);
        EXPECT_EQ(m_sheet.pntDrag(), start);
        sendMouse(grid, QEvent::MouseMove, QPointF(centreOf(cells[1]).x() + cells[1]->x(), 40));
        EXPECT_EQ(m_sheet.p_chosenIDs(), (QStringList { ids[0], ids[1] }));
        EXPECT_FALSE(grid->rctDrag().isNull());
        const QImage banded = grid->grab().toImage();
        // The band's left edge runs through the margin left of cell 0.
        EXPECT_EQ(banded.pixelColor(1, 60).rgb(), QColor(Qt::yellow).rgb());
        // Shrinking the band gives cells back.
        sendMouse(grid, QEvent::MouseMove, QPointF(40, 40));
        EXPECT_EQ(m_sheet.p_chosenIDs(), QStringList { ids[0] });
        sendMouse(grid, QEvent::MouseButtonRelease, QPointF(40, 40));
        EXPECT_TRUE(grid->rctDrag().isNull());

        // With Control a band over cell 2 adds it and, shrinking away, removes nothing.
        const QPointF cell2 = centreOf(cells[2]) + cells[2]->pos();
        sendMouse(grid, QEvent::MouseButtonPress, QPointF(cell2.x(), 97), Qt::ControlModifier);
        EXPECT_EQ(m_sheet.p_chosenIDs(), QStringList { ids[0] });
        sendMouse(grid, QEvent::MouseMove, cell2 + QPointF(10, 0), Qt::ControlModifier);
        EXPECT_EQ(m_sheet.p_chosenIDs(), (QStringList { ids[0], ids[2] }));
        sendMouse(grid, QEvent::MouseMove, QPointF(cell2.x() + 10, 96), Qt::ControlModifier);
        EXPECT_EQ(m_sheet.p_chosenIDs(), (QStringList { ids[0], ids[2] }));
        sendMouse(grid, QEvent::MouseButtonRelease, QPointF(cell2.x() + 10, 96), Qt::ControlModifier);
    });
}

TEST_F(SortSheet, DroppingMovesTheChosenPhotosBeforeTheCellAtTheDropIndex)
{
    struct Case {
        QList<int> chosen;
        int64_t dropIndex;
        QStringList order;
    };
    const QList<Case> cases {
        { { 1, 3 }, 3, { "0", "2", "1", "3", "4" } },
        { { 1, 3 }, 0, { "1", "3", "0", "2", "4" } },
        { { 1, 3 }, 5, { "0", "2", "4", "1", "3" } },
        { { 1, 2 }, 2, { "0", "1", "2", "3", "4" } },
        { { 1, 2 }, 1, { "0", "1", "2", "3", "4" } },
        { { 4 }, 0, { "4", "0", "1", "2", "3" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "drop index " << c.dropIndex);
        const auto segment = stillSegment(5);
        const QStringList original = segment->resourceHashIDs();
        whileSorting(segment, [&] {
            for (int index : c.chosen)
                m_sheet.aryThumbViews()[index]->setBIsChoosen(true);
            m_sheet.vBackView()->p_mouseDropAt(c.dropIndex);
            EXPECT_EQ(order(segment, original), c.order);
            // The cells follow the photos and keep their marks.
            EXPECT_EQ(cellIDs(), segment->resourceHashIDs());
            for (const KZSortThumbView* cell : m_sheet.aryThumbViews())
                EXPECT_EQ(cell->bIsChoosen(), c.chosen.contains(int(original.indexOf(cell->strID()))));
            EXPECT_EQ(m_sheet.aryThumbViews()[0]->geometry().topLeft(), QPoint(5, 5));
        });
    }
}

TEST_F(SortSheet, TheDropLocationGivesTheGapAndRowOfTheInsertionBar)
{
    const auto segment = stillSegment(5);
    whileSorting(segment, [&] {
        KZSortBackView* grid = m_sheet.vBackView();
        // Three columns: 5 cells make a full first row and two cells in the second.
        grid->resize(3 * 125 + 5 + 20, 400);
        const QStringList types { SortBackInsidePboardType };
        struct Case {
            QPointF location;
            int64_t gapX;
            int64_t row;
            int64_t index;
        };
        const QList<Case> cases {
            { { 5 + 125 + 70, 50 }, 2, 1, 2 }, // over the right half of cell 1
            { { 5 + 125 + 50, 50 }, 1, 1, 1 }, // its left half
            { { 5 + 125 + 70, 0 }, 2, 1, 2 }, // the very top counts as row 1
            { { 5 + 125 + 30, 150 }, 1, 2, 4 }, // second row, right half of cell 3
            { { 380, 150 }, 2, 2, 5 }, // past the last cell of the short last row
            { { 380, 390 }, 2, 2, 5 }, // below the last row
            { { 0, 50 }, 0, 1, 0 }, // before the first cell
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.location.x() << ", " << c.location.y());
            EXPECT_TRUE(grid->draggingUpdated(types, c.location));
            EXPECT_EQ(grid->iDropMode(), 3);
            EXPECT_EQ(grid->iDropIndexX(), c.gapX);
            EXPECT_EQ(grid->iDropIndexY(), c.row);
            int64_t dropped = -1;
            grid->setUpMouseDown({}, {}, {}, [&](KZSortBackView*, int64_t index) { dropped = index; });
            EXPECT_TRUE(grid->performDragOperation(types));
            EXPECT_EQ(dropped, c.index);
        }
        // The bar stands in the gap before the target, green, over the row and half the gaps.
        grid->draggingUpdated(types, QPointF(5 + 125 + 70, 150));
        const QImage picture = grid->grab().toImage();
        // The cells stay laid out for the sheet's own width; row 2 of this narrower grid is empty.
        EXPECT_EQ(picture.pixelColor(253, 150).rgb(), QColor(Qt::green).rgb());
        EXPECT_EQ(picture.pixelColor(253, 98).rgb(), QColor(Qt::green).rgb());
        EXPECT_EQ(picture.pixelColor(253, 191).rgb(), QColor(Qt::green).rgb());
        EXPECT_NE(picture.pixelColor(253, 96).rgb(), QColor(Qt::green).rgb());
        EXPECT_NE(picture.pixelColor(253, 195).rgb(), QColor(Qt::green).rgb());
        EXPECT_NE(picture.pixelColor(249, 150).rgb(), QColor(Qt::green).rgb());
        grid->draggingExited();
        EXPECT_EQ(grid->iDropIndexX(), -1);
        EXPECT_EQ(grid->iDropIndexY(), -1);

        // Another kind of drag shows no bar and cannot be dropped.
        int calls = 0;
        grid->setUpMouseDown({}, {}, {}, [&](KZSortBackView*, int64_t) { ++calls; });
        EXPECT_FALSE(grid->draggingUpdated({ QStringLiteral("text/uri-list") }, QPointF(50, 50)));
        EXPECT_EQ(grid->iDropIndexY(), -1);
        EXPECT_FALSE(grid->performDragOperation({ QStringLiteral("text/uri-list") }));
        EXPECT_EQ(calls, 0);
    });
}

TEST_F(SortSheet, DraggingAChosenCellOntoTheGridMovesTheChosenPhotos)
{
    const auto segment = stillSegment(5);
    const QStringList original = segment->resourceHashIDs();
    whileSorting(segment, [&] {
        const auto cells = m_sheet.aryThumbViews();
        click(cells[1], centreOf(cells[1]));
        click(cells[3], centreOf(cells[3]), Qt::ControlModifier);
        // Drag cell 3 by its picture and let go over the left half of cell 0.
        KZSortThumbView* source = cells[3];
        const QPointF press = centreOf(source);
        sendMouse(source, QEvent::MouseButtonPress, press);
        const QPointF overCell0 = QPointF(cells[0]->pos() - source->pos()) + QPointF(30, 40);
        sendMouse(source, QEvent::MouseMove, press + QPointF(-10, 0));
        ASSERT_TRUE(source->draggingSession());
        EXPECT_EQ(source->draggingSession()->items().size(), 2u);
        EXPECT_EQ(source->draggingSession()->types(), QStringList { SortBackInsidePboardType });
        sendMouse(source, QEvent::MouseMove, overCell0);
        EXPECT_EQ(m_sheet.vBackView()->iDropIndexX(), 0);
        EXPECT_EQ(m_sheet.vBackView()->iDropIndexY(), 1);
        sendMouse(source, QEvent::MouseButtonRelease, overCell0);
        EXPECT_EQ(order(segment, original), (QStringList { "1", "3", "0", "2", "4" }));
        EXPECT_EQ(cellIDs(), segment->resourceHashIDs());
        EXPECT_EQ(m_sheet.vBackView()->iDropIndexX(), -1);
        EXPECT_FALSE(source->draggingSession());

        // Let go outside the grid's visible part: nothing moves, the bar is gone.
        KZSortThumbView* first = m_sheet.aryThumbViews()[0];
        sendMouse(first, QEvent::MouseButtonPress, centreOf(first));
        sendMouse(first, QEvent::MouseMove, centreOf(first) + QPointF(130, 0));
        EXPECT_GE(m_sheet.vBackView()->iDropIndexY(), 1);
        const QPointF outside(centreOf(first).x(), -200);
        sendMouse(first, QEvent::MouseMove, outside);
        EXPECT_EQ(m_sheet.vBackView()->iDropIndexY(), -1);
        sendMouse(first, QEvent::MouseButtonRelease, outside);
        EXPECT_EQ(order(segment, original), (QStringList { "1", "3", "0", "2", "4" }));

        // A cell that is not chosen does not start a drag.
        KZSortThumbView* plain = m_sheet.aryThumbViews()[4];
        ASSERT_FALSE(plain->bIsChoosen());
        sendMouse(plain, QEvent::MouseMove, centreOf(plain) + QPointF(40, 0));
        EXPECT_FALSE(plain->draggingSession());
    });
}

TEST_F(SortSheet, DeleteTakesTheChosenPhotosOutOfTheSegment)
{
    const auto segment = stillSegment(5);
    const QStringList original = segment->resourceHashIDs();
    whileSorting(segment, [&] {
        QKeyEvent nothingChosen(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(m_sheet.window(), &nothingChosen);
        EXPECT_EQ(segment->resourceHashIDs(), original);

        m_sheet.aryThumbViews()[0]->setBIsChoosen(true);
        m_sheet.aryThumbViews()[2]->setBIsChoosen(true);
        QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(m_sheet.window(), &del);
        EXPECT_EQ(order(segment, original), (QStringList { "1", "3", "4" }));
        EXPECT_EQ(cellIDs(), segment->resourceHashIDs());
        EXPECT_EQ(m_sheet.vBackView()->cells().size(), 3);
        EXPECT_EQ(m_sheet.aryThumbViews()[0]->geometry().topLeft(), QPoint(5, 5));

        // Every photo can go; the segment is then empty and the sheet stays open.
        for (KZSortThumbView* cell : m_sheet.aryThumbViews())
            cell->setBIsChoosen(true);
        QApplication::sendEvent(m_sheet.window(), &del);
        EXPECT_TRUE(segment->resourceHashIDs().isEmpty());
        EXPECT_TRUE(m_sheet.vBackView()->cells().isEmpty());
        EXPECT_TRUE(m_sheet.isSorting());
    });
}

TEST_F(SortSheet, TheZoomScalesTheGridAndEachOpeningStartsAtOne)
{
    const auto segment = stillSegment(6);
    whileSorting(segment, [&] {
        m_sheet.sldRatio()->setValue(200);
        EXPECT_FLOAT_EQ(m_sheet.vBackView()->dRatio(), 2.0f);
        const int width = m_sheet.slvBackView()->viewport()->width();
        const int64_t columns = KZSortBackView::columnsOf(float(width), 2.0f);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const QRect frame = m_sheet.aryThumbViews()[i]->geometry();
            EXPECT_EQ(frame.size(), QSize(240, 180));
            EXPECT_EQ(frame.x(), 10 + 250 * int(i % columns));
            EXPECT_EQ(frame.y(), 10 + 190 * int(i / columns));
        }
        m_sheet.aryThumbViews()[0]->setBIsChoosen(true);
    });
    whileSorting(segment, [&] {
        EXPECT_FLOAT_EQ(m_sheet.vBackView()->dRatio(), 1.0f);
        EXPECT_EQ(m_sheet.sldRatio()->value(), 100);
        EXPECT_EQ(m_sheet.aryThumbViews()[0]->size(), QSize(120, 90));
        // New cells each opening: nothing is chosen.
        EXPECT_TRUE(m_sheet.p_chosenIDs().isEmpty());
    });
}

TEST_F(SortSheet, APhotoWithoutAThumbnailStillGetsItsCellInPlace)
{
    const auto segment = stillSegment(4);
    KZSortWCtrl::Thumbnails thumbnails = thumbnailsOf(*segment);
    const QString missing = segment->resourceHashIDs()[2];
    thumbnails.remove(missing);
    thumbnails.insert(QStringLiteral("999"), QImage(10, 10, QImage::Format_RGB32)); // not in the segment
    whileSorting(
        segment,
        [&] {
            EXPECT_EQ(cellIDs(), segment->resourceHashIDs());
            EXPECT_EQ(m_sheet.vBackView()->cells().size(), 4);
            EXPECT_EQ(m_sheet.aryThumbViews()[2]->imgThumb(), KZSortWCtrl::p_placeholderThumb());
            // The drop indexes still name the right photos.
            m_sheet.aryThumbViews()[0]->setBIsChoosen(true);
            m_sheet.vBackView()->p_mouseDropAt(3);
            EXPECT_EQ(segment->resourceHashIDs()[1], missing);
        },
        &thumbnails);
}

TEST_F(SortSheet, AChosenCellIsFramedInYellow)
{
    const auto segment = stillSegment(2);
    whileSorting(segment, [&] {
        KZSortThumbView* cell = m_sheet.aryThumbViews()[0];
        const QRectF picture = cell->hitTestFrame();
        const QPoint edge(int(picture.center().x()), int(picture.top()));
        const QPoint inside = picture.center().toPoint();
        EXPECT_NE(cell->grab().toImage().pixelColor(edge).rgb(), QColor(Qt::yellow).rgb());
        cell->setBIsChoosen(true);
        const QImage framed = cell->grab().toImage();
        EXPECT_EQ(framed.pixelColor(edge).rgb(), QColor(Qt::yellow).rgb());
        EXPECT_EQ(framed.pixelColor(inside).rgb(), colourOf(0).rgb());
    });
}
