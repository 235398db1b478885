// The slideshow editor with its photo strip and preview: cells and picture fitting, clicks on
// a picture and its margin, the preview's fitting and latest picture, and the editor over a
// real imported slideshow (opening behind the busy sheet, photo spans, choosing and seeking,
// deleting, adding, playing to the end, restarting after a clear request, closing).
#include "ListFixtures.h"
#include "ResourceFixtures.h"
#include "SlideshowEditorFixtures.h"
#include "SlideshowItemFixtures.h"

#include "AudioEdit/AudioEditItemView.h"
#include "AudioEdit/AudioEditView.h"
#include "AudioEdit/AudioLineCtrl.h"
#include "DVDProduction/AudioPlayer.h"
#include "KZ/Common/KZLastOperateQueue.h"
#include "KZ/Common/KZRanger.h"
#include "KZ/Control/CropWndCtrl.h"
#include "KZ/Control/KZQuartzsPreviewWCtrl.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/Control/KZSortWCtrl.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZTimelineRender.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"
#include "KZ/UI/KZBusyWndCtrl.h"
#include "View/ListEditView/ListHoverButtons.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/SlideshowEditView/KZDisplayView.h"
#include "View/SlideshowEditView/KZRenderThumbView.h"

#include "Core/Application.h"
#include "Core/MainThread.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using editorfixtures::whenVisible;
using resourcefixtures::ResourceTest;
using testsupport::processEventsUntil;

