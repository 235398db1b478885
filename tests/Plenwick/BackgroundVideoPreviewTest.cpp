// The video tab's preview of the menu pane's background sheet, in the real main window
// offscreen: which files it takes as the background video (dropped or given), the frame it
// shows, and the copies Apply gives the pages.
#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Convert/MenuBackVideoData.h"
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "View/BackgroundSheet/BgPicVideoDisplayView.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "BackgroundSheetFixtures.h"

#include <QLabel>
#include <QMimeData>
#include <QStackedWidget>
#include <QUrl>

using namespace bgsheetfixtures;

namespace {

// Red pictures with a tone, two seconds long.
QString redWithTone()
{
    // The pictures and the tone come from ffmpeg's own generators, so no media file is needed: 64
    // x 48 at 5 pictures a second, ten in all, with a 440 Hz tone. The tests check for an empty
    // path before using the result.
    return testsupport::ffmpegFixture(QStringLiteral("bg_sheet_red_with_tone.mkv"),
        { "-f", "lavfi", "-i", "color=c=red:s=64x48:r=5:d=2", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=2", "-c:v",
            "ffv1", "-c:a", "aac" });
}

QString silentRed()
{
    // The same pictures without the second input, so the file has no sound track at all, not
    // merely a quiet one.
    return testsupport::ffmpegFixture(QStringLiteral("bg_sheet_silent_red.mkv"),
        { "-f", "lavfi", "-i", "color=c=red:s=64x48:r=5:d=2", "-c:v", "ffv1" });
}

QString shortRedWithTone()
{
    // At 10 pictures a second, 0.3 s holds three whole pictures. The file has both picture and
    // sound, so its length is the one thing that sets it apart from the good file.
    return testsupport::ffmpegFixture(QStringLiteral("bg_sheet_short_red_with_tone.mkv"),
        { "-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=0.3", "-f", "lavfi", "-i", "sine=f=440:r=44100:d=0.3",
            "-c:v", "ffv1", "-c:a", "aac" });
}

QString pathOf(const std::shared_ptr<MenuBackVideoData>& video)
{
    // No video and no file source both give an empty string, so a comparison with a real path
    // fails cleanly instead of reading through null.
    return video && video->fileSource() ? video->fileSource()->path() : QString();
}

// Adds to the sheet fixture a way to drop files on the preview and remembers in entered whether
// the drag was accepted. Acceptance on entry does not mean the file is taken: the video itself is
// judged at the drop.
class VideoTab : public BackgroundSheet {
protected:
    void drop(const QStringList& files)
    {
        QList<QUrl> urls;
        for (const QString& file : files)
            urls.append(QUrl::fromLocalFile(file));
        // Both events merely point to this data. It can live on the stack because sendEvent()
        // delivers them before it returns.
        QMimeData data;
        data.setUrls(urls);
        BgPicVideoDisplayView* display = sheet->videoPlayerDisplayView();
        const QPoint middle = display->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(display, &enter);
        entered = enter.isAccepted();
        // As in a real drag, a widget that refuses the entering drag gets no drop.
        if (!entered)
            return;
        QDropEvent dropped(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(display, &dropped);
    }

    bool entered = false;
};

} // namespace

TEST_F(VideoTab, TakesOnlyTheFirstDroppedFileAndOnlyAVideoWithSoundOfHalfASecond)
{
    const QString good = redWithTone(), silent = silentRed(), brief = shortRedWithTone();
    ASSERT_FALSE(good.isEmpty() || silent.isEmpty() || brief.isEmpty());
    open();
    sheet->setUseDynamicBack(true);
    sheet->setDynamicType(1);
    // Switches the tabs to match the two settings above. Index 2 is the video tab, which holds the
    // preview that takes the drops.
    sheet->p_changeTabviewShow();
    ASSERT_EQ(sheet->imageModeTabView()->currentIndex(), 2);

    // The silent one comes first: refused, though a good one follows it.
    drop({ silent, good });
    EXPECT_TRUE(entered);
    EXPECT_FALSE(sheet->currentVideoData());
    drop({ brief });
    EXPECT_FALSE(sheet->currentVideoData());
    // The order is reversed from the first drop: now the good file leads, and the silent one
    // behind it does not matter.
    drop({ good, silent });
    ASSERT_TRUE(sheet->currentVideoData());
    EXPECT_EQ(pathOf(sheet->currentVideoData()), good);
    auto movie = sheet->currentVideoData()->tqmovie();
    EXPECT_EQ(movie->trimStart(), 0);
    // A newly taken video is untrimmed, from 0 to its full duration.
    EXPECT_EQ(movie->trimStop(), movie->movie()->duration());
    // The label shows the file name without its folder.
    EXPECT_EQ(sheet->window()->findChild<QLabel*>("videoPathLabel")->text(), QString("bg_sheet_red_with_tone.mkv"));

    // A refused file leaves the loaded video.
    sheet->createBackVideoDataWithPath(silent);
    EXPECT_EQ(pathOf(sheet->currentVideoData()), good);

    // The preview shows the red frame, fitted, on the dark ground.
    BgPicVideoDisplayView* display = sheet->videoPlayerDisplayView();
    // The first frame arrives while events are processed, so grabbing the view at once could still
    // show the bare ground.
    ASSERT_TRUE(testsupport::processEventsUntil([this] { return sheet->player()->currentMovieImage() != nullptr; }));
    const QImage shown = display->grab().toImage();
    const QColor middle = shown.pixelColor(shown.rect().center());
    // The limits are wide, since converting and scaling the colours may shift pure red a little.
    // The dark ground, at 26, would still fail.
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);

