// The style chooser and its preview grid on the shipped style library and a real segment: the
// grid's layout, choosing by name and by click, the hover preview's clock, the durations typed
// or slid, the decoration controls and the dirty flags Done sets. The sheet runs modally; each
// test acts from inside the modal loop.
#include "SlideshowItemFixtures.h"

#include "KZ/Common/KZMachTime.h"
#include "KZ/Control/KZQuartzPreviewVCtrl.h"
#include "KZ/Control/KZQuartzsPreviewWCtrl.h"
#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/UI/KZQuartzPreviewView.h"
#include "KZ/UI/MouseFirstResponderView.h"

#include "Core/Application.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

QString library(const QString& name)
{
    return QDir(pf::Application::resourcesPath()).filePath(name);
}

// Shows the grid with a viewport of exactly that size.
void showGrid(KZQuartzPreviewVCtrl& grid, int width, int height)
{
    // The viewport is smaller than the scroll area by the frame and any scroll bar showing, so the
    // area is shown at a rough size first and the difference measured. If 500 x 400 leaves a
    // viewport of 496 x 396, the extra is 4 each way, and a 400 x 300 viewport needs an area of
    // 404 x 304.
    QScrollArea* area = grid.view();
    area->show();
    area->resize(width + 100, height + 100);
    const QSize extra = area->size() - area->viewport()->size();
    area->resize(width + extra.width(), height + extra.height());
    // A fatal assertion leaves this helper only; the calling test goes on after it.
    ASSERT_EQ(area->viewport()->size(), QSize(width, height));
}

// Delivers the press straight to the widget, in its own coordinates, and returns once it has been
// handled. No release follows, so what the tests see is the effect of the press alone.
void press(QWidget* widget, const QPointF& at)
{
    QMouseEvent event(
        QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Fills the slideshow and transition pools from the application's resources before each test.
// Segments are built from both: the style comes from the first pool, the transition is the first
// one of the second.
class StyleLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
        m_styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
        ASSERT_TRUE(m_styles);
        // The tests index the names up to 2, so a smaller library has to stop them here.
        ASSERT_GE(m_styles->quartzNames().size(), 3);
    }

    // A segment of n photos in the library style of that name.
    std::shared_ptr<KZSlideshowItem> segmentIn(const QString& style, int n)
    {
        const auto transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
        auto segment = KZSlideshowItem::slideshowItemOf(QStringLiteral("1234567"), m_styles->infoDicOf(style),
            transitions->infoDicOf(transitions->quartzNames().value(0)));
        EXPECT_TRUE(segment);
        QStringList hashes;
        // The hashes count up from 201, so no two photos of a segment share one: n = 4 gives 201
        // to 204.
        for (int i = 0; i < n; ++i)
            hashes << QString::number(201 + i);
        segment->add(slideshowfixtures::photos(hashes));
        // Start clean, so that what the sheet marks can be seen.
        segment->oRenderEdit()->setBIsDirty(false);
        // Both flags are cleared after the photos are added, so a mark left by building the
        // segment cannot pass for one made by the sheet.
        segment->oBackEdit()->setBIsDirty(false);
        return segment;
    }

    // The animation duration a click on that style is expected to give the segment, read from the
    // style's own entry instead of being written into the tests.
    float durationTOf(const QString& style) const
    {
        return KZSlideshowInfo::slideshowInfoOf(m_styles->infoDicOf(style))->dDuration_T();
    }

    // As a member it is constructed before SetUp fills the pools and outlives TearDown. It stands
    // before m_styles, so the pool held there is let go first.
    KZQuartzPool::ScopedPoolsForTesting m_pools;
    std::shared_ptr<KZQuartzPool> m_styles;
};

// Adds a host window and a sheet attached to it. Tests do their work in the body passed to
// whileEditting, because starting an edit does not return until the sheet has ended.
class StyleChooser : public StyleLibrary {
protected:
    void SetUp() override
    {
        // The base fills the pools first, so that the styles are in place when the sheet is made.
        StyleLibrary::SetUp();
        m_host.resize(900, 700);
        m_host.show();
        m_sheet = std::make_unique<KZQuartzsPreviewWCtrl>();
        m_sheet->setWndSheetedWindow(&m_host);
        m_sheet->window();
    }
    // The sheet goes while its host window and the pools still exist.
    void TearDown() override { m_sheet.reset(); }

