// The disc-structure list's row views: their geometry, the texts they show, which buttons a clip
// row carries, the selection drawn over a row, the current page following a click, and the drag
// picture. Rows sit in a real list view; the list pane is a real controller reached through a
// stand-in main controller. Clip lengths come from movie-less entries with trims, or from
// slideshow lengths, so no media file is needed.
#include "ProjectModelFixtures.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowController.h"
#include "View/ListEditView/ListHoverButtons.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/ListEditView/ListTableView.h"

#include <QLabel>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

// Stands between the rows and the list pane: there is no window behind it, but the list controller
// it hands out is a real one. A click on a row therefore changes real selection state, which the
// tests read back through the public list member.
class StandInMainController : public MainWindowController {
public:
    QWidget* window() const override { return nullptr; }
    std::shared_ptr<ListEditViewController> listEditController() const override { return list; }

    std::shared_ptr<ListEditViewController> list = std::make_shared<ListEditViewController>();
};

// A movie-less video entry whose kept trims last the given seconds.
std::shared_ptr<MediaData> videoEntry(std::vector<double> kept)
{
    return modelfixtures::entryKeeping(kept);
}

// A slideshow's length is a stored number and not a sum of trims, so setting the flag and the
// duration is enough; no section or movie stands behind the entry.
std::shared_ptr<MediaData> slideshowEntry(double seconds)
{
    auto media = std::make_shared<MediaData>();
    media->setIsImageData(true);
    media->setImageDataDuration(seconds);
    return media;
}

// Links both ways: the group lists its chapters, and each chapter is flagged and points back to
// the group. Call it before building rows for these entries, since a row's indentation and buttons
// depend on these links.
void makeGroup(const std::shared_ptr<MediaData>& group, const MediaData::MediaList& chapters)
{
    group->setHasSubMedia(true);
    group->setSubMediaArray(chapters);
    for (const auto& chapter : chapters) {
        chapter->setIsSubMedia(true);
        chapter->setSuperMediaData(group);
    }
}

// Only the clips passed in get a link back to the title; chapters inside a group do not. A plain
// clip's row needs that link to refresh the title's total time.
std::shared_ptr<DVDTitleData> titleOf(const MediaData::MediaList& media)
{
    auto title = std::make_shared<DVDTitleData>();
    title->setName(QStringLiteral("Title 1"));
    title->setMediaDataArray(media);
    for (const auto& m : media)
        m->setSuperTitleData(title);
    return title;
}

// What the row and its subviews draw, over nothing.
QImage picture(QWidget* widget)
{
    // The image has an alpha channel and starts transparent, so an alpha of 0 in a test means that
    // nothing was painted at that point.
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which render() would otherwise
    // add. With it, the palette colour would fill the row and the checks for transparent pixels
    // would fail.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// The colour may be off by a few levels, but the alpha must be full, so a selection drawn at 70 %
// does not pass.
bool isBlue(QRgb pixel)
{
    return qRed(pixel) < 10 && qGreen(pixel) < 10 && qBlue(pixel) > 245 && qAlpha(pixel) == 255;
}

// The rightmost column in [from, to) holding light text pixels (not the blue, not the dark lines).
int textRightEdge(const QImage& image, int from, int to)
{
    // Stays -1 when no pixel qualifies, so the callers' lower bounds fail on a blank row. The red
    // channel is enough to find text: the selection blue has almost none and the row background is
    // at 26, both below the cutoff of 100. The same scan thus works on selected and unselected
    // rows.
    int edge = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = from; x < to && x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > 100)
                edge = std::max(edge, x);
    return edge;
}

// Each test gets a fresh model, controller and list. The row helpers link a model entry and its
// row in both directions, give the row its frame and then build its controls, so tests need only
// supply the entries and a y position.
class ListRowViewsTest : public modelfixtures::ProjectModelTest {
protected:
    void SetUp() override
    {
        ProjectModelTest::SetUp();
        m_delegate->setMainController(m_main);
        m_list = std::make_unique<ListTableView>();
        m_list->resize(kWidth, 400);
        m_list->show();
    }
    void TearDown() override
    {
        // Members are destroyed only after TearDown has returned, so without this reset the list
        // and the row widgets parented to it would outlive the base class's teardown.
        m_list.reset();
        ProjectModelTest::TearDown();
    }

