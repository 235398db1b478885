// The list pane inside the real main window, offscreen: the stacked rows with their names from
// their positions, the list's height, moving entries among their siblings with the move
// buttons' states, a slideshow's new length after its editor, the connector lines and the
// import sheet shown from a worker.
#include "Controller/ListEditViewController.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Controller/ClipEditWindowController.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/VideoEditWindowController.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "View/ListEditView/ListHoverButtons.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/ListEditView/ListTableView.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "support/TestSupport.h"

#include "Core/MainThread.h"
#include "Korrafin/Movie/LMFFMovie.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <thread>

using namespace listfixtures;
using namespace modelfixtures;

namespace {

class ListPane : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
    }

    static double rowY(const std::shared_ptr<ListRowViewBase>& row) { return row->frame().y(); }
};

} // namespace

TEST_F(ListPane, StacksRowsAndNamesEveryEntryFromItsPlace)
{
    // Page 1: a title holding one clip with a long name; a title holding clips named at and
    // just over the 23-character limit; a title holding a merged clip of three chapters and a
    // photo slideshow. Page 2: empty.
    const QString longName = QStringLiteral("a-very-long-holiday-clip-name.mp4"); // 33 characters
    auto single = mediaNamed(longName);
    auto exact = mediaNamed(QStringLiteral("exactly-23-characters.m")); // 23
    auto over = mediaNamed(QStringLiteral("twenty-four-characters.m")); // 24
    auto c1 = mediaNamed(QStringLiteral("beach.mov"));
    // A placeholder in a file name is text, not a slot for the tag or the number.
    auto c2 = mediaNamed(QStringLiteral("beach %1.mov"));
    auto c3 = mediaNamed(QStringLiteral("photos"), true);
    auto group = groupOf({ c1, c2, c3 });
    auto photos = mediaNamed(QStringLiteral("photos"), true);
    auto t1 = titleOf({ single });
    auto t2 = titleOf({ exact, over });
    auto t3 = titleOf({ group, photos });
    auto p1 = pageOf({ t1, t2, t3 });
    auto p2 = pageOf({});
    show({ p1, p2 });

    const std::vector<std::pair<QString, QString>> names = {
        { p1->name(), "Menu Page_1" },
        { p2->name(), "Menu Page_2" },
        { t1->name(), "Title_1" },
        { t3->name(), "Title_3" },
        { single->name(), longName },
        { exact->name(), "exactly-23-characters.m_Submenu_Title_1" },
        { over->name(), "twenty-fo...aracters.m_Submenu_Title_2" },
        { group->name(), "Merge_Videos_Submenu_Title_1" },
        { c1->name(), "beach.mov_chapter_1" },
        { c2->name(), "beach %1.mov_chapter_2" },
        { c3->name(), "PhotoSlideshow_chapter_3" },
        { photos->name(), "PhotoSlideshow_Submenu_Title_2" },
    };
    for (const auto& [actual, expected] : names)
        EXPECT_EQ(actual, expected);
    for (const auto& chapter : { c1, c2, c3 })
        EXPECT_EQ(chapter->superMediaData(), group);

    // Rows in slots 15 points taller than the rows, from y = 10: chapters right under their
    // group, before the title's next clip.
    const std::vector<std::pair<std::shared_ptr<ListRowViewBase>, double>> places = {
        { p1->dvdPageView(), 10 },
        { t1->titleDataView(), 65 },
        { single->mediaDataView(), 115 },
        { t2->titleDataView(), 190 },
        { exact->mediaDataView(), 240 },
        { over->mediaDataView(), 315 },
        { t3->titleDataView(), 390 },
        { group->mediaDataView(), 440 },
        { c1->mediaDataView(), 515 },
        { c2->mediaDataView(), 590 },
        { c3->mediaDataView(), 665 },
        { photos->mediaDataView(), 740 },
        { p2->dvdPageView(), 815 },
    };
    for (const auto& [row, y] : places) {
        ASSERT_TRUE(row);
        EXPECT_EQ(rowY(row), y);
        EXPECT_EQ(row->widget()->parentWidget(), m_table);
    }
    EXPECT_EQ(m_table->heightOfMediaData(group), 300);
    EXPECT_EQ(m_table->heightOfPage(p2), 55);
    EXPECT_EQ(m_table->maxHeightOfFrame(), 870);
    EXPECT_EQ(m_table->height(), 870);
    // For a look by eye.
    const QString folder = QStringLiteral(PLENWICK_BINARY_DIR "/test-output");
    QDir().mkpath(folder);
    m_controller->window()->grab().save(folder + QStringLiteral("/list-pane.png"));

    // A lone merged clip and a lone slideshow get the short names; a reload reuses the rows.
    auto rowBefore = group->mediaDataView();
    t3->setMediaDataArray({ group });
    auto t4 = titleOf({ photos });
    p2->setTitleDataArray({ t4 });
    t4->setSuperPage(p2);
    m_list->reloadListTableView();
    EXPECT_EQ(group->name(), "Merge_Videos");
    EXPECT_EQ(photos->name(), "PhotoSlideshow");
    EXPECT_EQ(c1->name(), "beach.mov_chapter_1");
    EXPECT_EQ(group->mediaDataView(), rowBefore);
}

