// The list's thumbnails in the real main window: a slideshow shows its first photo as edited,
// not a frame of black around small photos, and a clip's and a slideshow's thumbnails follow
// what their sheets change (a crop, the colours, the photos' order).
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/MediaSectionItem.h"
#include "AppExtention/Convert/SectionDataResource.h"
#include "Controller/ListEditViewController.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/VideoEditWindowController.h"
#include "Core/MainThread.h"
#include "DVDProduction/ImageRenderVideo.h"
#include "KZ/Control/CropWndCtrl.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/Control/KZSortWCtrl.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Section/KZSectionRenderItem.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"
#include "Korrafin/Base/LMFunctions.h"
#include "View/ListEditView/ListRowViews.h"

#include "ListFixtures.h"
#include "ProjectModelFixtures.h"
#include "SlideshowEditorFixtures.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <functional>

using namespace modelfixtures;
using editorfixtures::inTheEditor;
using editorfixtures::whenVisible;
using testsupport::processEventsUntil;

namespace {

const QColor kColours[] = { QColor(210, 40, 40), QColor(40, 190, 60), QColor(50, 70, 220) };

bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour at a share of the picture's width and height, from its top-left.
QColor at(const QImage& picture, double x, double y)
{
    return picture.pixelColor(int(x * (picture.width() - 1)), int(y * (picture.height() - 1)));
}

// Share of the picture (or of its columns from `left` to `right`, as shares of its width) that
// is close to black.
double blackShare(const QImage& picture, double left = 0, double right = 1)
{
    int dark = 0;
    int all = 0;
    for (int y = 0; y < picture.height(); y += 2) {
        for (int x = int(left * picture.width()); x < int(right * picture.width()); x += 2, ++all) {
            const QColor c = picture.pixelColor(x, y);
            dark += std::max({ c.red(), c.green(), c.blue() }) < 30 ? 1 : 0;
        }
    }
    return all ? double(dark) / all : 1.0;
}

class ListThumbnail : public listfixtures::ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        editorfixtures::setUpSlideshows(m_dir.filePath(QStringLiteral("temp/slideshow-photo")));
        ListEditViewController::setOpenPanel([this](QWidget*, bool) { return m_chosen; });
        showWindow();
    }

    void TearDown() override
    {
        ListEditViewController::setOpenPanel(nullptr);
        ListWindowTest::TearDown();
        KZResourcePool::update({}, KZSourceTemp, KZResourceImage);
    }

    // The files chosen behind the button become the page's last title; answers its entry.
    std::shared_ptr<MediaData> import(const char* button, const QStringList& paths)
    {
        m_chosen = paths;
        const auto page = m_delegate->dateResource()->dvdPageArray().front();
        const auto before = page->titleDataArray().size();
        QTest::mouseClick(m_list->view()->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
        EXPECT_TRUE(processEventsUntil(
            [&] { return page->titleDataArray().size() > before && !m_list->importWindow()->isVisible(); },
            std::chrono::seconds(60)));
        pf::MainThread::processEvents();
        const auto titles = page->titleDataArray();
        return titles.size() > before ? titles.back()->mediaDataArray().front() : nullptr;
    }

    // In the slideshow editor, the crop sheet of the first photo takes a typed width of 80, its
    // left half; the editor then draws it. Answers whether the editor came up with the photos.
    bool cropFirstPhotoToItsLeftHalf(const std::shared_ptr<MediaData>& slideshow)
    {
        return inTheEditor(
            *m_controller->imageEditController(), slideshow, 3, [](KZRenderEditWCtrl& editor) {
                QTest::mouseClick(editor.aryThumbViews()[0], Qt::LeftButton, {}, QPoint(50, 50));
                CropWndCtrl* sheet = editor.wCtrlCrop();
                whenVisible([sheet] { return sheet->window(); },
                    [sheet] {
                        QLineEdit* width = sheet->edtCropW();
                        QTest::mouseClick(width, Qt::LeftButton);
                        QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(width, QStringLiteral("80"));
                        QTest::keyClick(width, Qt::Key_Return);
                        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
                    });
                QTest::mouseClick(editor.btnCrop(), Qt::LeftButton);
                editor.p_waitRenders();
            });
    }

    // A 160 x 120 photo of one colour with its top-left quarter white.
    QString photo(int index)
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(kColours[index]);
        QPainter(&picture).fillRect(0, 0, 80, 60, Qt::white);
        const QString path = m_dir.filePath(QStringLiteral("photo-%1.png").arg(index));
        EXPECT_TRUE(picture.save(path));
        return path;
    }

    QStringList m_chosen;
};

} // namespace