    // The row put into the list the way the list does it: parented, framed, shown.
    template <class Row> void place(const std::shared_ptr<Row>& row, double y, double height)
    {
        // Qt hides a widget when its parent changes, so show() has to come after this call.
        row->widget()->setParent(m_list.get());
        row->setFrame(QRectF(0, y, kWidth, height));
        row->widget()->show();
    }

    std::shared_ptr<TitleDataView> titleRow(const std::shared_ptr<DVDTitleData>& title, double y = 10)
    {
        // The order matters: the title learns its row, so that a clip's refresh can reach it; the
        // row learns its title; the frame is set; and the controls come last, when the bounds they
        // are laid out in are final.
        auto row = std::make_shared<TitleDataView>();
        title->setTitleDataView(row);
        row->setTitle(title);
        place(row, y, 35);
        row->initAllTitleControls();
        return row;
    }

    std::shared_ptr<MediaDataView> mediaRow(const std::shared_ptr<MediaData>& media, double y = 60)
    {
        // Same order as for a title row. Chapter links and trims must already be in place, because
        // the buttons, chapter count and time are filled in from the entry here.
        auto row = std::make_shared<MediaDataView>();
        media->setMediaDataView(row);
        row->setMedia(media);
        place(row, y, 60);
        row->initAllMediaControls();
        return row;
    }

    std::shared_ptr<DVDPageDataView> pageRow(const std::shared_ptr<DVDPageData>& page, double y)
    {
        auto row = std::make_shared<DVDPageDataView>();
        page->setDvdPageView(row);
        row->setPage(page);
        place(row, y, 40);
        row->initAllPageControls();
        return row;
    }

    // Wide enough for the deepest row: a chapter's video button starts at 830 + 66.67 = 896.67 and
    // ends at 941.67, inside 950.
    static constexpr int kWidth = 950;
    std::shared_ptr<StandInMainController> m_main = std::make_shared<StandInMainController>();
    std::unique_ptr<ListTableView> m_list;
};

