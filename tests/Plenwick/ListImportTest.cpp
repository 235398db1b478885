// Importing through the list pane of the real main window: generated clips and photos chosen in
// a scripted open panel arrive as new titles of the current page, behind the import sheet,
// with the chapter question asked at most once per batch.
#include "Controller/ListEditViewController.h"

#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MainWindowWidgetController.h"
#include "Core/MainThread.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "View/ListEditView/ListRowViews.h"
#include "View/ListEditView/ListTableView.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "SlideshowEditorFixtures.h"
#include "support/TestSupport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <functional>

using namespace modelfixtures;

namespace {

class ListImport : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        editorfixtures::setUpSlideshows(m_dir.filePath(QStringLiteral("temp/slideshow-photo")));
        ListEditViewController::setOpenPanel([this](QWidget*, bool photos) {
            m_panelAskedForPhotos = photos;
            return m_chosen;
        });
        ListEditViewController::setChapterQuestion([this](QWidget*) {
            ++m_questions;
            // The sheet stays up while the question is asked.
            m_sheetUpDuringQuestion = m_list->importWindow()->isVisible();
            if (m_duringQuestion)
                m_duringQuestion();
            return m_answer;
        });
        showWindow();
        m_page = m_delegate->dateResource()->dvdPageArray().front();
    }

    void TearDown() override
    {
        ListEditViewController::setOpenPanel(nullptr);
        ListEditViewController::setChapterQuestion(nullptr);
        ListWindowTest::TearDown();
        KZResourcePool::update({}, KZSourceTemp, KZResourceImage);
    }

    // Chooses the files in the panel behind the button and waits until the sheet has closed.
    void import(const char* button, const QStringList& paths)
    {
        m_chosen = paths;
        const auto titlesBefore = m_page->titleDataArray().size();
        importThroughButton(button);
        const auto titles = m_page->titleDataArray();
        m_added.assign(titles.begin() + long(std::min(titlesBefore, titles.size())), titles.end());
    }

    QString photo(int index)
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(index * 60, 200, 220));
        QPainter(&picture).fillRect(0, 0, 80, 60, Qt::white);
        const QString path = m_dir.filePath(QStringLiteral("photo-%1.png").arg(index));
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    std::shared_ptr<DVDPageData> m_page;
    QStringList m_chosen;
    bool m_answer = true;
    int m_questions = 0;
    bool m_sheetUpDuringQuestion = false;
    bool m_panelAskedForPhotos = false;
    // Runs while the import waits for the chapter question, the sheet up.
    std::function<void()> m_duringQuestion;
    std::vector<std::shared_ptr<DVDTitleData>> m_added;
};

} // namespace

TEST_F(ListImport, VideosBecomeTitlesInOrderAndAnAcceptedFilesChaptersAGroup)
{
    // A title already on the page stays first.
    const QString first = copyOf(framesClip(15), QStringLiteral("first.mkv"));
    const QString chaptered = copyOf(chapterClip(), QStringLiteral("chaptered.mkv"));
    const QString last = copyOf(framesClip(20), QStringLiteral("last.mkv"));
    import("addVideoButton", { first });
    ASSERT_EQ(m_added.size(), 1u);
    const auto earlier = m_added.front();

    import("addVideoButton", { first, chaptered, last });
    EXPECT_FALSE(m_panelAskedForPhotos);
    EXPECT_EQ(m_questions, 1);
    EXPECT_TRUE(m_sheetUpDuringQuestion);
    ASSERT_EQ(m_added.size(), 3u);
    EXPECT_EQ(m_page->titleDataArray().front(), earlier);

    const auto plain = m_added[0]->mediaDataArray();
    ASSERT_EQ(plain.size(), 1u);
    EXPECT_EQ(plain[0]->name(), "first.mkv");
    EXPECT_FALSE(plain[0]->hasSubMedia());
    EXPECT_EQ(m_added[0]->superPage(), m_page);
    EXPECT_EQ(m_added[2]->mediaDataArray().front()->name(), "last.mkv");

    // The chaptered file: a group of its three 2 s chapters, sections of its own source, the
    // whole-file section gone.
    ASSERT_EQ(m_added[1]->mediaDataArray().size(), 1u);
    const auto group = m_added[1]->mediaDataArray().front();
    EXPECT_TRUE(group->hasSubMedia());
    EXPECT_FALSE(group->sectionItem());
    const auto chapters = group->subMediaArray();
    ASSERT_EQ(chapters.size(), 3u);
    const auto resource = chapters[0]->sectionItem()->superResource();
    EXPECT_EQ(resource->mediaSectionArray().size(), 3u);
    for (size_t i = 0; i < chapters.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(chapters[i]->isSubMedia());
        EXPECT_EQ(chapters[i]->superMediaData(), group);
        EXPECT_FALSE(chapters[i]->superTitleData());
        EXPECT_EQ(chapters[i]->sectionItem()->superResource(), resource);
        EXPECT_NEAR(double(chapters[i]->sectionItem()->startTimeInMedia()), double(i) * 2 * kSecond, 0.05 * kSecond);
        EXPECT_EQ(chapters[i]->name(), QStringLiteral("chaptered.mkv_chapter_%1").arg(i + 1));
        // Right under the group row, in order.
        const double below = group->mediaDataView()->frame().y() + 75 * double(i + 1);
        EXPECT_EQ(chapters[i]->mediaDataView()->frame().y(), below);
    }
    // Every imported file is one of the project's sources.
    EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), 4u);
}