TEST_F(ListThumbnail, ASlideshowShowsItsFirstPhotoAndFollowsItsCropAndItsOrder)
{
    const auto slideshow = import("addPictureButton", { photo(0), photo(1), photo(2) });
    ASSERT_TRUE(slideshow);
    QImage thumbnail = slideshow->previewImage();
    ASSERT_FALSE(thumbnail.isNull());
    EXPECT_LT(blackShare(thumbnail), 0.05) << "a frame of black around small photos";
    EXPECT_TRUE(near(at(thumbnail, 0.25, 0.25), Qt::white));
    EXPECT_TRUE(near(at(thumbnail, 0.75, 0.25), kColours[0]));
    EXPECT_TRUE(near(at(thumbnail, 0.75, 0.75), kColours[0]));

    // The first photo cropped to its left half in the crop sheet: its top half is all white.
    EXPECT_TRUE(cropFirstPhotoToItsLeftHalf(slideshow));
    thumbnail = slideshow->previewImage();
    EXPECT_TRUE(near(at(thumbnail, 0.75, 0.25), Qt::white)) << "the thumbnail missed the crop";
    EXPECT_TRUE(near(at(thumbnail, 0.75, 0.75), kColours[0]));

    // The first photo taken out in the ordering sheet: the next one leads.
    EXPECT_TRUE(inTheEditor(*m_controller->imageEditController(), slideshow, 3, [&](KZRenderEditWCtrl& editor) {
        KZSortWCtrl* sheet = editor.wCtrlSort();
        whenVisible([sheet] { return sheet->window(); },
            [sheet] {
                KZSortThumbView* first = sheet->aryThumbViews()[0];
                QTest::mouseClick(first, Qt::LeftButton, {}, first->rect().center());
                QTest::keyClick(sheet->window(), Qt::Key_Delete);
                QTest::mouseClick(sheet->btnDone(), Qt::LeftButton);
            });
        QTest::mouseClick(editor.btnSort(), Qt::LeftButton);
    }));
    thumbnail = slideshow->previewImage();
    EXPECT_TRUE(near(at(thumbnail, 0.75, 0.75), kColours[1])) << "the thumbnail kept the photo taken out";
    EXPECT_TRUE(near(at(thumbnail, 0.75, 0.25), kColours[1]));
}

TEST_F(ListThumbnail, AStillOfTheSlideshowDrawnBeforeAndAfterTheEditorShowsItsCrop)
{
    // The slideshow's own movie, as the title editor takes its still from it, keeps a frame
    // renderer of its own beside the editor's.
    const auto slideshow = import("addPictureButton", { photo(0), photo(1), photo(2) });
    ASSERT_TRUE(slideshow);
    const auto movie = slideshow->tqmovie()->movie();
    const auto section = slideshow->sectionItem()->superResource()->imageSource();
    const auto segment = section->oTimeline()->aryItems().front();
    const fftime at = fftime(double(segment->resourceRenderRangeAt(0).start) * double(lm_default_time_base()));
    const QSizeF size(480, 270);
    const QImage before = movie->thumbnailAtTime(at, size);
    ASSERT_FALSE(before.isNull());

    // The first photo cropped to its left half; the editor draws it cropped first.
    EXPECT_TRUE(cropFirstPhotoToItsLeftHalf(slideshow));

    const QImage after = movie->thumbnailAtTime(at, size);
    EXPECT_TRUE(after != before) << "the still kept the photo from before the crop";
    // It is what a renderer that never drew before the crop draws.
    auto fresh = std::make_shared<ImageRenderVideo>();
    fresh->setImageRender(section);
    EXPECT_TRUE(after == fresh->thumbnailAtTime(at, size));
}