TEST_F(ListRowViewsTest, GeometryFollowsTheRowBounds)
{
    auto page = std::make_shared<DVDPageData>();
    const auto pageView = pageRow(page, 10);
    auto clip = videoEntry({ 5 });
    auto chapter = videoEntry({ 5 });
    makeGroup(videoEntry({}), { chapter });
    const auto title = titleOf({ clip });
    const auto titleView = titleRow(title, 65);
    const auto clipView = mediaRow(clip, 115);
    const auto chapterView = mediaRow(chapter, 190);

    // A 4:3 width for a height of 50, about 66.67, although the thumbnail box itself is 54 high.
    // Everything to the right of the thumbnail is offset by this width.
    const double thumb = 50.0 / 3 * 4;
    // Content frames are in list coordinates and carry the row's own y, such as 115; the other
    // rectangles are relative to the row. A chapter row is the clip row moved 50 to the right:
    // content 120 becomes 170, thumbnail 125 becomes 175, video button 780 becomes 830.
    const struct {
        const char* what;
        QRectF actual;
        QRectF expected;
    } cases[] = {
        { "page icon", pageView->imageRect(), { 15, 7.5, 25, 25 } },
        { "page name", pageView->pageNameRect(), { 50, 0, 300, 40 } },
        { "page counts", pageView->titleCountsRect(), { 350, 0, 200, 40 } },
        { "page content frame", pageView->contentFrame(), { 0, 10, kWidth, 40 } },
        { "title content", titleView->contentRect(), { 70, 0, kWidth - 70, 35 } },
        { "title content frame", titleView->contentFrame(), { 70, 65, kWidth - 70, 35 } },
        { "title icon", titleView->imageRect(), { 75, 5, 25, 25 } },
        { "title name", titleView->nameRect(), { 110, 0, 200, 25 } },
        { "title submenu", titleView->chapterRect(), { 320, 0, 200, 25 } },
        { "title time", titleView->timeRect(), { 530, 0, 100, 25 } },
        { "clip content frame", clipView->contentFrame(), { 120, 115, kWidth - 120, 60 } },
        { "clip thumbnail", clipView->imageRect(), { 125, 3, thumb, 54 } },
        { "clip name", clipView->nameRect(), { 135 + thumb, 30, 300, 20 } },
        { "clip time", clipView->timeRect(), { 138 + thumb, 5, 300, 20 } },
        { "clip chapters", clipView->mergeInfoRect(), { 445 + thumb, 20, 200, 20 } },
        { "clip chapter edit", clipView->clipMarkEditRect(), { 635 + thumb, 7.5, 45, 45 } },
        { "clip video edit", clipView->videoEditBtnRect(), { 780 + thumb, 7.5, 45, 45 } },
        { "chapter content frame", chapterView->contentFrame(), { 170, 190, kWidth - 170, 60 } },
        { "chapter thumbnail", chapterView->imageRect(), { 175, 3, thumb, 54 } },
        { "chapter video edit", chapterView->videoEditBtnRect(), { 830 + thumb, 7.5, 45, 45 } },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.actual.x(), c.expected.x(), 0.01) << c.what;
        EXPECT_NEAR(c.actual.y(), c.expected.y(), 0.01) << c.what;
        EXPECT_NEAR(c.actual.width(), c.expected.width(), 0.01) << c.what;
        EXPECT_NEAR(c.actual.height(), c.expected.height(), 0.01) << c.what;
    }
    // Plain numbers that do not pass through thumb, so a wrong thumbnail width shared by the table
    // would still show: 135 + 66.67 and 780 + 66.67.
    EXPECT_NEAR(clipView->nameRect().x(), 201.67, 0.01);
    EXPECT_NEAR(clipView->videoEditBtnRect().x(), 846.67, 0.01);

    // Subviews stand where the y-up rectangles say, counted from the row's bottom edge.
    EXPECT_EQ(titleView->titleName()->geometry(), QRect(110, 10, 200, 25));
    // Widgets count y from the top, so y is row height minus rectangle y minus rectangle height:
    // 35 - 0 - 25 = 10.
    EXPECT_EQ(titleView->titleTime()->geometry(), QRect(530, 10, 100, 25));
    EXPECT_EQ(clipView->mediaName()->geometry(), QRect(202, 10, 300, 20));
    EXPECT_EQ(clipView->mediaTime()->geometry(), QRect(205, 35, 300, 20));
    // Fractions are rounded to whole pixels: x 635 + 66.67 = 701.67 gives 702, and y 60 - 7.5 - 45
    // = 7.5 gives 8.
    EXPECT_EQ(clipView->clipMarkEditView()->geometry(), QRect(702, 8, 45, 45));
    EXPECT_EQ(chapterView->videoEditBtnView()->geometry(), QRect(897, 8, 45, 45));
}

// Fractions of a second are dropped, not rounded: 3725.9 s shows as 01:02:05, and 60 + 30.5 s as
// 00:01:30.
TEST_F(ListRowViewsTest, TitleRowShowsSubmenuLineFromTwoClipsAndTheWholeSecondsOfItsClips)
{
    const struct {
        const char* what;
        std::vector<double> clips;
        std::vector<double> chapters; // of one more clip, when any
        QString submenu;
        QString time;
    } cases[] = {
        { "one clip", { 3725.9 }, {}, QString(), QStringLiteral("01:02:05") },
        { "two clips", { 60, 30.5 }, {}, QStringLiteral("Submenu 2 video titles"), QStringLiteral("00:01:30") },
        { "three clips", { 10, 10, 10 }, {}, QStringLiteral("Submenu 3 video titles"), QStringLiteral("00:00:30") },
        { "a clip with chapters counts its chapters", {}, { 100, 20 }, QString(), QStringLiteral("00:02:00") },
        { "no clip", {}, {}, QString(), QStringLiteral("00:00:00") },
    };
    for (const auto& c : cases) {
        MediaData::MediaList media;
        for (double seconds : c.clips)
            media.push_back(videoEntry({ seconds }));
        if (!c.chapters.empty()) {
            // The group's own 1000 s would read 00:16:40; the expected 00:02:00 is 100 + 20 from
            // its chapters. The group counts as one clip however many chapters it has, so no
            // submenu line appears.
            auto group = videoEntry({ 1000 });
            MediaData::MediaList chapters;
            for (double seconds : c.chapters)
                chapters.push_back(videoEntry({ seconds }));
            makeGroup(group, chapters);
            media.push_back(group);
        }
        const auto title = titleOf(media);
        const auto row = titleRow(title);
        EXPECT_EQ(row->titleName()->text(), QStringLiteral("Title 1")) << c.what;
        EXPECT_EQ(row->titleChapter()->text(), c.submenu) << c.what;
        EXPECT_EQ(row->titleTime()->text(), c.time) << c.what;
    }
}

