// The trim and seek bar on its own, over a real music record: where times land, what a press
// hits, scrubbing, the handle drags with their one-second gap and the source's ends, and what is
// drawn. The background-video bar with no sheet to edit for it.
#include "AppExtention/Convert/MusicData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "View/MenuSheets/BgPicVideoProgressView.h"
#include "View/MenuSheets/TrimProgressView.h"

#include "MenuSheetFixtures.h"

#include <gtest/gtest.h>

using menusheets::sendMouse;

namespace {

// Times are counted in microseconds, so the three-second tone is 3 * kSecond, or 3000000, long.
constexpr fftime kSecond = 1000000;

// Keeps each time the bar reports, in order, so a test can check both how often the bar seeks and
// where to. Tests clear the list before the step they measure.
class Seeks : public TrimProgressDelegate {
public:
    void seek(fftime time) override { times.push_back(time); }
    std::vector<fftime> times;
};

// The bar over a record the test holds.
class HeldBar : public TrimProgressView {
public:
    // The bar asks for its record through this override, so resetting media is enough to turn a
    // working bar into one without a record.
    std::shared_ptr<FileMovieData> currentMedia() const override { return media; }
    std::shared_ptr<FileMovieData> media;
};

// Every test calls load first: until then music and movie are null and the bar has no record,
// delegate or size. The trim points live in movie, which the bar reaches through the record, so a
// test can set them there and read back what a drag wrote.
class TrimBar : public ::testing::Test {
protected:
    void load(const QString& path)
    {
        music = MusicData::musicDataWithPath(path);
        ASSERT_TRUE(music);
        movie = music->tqmovie();
        // The range is opened to the whole source, so a test that wants a shorter one sets it
        // explicitly and does not depend on what the record starts with.
        movie->setTrimStart(0);
        movie->setTrimStop(movie->movie()->duration());
        bar.media = music;
        bar.setDelegate(seeks);
        // Content 10 .. 410 wide, middle line at y = 22.
        bar.resize(420, 44);
    }

    // The middle of a handle.
    static QPointF middleOf(const QRectF& rect) { return rect.center(); }

    // Press, two moves and a release, all sent straight to the bar. A handle drag is therefore
    // expected to report exactly two seeks, one for each move.
    void drag(const QPointF& from, const QPointF& to)
    {
        sendMouse(&bar, QEvent::MouseButtonPress, from);
        // The first move goes half the way across but already has the final height, so a vertical
        // offset is present from the first step.
        sendMouse(&bar, QEvent::MouseMove, QPointF((from.x() + to.x()) / 2, to.y()));
        sendMouse(&bar, QEvent::MouseMove, to);
        sendMouse(&bar, QEvent::MouseButtonRelease, to);
    }

    HeldBar bar;
    std::shared_ptr<Seeks> seeks = std::make_shared<Seeks>();
    std::shared_ptr<MusicData> music;
    std::shared_ptr<TQMovie> movie;
};

} // namespace

TEST_F(TrimBar, MapsTimesAcrossTheContentAndSeeksClamped)
{
    load(menusheets::toneSeconds("3"));
    ASSERT_EQ(bar.duration(), 3 * kSecond);
    // The 420 x 44 widget leaves a margin of 10 at each side and 5 above and below; every x used
    // in these tests is measured from that left margin.
    EXPECT_EQ(bar.contentRect(), QRectF(10, 5, 400, 34));
    // A time lands at 10 + 400 * time / duration, so the start is at 10 and the end at 410.
    EXPECT_FLOAT_EQ(bar.timeToPoint(0), 10);
    EXPECT_FLOAT_EQ(bar.timeToPoint(3 * kSecond), 410);
    EXPECT_FLOAT_EQ(bar.timeToPoint(9 * kSecond), 410) << "past the end maps to the end";
    // The way back: 210 is 200 points into 400, half of three seconds.
    EXPECT_EQ(bar.pointToTime(210), 1500000);
    // Point 0 is 10 left of the content, which works out at about -75000. Clamping is left to
    // seekToPoint, as the cases below show.
    EXPECT_LT(bar.pointToTime(0), 0) << "points are not clamped";

    struct Case {
        const char* name;
        double x;
        fftime expected;
    };
    // 110 is a quarter of the way, 0.75 s. Unclamped, 6 and 414 would give about -0.03 s and 3.03
    // s, so both must be pulled back to the ends.
    const Case cases[] = {
        { "middle", 110, 750000 },
        { "left of the bar", 6, 0 },
        { "right of the bar", 414, 3 * kSecond },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seeks->times.clear();
        // Called directly, without a mouse event: one call has to move the current time and tell
        // the delegate once, with the same clamped value.
        bar.seekToPoint(QPointF(c.x, 22));
        EXPECT_EQ(bar.currentTime(), c.expected);
        ASSERT_EQ(seeks->times.size(), 1u);
        EXPECT_EQ(seeks->times.front(), c.expected);
    }
}

