// The background-audio window on real tone files: loading cards, adding, dropping, moving and
// deleting items, the card drag in the strip, the single player shared by the cards, the modal
// run and its close, the window's size limits, and the trim bar and card read-outs on their own.
#include "AppExtention/Convert/MoviePlayer.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AudioEdit/AudioEditItemView.h"
#include "AudioEdit/AudioEditView.h"
#include "AudioEdit/AudioLineCtrl.h"
#include "AudioEdit/EditPlayerProgressView.h"
#include "AudioEdit/MediaItem.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// Media times count in millionths of a second. It is a double so that fractional values such as
// 61.6 * kSecond keep their fraction until they are converted.
constexpr double kSecond = 1000000;

// The length is part of the fixture name, so "1.5" and "2" give separate files, while asking for
// the same length again gives the same path. The insertion test relies on that to add one path
// twice.
QString tone(const QString& seconds)
{
    return testsupport::ffmpegFixture(QStringLiteral("audiowindow_tone_%1.wav").arg(seconds),
        { "-f", "lavfi", "-i", "sine=f=440:r=8000", "-t", seconds, "-c:a", "pcm_s16le" });
}

// EXPECT rather than ASSERT, because gtest's fatal checks can only be used in functions returning
// void. A failed load is reported here and a null item goes back to the test.
std::shared_ptr<MediaItem> item(const QString& seconds)
{
    auto made = MediaItem::itemWithPath(tone(seconds));
    EXPECT_TRUE(made) << seconds.toStdString();
    return made;
}

// The point is in the widget's own coordinates and may lie outside it, since the event goes
// straight to w. The buttons argument is the state after the event, so a release passes NoButton.
// A move has no causing button, as in Qt's own events. sendEvent returns once the event is
// handled, so the result can be checked on the next line.
void mouseAt(QWidget* w, QEvent::Type type, QPointF p, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, p, w->mapTo(w->window(), p), w->mapToGlobal(p),
        type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

class AudioWindow : public ::testing::Test {
protected:
    // The window is exposed before a test body runs, so the viewport width that the layout checks
    // read belongs to a window already on screen.
    void SetUp() override
    {
        ctrl = std::make_unique<AudioLineCtrl>();
        ASSERT_TRUE(ctrl->view());
        ctrl->window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ctrl->window()));
    }
    void TearDown() override { ctrl.reset(); }

    // The items in card order as the strip shows them. Comparing this with listed() checks that
    // view and model agree on the order, not just on the count.
    QList<std::shared_ptr<MediaItem>> shown() const
    {
        QList<std::shared_ptr<MediaItem>> list;
        for (AudioEditItemView* card : ctrl->audioEditView()->cards())
            list << card->audioItem();
        return list;
    }
    // The items in the controller's own order, copied into a QList so that it compares directly
    // with shown().
    QList<std::shared_ptr<MediaItem>> listed() const
    {
        QList<std::shared_ptr<MediaItem>> list;
        for (const auto& i : ctrl->getAudioItems())
            list << i;
        return list;
    }

    std::unique_ptr<AudioLineCtrl> ctrl;
};

TEST_F(AudioWindow, LoadingBuildsOneCardPerItemInOrderAndLaysThemOut)
{
    AudioEditView* strip = ctrl->audioEditView();
    ctrl->loadViewWithItems({});
    EXPECT_TRUE(strip->cards().isEmpty());
    // With no cards the strip still fills the visible area, which leaves a full-width target for
    // dropped files.
    EXPECT_EQ(strip->width(), ctrl->scrollView()->viewport()->width());

    auto a = item("1");
    auto b = item("2");
    auto c = item("3");
    ctrl->loadViewWithItems({ a, b, c });
    EXPECT_EQ(shown(), (QList<std::shared_ptr<MediaItem>> { a, b, c }));
    EXPECT_EQ(listed(), shown());
    const auto cards = strip->cards();
    for (int i = 0; i < 3; ++i) {
        // A margin of 20, then one card every 348 points: the three cards start at 20, 368 and
        // 716.
        EXPECT_EQ(cards[i]->x(), 20 + 348 * i);
        EXPECT_EQ(cards[i]->y() + cards[i]->height(), strip->height() - 20);
    }
    // Three cards need 20 + 1044 = 1064 points. A wider viewport wins, so the strip never ends
    // before the visible area does.
    EXPECT_EQ(strip->width(), std::max(20 + 348 * 3, ctrl->scrollView()->viewport()->width()));
    EXPECT_FALSE(ctrl->templeView()->parentWidget() == strip);
    // Filled from the item: whole file on the bar, kept range, name.
    EXPECT_EQ(cards[1]->name_text()->text(), b->itemName());
    EXPECT_NEAR(cards[1]->audioTrimView()->duration(), 2 * kSecond, 0.05 * kSecond);
    EXPECT_EQ(cards[1]->progress_text()->text(), "00:00/00:02");

    // A second slideshow: the old cards go, a kept item keeps its card.
    AudioEditItemView* cardOfC = cards[2];
    auto d = item("1.5");
    // Item c moves from index 2 to index 1. The pointer check below shows that its card object was
    // reused and not rebuilt, so cardOfC stays valid across the reload.
    ctrl->loadViewWithItems({ d, c });
    EXPECT_EQ(shown(), (QList<std::shared_ptr<MediaItem>> { d, c }));
    EXPECT_EQ(strip->cards()[1], cardOfC);
}