TEST_F(ListRowViewsTest, ClipRowButtonsChapterCountAndDurationByKind)
{
    const struct {
        const char* what;
        // A function and not a ready entry, so each case builds its entry, with its group links,
        // when its turn comes.
        std::function<std::shared_ptr<MediaData>()> make;
        bool chapterEdit;
        bool videoEdit;
        QString chapters;
        QString time;
    } cases[] = {
        { "video", [] { return videoEntry({ 3725.9 }); }, true, true, QString(), QStringLiteral("01:02:05") },
        { "photo slideshow", [] { return slideshowEntry(3725.9); }, false, true, QString(),
            QStringLiteral("01:02:05") },
        { "video with chapters",
            [] {
                // These 500 s must not show up: the row adds its chapters, 100 + 20 = 120 s. A
                // group row also offers neither edit button; those belong to the entries inside
                // it.
                auto group = videoEntry({ 500 });
                makeGroup(group, { videoEntry({ 100 }), videoEntry({ 20 }) });
                return group;
            },
            false, false, QStringLiteral("2 video chapters"), QStringLiteral("00:02:00") },
        { "slideshow with chapters",
            [] {
                auto group = slideshowEntry(500);
                // Kinds may be mixed in a group: 10 + 20.5 s of slideshow and 4 s of video make
                // 34.5 s, shown as 34.
                makeGroup(group, { slideshowEntry(10), slideshowEntry(20.5), videoEntry({ 4 }) });
                return group;
            },
            false, false, QStringLiteral("3 video chapters"), QStringLiteral("00:00:34") },
        { "chapter of a video",
            [] {
                auto chapter = videoEntry({ 75 });
                makeGroup(videoEntry({}), { chapter });
                return chapter;
            },
            true, true, QString(), QStringLiteral("00:01:15") },
        { "chapter of a slideshow",
            [] {
                auto chapter = slideshowEntry(8);
                makeGroup(slideshowEntry(8), { chapter });
                return chapter;
            },
            false, true, QString(), QString("00:00:08") },
    };
    for (const auto& c : cases) {
        const auto media = c.make();
        const auto row = mediaRow(media);
        QWidget* view = row->widget();
        EXPECT_EQ(row->canDoVideoEdit(), !media->hasSubMedia()) << c.what;
        // isVisibleTo asks whether the button would show if the row did, so the answer does not
        // depend on the list or the window being visible.
        EXPECT_EQ(row->clipMarkEditView()->isVisibleTo(view), c.chapterEdit) << c.what;
        EXPECT_EQ(row->videoEditBtnView()->isVisibleTo(view), c.videoEdit) << c.what;
        EXPECT_EQ(row->videoEditBtnView()->media(), media) << c.what;
        EXPECT_EQ(row->videoEditBtnView()->toolTip(), QStringLiteral("Video edit")) << c.what;
        EXPECT_EQ(row->clipMarkEditView()->toolTip(), QStringLiteral("Chapter edit")) << c.what;
        EXPECT_EQ(row->mergeInfo()->text(), c.chapters) << c.what;
        EXPECT_EQ(row->mediaTime()->text(), c.time) << c.what;
        // Refreshing again keeps the same buttons.
        const auto* button = row->videoEditBtnView();
        row->initAllMediaControls();
        EXPECT_EQ(row->videoEditBtnView(), button) << c.what;
    }

    // No name shows nothing; a long one is cut at the tail, the whole kept.
    const auto unnamed = mediaRow(videoEntry({ 1 }));
    EXPECT_EQ(unnamed->mediaName()->text(), QString());
    const QString longName = QStringLiteral("A holiday at the seaside with the whole family, day one, morning");
    auto named = videoEntry({ 1 });
    named->setName(longName);
    const auto namedRow = mediaRow(named);
    EXPECT_TRUE(namedRow->mediaName()->text().endsWith(QChar(0x2026))) << namedRow->mediaName()->text().toStdString();
    EXPECT_EQ(namedRow->mediaName()->property("fullText").toString(), longName);
}