    // Runs the body inside the sheet's modal loop and then presses Done. Everything after the call
    // sees the segment as the sheet left it. An ASSERT that fails in the body returns from the
    // body only, so Done is still pressed and the loop ends.
    void whileEditting(const std::shared_ptr<KZSlideshowItem>& segment, const std::function<void()>& body)
    {
        bool ran = false;
        // Queued before the sheet starts, since startEditting blocks; the modal loop is what
        // delivers it. Capturing by reference works because this frame stays alive until that loop
        // has ended.
        QTimer::singleShot(0, m_sheet->window(), [&] {
            body();
            ran = true;
            // The body may have closed the sheet itself, and then there is nothing left for Done
            // to end.
            if (m_sheet->isEditting())
                m_sheet->btnDone()->click();
        });
        // Ends the sheet after 30 seconds if nothing else does, so a stuck modal loop becomes a
        // failed test instead of a hang. Being local, the timer dies with this call and cannot
        // reach into a later edit.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [this] { m_sheet->done(); });
        guard.start(30000);
        m_sheet->startEditting(segment);
        // Fails when the sheet returned without its loop having run the body, which would
        // otherwise let a test pass with none of its checks made.
        EXPECT_TRUE(ran);
        EXPECT_FALSE(m_sheet->isEditting());
    }

    // Types the text into the field as the user would: focus, text, Return.
    void type(QLineEdit* field, const QString& text)
    {
        // The begin call has to come before the text changes: the sheet remembers the text it
        // finds then and puts it back if the entry is refused. Both notifications are called
        // directly, so this route does not depend on keyboard focus.
        m_sheet->controlTextDidBeginEditing(field);
        field->setText(text);
        m_sheet->controlTextDidEndEditing(field);
    }

    // Finds a cell of the sheet's grid by its title, or gives null when no cell bears it; the
    // tests assert the result before pressing it.
    KZQuartzPreviewView* cellNamed(const QString& name) const
    {
        for (KZQuartzPreviewView* cell : m_sheet->vCtrlSlid()->aryPreviewViews()) {
            if (cell->strTitle() == name)
                return cell;
        }
        return nullptr;
    }

    QWidget m_host;
    std::unique_ptr<KZQuartzsPreviewWCtrl> m_sheet;
};

} // namespace

TEST(StylePreviewCell, PicturesAndTitleShareTheCellAndTheChosenCellIsHighlighted)
{
    QImage thumb(120, 90, QImage::Format_RGB32);
    thumb.fill(QColor(20, 90, 200));
    // The cell has no parent here, so the test owns it.
    std::unique_ptr<KZQuartzPreviewView> cell(
        KZQuartzPreviewView::quartzPreviewViewOf(QRectF(0, 0, 130, 115), QStringLiteral("Grid"), thumb));
    // The two areas meet without a gap: the picture ends at 5 + 87.5 = 92.5, where the title
    // starts, and 92.5 + 22.5 = 115 is the bottom of the cell.
    EXPECT_EQ(cell->rctImage(), QRectF(5, 5, 120, 87.5));
    EXPECT_EQ(cell->rctTitle(), QRectF(0, 92.5, 130, 22.5));
    EXPECT_TRUE(cell->bCanPreview());
    EXPECT_TRUE(cell->bCanChoose());

    // The pixel at (60, 50) lies well inside the picture area, and the thumbnail is one flat
    // colour, so scaling to the area cannot change what is read there.
    QImage plain = cell->grab().toImage();
    EXPECT_EQ(plain.pixelColor(60, 50).rgb(), thumb.pixelColor(0, 0).rgb());
    // A live frame replaces the thumbnail; a null one brings the thumbnail back.
    QImage frame(120, 90, QImage::Format_RGB32);
    frame.fill(Qt::red);
    cell->update(frame);
    EXPECT_EQ(cell->grab().toImage().pixelColor(60, 50).rgb(), QColor(Qt::red).rgb());
    cell->update(QImage());
    EXPECT_EQ(cell->grab().toImage().pixelColor(60, 50).rgb(), thumb.pixelColor(0, 0).rgb());

    // Row 1 is in the margin above the picture, which starts at 5, so this pixel tells of the
    // highlight and not of the picture. Reading it before the choice shows that the yellow comes
    // from being chosen.
    EXPECT_NE(plain.pixelColor(65, 1).rgb(), QColor(Qt::yellow).rgb());
    cell->setBIsChosen(true);
    EXPECT_EQ(cell->grab().toImage().pixelColor(65, 1).rgb(), QColor(Qt::yellow).rgb());
}