TEST_F(TrimBar, HitTestsHandlesBarAndElsewhere)
{
    load(menusheets::toneSeconds("3"));
    movie->setTrimStart(kSecond);
    movie->setTrimStop(2 * kSecond);
    const QRectF left = bar.leftTrimIconRect();
    const QRectF right = bar.rightTrimIconRect();
    // The start handle ends at its time and the stop handle begins at its own, near x = 143.3 and
    // 276.7 here, so both hang outside the kept range and do not cover it.
    EXPECT_FLOAT_EQ(left.right(), bar.timeToPoint(kSecond));
    EXPECT_FLOAT_EQ(right.left(), bar.timeToPoint(2 * kSecond));
    EXPECT_EQ(left.top(), 27) << "hangs 5 below the middle line";
    EXPECT_EQ(right.top(), 27);

    struct Case {
        const char* name;
        QPointF point;
        TrimProgressView::DragType expected;
    };
    // The strip answers along the whole source, not only the kept range: 300 is already past the
    // stop at 276.7. Its tolerances are tried from both sides: 15.5 is 6.5 above the line and 8 is
    // 14 above; 5.5 is 4.5 left of the content and 4 is 6 left.
    const Case cases[] = {
        { "start handle", left.center(), TrimProgressView::DragTrimStart },
        { "stop handle", right.center(), TrimProgressView::DragTrimStop },
        { "on the line", QPointF(300, 22), TrimProgressView::DragBar },
        { "7 above the line, just inside", QPointF(300, 15.5), TrimProgressView::DragBar },
        { "above the bar", QPointF(300, 8), TrimProgressView::DragElsewhere },
        { "5 beyond the left end", QPointF(5.5, 22), TrimProgressView::DragBar },
        { "beyond that", QPointF(4, 22), TrimProgressView::DragElsewhere },
        { "5 beyond the right end", QPointF(414.5, 22), TrimProgressView::DragBar },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bar.drayTypeAtPoint(c.point), c.expected);
    }

    // Handles come before the bar strip, which reaches 2 points into them.
    const double x = bar.timeToPoint(kSecond);
    // At y = 28 both could answer: the handle starts at 27 and the strip reaches down to 29. The
    // order of the tests in the bar decides.
    EXPECT_EQ(bar.drayTypeAtPoint(QPointF(x - 1, 28)), TrimProgressView::DragTrimStart);
    EXPECT_EQ(bar.drayTypeAtPoint(QPointF(bar.timeToPoint(2 * kSecond) + 1, 28)), TrimProgressView::DragTrimStop);
    // With the stop dragged onto the start the start handle is found first.
    movie->setTrimStop(kSecond - 100000);
    // The stop is now at x = 130 and the start still at 143.3, so x = 136 lies under both handles.
    EXPECT_EQ(bar.drayTypeAtPoint(QPointF(bar.timeToPoint(kSecond - 100000) + 6, 35)), TrimProgressView::DragTrimStart);
}

TEST_F(TrimBar, PressOnTheBarSeeksAtOnceElsewhereOnlyWhenMoved)
{
    load(menusheets::toneSeconds("3"));
    sendMouse(&bar, QEvent::MouseButtonPress, QPointF(210, 22));
    EXPECT_EQ(seeks->times, std::vector<fftime>({ 1500000 }));
    sendMouse(&bar, QEvent::MouseButtonRelease, QPointF(210, 22));

    seeks->times.clear();
    sendMouse(&bar, QEvent::MouseButtonPress, QPointF(110, 8));
    EXPECT_TRUE(seeks->times.empty()) << "a press above the bar does not seek";
    // 310 is 300 points into 400, three quarters of three seconds. The height of 8 no longer
    // matters once the drag has begun.
    sendMouse(&bar, QEvent::MouseMove, QPointF(310, 8));
    EXPECT_EQ(seeks->times, std::vector<fftime>({ 2250000 })) << "but its drag scrubs";
    sendMouse(&bar, QEvent::MouseButtonRelease, QPointF(310, 8));
    EXPECT_EQ(bar.currentTime(), 2250000);
}