namespace {

QImage filled(int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Compares channel by channel and leaves alpha out, so a transparent pixel can match an opaque
// one. The tolerance absorbs scaling and colour conversion while keeping the test colours well
// apart.
bool near(const QColor& a, const QColor& b, int tolerance = 24)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// grab() paints the widget into a pixmap even if it was never shown, so cells can be checked
// without a window. The point is used as a pixel of that image, which equals widget coordinates at
// a device pixel ratio of 1.
QColor pixelAt(QWidget& widget, QPointF point)
{
    return widget.grab().toImage().pixelColor(point.toPoint());
}

} // namespace

// Cells ---------------------------------------------------------------------------------------

TEST(KZRenderThumbView, IsMadeOnlyForAPictureWithTheDefaultLook)
{
    // A null picture gives no cell at all, so a caller has to check the result before using it.
    // The cell is made without a parent, which is why the tests hold it in a unique_ptr.
    EXPECT_EQ(KZRenderThumbView::thumbViewOf(QStringLiteral("1"), QImage()), nullptr);
    std::unique_ptr<KZRenderThumbView> cell(KZRenderThumbView::thumbViewOf(QStringLiteral("7"), filled(8, 6, Qt::red)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->strID(), QStringLiteral("7"));
    EXPECT_EQ(cell->clColor(), QColor(Qt::yellow));
    EXPECT_EQ(cell->oShadow().color, QColor(Qt::black));
    EXPECT_EQ(cell->oShadow().blurRadius, 4.0);
    EXPECT_TRUE(cell->geometry().isEmpty());
    EXPECT_FALSE(cell->bIsChosen());
}

TEST(KZRenderThumbView, FitsThePictureInsideTheMarginCentred)
{
    struct Case {
        QSize thumb;
        QSize cell;
        QRectF picture;
    };
    // The margin is 10 on each side, leaving 80 x 80 of a 100 x 100 cell. A 160 x 40 picture is
    // scaled by 80 / 160 = 0.5 to 80 x 20 and starts at y = (100 - 20) / 2 = 40. Small pictures
    // are enlarged as well: 50 x 50 becomes 80 x 80.
    const Case cases[] = {
        { { 160, 40 }, { 100, 100 }, { 10, 40, 80, 20 } }, // wide: full width, centred vertically
        { { 40, 160 }, { 100, 100 }, { 40, 10, 20, 80 } }, // tall: full height, centred across
        { { 160, 120 }, { 100, 100 }, { 10, 20, 80, 60 } },
        { { 50, 50 }, { 100, 100 }, { 10, 10, 80, 80 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.thumb.width() << "x" << c.thumb.height());
        std::unique_ptr<KZRenderThumbView> cell(
            KZRenderThumbView::thumbViewOf(QStringLiteral("1"), filled(c.thumb.width(), c.thumb.height(), Qt::red)));
        cell->resize(c.cell);
        const QRectF picture = cell->p_displayFrame();
        EXPECT_NEAR(picture.x(), c.picture.x(), 1e-3);
        EXPECT_NEAR(picture.y(), c.picture.y(), 1e-3);
        EXPECT_NEAR(picture.width(), c.picture.width(), 1e-3);
        EXPECT_NEAR(picture.height(), c.picture.height(), 1e-3);
    }
}

TEST(KZRenderThumbView, AClickOnThePictureReportsTheCellAndOneOnTheMarginDoesNot)
{
    std::unique_ptr<KZRenderThumbView> cell(
        KZRenderThumbView::thumbViewOf(QStringLiteral("1"), filled(160, 40, Qt::red)));
    cell->resize(100, 100);
    std::vector<KZRenderThumbView*> clicks;
    cell->setupClick([&](KZRenderThumbView* view) { clicks.push_back(view); });
    // The 160 x 40 picture covers (10, 40) to (90, 60) in this cell. The first click misses it
    // sideways; the second lies inside the 10 pixel margin yet above the picture, so the drawn
    // picture is the target and not the box it is fitted into.
    QTest::mouseClick(cell.get(), Qt::LeftButton, {}, QPoint(5, 50)); // the left margin
    QTest::mouseClick(cell.get(), Qt::LeftButton, {}, QPoint(50, 20)); // above the wide picture
    EXPECT_TRUE(clicks.empty());
    QTest::mouseClick(cell.get(), Qt::LeftButton, {}, QPoint(50, 50));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], cell.get());
}

TEST(KZRenderThumbView, DrawsThePictureAndAYellowFrameWhileChosen)
{
    std::unique_ptr<KZRenderThumbView> cell(
        KZRenderThumbView::thumbViewOf(QStringLiteral("1"), filled(80, 80, Qt::blue)));
    // An 80 x 80 picture exactly fills the area inside the margin, so x = 10 is its left edge.
    // That is where the frame is drawn over it, while the centre keeps the picture's colour.
    cell->resize(100, 100);
    EXPECT_TRUE(near(pixelAt(*cell, { 50, 50 }), Qt::blue));
    EXPECT_TRUE(near(pixelAt(*cell, { 10, 50 }), Qt::blue)) << "no frame while not chosen";
    cell->setBIsChosen(true);
    EXPECT_TRUE(near(pixelAt(*cell, { 10, 50 }), Qt::yellow));
    EXPECT_TRUE(near(pixelAt(*cell, { 50, 50 }), Qt::blue));
}

// Preview display ------------------------------------------------------------------------------

TEST(KZDisplayView, FitsEitherKindOfPictureAndShowsTheLatest)
{
    KZDisplayView view;
    view.resize(200, 100);
    view.setClBack(Qt::green);
    // Nothing to show: only the background.
    view.update(QImage());
    EXPECT_TRUE(view.p_drawnRect().isEmpty());
    EXPECT_TRUE(near(pixelAt(view, { 100, 50 }), Qt::green));

    // A square picture in a wide view: full height, centred across.
    view.update(filled(40, 40, Qt::red));
    // Scaled by 100 / 40 = 2.5 to 100 x 100, the picture starts at x = (200 - 100) / 2 = 50, which
    // leaves (20, 50) to the background.
    EXPECT_EQ(view.p_drawnRect(), QRectF(50, 0, 100, 100));
    EXPECT_TRUE(near(pixelAt(view, { 100, 50 }), Qt::red));
    EXPECT_TRUE(near(pixelAt(view, { 20, 50 }), Qt::green));

    // A filter-graph image replaces it; a very wide one is full width and centred vertically.
    view.update(pf::image::Image::fromQImage(filled(400, 50, Qt::blue)));
    // The view keeps one kind of picture at a time: taking an Image drops the QImage, and the
    // other way round below. If both stayed set, an old picture could be drawn in place of the
    // latest one.
    EXPECT_TRUE(view.imgDisplay().isNull());
    // 400 x 50 is scaled by 200 / 400 = 0.5 to 200 x 25 and starts at y = (100 - 25) / 2 = 37.5.
    // The drawn rectangle is not rounded to whole pixels.
    EXPECT_EQ(view.p_drawnRect(), QRectF(0, 37.5, 200, 25));
    EXPECT_TRUE(near(pixelAt(view, { 100, 50 }), Qt::blue));
    EXPECT_TRUE(near(pixelAt(view, { 100, 10 }), Qt::green));

    view.update(filled(40, 40, Qt::red));
    EXPECT_TRUE(view.cimgDisplay().isNull());
    EXPECT_TRUE(near(pixelAt(view, { 100, 50 }), Qt::red));

    // An empty picture also counts as the latest one: it clears whichever kind was shown, so the
    // red square does not stay behind.
    view.update(pf::image::Image());
    EXPECT_TRUE(view.imgDisplay().isNull() && view.cimgDisplay().isNull());
    EXPECT_TRUE(near(pixelAt(view, { 100, 50 }), Qt::green));
}

// The editor -----------------------------------------------------------------------------------

namespace {

// Photo i is filled with colour i, so a cell showing the wrong photo is noticed. Any two of the
// colours differ by far more than the tolerance of near() in at least one channel.
const QColor kColours[] = { QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 60, 210), QColor(230, 220, 40) };

QString library(const QString& name)
{
    return QDir(pf::Application::resourcesPath()).filePath(name);
}

// The temporary image pool in a fresh folder, the shipped style and transition libraries, a
// slideshow of four coloured photos and an editor over a host window.
class SlideshowEditor : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
        for (int i = 0; i < 4; ++i)
            m_paths << userPicture(QStringLiteral("p%1.png").arg(i), filled(320, 240, kColours[i]));
        m_section = KZSectionRenderItem::itemOf(m_paths);
        // A fatal failure here leaves SetUp before the editor exists, yet gtest still runs
        // TearDown, which therefore checks m_editor before using it.
        ASSERT_TRUE(m_section);
        m_host.resize(900, 700);
        m_host.show();
        makeEditor();
    }

    // A new editor over the host window, its secondary windows never opened.
    void makeEditor()
    {
        // The previous editor is closed before it is replaced, so a test can ask for a fresh one
        // in the middle of its run.
        if (m_editor)
            m_editor->endEditting();
        m_editor = std::make_unique<KZRenderEditWCtrl>();
        // Ratio 1 gives 16:9 frames, 960 x 540; ratio 0 gives 4:3 ones, 960 x 720.
        m_editor->setEnumDisplayRatio(1);
        m_editor->window();
        m_editor->setWndSheetedWindow(&m_host);
    }

    void TearDown() override
    {
        if (m_editor)
            m_editor->endEditting();
        // The editor goes while its host window still exists. The audio player and the busy window
        // are shared by the whole process, so they are cleared and waited for here; otherwise a
        // playing sound or an open sheet would reach into the next test.
        m_editor.reset();
        AudioPlayer::share()->clearPlayer();
        processEventsUntil([] { return !KZBusyWndCtrl::sharedBusyWndCtrl()->window()->isVisible(); });
        ResourceTest::TearDown();
    }

    // Read from the timeline on each call, so hashIDs() follows deletions and additions. A test
    // that needs the earlier order has to keep a copy. The timeline must hold at least one item
    // for front().
    std::shared_ptr<KZSlideshowItem> segment() const { return m_section->oTimeline()->aryItems().front(); }
    QStringList hashIDs() const { return segment()->resourceHashIDs(); }

    // IDs in strip order. Equality with hashIDs() is the rule the editor has to keep: cell i
    // belongs to photo i.
    QStringList cellIDs() const
    {
        QStringList ids;
        for (auto* cell : m_editor->aryThumbViews())
            ids << cell->strID();
        return ids;
    }

    // A list and not a single ID, so that a second cell left marked by mistake shows up in the
    // comparison.
    QStringList chosenIDs() const
    {
        QStringList ids;
        for (auto* cell : m_editor->aryThumbViews()) {
            if (cell->bIsChosen())
                ids << cell->strID();
        }
        return ids;
    }

    static bool busy() { return KZBusyWndCtrl::sharedBusyWndCtrl()->window()->isVisible(); }

    // Until the strip holds `count` cells, the busy sheet is gone and the frame is shown.
    void settle(std::size_t count)
    {
        // The strip is filled behind the busy sheet, so both conditions are needed: the right
        // number of cells alone does not mean that the preparation is over. A failed ASSERT leaves
        // just this helper, and the calling test carries on.
        ASSERT_TRUE(processEventsUntil(
            [&] { return m_editor->aryThumbViews().size() == count && !busy(); }, std::chrono::seconds(30)))
            << m_editor->aryThumbViews().size();
        frame();
    }

    // The frame of the current time, once rendered and handed to the display.
    pf::image::Image frame()
    {
        // The order matters: first the pending renders finish, then the main thread runs what they
        // handed over to it. The second pass gives a turn to work queued during the first one.
        // Reading the display without these steps could return the previous frame.
        m_editor->p_waitRenders();
        pf::MainThread::processEvents();
        pf::MainThread::processEvents();
        return m_editor->vDisplay()->cimgDisplay();
    }

    void open()
    {
        m_editor->beginEditting(m_section);
        settle(4);
    }

    // The host is declared before the editor, so it is destroyed later even if TearDown has not
    // released the editor.
    QWidget m_host;
    QStringList m_paths;
    std::shared_ptr<KZSectionRenderItem> m_section;
    std::unique_ptr<KZRenderEditWCtrl> m_editor;
    // Built with the fixture and destroyed with it, so it is in place before SetUp fills the pools
    // and is still there throughout TearDown.
    KZQuartzPool::ScopedPoolsForTesting m_quartzPools;
};

} // namespace