TEST_F(StyleLibrary, TheGridHoldsEveryStyleInPoolOrderLaidOutInRowsFromTheTop)
{
    auto grid = KZQuartzPreviewVCtrl::quartzPreviewVCtrlOf(KZQuartzPool::kTypeSlideshow);
    // Three cells of 130 and a margin of 5 on either side make 400, the narrowest width that holds
    // three columns.
    showGrid(*grid, 3 * 130 + 2 * 5, 300);
    const QStringList names = m_styles->quartzNames();
    ASSERT_EQ(grid->aryPreviewViews().size(), names.size());
    const int n = int(names.size());
    // Rounds up to whole rows: 7 styles give (7 + 2) / 3 = 3 rows, 6 give 8 / 3 = 2.
    const int rows = (n + 2) / 3;
    // Each row takes 120, a cell of 115 and a gap of 5, with 5 more at the top. Three rows need
    // 365; a single row would need 125, and there the visible height of 300 wins.
    EXPECT_EQ(grid->vContentView()->size(), QSize(400, std::max(300, 120 * rows + 5)));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const KZQuartzPreviewView* cell = grid->aryPreviewViews()[i];
        EXPECT_EQ(cell->strTitle(), names[i]);
        EXPECT_EQ(cell->imgStatic(), m_styles->quartzOf(names[i])->imgThumb());
        // Three columns fit exactly: no spacing between them.
        EXPECT_EQ(cell->geometry(), QRect(5 + 130 * (i % 3), 5 + 120 * (i / 3), 130, 115));
    }
    // Wider: the spare width is spread evenly around the columns.
    showGrid(*grid, 3 * 130 + 2 * 5 + 40, 300);
    // The 40 spare pixels are shared among the four gaps beside and between three columns, 10
    // each. The columns are then 140 apart, and the second starts at 5 + 10 + 140 = 155.
    EXPECT_EQ(grid->aryPreviewViews()[1]->x(), 5 + 10 + 140);
    // Narrower than one cell: still one column.
    showGrid(*grid, 100, 300);
    // With one column the second cell falls below the first, at 5 + 120 = 125.
    EXPECT_EQ(grid->aryPreviewViews()[1]->pos(), QPoint(5, 125));
}

TEST(StyleGrid, AnEmptyPoolGivesAnEmptyGridOfTheVisibleHeight)
{
    // Stands before the grid is made and is filled with nothing, so the grid finds no styles.
    KZQuartzPool::ScopedPoolsForTesting empty;
    auto grid = KZQuartzPreviewVCtrl::quartzPreviewVCtrlOf(KZQuartzPool::kTypeSlideshow);
    showGrid(*grid, 400, 250);
    EXPECT_TRUE(grid->aryPreviewViews().isEmpty());
    // No rows would need next to no height, so the content takes the height of the viewport.
    EXPECT_EQ(grid->vContentView()->size(), QSize(400, 250));
    grid->setStrChosenName(QStringLiteral("Anything"));
    EXPECT_EQ(grid->vChosenView(), nullptr);
    // There is no chosen cell to scroll to here; the call has to cope with that and return.
    grid->scrollToVisible();
}