TEST_F(TrimBar, HandleDragsKeepOneSecondAndStopAtTheEnds)
{
    load(menusheets::toneSeconds("3"));
    struct Case {
        const char* name;
        bool startHandle;
        double dx;
        fftime expectedStart;
        fftime expectedStop;
    };
    // Trims before each drag: 0.5 s to 2.5 s.
    const Case cases[] = {
        { "start right stops a second before the stop", true, 400, 1500000, 2500000 },
        { "start far left stops at 0", true, -400, 0, 2500000 },
        { "stop left stops a second after the start", false, -400, 500000, 1500000 },
        { "stop far right stops at the end", false, 400, 500000, 3 * kSecond },
        { "start a little", true, 40, 800000, 2500000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the drag before it has moved one of the two.
        movie->setTrimStart(500000);
        movie->setTrimStop(2500000);
        seeks->times.clear();
        const QPointF from = middleOf(c.startHandle ? bar.leftTrimIconRect() : bar.rightTrimIconRect());
        // The 30 points downwards must make no difference; only the horizontal distance counts.
        drag(from, from + QPointF(c.dx, 30));
        // A microsecond or so of single-precision rounding on the way through the pixels.
        EXPECT_NEAR(double(movie->trimStart()), double(c.expectedStart), 2);
        EXPECT_NEAR(double(movie->trimStop()), double(c.expectedStop), 2);
        // Every step shows the moved trim point.
        const fftime moved = c.startHandle ? movie->trimStart() : movie->trimStop();
        // One seek for each of the two moves: neither the press on a handle nor the release adds
        // one.
        ASSERT_EQ(seeks->times.size(), 2u);
        EXPECT_EQ(seeks->times.back(), moved);
        EXPECT_EQ(bar.currentTime(), moved);
    }
}

// Half a second cannot hold the one-second gap. The gap alone would put the start at -0.5 s and
// the stop at 1 s, so the source's ends have to win and neither handle moves.
TEST_F(TrimBar, ShortSourceHandlesCannotLeaveTheEnds)
{
    load(menusheets::toneSeconds("0.5"));
    ASSERT_EQ(bar.duration(), 500000);
    const QPointF start = middleOf(bar.leftTrimIconRect());
    drag(start, start + QPointF(300, 0));
    EXPECT_EQ(movie->trimStart(), 0);
    const QPointF stop = middleOf(bar.rightTrimIconRect());
    drag(stop, stop - QPointF(300, 0));
    EXPECT_EQ(movie->trimStop(), 500000);
}

TEST_F(TrimBar, DrawsTheKeptRangeAndHandlesOnlyWithARecord)
{
    load(menusheets::toneSeconds("3"));
    movie->setTrimStart(kSecond);
    movie->setTrimStop(2 * kSecond);
    bar.setCurrentTime(0);
    const QImage picture = bar.grab().toImage();
    // The colour limits are loose so that smoothed edges and small shade changes do not matter;
    // the two tests only have to tell blue and the handles' colour from the rest.
    auto isBlue = [](const QColor& c) { return c.blue() > 150 && c.red() < 140; };
    auto isHandle = [](const QColor& c) { return c.red() > 200 && c.blue() < 100; };
    const int middle = 22;
    // 210 is 1.5 s, in the middle of the kept range from 143.3 to 276.7, while 350 is 2.55 s and
    // lies past the stop.
    EXPECT_TRUE(isBlue(picture.pixelColor(210, middle))) << "inside the kept range";
    EXPECT_FALSE(isBlue(picture.pixelColor(350, middle))) << "outside it";
    const QPoint handle = bar.leftTrimIconRect().center().toPoint();
    EXPECT_TRUE(isHandle(picture.pixelColor(handle.x() + 2, handle.y() + 4)));

    // Without a record: a bar of 100, no range, no handles, and presses do nothing.
    bar.media.reset();
    EXPECT_EQ(bar.duration(), 100);
    const QImage empty = bar.grab().toImage();
    for (int y = 0; y < empty.height(); ++y)
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_FALSE(isBlue(empty.pixelColor(x, y)) || isHandle(empty.pixelColor(x, y))) << x << "," << y;
    seeks->times.clear();
    // The same press at 210 would seek at once if there were a record.
    drag(QPointF(210, 22), QPointF(300, 22));
    EXPECT_TRUE(seeks->times.empty());
}

// The background-picture sheet edits no video yet: its bar has nothing to show or move.
TEST(BgPicVideoBar, WithoutAVideoSheetItIsEmptyAndInert)
{
    BgPicVideoProgressView bar;
    bar.resize(420, 44);
    auto seeks = std::make_shared<Seeks>();
    // With a delegate in place, an empty list means the bar stayed silent, not that nobody was
    // listening.
    bar.setDelegate(seeks);
    EXPECT_FALSE(bar.controller());
    EXPECT_FALSE(bar.currentMedia());
    EXPECT_EQ(bar.duration(), 100);
    sendMouse(&bar, QEvent::MouseButtonPress, QPointF(210, 22));
    sendMouse(&bar, QEvent::MouseButtonRelease, QPointF(210, 22));
    EXPECT_TRUE(seeks->times.empty());
}