TEST_F(SlideshowEditor, OpensAsASheetWithOneCellPerPhotoInOrderAndTheFirstFrame)
{
    m_editor->beginEditting(m_section);
    // Checked before any event is processed: the sheet is up at once, while the cells appear
    // later.
    EXPECT_TRUE(m_editor->window()->isVisible());
    EXPECT_EQ(m_editor->window()->parentWidget(), &m_host);
    EXPECT_EQ(m_editor->window()->windowModality(), Qt::WindowModal);
    settle(4);

    EXPECT_EQ(cellIDs(), hashIDs());
    // Each cell shows its own photo.
    for (std::size_t i = 0; i < 4; ++i) {
        auto* cell = m_editor->aryThumbViews()[i];
        // Cells are 100 wide, 110 apart and start at 10, so the third one lies at x = 10 + 220 =
        // 230.
        EXPECT_EQ(cell->geometry(), QRect(int(10 + 110 * i), 0, 100, 100));
        EXPECT_LE(cell->imgThumb().width(), 160);
        EXPECT_TRUE(near(
            cell->imgThumb().pixelColor(cell->imgThumb().width() / 2, cell->imgThumb().height() / 2), kColours[i]));
    }
    const QSize viewport = m_editor->slvThumbs()->viewport()->size();
    // The strip's content is 10 + 110 x 4 = 450 wide for four photos, but never narrower than the
    // viewport that shows it.
    EXPECT_EQ(m_editor->vThumbsBack()->size(), QSize(std::max(viewport.width(), 10 + 110 * 4), viewport.height()));

    // Spans: the first from 0, each ending where the next photo's display starts, the last at
    // the segment's end.
    const auto& spans = m_editor->aryThumbRangers();
    ASSERT_EQ(spans.size(), 4u);
    EXPECT_EQ(spans[0]->dMin(), 0.0f);
    for (std::size_t i = 1; i < 4; ++i) {
        // Exact float comparison is meant here: neighbouring spans have to share the very same
        // boundary, or a time between them would belong to no photo.
        EXPECT_EQ(spans[i]->dMin(), segment()->resourceRenderRangeAt(i).start);
        EXPECT_EQ(spans[i - 1]->dMax(), spans[i]->dMin());
    }
    EXPECT_EQ(spans[3]->dMax(), segment()->duration());

    // Where the first photo is shown: it is current and the only chosen one; a 16:9 frame is
    // shown.
    EXPECT_EQ(m_editor->dNowTime(), segment()->resourceRenderRangeAt(0).start);
    EXPECT_EQ(m_editor->dDuration(), m_section->oTimeline()->dDuration());
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[0]);
    EXPECT_EQ(chosenIDs(), QStringList { hashIDs()[0] });
    const pf::image::Image shown = m_editor->vDisplay()->cimgDisplay();
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.extent().size(), QSizeF(960, 540));
    EXPECT_FALSE(m_editor->dicModel() == std::nullopt) << "the thumbnails made at the opening";
}

TEST_F(SlideshowEditor, TheOpeningPreviewAndTheFirstPlayShowThePhotosAtOnce)
{
    // Share of the frame lit by photos; the slideshow's first moments may be black.
    const auto lit = [](const pf::image::Image& frame) {
        // A missing frame becomes an empty image, both loops are skipped, and the share is 0
        // without a division by zero. For a 960 x 540 frame every fourth pixel each way gives 240
        // x 135 = 32400 samples, so the 0.01 asked for below means more than 324 lit ones.
        const QImage pixels = frame.isNull() ? QImage() : frame.render(frame.extent());
        int bright = 0;
        int all = 0;
        for (int y = 0; y < pixels.height(); y += 4) {
            for (int x = 0; x < pixels.width(); x += 4, ++all) {
                const QColor c = pixels.pixelColor(x, y);
                // The strongest channel decides, since a plain red, green or blue photo is dark in
                // the other two. The photos' strongest channels are 200 or more, well above 60.
                bright += std::max({ c.red(), c.green(), c.blue() }) > 60 ? 1 : 0;
            }
        }
        return all ? double(bright) / all : 0.0;
    };
    const auto picture = [](const pf::image::Image& image) { return image.render(image.extent()); };
    open();
    // Kept before the click, because the click seeks and has the display filled again.
    const pf::image::Image opening = m_editor->vDisplay()->cimgDisplay();
    EXPECT_GT(lit(opening), 0.01) << "the preview opened black";
    // What it shows is what a click on the first photo shows.
    QTest::mouseClick(m_editor->aryThumbViews()[0], Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(picture(frame()) == picture(opening));

    // One click on Play: the clock moves and the frames it draws show the photos.
    const float start = m_editor->dNowTime();
    QTest::mouseClick(m_editor->btnPlay(), Qt::LeftButton);
    EXPECT_TRUE(m_editor->bIsPlaying());
    // Waits until the clock has really moved, so the frame looked at next was drawn by playing and
    // is not the one left over from the click.
    ASSERT_TRUE(processEventsUntil([&] { return m_editor->dNowTime() > start; }, std::chrono::seconds(30)));
    EXPECT_GT(lit(frame()), 0.01) << "the first Play showed nothing";
    QTest::mouseClick(m_editor->btnPlay(), Qt::LeftButton);
    EXPECT_FALSE(m_editor->bIsPlaying());
}

TEST_F(SlideshowEditor, AClickChoosesThePhotoAndSeeksToWhereItsDisplayStarts)
{
    open();
    auto* third = m_editor->aryThumbViews()[2];
    QTest::mouseClick(third, Qt::LeftButton, {}, QPoint(50, 50));
    // Choosing goes to the start of the photo's display as the segment reports it, and the
    // comparison with the editor's time is exact.
    const float start = segment()->resourceRenderRangeAt(2).start;
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[2]);
    EXPECT_EQ(chosenIDs(), QStringList { hashIDs()[2] });
    EXPECT_EQ(m_editor->dNowTime(), start);
    frame();
    // The timeline's time is written by the render, not by the click, so it can be compared only
    // after frame() has waited for the renders.
    EXPECT_EQ(m_section->oTimeline()->dNowTime(), start) << "the render wrote the time it drew";

    // A click on the margin does nothing.
    QTest::mouseClick(m_editor->aryThumbViews()[0], Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[2]);

    // Time moves the current photo with it; exactly at the end no photo is current and the
    // marks stay.
    m_editor->p_seekAt(m_editor->aryThumbRangers()[1]->dMin());
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[1]);
    EXPECT_EQ(chosenIDs(), QStringList { hashIDs()[1] });
    // Seeking clamps to the slideshow's length: 1e6 becomes the duration, and -3 below becomes 0.
    // Losing the current photo does not clear the cells' marks, so the second photo stays chosen.
    m_editor->p_seekAt(1e6f);
    EXPECT_EQ(m_editor->dNowTime(), m_editor->dDuration());
    EXPECT_TRUE(m_editor->strNowID().isEmpty());
    EXPECT_EQ(chosenIDs(), QStringList { hashIDs()[1] });
    m_editor->p_seekAt(-3);
    EXPECT_EQ(m_editor->dNowTime(), 0.0f);
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[0]);
}