TEST_F(AudioWindow, InsertingDroppingAndRefusingFiles)
{
    auto a = item("1");
    ctrl->loadViewWithItems({ a });
    // The same file twice gives two items and two cards; a 0.2 s file is refused.
    EXPECT_TRUE(ctrl->importAudioPath(tone("2")));
    EXPECT_TRUE(ctrl->importAudioPath(tone("2")));
    EXPECT_FALSE(ctrl->importAudioPath(tone("0.2")));
    // One loaded item plus two accepted imports. The refused 0.2 s file leaves neither an item nor
    // a card behind.
    EXPECT_EQ(ctrl->getAudioItems().size(), 3u);
    EXPECT_EQ(ctrl->audioEditView()->cards().size(), 3);
    // Items are told apart by object and not by path, so each copy can have its own trim and
    // fades.
    EXPECT_NE(ctrl->getAudioItems()[1], ctrl->getAudioItems()[2]);

    // Dropped with no gap computed (-1) or past the end: appended; at 1: inserted as one block.
    ctrl->dragAudioPaths({ tone("3") }, -1);
    EXPECT_EQ(ctrl->getAudioItems().size(), 4u);
    EXPECT_NEAR(ctrl->getAudioItems()[3]->length(), 3, 0.01);
    // The short file in the middle is skipped without breaking the block: 1.5 s lands at index 1
    // and 2.5 s at index 2, taking the list from four items to six.
    ctrl->dragAudioPaths({ tone("1.5"), tone("0.2"), tone("2.5") }, 1);
    ASSERT_EQ(ctrl->getAudioItems().size(), 6u);
    EXPECT_NEAR(ctrl->getAudioItems()[1]->length(), 1.5, 0.01);
    EXPECT_NEAR(ctrl->getAudioItems()[2]->length(), 2.5, 0.01);
    EXPECT_EQ(shown(), listed());
}