TEST_F(ListImport, TheChapterQuestionComesOncePerBatchAndNoKeepsPlainClips)
{
    m_answer = false;
    import("addVideoButton",
        { copyOf(chapterClip(), QStringLiteral("one.mkv")), copyOf(chapterClip(), QStringLiteral("two.mkv")) });
    EXPECT_EQ(m_questions, 1);
    ASSERT_EQ(m_added.size(), 2u);
    for (const auto& title : m_added) {
        ASSERT_EQ(title->mediaDataArray().size(), 1u);
        EXPECT_FALSE(title->mediaDataArray().front()->hasSubMedia());
    }
    // A batch without chapters asks nothing; the next batch with them asks again.
    import("addVideoButton", { copyOf(framesClip(15), QStringLiteral("plain.mkv")) });
    EXPECT_EQ(m_questions, 1);
    import("addVideoButton", { copyOf(chapterClip(), QStringLiteral("three.mkv")) });
    EXPECT_EQ(m_questions, 2);
}

TEST_F(ListImport, PhotosChosenTogetherBecomeOneSlideshowTitle)
{
    QStringList photos;
    for (int i = 0; i < 5; ++i)
        photos << photo(i);
    import("addPictureButton", photos);
    EXPECT_TRUE(m_panelAskedForPhotos);
    EXPECT_EQ(m_questions, 0);
    ASSERT_EQ(m_added.size(), 1u);
    ASSERT_EQ(m_added[0]->mediaDataArray().size(), 1u);
    const auto slideshow = m_added[0]->mediaDataArray().front();
    EXPECT_TRUE(slideshow->isImageData());
    EXPECT_EQ(slideshow->name(), "PhotoSlideshow");
    EXPECT_GT(slideshow->imageDataDuration(), 1);
    // Its row offers only the video edit button.
    EXPECT_TRUE(slideshow->mediaDataView()->clipMarkEditView()->isHidden());
    EXPECT_FALSE(slideshow->mediaDataView()->videoEditBtnView()->isHidden());
}

TEST_F(ListImport, FilesThatGiveNoClipAreSkippedQuietlyAndLeaveNoSource)
{
    const QString tooShort = copyOf(framesClip(5), QStringLiteral("half-second.mkv"));
    const QString soundOnly = copyOf(toneOnly(), QStringLiteral("sound.m4a"));
    const QString good = copyOf(framesClip(20), QStringLiteral("good.mkv"));
    import("addVideoButton", { tooShort, soundOnly, good });
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0]->mediaDataArray().front()->name(), "good.mkv");
    EXPECT_TRUE(m_controller->window()->findChildren<QMessageBox*>().isEmpty());
    EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), 1u);

    // Nothing usable at all: the sheet still comes and goes, and the page is unchanged.
    import("addVideoButton", { tooShort });
    EXPECT_TRUE(m_added.empty());

    // A cancelled panel starts nothing.
    m_chosen.clear();
    QTest::mouseClick(m_list->view()->findChild<QPushButton*>(QStringLiteral("addVideoButton")), Qt::LeftButton);
    pf::MainThread::processEvents();
    EXPECT_FALSE(m_list->importWindow()->isVisible());
}