TEST_F(ListRowViewsTest, EditedDurationsReachTheTitleRowOnlyFromAClipWithoutChapters)
{
    auto plain = videoEntry({ 60 });
    auto chapter = videoEntry({ 30 });
    auto group = videoEntry({ 1000 });
    makeGroup(group, { chapter, videoEntry({ 10 }) });
    const auto title = titleOf({ plain, group });
    const auto titleView = titleRow(title);
    const auto plainView = mediaRow(plain, 60);
    const auto groupView = mediaRow(group, 135);
    const auto chapterView = mediaRow(chapter, 210);
    // 60 + 30 + 10 = 100 s; the group's own 1000 s are left out.
    EXPECT_EQ(titleView->titleTime()->text(), QStringLiteral("00:01:40"));

    // Takes the trims of a throwaway entry to imitate an edit. This changes the model alone; the
    // rows keep their old texts until they are told to refresh.
    plain->tqmovie()->setTrimArray(videoEntry({ 120 })->tqmovie()->trimArray());
    chapter->tqmovie()->setTrimArray(videoEntry({ 90 })->tqmovie()->trimArray());
    chapterView->updateMediaTimeAfterVideoEdit();
    groupView->updateMediaTimeAfterVideoEdit();
    EXPECT_EQ(chapterView->mediaTime()->text(), QStringLiteral("00:01:30"));
    // The group now adds up 90 + 10 = 100 s. That it equals the title's time is a coincidence of
    // the numbers: a recomputed title would read 00:03:40.
    EXPECT_EQ(groupView->mediaTime()->text(), QStringLiteral("00:01:40"));
    EXPECT_EQ(titleView->titleTime()->text(), QStringLiteral("00:01:40")) << "kept until a plain clip refreshes";

    plainView->updateMediaTimeAfterVideoEdit();
    EXPECT_EQ(plainView->mediaTime()->text(), QStringLiteral("00:02:00"));
    // The plain clip's refresh sums the whole title again, so the chapter's earlier edit arrives
    // with it: 120 + 90 + 10 = 220 s.
    EXPECT_EQ(titleView->titleTime()->text(), QStringLiteral("00:03:40"));
}

TEST_F(ListRowViewsTest, ClickedTitleRowIsBlueOverItsContentAndDragsAt70Percent)
{
    const auto title = titleOf({ videoEntry({ 5 }), videoEntry({ 5 }) });
    const auto row = titleRow(title);
    QWidget* view = row->widget();

    const QImage before = picture(view);
    EXPECT_EQ(before.pixel(72, 17), qRgb(26, 26, 26)) << "rounded background, gray 0.1";
    EXPECT_EQ(qAlpha(before.pixel(kWidth - 3, 17)), 0) << "the background stops 5 points short";
    EXPECT_EQ(qAlpha(before.pixel(60, 17)), 0) << "left of the content";

    // x = 700 lies to the right of the time label, which ends at 630, so the press lands on the
    // row itself and not on a label.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(700, 17));
    const auto controller = m_main->list;
    EXPECT_EQ(controller->selectedType(), uint64_t(ListEditViewController::SelectedTitle));
    EXPECT_EQ(controller->selectedData(), title);

    const QImage after = picture(view);
    // The selection covers more than the background did: it reaches into the last 5 points on the
    // right and close to the top and bottom edges.
    for (const QPoint p : { QPoint(72, 17), QPoint(kWidth - 3, 17), QPoint(72, 1), QPoint(700, 33) })
        EXPECT_TRUE(isBlue(after.pixel(p))) << p.x() << "," << p.y();
    EXPECT_EQ(qAlpha(after.pixel(60, 17)), 0);
    EXPECT_FALSE(isBlue(after.pixel(87, 17))) << "the icon stays on top";
    EXPECT_GT(textRightEdge(after, 110, 310), 120) << "the name stays on top";

    // The drag picture: the row's size, as it looks selected, at 70 %.
    const QImage dragged = m_list->mouseDraggedImage();
    ASSERT_EQ(dragged.size(), view->size());
    EXPECT_NEAR(qAlpha(dragged.pixel(72, 17)), 0.7 * 255, 2);
    EXPECT_NEAR(qAlpha(dragged.pixel(kWidth - 3, 17)), 0.7 * 255, 2);
    EXPECT_EQ(qAlpha(dragged.pixel(60, 17)), 0);
}