TEST_F(ListPane, AnEmptyProjectFillsTheScrollViewAndAFirstPageIsMadeAtOpening)
{
    // The window's list pane gave the new project its first page.
    auto pages = m_delegate->dateResource()->dvdPageArray();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0]->name(), "Menu Page_1");
    EXPECT_EQ(m_list->currentDVDPage(), pages[0]);

    show({});
    EXPECT_EQ(m_table->maxHeightOfFrame(), 10);
    EXPECT_EQ(m_table->height(), m_list->listScrollView()->height());
}

TEST_F(ListPane, EntriesMoveOnlyAmongTheirSiblingsAndStaySelected)
{
    auto c1 = mediaNamed(QStringLiteral("one.mov"));
    auto c2 = mediaNamed(QStringLiteral("two.mov"));
    auto c3 = mediaNamed(QStringLiteral("three.mov"));
    auto group = groupOf({ c1, c2, c3 });
    auto lone = mediaNamed(QStringLiteral("lone.mov"));
    auto t1 = titleOf({ group });
    auto t2 = titleOf({ lone });
    auto p1 = pageOf({ t1, t2 });
    auto p2 = pageOf({});
    show({ p1, p2 });
    QPushButton* up = m_list->view()->findChild<QPushButton*>(QStringLiteral("moveUpButton"));
    QPushButton* down = m_list->view()->findChild<QPushButton*>(QStringLiteral("moveDownButton"));
    ASSERT_TRUE(up && down);

    struct Case {
        const char* what;
        uint64_t type;
        std::shared_ptr<pf::Object> entry;
        bool upEnabled;
        bool downEnabled;
    };
    const std::vector<Case> cases = {
        { "nothing", ListEditViewController::SelectedNone, nullptr, false, false },
        { "the only clip of its title", ListEditViewController::SelectedMedia, lone, false, false },
        { "the middle chapter", ListEditViewController::SelectedMedia, c2, true, true },
        { "the first title", ListEditViewController::SelectedTitle, t1, false, true },
        { "the last page", ListEditViewController::SelectedPage, p2, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_list->setSelectedType(c.type);
        m_list->setSelectedData(c.entry);
        m_list->selectedTypeDataChanged();
        EXPECT_EQ(m_list->moveUpButtonEnable(), c.upEnabled);
        EXPECT_EQ(m_list->moveDownButtonEnable(), c.downEnabled);
        // The buttons hear the re-announced keys on a later turn of the loop.
        pf::MainThread::processEvents();
        EXPECT_EQ(up->isEnabled(), c.upEnabled);
        EXPECT_EQ(down->isEnabled(), c.downEnabled);
    }

    // The middle chapter moved up becomes the first, keeps the selection and the names follow.
    m_list->setSelection(ListEditViewController::SelectedMedia, c2);
    QTest::mouseClick(up, Qt::LeftButton);
    EXPECT_EQ(group->subMediaArray(), (MediaData::MediaList { c2, c1, c3 }));
    EXPECT_EQ(c2->name(), "two.mov_chapter_1");
    EXPECT_EQ(c1->name(), "one.mov_chapter_2");
    EXPECT_EQ(m_list->selectedData(), c2);
    EXPECT_LT(rowY(c2->mediaDataView()), rowY(c1->mediaDataView()));
    // At the top it stays put.
    m_list->moveUpButtonAction();
    EXPECT_EQ(group->subMediaArray(), (MediaData::MediaList { c2, c1, c3 }));

    // A page moved down swaps with the next in a new array of the same pages; names change
    // owners.
    m_list->setSelection(ListEditViewController::SelectedPage, p1);
    m_list->moveDownButtonAction();
    const auto pages = m_delegate->dateResource()->dvdPageArray();
    EXPECT_EQ(pages, (DataResource::PageList { p2, p1 }));
    EXPECT_EQ(p2->name(), "Menu Page_1");
    EXPECT_EQ(p1->name(), "Menu Page_2");
    EXPECT_EQ(m_list->selectedData(), p1);
    EXPECT_EQ(rowY(p2->dvdPageView()), 10);

    // A title moves within its page only.
    m_list->setSelection(ListEditViewController::SelectedTitle, t2);
    m_list->moveUpButtonAction();
    EXPECT_EQ(p1->titleDataArray(), (DVDPageData::TitleList { t2, t1 }));
    EXPECT_EQ(t2->name(), "Title_1");
}

TEST_F(ListPane, ASlideshowTakesItsNewLengthAfterItsEditor)
{
    auto photos = mediaNamed(QStringLiteral("photos"), true);
    photos->sectionItem()->superResource()->setImageSource(std::make_shared<StandInSection>(12.5f));
    photos->setImageDataDuration(3);
    auto title = titleOf({ photos });
    show({ pageOf({ title }) });

    m_list->setSelection(ListEditViewController::SelectedMedia, photos);
    m_list->flushImageMediaDataWhenImageEditFinished();
    EXPECT_EQ(photos->imageDataDuration(), 12.5);
    EXPECT_EQ(photos->sectionItem()->endTimeInMedia(), 12'500'000);
    EXPECT_EQ(photos->mediaDataView()->mediaTime()->text(), "00:00:12");

    // Only a selected clip is refreshed.
    m_list->setSelection(ListEditViewController::SelectedTitle, title);
    photos->setImageDataDuration(1);
    m_list->flushImageMediaDataWhenImageEditFinished();
    EXPECT_EQ(photos->imageDataDuration(), 1);
}

TEST_F(ListPane, DashedLinesJoinPagesTitlesAndClips)
{
    auto clip = mediaNamed(QStringLiteral("clip.mov"));
    auto title = titleOf({ clip });
    auto page = pageOf({ title });
    show({ page, pageOf({}) });
    const QImage picture = m_table->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const double scale = picture.width() / double(m_table->width());
    auto green = [&](double x, double y) {
        const QRgb pixel = picture.pixel(int(x * scale), int(y * scale));
        return qGreen(pixel) > 200 && qRed(pixel) < 100 && qBlue(pixel) < 100;
    };
    auto dashed = [&](QPointF from, QPointF to) {
        // Some points along the line are green and some are not: a dashed line.
        int on = 0;
        const int steps = 40;
        for (int i = 1; i < steps; ++i) {
            const QPointF p = from + (to - from) * (double(i) / steps);
            on += green(p.x(), p.y()) ? 1 : 0;
        }
        return on > steps / 5 && on < steps * 4 / 5;
    };
    const QRectF titleFrame = title->titleDataView()->frame();
    const QRectF clipFrame = clip->mediaDataView()->frame();
    const QRectF pageFrame = page->dvdPageView()->frame();
    const double titleMiddle = titleFrame.center().y();
    const double clipMiddle = clipFrame.center().y();
    EXPECT_TRUE(dashed({ 30, titleMiddle }, { 70, titleMiddle })) << "title branch";
    EXPECT_TRUE(dashed({ 90, clipMiddle }, { 120, clipMiddle })) << "clip branch";
    EXPECT_TRUE(dashed({ 90, titleFrame.bottom() + 1 }, { 90, clipMiddle })) << "title trunk";
    EXPECT_TRUE(dashed({ 30, pageFrame.bottom() + 1 }, { 30, titleMiddle })) << "page trunk";
    EXPECT_FALSE(green(60, clipMiddle)) << "no branch left of the clips";

    // The list lies on the pane's dark ground, under the strip with the page and move buttons.
    const QImage pane = m_list->view()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint empty = m_table->mapTo(m_list->view(), QPoint(m_table->width() - 5, int(clipMiddle)));
    EXPECT_EQ(qGray(pane.pixel(empty * scale)), qRound(0.1 * 255));
    auto* strip = m_list->view()->findChild<QWidget*>(QStringLiteral("listUpBgView"));
    ASSERT_TRUE(strip);
    EXPECT_LT(strip->geometry().bottom(), m_list->listScrollView()->geometry().top());
    EXPECT_TRUE(strip->findChild<QPushButton*>(QStringLiteral("addMenuPageButton")));
}

TEST_F(ListPane, TheImportSheetFromAWorkerCoversTheWindowAndStopsDrops)
{
    EXPECT_TRUE(m_table->acceptDrops());
    std::atomic<bool> shown = false;
    std::thread worker([&] {
        m_list->showImportWindowInMainThread();
        shown = true;
    });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return shown.load(); }));
    worker.join();
    ASSERT_TRUE(m_list->importWindow());
    EXPECT_TRUE(m_list->importWindow()->isVisible());
    EXPECT_EQ(m_list->importWindow()->parentWidget(), m_controller->window());
    EXPECT_FALSE(m_table->acceptDrops());

    auto page = pageOf({ titleOf({ mediaNamed(QStringLiteral("new.mov")) }) });
    m_delegate->dateResource()->setDvdPageArray({ page });
    std::atomic<bool> closed = false;
    std::thread closer([&] {
        m_list->closeImportWindowInMainThread();
        closed = true;
    });
    ASSERT_TRUE(testsupport::processEventsUntil([&] { return closed.load(); }));
    closer.join();
    EXPECT_FALSE(m_list->importWindow()->isVisible());
    EXPECT_TRUE(m_table->acceptDrops());
    // Closing reloaded the list: the new page has its row and name.
    EXPECT_EQ(page->name(), "Menu Page_1");
    EXPECT_TRUE(page->dvdPageView());
}