TEST_F(ListThumbnail, AClipFollowsItsCropAndItsColoursFromTheVideoSheet)
{
    const auto clip = import("addVideoButton", { copyOf(twoToneClip(), QStringLiteral("clip.mkv")) });
    ASSERT_TRUE(clip);
    const QImage before = clip->previewImage();
    ASSERT_FALSE(before.isNull());
    // The 4:3 picture stands in the disc's 16:9 frame, 12.5 % bars either side.
    EXPECT_LT(blackShare(before, 0.15, 0.28), 0.5);

    QTest::mouseClick(
        static_cast<QWidget*>(clip->mediaDataView()->videoEditBtnView()), Qt::LeftButton, {}, QPoint(20, 20));
    auto sheet = m_controller->videoEditController();
    ASSERT_TRUE(sheet->window()->isVisible());
    sheet->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(sheet->window()));
    QTest::mouseClick(sheet->control<QPushButton>(QStringLiteral("editSegment1")), Qt::LeftButton);
    // Half the width, typed free of the picture's proportion, then shown keeping its own.
    auto* zoom = sheet->control<QComboBox>(QStringLiteral("zoomType"));
    const auto choose = [zoom](const QString& kind) {
        const int wanted = zoom->findText(kind);
        zoom->setFocus(Qt::MouseFocusReason);
        for (int step = 0; step < zoom->count() && zoom->currentIndex() != wanted; ++step)
            QTest::keyClick(zoom, zoom->currentIndex() < wanted ? Qt::Key_Down : Qt::Key_Up);
        return zoom->currentIndex() == wanted;
    };
    ASSERT_TRUE(choose(QStringLiteral("Full Screen")));
    QLineEdit* width = sheet->control<QLineEdit>(QStringLiteral("cropWidthField"));
    QTest::mouseClick(width, Qt::LeftButton);
    QTest::keyClick(width, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(width, QStringLiteral("160"));
    QTest::keyClick(width, Qt::Key_Return);
    ASSERT_TRUE(choose(QStringLiteral("Keep Aspect")));
    // No saturation left: grey, once the slider shows the clip's own.
    auto* saturation = sheet->control<QSlider>(QStringLiteral("saturation"));
    ASSERT_TRUE(processEventsUntil([&] { return saturation->value() == 500; }));
    saturation->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(saturation, Qt::Key_Home);
    QTest::mouseClick(sheet->control<QPushButton>(QStringLiteral("doneVideoEdit")), Qt::LeftButton);
    ASSERT_FALSE(sheet->window()->isVisible());

    const QImage after = clip->previewImage();
    ASSERT_FALSE(after.isNull());
    // The crop of 160 x 240 keeps its shape in the frame: bars of over 30 % either side.
    EXPECT_GT(blackShare(after, 0.15, 0.28), 0.95) << "the thumbnail missed the crop";
    EXPECT_GT(blackShare(after, 0.72, 0.85), 0.95);
    EXPECT_LT(blackShare(after, 0.4, 0.6), 0.5);
    int coloured = 0;
    for (int y = 0; y < after.height(); y += 4) {
        for (int x = 0; x < after.width(); x += 4) {
            const QColor c = after.pixelColor(x, y);
            coloured += std::max({ c.red(), c.green(), c.blue() }) - std::min({ c.red(), c.green(), c.blue() }) > 24;
        }
    }
    EXPECT_EQ(coloured, 0) << "the thumbnail missed the colour change";
}