TEST_F(ListRowViewsTest, PressOnAClipButtonSelectsItsRow)
{
    auto media = videoEntry({ 5 });
    const auto row = mediaRow(media);
    // The press lands on a child widget, yet the row must end up selected just as if it had been
    // hit directly.
    QTest::mouseClick(row->videoEditBtnView(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(m_main->list->selectedType(), uint64_t(ListEditViewController::SelectedMedia));
    EXPECT_EQ(m_main->list->selectedData(), media);
    const QImage dragged = m_list->mouseDraggedImage();
    ASSERT_EQ(dragged.size(), QSize(kWidth, 60));
    // y = 1 is above the thumbnail, which starts at 3, so this pixel shows the selection fill and
    // not the picture.
    EXPECT_NEAR(qAlpha(dragged.pixel(130, 1)), 0.7 * 255, 2) << "selected content";
    EXPECT_EQ(qAlpha(dragged.pixel(100, 30)), 0) << "left of a clip's content";
}

TEST_F(ListRowViewsTest, CurrentPageSuffixFollowsTheClickedPageRow)
{
    auto first = std::make_shared<DVDPageData>();
    first->setName(QStringLiteral("Page 1"));
    auto second = std::make_shared<DVDPageData>();
    second->setName(QStringLiteral("Page 2"));
    const auto firstRow = pageRow(first, 10);
    const auto secondRow = pageRow(second, 65);
    // Set after both rows were built, so the suffix has to follow a later change and not just the
    // state at building time.
    m_main->list->setCurrentDVDPage(first);

    // The name box is 50..350; a plain "Page n" ends well before the suffixed one.
    auto nameEdge
        = [](const std::shared_ptr<DVDPageDataView>& row) { return textRightEdge(picture(row->widget()), 50, 350); };
    const int plainEdge = nameEdge(secondRow);
    const int suffixedEdge = nameEdge(firstRow);
    // Guards the comparisons below: with no text found the edge would be -1, and the next check
    // would pass too easily.
    ASSERT_GT(plainEdge, 50);
    EXPECT_GT(suffixedEdge, plainEdge + 80);

    QTest::mouseClick(secondRow->widget(), Qt::LeftButton, {}, QPoint(700, 20));
    EXPECT_EQ(m_main->list->currentDVDPage(), second);
    EXPECT_EQ(m_main->list->selectedType(), uint64_t(ListEditViewController::SelectedPage));
    EXPECT_EQ(m_main->list->selectedData(), second);
    // The two rows have swapped roles. Their names differ in one digit, whose width may vary
    // slightly, hence the tolerance of 3 pixels.
    EXPECT_NEAR(nameEdge(firstRow), plainEdge, 3);
    EXPECT_NEAR(nameEdge(secondRow), suffixedEdge, 3);
    EXPECT_TRUE(isBlue(picture(secondRow->widget()).pixel(700, 20)));
    EXPECT_FALSE(isBlue(picture(firstRow->widget()).pixel(700, 20)));
}

} // namespace