    // While another window is modal over the sheet, drops are refused.
    auto* alert = new QMessageBox(sheet->window());
    alert->setWindowModality(Qt::ApplicationModal);
    alert->open();
    drop({ good });
    EXPECT_FALSE(entered);
    // Deleting the box ends its modality before the fixture is taken down, and also removes it
    // from its parent window, so it is not deleted twice.
    delete alert;
}

TEST_F(VideoTab, ApplyGivesEachPageItsOwnCopyAndTheSheetLoadsThePagesVideo)
{
    const QString good = redWithTone();
    ASSERT_FALSE(good.isEmpty());
    open();
    // Loads the file directly instead of dropping it, so this test does not depend on the drag
    // handling.
    sheet->createBackVideoDataWithPath(good);
    ASSERT_TRUE(sheet->currentVideoData());
    sheet->setUseDynamicBack(true);
    sheet->setDynamicType(1);
    sheet->applyToAllAction();
    EXPECT_FALSE(sheet->window()->isVisible());
    for (const auto& page : pages) {
        ASSERT_TRUE(page->videoBackData());
        // These compare the pointers: a page must hold an object of its own with the same path,
        // and not the one the sheet is working on.
        EXPECT_NE(page->videoBackData(), sheet->currentVideoData());
        EXPECT_EQ(pathOf(page->videoBackData()), good);
        // The page switches to the video and away from the slideshow drawer at the same time, so
        // the two backgrounds do not compete.
        EXPECT_TRUE(page->use_back_video());
        EXPECT_FALSE(page->use_menu_drawer());
        ASSERT_TRUE(page->videoBackData()->tqmovie());
        // The trim range has to be carried over with the copy, not just the file path.
        EXPECT_EQ(page->videoBackData()->tqmovie()->trimStop(), sheet->currentVideoData()->tqmovie()->trimStop());
    }
    // The pages must not share one copy among themselves either.
    EXPECT_NE(pages[0]->videoBackData(), pages[1]->videoBackData());

    // Opened again, the sheet works on a copy of the page's video, on the video tab.
    open();
    EXPECT_EQ(sheet->imageModeTabView()->currentIndex(), 2);
    ASSERT_TRUE(sheet->currentVideoData());
    EXPECT_NE(sheet->currentVideoData(), pages[0]->videoBackData());
    EXPECT_EQ(pathOf(sheet->currentVideoData()), good);
}

// A player without a movie has no frame to give. The middle and the corner then both show the dark
// grey ground, so it fills the whole view.
TEST(BgPicVideoDisplay, WithoutAFrameOnlyTheGroundShows)
{
    BgPicVideoDisplayView display;
    display.resize(64, 36);
    display.setPlayer(std::make_shared<MoviePlayer>());
    const QImage shown = display.grab().toImage();
    EXPECT_EQ(shown.pixel(32, 18), qRgb(26, 26, 26));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(26, 26, 26));
}