TEST_F(ListPane, DeletingChaptersSpreadsTheirTimeAndAPairDissolves)
{
    // An 8 s video cut into four 2 s chapters, merged in one title.
    auto resource = SectionDataResource::resourceWithPath(framesClip(80));
    ASSERT_TRUE(resource);
    m_delegate->addSectionDataResourceToArray(resource);
    std::vector<std::shared_ptr<MediaData>> chapters;
    for (int i = 0; i < 4; ++i) {
        auto item = resource->createMediaSectionItem();
        ASSERT_TRUE(item);
        item->setStartTimeInMedia(i * 2 * kSecond);
        item->setEndTimeInMedia((i + 1) * 2 * kSecond);
        resource->appendMediaSectionItem(item);
        auto chapter = item->createMediaData();
        ASSERT_TRUE(chapter);
        chapters.push_back(chapter);
    }
    const fftime sourceEnd = chapters[0]->ffmovie()->duration();
    auto group = groupOf(chapters);
    auto title = titleOf({ group });
    auto page = pageOf({ title });
    show({ page });
    auto range = [](const std::shared_ptr<MediaData>& media) {
        return std::pair(media->sectionItem()->startTimeInMedia(), media->sectionItem()->endTimeInMedia());
    };
    auto deleteChapter = [&](const std::shared_ptr<MediaData>& chapter) {
        m_list->setSelection(ListEditViewController::SelectedMedia, chapter);
        m_list->deleteSelectedData();
        EXPECT_EQ(m_list->selectedType(), ListEditViewController::SelectedNone);
        EXPECT_FALSE(m_list->selectedData());
    };
    const auto [c1, c2, c3, c4] = std::tuple(chapters[0], chapters[1], chapters[2], chapters[3]);

    // The second goes: the third starts where it started.
    deleteChapter(c2);
    EXPECT_EQ(group->subMediaArray(), (MediaData::MediaList { c1, c3, c4 }));
    EXPECT_EQ(resource->mediaSectionArray().size(), 3u);
    EXPECT_EQ(range(c1), (std::pair<fftime, fftime>(0, 2 * kSecond)));
    EXPECT_EQ(range(c3), (std::pair<fftime, fftime>(2 * kSecond, 6 * kSecond)));
    EXPECT_EQ(range(c4), (std::pair<fftime, fftime>(6 * kSecond, sourceEnd)));
    EXPECT_FALSE(c2->sectionItem());
    EXPECT_TRUE(c2->mediaDataView()->widget()->isHidden());
    EXPECT_EQ(c3->name(), "model_frames_80.mkv_chapter_2");

    // The last goes: the one before it ends at the source's end.
    deleteChapter(c4);
    EXPECT_EQ(range(c3), (std::pair<fftime, fftime>(2 * kSecond, sourceEnd)));

    // One of a pair goes: the other becomes a plain clip in the group's place.
    deleteChapter(c1);
    EXPECT_EQ(title->mediaDataArray(), (DVDTitleData::MediaList { c3 }));
    EXPECT_FALSE(c3->isSubMedia());
    EXPECT_EQ(c3->superTitleData(), title);
    EXPECT_EQ(range(c3), (std::pair<fftime, fftime>(0, sourceEnd)));
    EXPECT_EQ(c3->name(), "model_frames_80.mkv");
    EXPECT_TRUE(group->mediaDataView()->widget()->isHidden());
    EXPECT_FALSE(c3->mediaDataView()->widget()->isHidden());

    // The title's only clip goes: the title goes, the page stays, the source leaves.
    deleteChapter(c3);
    EXPECT_TRUE(page->titleDataArray().empty());
    EXPECT_EQ(m_delegate->dateResource()->dvdPageArray(), (DataResource::PageList { page }));
    const auto sources = m_delegate->dateResource()->sectionDataResourceArray();
    EXPECT_EQ(std::find(sources.begin(), sources.end(), resource), sources.end());
}