TEST_F(StyleLibrary, ChoosingByNameMarksThatCellOnlyAndAnUnknownNameMarksNone)
{
    auto grid = KZQuartzPreviewVCtrl::quartzPreviewVCtrlOf(KZQuartzPool::kTypeSlideshow);
    // A height of 130 shows one row of cells. The last style is out of sight only if the library
    // reaches a second row, which in three columns takes four styles or more.
    showGrid(*grid, 400, 130);
    const QStringList names = m_styles->quartzNames();
    grid->setStrChosenName(names.last());
    EXPECT_EQ(grid->strChosenName(), names.last());
    for (const KZQuartzPreviewView* cell : grid->aryPreviewViews())
        EXPECT_EQ(cell->bIsChosen(), cell->strTitle() == names.last());
    // Choosing and scrolling are separate steps: setting the name marks the cell, and this brings
    // it into view.
    grid->scrollToVisible();
    EXPECT_GT(grid->slvBackView()->verticalScrollBar()->value(), 0);
    grid->scrollToUp();
    EXPECT_EQ(grid->slvBackView()->verticalScrollBar()->value(), 0);

    // Follows a valid choice on purpose, so that the earlier mark has to be taken away. The
    // unknown name is not kept either, and the chosen name reads as empty.
    grid->setStrChosenName(QStringLiteral("No Such Style"));
    EXPECT_EQ(grid->vChosenView(), nullptr);
    EXPECT_TRUE(grid->strChosenName().isEmpty());
    for (const KZQuartzPreviewView* cell : grid->aryPreviewViews())
        EXPECT_FALSE(cell->bIsChosen());
    // The bar was put back to 0 above, so a value of 0 afterwards shows that without a chosen cell
    // nothing moves.
    grid->scrollToVisible();
    EXPECT_EQ(grid->slvBackView()->verticalScrollBar()->value(), 0);
}

TEST_F(StyleLibrary, TheHoverPreviewLoopsAtDoubleSpeedFromTheSamplesThatExist)
{
    QTemporaryDir samples;
    ASSERT_TRUE(samples.isValid());
    // Only two of the samples exist.
    for (int i : { 0, 2 }) {
        QImage photo(160, 120, QImage::Format_RGB32);
        photo.fill(i == 0 ? Qt::red : Qt::blue);
        ASSERT_TRUE(photo.save(samples.filePath(QStringLiteral("Preview%1.png").arg(i))));
    }
    auto grid = KZQuartzPreviewVCtrl::quartzPreviewVCtrlOf(KZQuartzPool::kTypeSlideshow);
    // Set before the pointer enters a cell, so that the preview started then takes its photos from
    // this folder.
    grid->setStrSampleFolder(samples.path());
    showGrid(*grid, 400, 300);
    KZQuartzPreviewView* a = grid->aryPreviewViews()[0];
    KZQuartzPreviewView* b = grid->aryPreviewViews()[1];
    const auto itemA = m_styles->quartzOf(a->strTitle());

    // One enter event serves both cells. It is sent directly, so the preview has started by the
    // time the call returns.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QApplication::sendEvent(a, &enter);
    EXPECT_EQ(grid->vDisplayView(), a);
    ASSERT_TRUE(grid->tTimer());
    EXPECT_TRUE(grid->tTimer()->isActive());
    // Integer division: 1000 / 30 is 33 milliseconds.
    EXPECT_EQ(grid->tTimer()->interval(), 1000 / 30);
    ASSERT_TRUE(grid->oDisplayRender());
    EXPECT_EQ(grid->iSampleCount(), 2);
    const float loop = float(itemA->dicInfo().at(QStringLiteral("BestDuration")).toDouble());
    EXPECT_FLOAT_EQ(grid->dDuration(), loop);
    EXPECT_FLOAT_EQ(grid->dNowTime(), 0);

    // The clock follows the host clock, twice as fast, and wraps at the loop's length.
    const double elapsed = loop * 0.75;
    // Moves the start of the preview into the past instead of waiting. The mark is in nanoseconds,
    // hence the factor of 1e9.
    grid->setIMarkTime(KZMachTime::machTime() - uint64_t(elapsed * 1e9));
    grid->p_previewTick();
    // The real clock runs on between setting the mark and the tick. At double speed the tolerance
    // of 0.05 leaves room for 25 milliseconds of that.
    EXPECT_NEAR(grid->dNowTime(), std::fmod(2 * elapsed, double(loop)), 0.05);
    EXPECT_FALSE(a->imgDynamic().isNull());
    // The samples are 160 x 120, so a 120 x 90 frame has been rendered at the preview's size and
    // is not a sample handed through.
    EXPECT_EQ(a->imgDynamic().size(), QSize(120, 90));

    // Straight to B: A shows its thumbnail again, B starts at 0.
    QApplication::sendEvent(b, &enter);
    EXPECT_TRUE(a->imgDynamic().isNull());
    EXPECT_EQ(grid->vDisplayView(), b);
    EXPECT_FLOAT_EQ(grid->dNowTime(), 0);
    // Called by hand, since nothing here runs an event loop in which the timer could fire.
    grid->p_previewTick();
    EXPECT_FALSE(b->imgDynamic().isNull());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    // Leaving removes the timer altogether, so no tick can put a new frame into a cell that shows
    // its thumbnail again.
    EXPECT_EQ(grid->tTimer(), nullptr);
    EXPECT_EQ(grid->vDisplayView(), nullptr);
    EXPECT_TRUE(b->imgDynamic().isNull());
}