TEST_F(SlideshowEditor, DeletingTheChosenPhotoKeepsCellsAndSpansInStepWithThePhotos)
{
    open();
    // Nothing chosen: nothing happens.
    for (auto* cell : m_editor->aryThumbViews())
        cell->setBIsChosen(false);
    // Deleting goes by the cells' chosen marks: with all of them cleared the button leaves the
    // four photos alone.
    m_editor->btnDelete()->click();
    EXPECT_EQ(hashIDs().size(), 4);

    // Copied before the deletion, since hashIDs() reads the segment as it is at the time of the
    // call.
    const QStringList before = hashIDs();
    QTest::mouseClick(m_editor->aryThumbViews()[1], Qt::LeftButton, {}, QPoint(50, 50));
    const float at = m_editor->dNowTime();
    m_editor->btnDelete()->click();
    const QStringList after = hashIDs();
    EXPECT_EQ(after, (QStringList { before[0], before[2], before[3] }));
    EXPECT_EQ(cellIDs(), after);
    EXPECT_EQ(m_editor->aryThumbRangers().size(), 3u);
    EXPECT_EQ(m_editor->aryThumbRangers().back()->dMax(), segment()->duration());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_editor->aryThumbViews()[i]->geometry().topLeft(), QPoint(int(10 + 110 * i), 0));
    // The photo under the kept time became current and the only chosen one.
    EXPECT_EQ(m_editor->dNowTime(), std::min(at, segment()->duration()));
    ASSERT_FALSE(m_editor->strNowID().isEmpty());
    EXPECT_TRUE(after.contains(m_editor->strNowID()));
    EXPECT_EQ(chosenIDs(), QStringList { m_editor->strNowID() });
    EXPECT_FALSE(frame().isNull());
    EXPECT_TRUE(m_editor->bIsEdited());

    // Closing leaves the slideshow's new length for the list.
    m_editor->done();
    EXPECT_EQ(m_section->duration(), segment()->duration());
}

TEST_F(SlideshowEditor, DeletingEveryPhotoLeavesAnEmptyStripAndAnEmptyPreview)
{
    open();
    // Each round has to remove one cell or the loop would not end. The click marks the last cell,
    // which del() then takes away together with its photo and span.
    while (!m_editor->aryThumbViews().empty()) {
        QTest::mouseClick(m_editor->aryThumbViews().back(), Qt::LeftButton, {}, QPoint(50, 50));
        m_editor->del();
    }
    EXPECT_TRUE(hashIDs().isEmpty());
    EXPECT_TRUE(m_editor->aryThumbRangers().empty());
    EXPECT_TRUE(m_editor->strNowID().isEmpty());
    EXPECT_TRUE(frame().isNull()) << "a slideshow of no length clears the preview";
    EXPECT_EQ(m_editor->dNowTime(), 0.0f);
    // Playing it stops at the first tick.
    m_editor->play();
    // The timer's tick is called by hand, so the test does not depend on when the timer fires.
    // With a length of 0 the first tick is already at the end and playing stops.
    m_editor->p_playFeedback();
    EXPECT_FALSE(m_editor->bIsPlaying());
    m_editor->done();
    EXPECT_EQ(m_section->duration(), 0.0f);
}

TEST_F(SlideshowEditor, AddingAppendsPhotosEvenTheSameFilesTwiceAndSkipsOtherFiles)
{
    open();
    const QString extra = userPicture(QStringLiteral("extra.png"), filled(320, 240, Qt::white));
    m_editor->p_addPaths({ extra });
    // Adding works behind the busy sheet, so the second addition waits until the first has reached
    // the strip.
    settle(5);
    m_editor->p_addPaths({ extra });
    settle(6);
    EXPECT_EQ(cellIDs(), hashIDs());
    // Two photos from one file still get different IDs. Cells are found, chosen and deleted by ID,
    // so a shared one would make the two photos impossible to tell apart.
    EXPECT_NE(hashIDs()[4], hashIDs()[5]);
    EXPECT_EQ(m_editor->aryThumbRangers().size(), 6u);
    EXPECT_EQ(m_editor->aryThumbViews()[5]->geometry().x(), 10 + 110 * 5);

    // A file that is no picture adds nothing, and the strip stays as it was.
    const QStringList kept = cellIDs();
    m_editor->p_addPaths({ userFile(QStringLiteral("notes.txt"), "no picture") });
    ASSERT_TRUE(processEventsUntil([&] { return !busy(); }));
    // One more pass after the busy sheet has gone gives a late update of the strip the chance to
    // run before the strip is compared.
    pf::MainThread::processEvents();
    EXPECT_EQ(cellIDs(), kept);
}