TEST_F(ListPane, DeletingPagesKeepsOneAndMovesTheCurrentPage)
{
    auto photos = mediaNamed(QStringLiteral("photos"), true);
    auto first = pageOf({ titleOf({ photos }) });
    auto second = pageOf({});
    show({ first, second });

    // The current page goes: the last one becomes current. Its slideshow's source leaves.
    m_list->setCurrentDVDPage(first);
    m_list->setSelection(ListEditViewController::SelectedPage, first);
    m_list->deleteSelectedData();
    EXPECT_EQ(m_list->currentDVDPage(), second);
    EXPECT_EQ(m_list->selectedType(), ListEditViewController::SelectedNone);
    EXPECT_TRUE(m_delegate->dateResource()->sectionDataResourceArray().empty());
    EXPECT_EQ(second->name(), "Menu Page_1");

    // The only page goes: a new empty one takes its place and is current.
    m_list->setSelection(ListEditViewController::SelectedPage, second);
    m_list->deleteSelectedData();
    const auto pages = m_delegate->dateResource()->dvdPageArray();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0], second);
    EXPECT_EQ(pages[0]->name(), "Menu Page_1");
    EXPECT_EQ(m_list->currentDVDPage(), pages[0]);

    // Closing the project leaves none.
    m_table->removeAllWhenCloseProject();
    EXPECT_TRUE(m_delegate->dateResource()->dvdPageArray().empty());
    EXPECT_FALSE(m_list->currentDVDPage());
}