TEST_F(ListImport, TheImportSheetIgnoresEscapeAndItsCancelStopsTheImportAfterTheFileInHand)
{
    // The chapter question holds the import on its first file, with the sheet up.
    bool shownAfterEscape = false;
    bool shownAfterCancel = false;
    m_duringQuestion = [&] {
        QDialog* sheet = m_list->importWindow();
        QTest::keyClick(sheet, Qt::Key_Escape);
        shownAfterEscape = sheet->isVisible();
        auto* cancel = sheet->findChild<QPushButton*>(QStringLiteral("importCancel"));
        ASSERT_TRUE(cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
        // It goes once the import has stopped, not before.
        shownAfterCancel = sheet->isVisible();
    };
    import("addVideoButton",
        { copyOf(chapterClip(), QStringLiteral("first.mkv")), copyOf(framesClip(15), QStringLiteral("second.mkv")),
            copyOf(framesClip(15), QStringLiteral("third.mkv")) });
    EXPECT_TRUE(shownAfterEscape) << "Escape closed the sheet of a running import";
    EXPECT_TRUE(shownAfterCancel);
    // The file in hand came in; the others were not imported, nor kept as sources.
    ASSERT_EQ(m_added.size(), 1u);
    EXPECT_EQ(m_added[0]->mediaDataArray().front()->name(), QStringLiteral("Merge_Videos"));
    EXPECT_EQ(m_delegate->dateResource()->sectionDataResourceArray().size(), 1u);

    // The next import starts afresh.
    m_duringQuestion = nullptr;
    import("addVideoButton", { copyOf(framesClip(15), QStringLiteral("fourth.mkv")) });
    EXPECT_EQ(m_added.size(), 1u);
}

TEST_F(ListImport, ASlideshowGrownInTheEditorShowsItsNewLengthInItsRowAndItsTitleRow)
{
    import("addPictureButton", { photo(0), photo(1) });
    ASSERT_EQ(m_added.size(), 1u);
    const auto title = m_added[0];
    const auto slideshow = title->mediaDataArray().front();
    const auto section = slideshow->sectionItem()->superResource()->imageSource();
    ASSERT_TRUE(section);
    const QString before = title->titleDataView()->titleTime()->text();
    EXPECT_EQ(before, CommonFunction::timeStrFromSecond(section->duration()));

    // One more photo chosen in the editor's Add panel, then Done.
    const QString extra = photo(2);
    bool added = false;
    ASSERT_TRUE(
        editorfixtures::inTheEditor(*m_controller->imageEditController(), slideshow, 2, [&](KZRenderEditWCtrl& editor) {
            QTest::mouseClick(editor.btnAdd(), Qt::LeftButton);
            auto* panel = editor.window()->findChild<QFileDialog*>(QStringLiteral("openPanel"));
            ASSERT_TRUE(panel);
            panel->selectFile(extra);
            auto* buttons = panel->findChild<QDialogButtonBox*>();
            ASSERT_TRUE(buttons && buttons->button(QDialogButtonBox::Open));
            QTest::mouseClick(buttons->button(QDialogButtonBox::Open), Qt::LeftButton);
            added = editorfixtures::editorReady(editor, 3);
        }));
    ASSERT_TRUE(added);

    const QString grown = CommonFunction::timeStrFromSecond(section->duration());
    EXPECT_NE(grown, before);
    EXPECT_EQ(slideshow->mediaDataView()->mediaTime()->text(), grown);
    EXPECT_EQ(title->titleDataView()->titleTime()->text().toStdString(), grown.toStdString())
        << "the title row kept the old length";
}