TEST_F(SlideshowEditor, TheAddButtonAsksForFilesInASheetNamedSelect)
{
    open();
    m_editor->btnAdd()->click();
    // The click returns while the panel is still open, so the panel can be looked up by its object
    // name and examined from here. A panel that blocked the click would leave this test waiting.
    auto* panel = m_editor->window()->findChild<QFileDialog*>(QStringLiteral("openPanel"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), QStringLiteral("Select"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(panel->windowModality(), Qt::WindowModal);
    // Cancelling adds nothing.
    panel->reject();
    pf::MainThread::processEvents();
    EXPECT_EQ(hashIDs().size(), 4);
    EXPECT_FALSE(busy());
}

TEST_F(SlideshowEditor, PlayingFollowsTheClockAndStopsAtTheEndShowingTimeZero)
{
    open();
    auto* button = m_editor->btnPlay();
    EXPECT_EQ(button->icon().name(), QStringLiteral("Render_Play.png"));
    button->click();
    EXPECT_TRUE(m_editor->bIsPlaying());
    // The timer exists just while the preview plays; it is gone again after the pause below. The
    // ASSERT protects the interval check that follows.
    ASSERT_TRUE(m_editor->tTimer());
    EXPECT_EQ(m_editor->tTimer()->interval(), 33);
    EXPECT_EQ(button->icon().name(), QStringLiteral("Render_Pause.png"));
    EXPECT_TRUE(AudioPlayer::share()->isPlay());

    // A tick advances by the real time elapsed.
    const float before = m_editor->dNowTime();
    QTest::qWait(30);
    // The editor's own timer may have ticked during the wait; this call brings the clock up to the
    // present in either case. After a wait of 30 ms the time has to be more than 0.02 s further,
    // so a step of fixed size per call would not do. The upper limit of a second leaves room for a
    // slow machine.
    m_editor->p_playFeedback();
    EXPECT_GT(m_editor->dNowTime(), before + 0.02f);
    EXPECT_LT(m_editor->dNowTime(), before + 1.0f);

    button->click();
    EXPECT_FALSE(m_editor->bIsPlaying());
    EXPECT_FALSE(m_editor->tTimer());
    EXPECT_EQ(button->icon().name(), QStringLiteral("Render_Play.png"));
    EXPECT_FALSE(AudioPlayer::share()->isPlay());

    // Play at the very end: the first tick passes it, stops and shows time 0.
    m_editor->p_seekAt(m_editor->dDuration());
    m_editor->play();
    m_editor->p_playFeedback();
    EXPECT_FALSE(m_editor->bIsPlaying());
    EXPECT_EQ(m_editor->dNowTime(), 0.0f);
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[0]);
    EXPECT_FALSE(frame().isNull());
    // Read after frame(), as the render is what writes the time it drew back to the timeline.
    EXPECT_EQ(m_section->oTimeline()->dNowTime(), 0.0f);
}

TEST_F(SlideshowEditor, AClearRequestRestartsOnlyAPlayingPreviewAtItsTime)
{
    open();
    // A request that comes while nothing plays must not start playback.
    m_editor->p_restartAfterClear();
    EXPECT_FALSE(m_editor->bIsPlaying()) << "a stopped preview stays stopped";

    m_editor->p_seekAt(m_editor->aryThumbRangers()[2]->dMin());
    m_editor->play();
    QTimer* first = m_editor->tTimer();
    // Read right before the restart, so an unchanged time shows that playing goes on from where it
    // was and not from 0.
    const float at = m_editor->dNowTime();
    m_editor->p_restartAfterClear();
    EXPECT_TRUE(m_editor->bIsPlaying());
    EXPECT_NE(m_editor->tTimer(), nullptr);
    EXPECT_EQ(m_editor->dNowTime(), at);
    EXPECT_TRUE(AudioPlayer::share()->isPlay());
    (void)first;
    m_editor->play();
}

TEST_F(SlideshowEditor, DoneEmptiesTheEditorAndTheNextOpeningUsesTheNewRatio)
{
    open();
    // Closed while playing on purpose, so Done has to stop the clock as well as empty the editor.
    m_editor->play();
    m_editor->btnDone()->click();
    EXPECT_FALSE(m_editor->window()->isVisible());
    EXPECT_FALSE(m_editor->bIsPlaying());
    EXPECT_FALSE(m_editor->oItem());
    EXPECT_FALSE(m_editor->oTimelineRender());
    EXPECT_TRUE(m_editor->aryThumbViews().empty());
    // The list of cells is empty at once, but the widgets are looked for after a round of events,
    // which leaves room for them to be deleted later than the list is cleared.
    pf::MainThread::processEvents();
    EXPECT_TRUE(m_editor->vThumbsBack()->findChildren<KZRenderThumbView*>().isEmpty());

    // A ratio switched while closed builds nothing; the next opening renders 4:3 from where the
    // first photo is shown.
    m_editor->setEnumDisplayRatio(0);
    EXPECT_FALSE(m_editor->oTimelineRender());
    // Setting the same ratio again while closed has to be harmless too, with no item there to
    // render.
    m_editor->setEnumDisplayRatio(0);
    open();
    ASSERT_TRUE(m_editor->oTimelineRender());
    EXPECT_EQ(m_editor->dNowTime(), segment()->resourceRenderRangeAt(0).start);
    EXPECT_EQ(m_editor->strNowID(), hashIDs()[0]);
    EXPECT_EQ(m_editor->vDisplay()->cimgDisplay().extent().size(), QSizeF(960, 720));
}

TEST_F(SlideshowEditor, StartEdittingReturnsOnceDoneIsPressed)
{
    bool sawStrip = false;
    // startEditting blocks until the editor closes, so what happens inside has to be queued
    // beforehand and runs in its event loop. Done is pressed even if the strip never fills, as the
    // call would otherwise not return.
    QTimer::singleShot(0, m_editor->window(), [&] {
        sawStrip = processEventsUntil([&] { return m_editor->aryThumbViews().size() == 4 && !busy(); });
        m_editor->btnDone()->click();
    });
    m_editor->startEditting(m_section);
    EXPECT_TRUE(sawStrip);
    EXPECT_FALSE(m_editor->window()->isVisible());
    EXPECT_FALSE(m_editor->oItem());
}

TEST_F(SlideshowEditor, EscapeClosesLikeDoneEvenWhileThePhotosAreBeingPrepared)
{
    m_editor->beginEditting(m_section);
    // QDialog calls reject() for the Escape key. No event has been processed since the opening, so
    // this closes the editor before its strip has been filled.
    m_editor->window()->reject();
    EXPECT_FALSE(m_editor->window()->isVisible());
    EXPECT_FALSE(m_editor->oItem());
    // The preparation's late result is dropped and the busy sheet goes.
    ASSERT_TRUE(processEventsUntil([] { return !busy(); }));
    pf::MainThread::processEvents();
    EXPECT_TRUE(m_editor->aryThumbViews().empty());
    // The same slideshow opens normally afterwards: the abandoned preparation leaves nothing
    // behind that would double or shift the cells.
    open();
    EXPECT_EQ(cellIDs(), hashIDs());
}

TEST_F(SlideshowEditor, APhotoWithoutAnyPictureStillGetsACell)
{
    // A photo whose files are gone and that stored no thumbnail: a stand-in keeps cell i photo i.
    segment()->add({ slideshowfixtures::photo(QStringLiteral("999")) });
    // The photo was added straight to the segment, past the editor, so the timeline is brought up
    // to date before the editor reads it.
    m_section->oTimeline()->update(0);
    m_editor->beginEditting(m_section);
    settle(5);
    EXPECT_EQ(cellIDs(), hashIDs());
    EXPECT_EQ(cellIDs()[4], QStringLiteral("999"));
    EXPECT_FALSE(m_editor->aryThumbViews()[4]->imgThumb().isNull());
    EXPECT_EQ(m_editor->aryThumbRangers().size(), 5u);
}

// The editor the main window made, opened from a slideshow's edit button in the list.
class SlideshowEditorOnTheMainWindow : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // Without a usable folder neither the pool nor the photos could be written, so the test
        // stops here.
        ASSERT_TRUE(m_dir.isValid());
        KZResourcePool::setHashSource(nullptr);
        KZResourceItem::configureForImage();
        KZResourcePool::update(m_dir.filePath(QStringLiteral("pool")), KZSourceTemp, KZResourceImage);
        KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
        showWindow();
    }

    QTemporaryDir m_dir;
    KZQuartzPool::ScopedPoolsForTesting m_quartzPools;
};