TEST_F(AudioWindow, FilesDroppedOnTheStripLandInTheGap)
{
    auto a = item("1");
    auto b = item("2");
    ctrl->loadViewWithItems({ a, b });
    AudioEditView* strip = ctrl->audioEditView();
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(tone("3")) });
    // The second card starts at 368, so x = 358 is 10 points before it, in the gap with insert
    // position 1.
    const QPointF gap1(10 + 348, 60);
    QDragEnterEvent enter(gap1.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &enter);
    EXPECT_TRUE(strip->dragItem());
    QDragMoveEvent move(gap1.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The position is checked after the move event, while the enter event is only expected to
    // bring up the marker. The drop then uses the gap found here.
    QApplication::sendEvent(strip, &move);
    EXPECT_EQ(strip->insertPos(), 1);
    QDropEvent drop(gap1, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &drop);
    EXPECT_FALSE(strip->dragItem());
    ASSERT_EQ(ctrl->getAudioItems().size(), 3u);
    EXPECT_NEAR(ctrl->getAudioItems()[1]->length(), 3, 0.01);

    // Without URLs: refused, no marker.
    QMimeData text;
    text.setText("not a file");
    QDragEnterEvent enter2(gap1.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &enter2);
    QDragMoveEvent move2(gap1.toPoint(), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(strip, &move2);
    EXPECT_FALSE(move2.isAccepted());
    EXPECT_FALSE(strip->dragItem());
}

TEST_F(AudioWindow, MovesIgnoreBadIndexesAndCardDragsMoveIntoTheGap)
{
    auto a = item("1");
    auto b = item("2");
    auto c = item("3");
    ctrl->loadViewWithItems({ a, b, c });
    using L = QList<std::shared_ptr<MediaItem>>;
    // With three items the valid indexes are 0 to 2. A target of 3 is out of range here, although
    // 3 is a valid gap for a card drag further down.
    ctrl->moveItemAt(0, 3);
    ctrl->moveItemAt(-1, 0);
    EXPECT_EQ(listed(), (L { a, b, c }));
    ctrl->moveItemAt(1, 1);
    EXPECT_EQ(listed(), (L { a, b, c }));
    // The second argument is the index the item has afterwards: c leaves index 2, arrives at 0,
    // and the other two shift right.
    ctrl->moveItemAt(2, 0);
    EXPECT_EQ(listed(), (L { c, a, b }));
    EXPECT_EQ(shown(), listed());

    // Drag the first card to the gap after the last one.
    AudioEditView* strip = ctrl->audioEditView();
    // A card's geometry is in strip coordinates, and the press is sent to the strip itself, so no
    // mapping is needed.
    const QPointF onFirst = QPointF(strip->cards()[0]->geometry().center());
    mouseAt(strip, QEvent::MouseButtonPress, onFirst, Qt::LeftButton);
    EXPECT_EQ(strip->selectedAudioItemView(), strip->cards()[0]);
    mouseAt(strip, QEvent::MouseMove, QPointF(10 + 348 * 3, 60), Qt::LeftButton);
    EXPECT_TRUE(strip->dragItem());
    // Gaps are numbered 0 to 3 for three cards, one more than the card indexes. Taking the dragged
    // card out shifts the rest left, so gap 3 turns into final index 2 and c, a, b becomes a, b,
    // c.
    EXPECT_EQ(strip->insertPos(), 3);
    mouseAt(strip, QEvent::MouseButtonRelease, QPointF(10 + 348 * 3, 60), Qt::NoButton);
    EXPECT_EQ(listed(), (L { a, b, c }));
    EXPECT_FALSE(strip->dragItem());
    // The selection stays with the moved card.
    EXPECT_EQ(strip->selectedAudioItemView()->audioItem(), c);

    // Released far left of the strip: nothing moves. A plain click only selects.
    const QPointF onSecond = QPointF(strip->cards()[1]->geometry().center());
    mouseAt(strip, QEvent::MouseButtonPress, onSecond, Qt::LeftButton);
    mouseAt(strip, QEvent::MouseMove, QPointF(-170, 60), Qt::LeftButton);
    mouseAt(strip, QEvent::MouseButtonRelease, QPointF(-170, 60), Qt::NoButton);
    EXPECT_EQ(listed(), (L { a, b, c }));
    // The point (5, 5) lies left of the first card, which starts at x = 20, so this click hits
    // empty strip and clears the selection.
    mouseAt(strip, QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton);
    mouseAt(strip, QEvent::MouseButtonRelease, QPointF(5, 5), Qt::NoButton);
    EXPECT_TRUE(strip->selectedItems().isEmpty());
}

TEST_F(AudioWindow, CardsShareOnePlayerAndDeletingThePlayingItemStopsIt)
{
    auto a = item("2");
    auto b = item("3");
    ctrl->loadViewWithItems({ a, b });
    AudioEditView* strip = ctrl->audioEditView();
    AudioEditItemView* first = strip->cards()[0];
    AudioEditItemView* second = strip->cards()[1];
    first->playButton()->click();
    EXPECT_EQ(ctrl->currentPlayView(), first);
    EXPECT_TRUE(first->isButtonPlay());
    EXPECT_EQ(first->playButtonImage(), "audio-edit-pause");
    // Preview while playing plainly switches mode without stopping.
    first->previewButton()->click();
    EXPECT_TRUE(first->isButtonPreview());
    EXPECT_TRUE(ctrl->audioPlayer()->isPlay());
    // A second click on Preview, now that preview is the active mode, stops the player.
    first->previewButton()->click();
    EXPECT_FALSE(ctrl->audioPlayer()->isPlay());

    // Another card's Play takes the player over.
    second->playButton()->click();
    EXPECT_EQ(ctrl->currentPlayView(), second);
    // The card that loses the player is detached from it, and its read-out goes back to the start.
    EXPECT_FALSE(first->player());
    EXPECT_EQ(first->progress_text()->text(), "00:00/00:02");

    // Dragging a trim handle on the first card moves the player there and sets the trim.
    EditPlayerProgressView* bar = first->audioTrimView();
    // The middle of the bar is half of the 2 s file, so the left handle goes to 1 s. The card
    // takes the player over, stores the trim in the movie and seeks there, which the next three
    // checks follow.
    bar->seekToPointX(float(bar->progressRect().center().x()), EditPlayerProgressView::ActionTrimLeft);
    EXPECT_EQ(ctrl->currentPlayView(), first);
    EXPECT_NEAR(double(a->getTqMovie()->trimStart()), 1 * kSecond, 0.02 * kSecond);
    EXPECT_NEAR(double(ctrl->audioPlayer()->currentTime()), 1 * kSecond, 0.1 * kSecond);

    // Fades go to the item's movie in whole seconds.
    first->fadeIn_button()->setCurrentIndex(3);
    // The handler is called directly, so the check does not depend on which combo box signal
    // reaches it.
    first->changeAudioFadeIn();
    EXPECT_EQ(a->getTqMovie()->fadeIn(), 3 * 1000000);

    // Delete the playing item through the strip's Delete key.
    first->playButton()->click();
    // The click goes to the strip and selects the card, because the Delete key acts on the strip's
    // selection and not on the playing card. After the key press, first and bar must not be used
    // again, as their card has left the strip.
    mouseAt(strip, QEvent::MouseButtonPress, QPointF(first->geometry().center()), Qt::LeftButton);
    mouseAt(strip, QEvent::MouseButtonRelease, QPointF(first->geometry().center()), Qt::NoButton);
    QTest::keyClick(strip, Qt::Key_Delete);
    EXPECT_FALSE(ctrl->audioPlayer()->tqMovie());
    EXPECT_EQ(listed(), (QList<std::shared_ptr<MediaItem>> { b }));
    EXPECT_EQ(strip->cards().size(), 1);
    // Delete with nothing selected changes nothing.
    QTest::keyClick(strip, Qt::Key_Delete);
    EXPECT_EQ(ctrl->getAudioItems().size(), 1u);
}

TEST_F(AudioWindow, ModalRunEndsOnDoneAndStopsThePlayer)
{
    // SetUp has already shown the window. It is hidden here so that the visibility check inside
    // the run proves that openEditWindow shows it.
    ctrl->window()->hide();
    auto a = item("2");
    ctrl->loadViewWithItems({ a });
    bool ran = false;
    // The timer is set before openEditWindow because that call blocks in its own event loop, where
    // the timer then fires. The captured locals outlive the run, as the call returns only after
    // Done.
    QTimer::singleShot(0, ctrl.get(), [&] {
        ran = true;
        EXPECT_TRUE(ctrl->window()->isVisible());
        ctrl->audioEditView()->cards()[0]->playButton()->click();
        EXPECT_TRUE(ctrl->audioPlayer()->isPlay());
        ctrl->doneButton()->click();
    });
    ctrl->openEditWindow();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(ctrl->window()->isVisible());
    // Done also takes the movie out of the player, and the card's read-out returns to the start
    // though it was playing.
    EXPECT_FALSE(ctrl->audioPlayer()->tqMovie());
    EXPECT_EQ(ctrl->audioEditView()->cards()[0]->progress_text()->text(), "00:00/00:02");
    // Reused: the close box ends a second run the same way.
    QTimer::singleShot(0, ctrl.get(), [&] { ctrl->window()->close(); });
    ctrl->openEditWindow();
    EXPECT_FALSE(ctrl->window()->isVisible());
}

TEST_F(AudioWindow, WindowOnlyWidensUpTo2500)
{
    QDialog* w = ctrl->window();
    EXPECT_EQ(w->windowTitle(), "Background Music");
    EXPECT_EQ(w->minimumWidth(), AudioLineCtrl::kViewWidth);
    EXPECT_EQ(w->maximumWidth(), 2500);
    // Equal limits fix the height, so the 900 asked for below ends up as kViewHeight.
    EXPECT_EQ(w->minimumHeight(), w->maximumHeight());
    w->resize(3000, 900);
    EXPECT_EQ(w->width(), 2500);
    EXPECT_EQ(w->height(), AudioLineCtrl::kViewHeight);
}

TEST(AudioTrimBar, SeeksAndHandlesStayInOrder)
{
    // Declared before the bar and so destroyed after it, which keeps the delegate pointer valid
    // for the bar's whole life.
    struct Recorder : EditPlayerProgressDelegate {
        QList<double> seeks;
        QList<int64_t> trims;
        void seek(double t, EditPlayerProgressView*) override { seeks << t; }
        void trimSeek(int64_t t, EditPlayerProgressView*) override { trims << t; }
    } rec;
    EditPlayerProgressView bar;
    bar.resize(220, 22);
    bar.setDelegate(&rec);
    bar.setDuration(100);
    bar.setTrimLeft(20);
    bar.setTrimRight(60);
    // The bar keeps 10 points free at each side, 220 - 20 = 200, and is centred vertically: (22 -
    // 7) / 2 = 7.5.
    EXPECT_EQ(bar.progressRect(), QRectF(10, 7.5, 200, 7));
    EXPECT_DOUBLE_EQ(bar.timeAtPointX(0), 0);
    EXPECT_DOUBLE_EQ(bar.timeAtPointX(500), 100);
    // (110 - 10) / 200 of a duration of 100 is 50. Points beyond the bar clamp to 0 or to the
    // duration.
    EXPECT_DOUBLE_EQ(bar.timeAtPointX(110), 50);
    // Time 20 is at x = 10 + 40 = 50 and time 60 at x = 130. The left handle ends at its time and
    // the right one starts at its time, so the two do not overlap even when both times are equal.
    EXPECT_EQ(bar.trimButtonRect(true), QRectF(42, 0, 8, 12));
    EXPECT_EQ(bar.trimButtonRect(false), QRectF(130, 0, 8, 12));
    // x = 190 means time 90, which is held at the right trim of 60. Next x = 10 means time 0, held
    // at the left trim, by now also 60. The delegate gets the limited values.
    bar.seekToPointX(190, EditPlayerProgressView::ActionTrimLeft);
    EXPECT_DOUBLE_EQ(bar.trimLeft(), 60);
    bar.seekToPointX(10, EditPlayerProgressView::ActionTrimRight);
    EXPECT_DOUBLE_EQ(bar.trimRight(), 60);
    EXPECT_EQ(rec.trims, (QList<int64_t> { 60, 60 }));
    // A press on the bar seeks at each drag step and once more on release.
    const int y = 11;
    mouseAt(&bar, QEvent::MouseButtonPress, QPointF(60, y), Qt::LeftButton);
    mouseAt(&bar, QEvent::MouseMove, QPointF(70, y), Qt::LeftButton);
    mouseAt(&bar, QEvent::MouseButtonRelease, QPointF(70, y), Qt::NoButton);
    // x = 70 is time 30. The press at x = 60 would be time 25, and its absence shows that a press
    // alone reports nothing.
    EXPECT_EQ(rec.seeks, (QList<double> { 30, 30 }));
    bar.setDisabled(true);
    mouseAt(&bar, QEvent::MouseButtonPress, QPointF(60, y), Qt::LeftButton);
    mouseAt(&bar, QEvent::MouseButtonRelease, QPointF(60, y), Qt::NoButton);
    EXPECT_EQ(rec.seeks.size(), 2);
    // Duration 0: every point is time 0.
    bar.setDuration(0);
    // With the earlier duration of 100 this point would be time 70.
    EXPECT_DOUBLE_EQ(bar.timeAtPointX(150), 0);
}

TEST(AudioCard, FadePopUpsAndTheReadOut)
{
    AudioEditItemView card;
    struct Case {
        double seconds;
        int index;
    };
    // Fades round to the nearest whole second, with 2.5 going up to 3. Longer ones stop at the
    // last entry, kFadeSeconds.
    for (const Case& c : { Case { 0, 0 }, Case { 2.4, 2 }, Case { 2.5, 3 }, Case { 99, AudioEditItemView::kFadeSeconds } }) {
        AudioEditItemView::selectAudioFadeButton(card.fadeIn_button(), fftime(c.seconds * kSecond));
        EXPECT_EQ(card.fadeIn_button()->currentIndex(), c.index) << c.seconds;
    }
    card.audioTrimView()->setDuration(205 * kSecond);
    EXPECT_EQ(card.progressString(), "00:00/03:25");
    // 3723 s is 1 h 2 min 3 s. The read-out has only minutes and seconds, so it shows 02:03, and
    // the position of 61.6 s rounds to 62 s, shown as 01:02.
    card.audioTrimView()->setDuration(3723 * kSecond);
    card.audioTrimView()->setCurrentTime(61.6 * kSecond);
    EXPECT_EQ(card.progressString(), "01:02/02:03");
}

} // namespace