TEST_F(StyleLibrary, TheShippedSamplePhotosCoverEveryStyle)
{
    // The largest photo count that a style names decides how many samples are needed. If that is
    // 5, the samples 0 to 4 must load.
    int64_t most = 0;
    for (const QString& name : m_styles->quartzNames())
        most = std::max<int64_t>(most, m_styles->quartzOf(name)->dicInfo().at(QStringLiteral("BestCount")).toInt64());
    for (int64_t i = 0; i < most; ++i) {
        SCOPED_TRACE(i);
        const QImage photo(KZQuartzPreviewVCtrl::samplePhotoPath(i));
        // A null image covers both a missing file and one that cannot be read as a picture.
        EXPECT_FALSE(photo.isNull());
    }
}

TEST_F(StyleChooser, OpensOnTheSegmentsStyleAndShowsItsValues)
{
    const QStringList names = m_styles->quartzNames();
    // The second style, so that a grid which simply marked its first cell would be noticed.
    const auto segment = segmentIn(names[1], 5);
    segment->setDSlideshowDisplay(6.0f);
    segment->setDSlideshowAnimate(1.5f);
    // Border on and background off, so that one opening shows the controls in both states.
    segment->oRenderEdit()->setBImageBorder(true);
    segment->oRenderEdit()->setClBorderColor(Qt::red);
    segment->oRenderEdit()->setBImageBackground(false);
    whileEditting(segment, [&] {
        EXPECT_TRUE(m_sheet->window()->isModal());
        EXPECT_EQ(m_sheet->window()->parentWidget(), &m_host);
        EXPECT_EQ(m_sheet->oItem(), segment);
        EXPECT_EQ(m_sheet->vCtrlSlid()->strChosenName(), names[1]);
        EXPECT_EQ(m_sheet->edtDurationDisplay()->text(), QStringLiteral("6.0"));
        EXPECT_FLOAT_EQ(m_sheet->sldDurationDisplay()->floatValue(), 6.0f);
        EXPECT_EQ(m_sheet->edtDurationAnimate()->text(), QStringLiteral("1.5"));
        EXPECT_TRUE(m_sheet->sldDurationAnimate()->isEnabled());
        EXPECT_TRUE(m_sheet->btnPhotoBorder()->isChecked());
        EXPECT_TRUE(m_sheet->clwlPhotoBorder()->isEnabled());
        EXPECT_EQ(m_sheet->clwlPhotoBorder()->color(), QColor(Qt::red));
        EXPECT_FALSE(m_sheet->btnPhotoBack()->isChecked());
        EXPECT_FALSE(m_sheet->clwlPhotoBack()->isEnabled());
        EXPECT_FALSE(m_sheet->sldPhotoBack()->isEnabled());
    });
    // Once the sheet has ended it holds neither the segment nor its temporary object.
    EXPECT_EQ(m_sheet->oItem(), nullptr);
    EXPECT_EQ(m_sheet->oTemp(), nullptr);

    // One photo: no animation between photos.
    const auto single = segmentIn(names[0], 1);
    whileEditting(single, [&] {
        EXPECT_FALSE(m_sheet->sldDurationAnimate()->isEnabled());
        EXPECT_FALSE(m_sheet->edtDurationAnimate()->isEnabled());
        EXPECT_TRUE(m_sheet->sldDurationDisplay()->isEnabled());
        EXPECT_TRUE(m_sheet->edtDurationDisplay()->isEnabled());
    });
}