TEST_F(SlideshowEditorOnTheMainWindow, DeletingAPhotoMarksTheProjectEditedAndTheListTakesTheNewLength)
{
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        const QString path = m_dir.filePath(QStringLiteral("p%1.png").arg(i));
        ASSERT_TRUE(filled(200, 150, kColours[i]).save(path));
        paths << path;
    }
    auto section = KZSectionRenderItem::itemOf(paths);
    ASSERT_TRUE(section);
    auto photos = listfixtures::mediaNamed(QStringLiteral("photos"), true);
    photos->sectionItem()->superResource()->setImageSource(section);
    show({ listfixtures::pageOf({ listfixtures::titleOf({ photos }) }) });
    // Cleared after the list is filled, so the flag can come only from what happens in the editor.
    m_controller->setDocumentEdited(false);
    const float before = section->duration();

    auto editor = m_controller->imageEditController();
    bool deleted = false;
    // Queued before the row's button is clicked, because that click returns only once the editor
    // has closed. The result goes into a variable, since Done empties the strip and the count
    // would be lost.
    QTimer::singleShot(0, editor->window(), [&] {
        if (processEventsUntil([&] {
                return editor->aryThumbViews().size() == 3
                    && !KZBusyWndCtrl::sharedBusyWndCtrl()->window()->isVisible();
            })) {
            EXPECT_EQ(editor->window()->parentWidget(), m_controller->window());
            QTest::mouseClick(editor->aryThumbViews()[2], Qt::LeftButton, {}, QPoint(50, 50));
            editor->btnDelete()->click();
            deleted = editor->aryThumbViews().size() == 2;
        }
        editor->btnDone()->click();
    });
    QTest::mouseClick(
        static_cast<QWidget*>(photos->mediaDataView()->videoEditBtnView()), Qt::LeftButton, {}, QPoint(20, 20));
    // Set inside the editor's loop, so it also shows that the button opened the editor and the
    // strip became ready.
    ASSERT_TRUE(deleted);
    EXPECT_LT(section->duration(), before);
    // The row keeps a duration of its own for the list, which has to follow the section's new,
    // shorter one.
    EXPECT_EQ(photos->imageDataDuration(), section->duration());
    EXPECT_TRUE(m_controller->isDocumentEdited());
}

// The secondary windows ------------------------------------------------------------------------