TEST_F(ListPane, ARowsEditButtonsOpenTheVideoSheetOrTheSlideshowEditor)
{
    auto resource = SectionDataResource::resourceWithPath(framesClip(30));
    ASSERT_TRUE(resource);
    auto clip = importEntry(resource);
    ASSERT_TRUE(clip);
    clip->sectionItem()->setStartTimeInMedia(kSecond);
    auto photos = mediaNamed(QStringLiteral("photos"), true);
    photos->sectionItem()->superResource()->setImageSource(std::make_shared<StandInSection>(7.5f));
    show({ pageOf({ titleOf({ clip }), titleOf({ photos }) }) });
    m_controller->setDocumentEdited(false);

    // A press that leaves the button before the release only selects.
    auto* videoButton = static_cast<QWidget*>(clip->mediaDataView()->videoEditBtnView());
    auto video = m_controller->videoEditController();
    QTest::mousePress(videoButton, Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(videoButton, Qt::LeftButton, {}, QPoint(-30, 20));
    EXPECT_EQ(m_list->selectedData(), clip);
    EXPECT_FALSE(video->window()->isVisible());

    // A click opens the video sheet on the main window, the edit record trimmed to the clip's
    // section; closing it refreshes the clip's row and marks the project edited.
    QTest::mouseClick(videoButton, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(video->window()->isVisible());
    EXPECT_EQ(video->window()->parentWidget(), m_controller->window());
    EXPECT_EQ(video->media(), clip);
    EXPECT_EQ(clip->tqmovie()->trimStart(), kSecond);
    EXPECT_EQ(clip->tqmovie()->trimStop(), clip->sectionItem()->endTimeInMedia());
    video->window()->accept();
    EXPECT_EQ(clip->mediaDataView()->mediaTime()->text(), "00:00:02");
    EXPECT_TRUE(m_controller->window()->isWindowModified());

    // A slideshow's button runs the slideshow editor until it is closed, then the clip takes
    // the slideshow's length.
    auto editor = m_controller->imageEditController();
    std::shared_ptr<KZSectionRenderItem> edited;
    QTimer::singleShot(0, editor->window(), [editor, &edited] {
        edited = editor->section();
        editor->window()->accept();
    });
    QTest::mouseClick(
        static_cast<QWidget*>(photos->mediaDataView()->videoEditBtnView()), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(edited, photos->sectionItem()->superResource()->imageSource());
    EXPECT_FALSE(editor->section()) << "a closed editor holds no slideshow";
    EXPECT_EQ(photos->imageDataDuration(), 7.5);
    EXPECT_EQ(photos->mediaDataView()->mediaTime()->text(), "00:00:07");
}

TEST_F(ListPane, AClipsChapterButtonOpensTheChapterSheetOnTheWindow)
{
    auto clip = importEntry(SectionDataResource::resourceWithPath(framesClip(30)));
    ASSERT_TRUE(clip);
    show({ pageOf({ titleOf({ clip }) }) });
    QTest::mouseClick(
        static_cast<QWidget*>(clip->mediaDataView()->clipMarkEditView()), Qt::LeftButton, {}, QPoint(20, 20));
    auto sheet = m_controller->clipEditController();
    EXPECT_TRUE(sheet->window()->isVisible());
    EXPECT_EQ(m_list->selectedData(), clip);
    sheet->window()->reject();
}