TEST_F(StyleChooser, ClickingAStyleAppliesItWithItsDefaultsAndDoneMarksTheRenderEdit)
{
    const QStringList names = m_styles->quartzNames();
    const auto segment = segmentIn(names[0], 4);
    whileEditting(segment, [&] {
        // The style the segment already has resets it too.
        segment->setDSlideshowDisplay(9.0f);
        segment->setDSlideshowAnimate(0.3f);
        KZQuartzPreviewView* same = cellNamed(names[0]);
        ASSERT_TRUE(same);
        press(same, QPointF(60, 50));
        EXPECT_FLOAT_EQ(segment->dSlideshowDisplay(), 4.0f);
        EXPECT_FLOAT_EQ(segment->dSlideshowAnimate(), durationTOf(names[0]));
        // The values above were written to the segment behind the sheet's back, so this shows that
        // the press refreshes the fields as well.
        EXPECT_EQ(m_sheet->edtDurationDisplay()->text(), QStringLiteral("4.0"));

        KZQuartzPreviewView* other = cellNamed(names[2]);
        ASSERT_TRUE(other);
        press(other, QPointF(60, 50));
        EXPECT_TRUE(other->bIsChosen());
        EXPECT_FALSE(same->bIsChosen());
        EXPECT_EQ(segment->oSlideshowInfo()->strName(), names[2]);
        EXPECT_FLOAT_EQ(segment->dSlideshowAnimate(), durationTOf(names[2]));
        // The decoration switches are compared with the style's own entry, so the test holds
        // whichever way a style sets them.
        const auto preferences = m_styles->infoDicOf(names[2]).value();
        EXPECT_EQ(segment->oRenderEdit()->bImageBorder(), preferences.at(QStringLiteral("DecorationBorder")).toBool());
        EXPECT_EQ(
            segment->oRenderEdit()->bImageBackground(), preferences.at(QStringLiteral("DecorationBack")).toBool());
        EXPECT_TRUE(segment->oRenderEdit()->bIsDirty());
    });
    // Checked again after the sheet has ended, because Done settles the flags anew: the style
    // differs from the one at opening, so the mark stays. The back edit was not touched and
    // remains clean.
    EXPECT_TRUE(segment->oRenderEdit()->bIsDirty());
    EXPECT_FALSE(segment->oBackEdit()->bIsDirty());
}

TEST_F(StyleChooser, DoneWithoutAChangeClearsBothDirtyFlags)
{
    const auto segment = segmentIn(m_styles->quartzNames()[0], 3);
    // Both flags start set, so finding them cleared shows that Done writes them even when nothing
    // has been edited.
    segment->oRenderEdit()->setBIsDirty(true);
    segment->oBackEdit()->setBIsDirty(true);
    whileEditting(segment, [] {});
    EXPECT_FALSE(segment->oRenderEdit()->bIsDirty());
    EXPECT_FALSE(segment->oBackEdit()->bIsDirty());

    // A decoration change that is undone before Done is no change either.
    whileEditting(segment, [&] {
        m_sheet->clwlPhotoBack()->choose(Qt::green);
        EXPECT_EQ(segment->oRenderEdit()->clBackgroundColor(), QColor(Qt::green));
        EXPECT_TRUE(segment->oRenderEdit()->bIsDirty());
        // Done judges the result and not the steps towards it: the flag is set after green, yet
        // cleared once the colour is back. This relies on black being the background colour the
        // segment started with.
        m_sheet->clwlPhotoBack()->choose(Qt::black);
    });
    EXPECT_FALSE(segment->oRenderEdit()->bIsDirty());
}