namespace {

// Each opening stops the preview, shows its window as a sheet on the editor and, once closed,
// leaves the editor at the time it was at (not back at 0).
TEST_F(SlideshowEditor, SortThemesAndCropStopThePreviewAndComeBackAtTheSameTime)
{
    open();
    struct Case {
        const char* name;
        std::function<QDialog*()> window;
        std::function<void()> close;
        std::function<void()> open;
    };
    // The windows are looked up when a lambda runs and not when the table is built, so nothing is
    // opened or fetched before its case begins.
    const Case cases[] = {
        { "sort", [&] { return m_editor->wCtrlSort()->window(); }, [&] { m_editor->wCtrlSort()->done(); },
            [&] { m_editor->sort(); } },
        { "themes", [&] { return m_editor->wCtrlQuartzs()->window(); }, [&] { m_editor->wCtrlQuartzs()->done(); },
            [&] { m_editor->themes(); } },
        { "crop", [&] { return m_editor->wCtrlCrop()->window(); }, [&] { m_editor->wCtrlCrop()->done(); },
            [&] { m_editor->crop(); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Slightly past the photo's start, so that coming back to the start of the photo, and not
        // just to 0, would be noticed as a time smaller than before.
        m_editor->p_seekAt(m_editor->aryThumbRangers()[2]->dMin() + 0.01f);
        m_editor->btnPlay()->click();
        ASSERT_TRUE(m_editor->bIsPlaying());
        bool shown = false;
        bool stoppedFirst = false;
        // The opening call below blocks until the window closes, so this runs inside the window's
        // loop. It notes whether the preview had already stopped and then closes the window, which
        // lets the call return.
        QTimer::singleShot(0, [&] {
            QDialog* window = c.window();
            shown = window && window->isVisible() && window->parentWidget() == m_editor->window();
            stoppedFirst = !m_editor->bIsPlaying();
            c.close();
        });
        // The preview still plays at this point and stops inside the opening call, so the time may
        // move on a little. That is why the later check accepts up to a second more, but nothing
        // less.
        const float before = m_editor->dNowTime();
        c.open();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(stoppedFirst);
        EXPECT_FALSE(m_editor->bIsPlaying());
        EXPECT_GE(m_editor->dNowTime(), before);
        EXPECT_LT(m_editor->dNowTime(), before + 1.0f);
        EXPECT_EQ(m_editor->strNowID(), hashIDs()[2]);
        EXPECT_EQ(cellIDs(), hashIDs());
    }
}

TEST_F(SlideshowEditor, CroppingMarksThePhotoDirtyOnlyWhenTheCropChanged)
{
    open();
    m_editor->p_seekAt(m_editor->aryThumbRangers()[1]->dMin());
    const QString id = m_editor->strNowID();
    ASSERT_EQ(id, hashIDs()[1]);
    const auto item = m_editor->p_renderItemOf(id);
    ASSERT_TRUE(item && item->oCrop());
    // Set to true first, because a flag that was false all along would prove nothing: closing the
    // sheet unchanged has to leave it false.
    item->setBIsDirty(true);
    const auto cropWindow = [&] { return m_editor->wCtrlCrop()->window(); };
    // Armed before crop(), which does not return until the sheet is closed.
    whenVisible(cropWindow, [&] { m_editor->wCtrlCrop()->done(); });
    m_editor->crop();
    EXPECT_FALSE(item->bIsDirty()) << "closed without a change";

    // The renderer consumes the dirty flag on its own thread, so what shows the flag did its
    // work is the frame: a half-width crop of the photo is drawn narrower.
    const auto picture = [](const pf::image::Image& image) { return image.render(image.extent()); };
    const QImage frameBefore = picture(frame());
    // Cleared so that a true value after the second cropping comes from that change.
    m_editor->setBIsEdited(false);
    const float widthBefore = item->oCrop()->dRatioW();
    whenVisible(cropWindow, [&] {
        // A narrower width typed into the sheet, which edits the photo's own crop in place.
        CropWndCtrl* sheet = m_editor->wCtrlCrop();
        // The field takes source pixels, so half the source width typed here halves the crop's
        // width ratio while its height is left alone.
        sheet->edtCropW()->setText(QString::number(int(sheet->szSourceSize().width() / 2)));
        sheet->done();
    });
    m_editor->crop();
    EXPECT_TRUE(m_editor->bIsEdited());
    EXPECT_LT(item->oCrop()->dRatioW(), widthBefore);
    EXPECT_TRUE(picture(frame()) != frameBefore) << "the cropped photo was not drawn again";

    // With no current photo (the very end) nothing opens.
    m_editor->p_seekAt(1e6f);
    ASSERT_TRUE(m_editor->strNowID().isEmpty());
    bool opened = false;
    // If the sheet opened after all, this would close it again, so a failure is reported and does
    // not leave the test hanging in crop().
    QTimer::singleShot(0, [&] {
        opened = m_editor->wCtrlCrop()->window() && m_editor->wCtrlCrop()->window()->isVisible();
        if (opened)
            m_editor->wCtrlCrop()->done();
    });
    m_editor->crop();
    // crop() is expected to return at once without running a loop, so the queued check gets its
    // turn here, while the variable it writes to still exists.
    pf::MainThread::processEvents();
    EXPECT_FALSE(opened);
}

TEST_F(SlideshowEditor, ClosingTheAudioWindowReplacesTheSlideshowsMusicList)
{
    open();
    // No list at all is a different state from an empty list; starting from none makes the
    // replacement visible even though no sound is added.
    m_section->setAryAudios(std::nullopt);
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(m_editor->oAudiolineCtrl()->window()->isVisible());
        m_editor->oAudiolineCtrl()->audioEditDone();
    });
    m_editor->audio();
    // Replaced even though nothing was changed: no list becomes an empty one.
    ASSERT_TRUE(m_section->aryAudios().has_value());
    EXPECT_TRUE(m_section->aryAudios()->empty());
}

TEST_F(SlideshowEditor, CroppingAPhotoWithoutItsPreviewLaysTheFrameOverTheWholePhotoAndKeepsIt)
{
    // Photo 1's preview file is gone (its size and thumbnail were kept at the import); a photo
    // added without any file or thumbnail has only its size.
    struct Case {
        const char* name;
        bool withThumbnail;
        bool resetFirst;
        QSize shown;
    };
    // The expected size is the photo's own, not the thumbnail's: 320 x 240 for the imported
    // pictures, and 640 x 480 for the photo that has nothing but its stored size.
    const Case cases[] = {
        { "thumbnail, Done", true, false, { 320, 240 } },
        { "thumbnail, Reset then Done", true, true, { 320, 240 } },
        { "no picture at all, Done", false, false, { 640, 480 } },
        { "no picture at all, Reset then Done", false, true, { 640, 480 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case on an editor whose crop sheet has never laid out a photo.
        makeEditor();
        std::shared_ptr<KZRenderItem> photo;
        if (c.withThumbnail) {
            photo = segment()->renderItems()[1];
            QFile::remove(photo->oResource()->previewPath());
        } else {
            // The number comes from the case's position, giving 902 and 903, because the photo
            // added by the earlier case stays in the segment and a repeated ID would find the
            // wrong cell.
            photo = slideshowfixtures::photo(QString::number(900 + int(&c - cases)));
            segment()->add({ photo });
            m_section->oTimeline()->update(0);
        }
        const auto before = photo->oCrop()->copy();
        m_editor->beginEditting(m_section);
        // Counted from the segment, since the cases with an added photo make the strip longer: 4,
        // 4, 5 and then 6 cells.
        settle(std::size_t(segment()->renderItems().size()));
        const QString id = photo->oResource()->strHashID();
        KZRenderThumbView* cell = m_editor->p_thumbViewOf(id);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(50, 50));
        ASSERT_EQ(m_editor->strNowID(), id);

        QString width;
        QString height;
        QRectF frame;
        CropWndCtrl* sheet = m_editor->wCtrlCrop();
        whenVisible([&] { return sheet->window(); },
            [&] {
                if (c.resetFirst)
                    QTest::mouseClick(sheet->resetButton(), Qt::LeftButton);
                // Read before Done, while the sheet still shows this photo. The values go into
                // variables outside the lambda, which are compared once the click on Crop has
                // returned.
                width = sheet->edtCropW()->text();
                height = sheet->edtCropH()->text();
                frame = sheet->vCropFrameView()->getDisplayRect();
                QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
            });
        QTest::mouseClick(m_editor->btnCrop(), Qt::LeftButton);
        EXPECT_EQ(width, QString::number(c.shown.width()));
        EXPECT_EQ(height, QString::number(c.shown.height()));
        // The fields can be right while the frame has collapsed to a tiny square, so its drawn
        // size is checked separately.
        EXPECT_GT(frame.width(), 24.0);
        EXPECT_GT(frame.height(), 24.0);
        // Done writes back what the sheet shows. A frame laid over the wrong area would change the
        // crop here although the user touched nothing.
        EXPECT_TRUE(photo->oCrop()->isEqual(before)) << photo->oCrop()->dRatioW() << " x " << photo->oCrop()->dRatioH();
        EXPECT_FALSE(m_editor->bIsEdited()) << "nothing was cropped";
        m_editor->done();
    }
}

// The editor the main window made, opened from a slideshow's edit button in the list; each of
// its secondary windows is opened with its button and closed with its own Done.
class SlideshowWindowsOnTheMainWindow : public SlideshowEditorOnTheMainWindow {
protected:
    void SetUp() override
    {
        SlideshowEditorOnTheMainWindow::SetUp();
        QStringList paths;
        for (int i = 0; i < 3; ++i) {
            const QString path = m_dir.filePath(QStringLiteral("p%1.png").arg(i));
            ASSERT_TRUE(filled(200, 150, kColours[i]).save(path));
            paths << path;
        }
        m_section = KZSectionRenderItem::itemOf(paths);
        ASSERT_TRUE(m_section);
        m_photos = listfixtures::mediaNamed(QStringLiteral("photos"), true);
        m_photos->sectionItem()->superResource()->setImageSource(m_section);
        show({ listfixtures::pageOf({ listfixtures::titleOf({ m_photos }) }) });
    }

    // Opens the editor with the row's button, runs `during` once its strip is ready, then Done.
    void inTheEditor(const std::function<void(KZRenderEditWCtrl&)>& during)
    {
        // The name is qualified because this method hides the shared function of the same name.
        // The 3 is the number of photos made in SetUp; waiting for any other count would time out
        // without running the steps.
        EXPECT_TRUE(editorfixtures::inTheEditor(*m_controller->imageEditController(), m_photos, 3, during));
    }

    std::shared_ptr<KZSectionRenderItem> m_section;
    std::shared_ptr<MediaData> m_photos;
};

TEST_F(SlideshowWindowsOnTheMainWindow, OpeningAndClosingASecondaryWindowMarksTheProjectEditedOnlyOnAChange)
{
    struct Case {
        const char* name;
        std::function<QPushButton*(KZRenderEditWCtrl&)> button;
        std::function<QDialog*(KZRenderEditWCtrl&)> window;
        // What the user does in the window before its Done.
        std::function<void(KZRenderEditWCtrl&)> inside;
        std::function<QPushButton*(KZRenderEditWCtrl&)> done;
        bool edited;
    };
    const auto sortWindow = [](KZRenderEditWCtrl& e) { return e.wCtrlSort()->window(); };
    const auto themesWindow = [](KZRenderEditWCtrl& e) { return e.wCtrlQuartzs()->window(); };
    const auto audioWindow = [](KZRenderEditWCtrl& e) { return e.oAudiolineCtrl()->window(); };
    const auto nothing = [](KZRenderEditWCtrl&) {};
    // The first three cases open a window and close it untouched, which must not mark the project.
    // The last one does the same with the themes window but changes a value, so the mark is shown
    // to follow the change and not the visit.
    const Case cases[] = {
        { "Sort", [](KZRenderEditWCtrl& e) { return e.btnSort(); }, sortWindow, nothing,
            [](KZRenderEditWCtrl& e) { return e.wCtrlSort()->btnDone(); }, false },
        { "Themes", [](KZRenderEditWCtrl& e) { return e.btnThemes(); }, themesWindow, nothing,
            [](KZRenderEditWCtrl& e) { return e.wCtrlQuartzs()->btnDone(); }, false },
        { "Audio", [](KZRenderEditWCtrl& e) { return e.btnAudio(); }, audioWindow, nothing,
            [](KZRenderEditWCtrl& e) { return e.oAudiolineCtrl()->doneButton(); }, false },
        { "Themes with a new duration", [](KZRenderEditWCtrl& e) { return e.btnThemes(); }, themesWindow,
            [](KZRenderEditWCtrl& e) {
                QLineEdit* field = e.wCtrlQuartzs()->edtDurationDisplay();
                QTest::mouseClick(field, Qt::LeftButton);
                // Selecting everything first makes the typed 7 replace the old duration; without
                // it the digit would be added to the number already there.
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, QStringLiteral("7"));
                QTest::keyClick(field, Qt::Key_Return);
            },
            [](KZRenderEditWCtrl& e) { return e.wCtrlQuartzs()->btnDone(); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a mark left by one does not count for the next.
        m_controller->setDocumentEdited(false);
        bool shown = false;
        inTheEditor([&](KZRenderEditWCtrl& editor) {
            // Two modal loops are nested here. The click below opens the secondary window from
            // inside the editor's loop and returns after that window's Done; only then does the
            // helper press the editor's Done. The lambdas may capture by reference because both
            // clicks block while they run.
            whenVisible([&] { return c.window(editor); },
                [&] {
                    shown = true;
                    QApplication::setActiveWindow(c.window(editor));
                    c.inside(editor);
                    QTest::mouseClick(c.done(editor), Qt::LeftButton);
                });
            QTest::mouseClick(c.button(editor), Qt::LeftButton);
        });
        EXPECT_TRUE(shown);
        // Checked after the editor itself has closed, so a mark set during that closing is counted
        // as well.
        EXPECT_EQ(m_controller->isDocumentEdited(), c.edited);
    }
}

} // namespace