TEST_F(StyleChooser, TypedDurationsAreClampedToTheSlidersOrRefused)
{
    const auto segment = segmentIn(m_styles->quartzNames()[0], 4);
    whileEditting(segment, [&] {
        QLineEdit* display = m_sheet->edtDurationDisplay();
        // The limits are read from the slider itself, so the expected values follow its range.
        KZFloatSlider* slider = m_sheet->sldDurationDisplay();
        struct Case {
            QString typed;
            QString shown;
            float value;
        };
        // The order matters, for each entry starts from what the one before left; the refused ones
        // expect the 5.0 set just ahead of them. Too large a number is brought to the limit, but
        // -3 is refused outright and does not land on the minimum. The segment takes the rounded
        // value too: typing 7.26 stores 7.3.
        const QList<Case> cases {
            { QStringLiteral("7.26"), QStringLiteral("7.3"), 7.3f },
            { QStringLiteral(""), QString::asprintf("%.1f", double(slider->minValue())), slider->minValue() },
            { QStringLiteral("999"), QString::asprintf("%.1f", double(slider->maxValue())), slider->maxValue() },
            { QStringLiteral("5"), QStringLiteral("5.0"), 5.0f },
            // Refused: the text before the editing comes back, the segment keeps its value.
            { QStringLiteral("1.2.3"), QStringLiteral("5.0"), 5.0f },
            { QStringLiteral("-3"), QStringLiteral("5.0"), 5.0f },
            { QStringLiteral("4s"), QStringLiteral("5.0"), 5.0f },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            type(display, c.typed);
            EXPECT_EQ(display->text(), c.shown);
            EXPECT_NEAR(segment->dSlideshowDisplay(), c.value, 1e-5);
            EXPECT_NEAR(slider->floatValue(), c.value, 1e-5);
            // The remembered text is dropped after each end of editing, accepted or refused, so it
            // cannot come back in a later one.
            EXPECT_FALSE(m_sheet->strTempStringValue().has_value());
        }
        // The animation field writes the animation duration only.
        type(m_sheet->edtDurationAnimate(), QStringLiteral("2.5"));
        EXPECT_FLOAT_EQ(segment->dSlideshowAnimate(), 2.5f);
        EXPECT_FLOAT_EQ(segment->dSlideshowDisplay(), 5.0f);
        // An end of editing that did not begin through the sheet changes nothing.
        display->setText(QStringLiteral("3"));
        // No begin came before this, so the sheet has no remembered text and leaves the segment at
        // 5.0, although the field now reads 3.
        m_sheet->controlTextDidEndEditing(display);
        EXPECT_FLOAT_EQ(segment->dSlideshowDisplay(), 5.0f);
        // Durations do not mark the render edit.
        EXPECT_FALSE(segment->oRenderEdit()->bIsDirty());
    });
}

// The settings lie on a panel that takes the focus when clicked: a click between them ends the
// typing of a duration, which commits it as the end of editing does.
TEST_F(StyleChooser, AClickBetweenTheSettingsCommitsADurationBeingTyped)
{
    const auto segment = segmentIn(m_styles->quartzNames()[0], 4);
    whileEditting(segment, [&] {
        QDialog* sheet = m_sheet->window();
        // Keyboard focus moves between widgets only in an active window, and this test depends on
        // real focus changes, unlike those that call type().
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        auto* settings = sheet->findChild<MouseFirstResponderView*>();
        ASSERT_TRUE(settings);
        QLineEdit* display = m_sheet->edtDurationDisplay();
        // The click has to land on the panel that holds the field, so the panel found must be that
        // one.
        ASSERT_TRUE(settings->isAncestorOf(display));

        display->setFocus();
        // Selected so that the typed keys replace the old duration instead of being added to it.
        display->selectAll();
        QTest::keyClicks(display, QStringLiteral("7.26"));
        ASSERT_TRUE(display->hasFocus());
        // A bare spot of the panel, between its rows.
        QPoint bare(-1, -1);
        // Goes down the panel 2 pixels from its left edge and stops at the first point without a
        // child widget. A click on a child could go to that child and would not test the panel.
        for (int y = 0; y < settings->height() && bare.y() < 0; ++y) {
            if (!settings->childAt(QPoint(2, y)))
                bare = QPoint(2, y);
        }
        ASSERT_GE(bare.y(), 0);
        QTest::mouseClick(settings, Qt::LeftButton, {}, bare);
        // Losing the focus comes first and the commit follows from it: 7.26 is then shown and
        // stored as 7.3.
        EXPECT_FALSE(display->hasFocus());
        EXPECT_EQ(display->text(), QStringLiteral("7.3"));
        EXPECT_NEAR(segment->dSlideshowDisplay(), 7.3f, 1e-5);
    });
}

TEST_F(StyleChooser, SlidersAndDecorationControlsWriteTheSegment)
{
    const auto segment = segmentIn(m_styles->quartzNames()[0], 4);
    segment->oRenderEdit()->setBImageBorder(true);
    // Half to begin with, so that the 0.8 set by the slider further down is a real change.
    segment->oRenderEdit()->setDBorderRatio(0.5f);
    whileEditting(segment, [&] {
        // The duration sliders count in tenths of a second: 83 stands for 8.3, and 12 below for
        // 1.2.
        m_sheet->sldDurationDisplay()->setValue(83);
        EXPECT_FLOAT_EQ(segment->dSlideshowDisplay(), 8.3f);
        EXPECT_EQ(m_sheet->edtDurationDisplay()->text(), QStringLiteral("8.3"));
        m_sheet->sldDurationAnimate()->setValue(12);
        EXPECT_FLOAT_EQ(segment->dSlideshowAnimate(), 1.2f);
        // Checked before any decoration control is used, as those do mark the render edit.
        EXPECT_FALSE(segment->oRenderEdit()->bIsDirty());

        // The decoration sliders count in hundredths, so 80 is a ratio of 0.8.
        m_sheet->sldPhotoBorder()->setValue(80);
        EXPECT_FLOAT_EQ(segment->oRenderEdit()->dBorderRatio(), 0.8f);
        EXPECT_TRUE(segment->oRenderEdit()->bIsDirty());
        m_sheet->clwlPhotoBorder()->choose(Qt::blue);
        EXPECT_EQ(segment->oRenderEdit()->clBorderColor(), QColor(Qt::blue));

        // Border off: its well and slider go grey, its values stay.
        m_sheet->btnPhotoBorder()->click();
        EXPECT_FALSE(segment->oRenderEdit()->bImageBorder());
        EXPECT_FALSE(m_sheet->clwlPhotoBorder()->isEnabled());
        EXPECT_FALSE(m_sheet->sldPhotoBorder()->isEnabled());
        EXPECT_FLOAT_EQ(segment->oRenderEdit()->dBorderRatio(), 0.8f);
        EXPECT_EQ(segment->oRenderEdit()->clBorderColor(), QColor(Qt::blue));

        // Whether the background starts on depends on the style, so the test reads it and expects
        // the opposite after the click.
        const bool back = segment->oRenderEdit()->bImageBackground();
        m_sheet->btnPhotoBack()->click();
        EXPECT_EQ(segment->oRenderEdit()->bImageBackground(), !back);
        EXPECT_EQ(m_sheet->sldPhotoBack()->isEnabled(), !back);
    });
    EXPECT_TRUE(segment->oRenderEdit()->bIsDirty());
}

TEST_F(StyleChooser, AnyCloseOfTheSheetEndsItAsDoneDoesAndItOpensAgain)
{
    const auto segment = segmentIn(m_styles->quartzNames()[0], 2);
    // Set beforehand so that its clearing shows the close went through the same settling of flags
    // as Done.
    segment->oRenderEdit()->setBIsDirty(true);
    // After this body the sheet is no longer editing, so whileEditting does not press Done and the
    // close alone has to end the modal loop.
    whileEditting(segment, [&] { m_sheet->window()->close(); });
    EXPECT_FALSE(segment->oRenderEdit()->bIsDirty());
    EXPECT_EQ(m_sheet->oItem(), nullptr);
    whileEditting(segment, [&] { EXPECT_EQ(m_sheet->oItem(), segment); });
}
