/*
 * Checks a mixed set of helpers: time text, rectangle and angle maths, perspective projection,
 * change notification, hashing, drawing, fonts and background calls. Geometry is compared with
 * tolerances tight enough to expose float rounding where it is part of the result. Drawing tests
 * paint into small images and probe single pixels, converting between the helpers' lower-left
 * origin and QImage's top-left one. The notification tests depend on the main event loop being
 * turned by hand, since half of each notification arrives later.
 */
#include "AppExtention/Function/CommonFunction.h"

#include "Core/GraphicsContext.h"
#include "Core/MainThread.h"
#include "Core/Object.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <thread>
#include <vector>

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The default tolerance of 1e-9 is far below float precision for these sizes, so a case that
// passes with it has to come out practically exact in double.
void expectRect(const QRectF& actual, double x, double y, double w, double h, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), x, tolerance);
    EXPECT_NEAR(actual.y(), y, tolerance);
    EXPECT_NEAR(actual.width(), w, tolerance);
    EXPECT_NEAR(actual.height(), h, tolerance);
}

// A new QImage holds uninitialised pixels, so the fill is needed before a test can read untouched
// areas as transparent.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage solid(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The thresholds leave room for blending at edges and resampling, yet still reject transparent and
// blue pixels.
bool isRed(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    return c.alpha() > 200 && c.red() > 200 && c.green() < 50 && c.blue() < 50;
}

} // namespace

TEST(CommonFunctionTimeStrings, FormatsAndGuards)
{
    struct Case {
        float seconds;
        const char* expected;
    };
    // Negative and NaN input fall back to zero. Fractions are cut, not rounded, so 59.9 stays at
    // 59 seconds. 3725.5 is 1 x 3600 + 2 x 60 + 5, and 360000 shows that hours neither wrap at 24
    // nor stop at two digits.
    const Case timeCases[] = {
        {-3.0f, "00:00:00"}, {kNaN, "00:00:00"}, {0.0f, "00:00:00"},       {59.999f, "00:00:59"},
        {59.9f, "00:00:59"}, {3725.5f, "01:02:05"}, {360000.0f, "100:00:00"},
    };
    for (const Case& c : timeCases)
        EXPECT_EQ(CommonFunction::timeStrFromSecond(c.seconds), QLatin1String(c.expected)) << c.seconds;

    const Case msCases[] = {
        {0.5f, "00:00:00.500"}, {61.25f, "00:01:01.250"}, {3725.5f, "01:02:05.500"}, {59.999f, "00:00:59.999"},
    };
    for (const Case& c : msCases)
        EXPECT_EQ(CommonFunction::msTimeStrFromSecond(c.seconds), QLatin1String(c.expected)) << c.seconds;

    // 125.7 is 2 x 60 + 5 with the fraction dropped; this form has no hours field.
    EXPECT_EQ(CommonFunction::shortTimeStrFromSecond(125.7f), QStringLiteral("02:05"));
}

TEST(CommonFunctionGeometry, AspectFitKeepsFloatRatio)
{
    // The worked example: the ratio is held in float, so the fit is not exactly 720 x 405.
    const QRectF fitted = CommonFunction::scaleRectIn(QRectF(0, 0, 1920, 1080), QRectF(0, 0, 720, 480));
    // 1920 / 720 is 2.666..., which float rounds slightly up, so dividing by it gives a width of
    // 719.9999785. The tiny x is half of the missing width. A fit computed wholly in double would
    // fail here.
    expectRect(fitted, 0.0000107, 37.5000060, 719.9999785, 404.9999879, 1e-7);
    EXPECT_LT(fitted.width(), 720.0);

    // The source's origin plays no part: 100 x 50 doubles to 200 x 100 and is centred at y = (200
    // - 100) / 2 = 50. In the next case the target's origin does count: y = 20 + (50 - 25) / 2 =
    // 32.5.
    expectRect(CommonFunction::scaleRectIn(QRectF(7, 9, 100, 50), QRectF(0, 0, 200, 200)), 0, 50, 200, 100);
    expectRect(CommonFunction::scaleRectIn(QRectF(0, 0, 100, 50), QRectF(10, 20, 50, 50)), 10, 32.5, 50, 25);

    // At most 100-fold: 1 / 0.01f, not 1000.
    const double limit = 1.0 / double(0.01f);
    // 0.01f is slightly below 0.01, so its inverse is slightly above 100; the expected rectangle
    // must use this value to stay within 1e-9.
    EXPECT_NEAR(limit, 100.0000022, 1e-7);
    expectRect(CommonFunction::scaleRectIn(QRectF(0, 0, 1, 1), QRectF(0, 0, 1000, 1000)), 500 - limit / 2,
               500 - limit / 2, limit, limit);

    // Nothing to fit: a point at the target's centre.
    expectRect(CommonFunction::scaleRectIn(QRectF(3, 3, 0, 0), QRectF(0, 0, 720, 480)), 360, 240, 0, 0);
}

TEST(CommonFunctionGeometry, AspectFillAndCover)
{
    // Filling takes the larger of the two ratios, here 200 / 50 = 4 over 200 / 100 = 2, so the
    // width becomes 400 and overhangs by 100 on each side. The second case overhangs vertically in
    // the same way.
    expectRect(CommonFunction::scaleRectFull(QRectF(0, 0, 100, 50), QRectF(0, 0, 200, 200)), -100, 0, 400, 200);
    expectRect(CommonFunction::scaleRectFull(QRectF(0, 0, 50, 100), QRectF(0, 0, 200, 100)), 0, -150, 200, 400);

    // Grows about the target's centre only while smaller than the target in some dimension.
    expectRect(CommonFunction::scaleRectContain(QRectF(0, 0, 10, 10), QRectF(0, 0, 20, 40)), 5, 15, 40, 40);
    // A rectangle already larger in both dimensions comes back untouched, origin included. A
    // target of zero width also leaves it untouched, although the height of 6 is below 40.
    expectRect(CommonFunction::scaleRectContain(QRectF(1, 2, 50, 60), QRectF(0, 0, 20, 40)), 1, 2, 50, 60);
    expectRect(CommonFunction::scaleRectContain(QRectF(1, 2, 5, 6), QRectF(0, 0, 0, 40)), 1, 2, 5, 6);
    // Against the square of side 20 centred on (5, 5).
    expectRect(CommonFunction::scaleRectMinLength(QRectF(0, 0, 10, 10), 20), 0, 0, 20, 20);
}

TEST(CommonFunctionGeometry, RectangleFromTwoPoints)
{
    struct Case {
        QPointF a, b;
        QRectF expected;
    };
    // The corners may come in either order: the smaller x and y become the origin and the
    // distances become the size, so a drag in any direction gives a rectangle without negative
    // sides. Equal points give an empty one at that spot.
    const Case cases[] = {
        {{10, 40}, {30, 20}, {10, 20, 20, 20}},
        {{30, 20}, {10, 40}, {10, 20, 20, 20}},
        {{5, 5}, {5, 5}, {5, 5, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommonFunction::rectForPoint(c.a, c.b), c.expected) << c.a.x() << "," << c.a.y();

    // A NaN first coordinate yields the second point's.
    const QRectF r = CommonFunction::rectForPoint(QPointF(qQNaN(), 40), QPointF(30, 20));
    EXPECT_EQ(r.x(), 30);
    EXPECT_EQ(r.y(), 20);

    EXPECT_EQ(CommonFunction::rectForCenter(QPointF(10, 10), QSizeF(4, 6)), QRectF(8, 7, 4, 6));
    EXPECT_EQ(CommonFunction::centerForRect(QRectF(8, 7, 4, 6)), QPointF(10, 10));
    EXPECT_EQ(CommonFunction::convertRect(QRectF(1, 2, 3, 4), 2.0f), QRectF(2, 4, 6, 8));
}

TEST(CommonFunctionGeometry, MinMaxSkipNaNInRunningResult)
{
    // Comparisons with NaN are false, so a NaN in first place could stick as the running result;
    // it has to give way to the numbers that follow.
    EXPECT_EQ(CommonFunction::minOfOne(kNaN, 3, 1, 2), 1.0f);
    EXPECT_EQ(CommonFunction::maxOfOne(1, 4, 0, 2), 4.0f);
    EXPECT_EQ(CommonFunction::maxOfOne(kNaN, 1, 3, 2), 3.0f);
}

TEST(CommonFunctionGeometry, AnglesAndDragLength)
{
    const float pi = float(M_PI);
    struct Case {
        QPointF point;
        float angle;
    };
    // Angles run from 0 up to a full turn, so (0, -1) gives 3 pi / 2 and not the -pi / 2 that
    // atan2 returns.
    const Case cases[] = {
        {{1, 0}, 0}, {{0, 1}, pi / 2}, {{-1, 0}, pi}, {{0, -1}, 3 * pi / 2}, {{1, -1}, 7 * pi / 4},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CommonFunction::angleForPoint(c.point), c.angle, 1e-5) << c.point.x() << "," << c.point.y();

    const QPointF p = CommonFunction::pointForLength(2, pi / 2);
    EXPECT_NEAR(p.x(), 0, 1e-6);
    EXPECT_NEAR(p.y(), 2, 1e-6);

    // The new drag (3, 4) projected on the old direction (along x).
    EXPECT_NEAR(CommonFunction::lengthForFixed(QPointF(1, 1), QPointF(11, 1), QPointF(4, 5)), 3.0, 1e-5);
}

TEST(CommonFunctionGeometry, PerspectiveRoundTrip)
{
    Transform3D m;
    m.m11 = 1.5;
    m.m12 = 0.2;
    m.m21 = -0.1;
    m.m22 = 1.2;
    // These two terms make the divisor w depend on the point, so the way back can't be a plain
    // affine inverse. For the points below w is 1, 1 and -0.08 - 0.24 + 1 = 0.68, well clear of
    // the lower limit on w.
    m.m14 = 0.001;
    m.m24 = -0.002;
    m.m41 = 30;
    m.m42 = -12;
    const QPointF points[] = {{0, 0}, {100, 50}, {-80, 120}};
    for (const QPointF& point : points) {
        const QPointF projected = CommonFunction::convertPointFromTransform(point, m);
        const QPointF back = CommonFunction::convertPointToTransform(projected, m);
        EXPECT_NEAR(back.x(), point.x(), 1e-2);
        EXPECT_NEAR(back.y(), point.y(), 1e-2);
    }
    // Without perspective the width is the length itself.
    EXPECT_FLOAT_EQ(CommonFunction::widthForLength(10, Transform3D{}), 10.0f);
    EXPECT_FLOAT_EQ(CommonFunction::heightForLength(8, Transform3D{}), 8.0f);
    // A w below 0.01 is raised to it.
    Transform3D flat;
    // With m44 at 0 the point (1, 0) has w = 0, and the limit turns the division into 1 / 0.01f.
    // The tolerance is tight enough to tell that from exactly 100.
    flat.m44 = 0;
    EXPECT_NEAR(CommonFunction::convertPointFromTransform(QPointF(1, 0), flat).x(), 1.0 / double(0.01f), 1e-9);
}

TEST(CommonFunctionFlush, DidChangeArrivesOnALaterTurnOfTheMainLoop)
{
    auto object = std::make_shared<pf::Object>();
    std::vector<pf::ChangePhase> phases;
    auto observation = object->observe(QStringLiteral("title"), [&](pf::Object&, const QString&, pf::ChangePhase phase) {
        phases.push_back(phase);
    });

    CommonFunction::flushObject(object.get(), QStringLiteral("title"));
    // The will-change must be delivered inside the call itself, and the did-change must still be
    // pending, since the event loop has not turned yet.
    ASSERT_EQ(phases, std::vector<pf::ChangePhase>{pf::ChangePhase::WillChange});

    ASSERT_TRUE(testsupport::processEventsUntil([&] { return phases.size() == 2; }));
    EXPECT_EQ(phases[1], pf::ChangePhase::DidChange);
}

TEST(CommonFunctionFlush, FromAWorkerWillIsThereAndDidOnMain)
{
    auto object = std::make_shared<pf::Object>();
    std::vector<std::pair<pf::ChangePhase, bool>> seen; // phase, on the main thread
    // The observer runs on the worker for one phase and on the main thread for the other, so the
    // shared vector needs the lock.
    std::mutex mutex;
    auto observation = object->observe(QStringLiteral("title"), [&](pf::Object&, const QString&, pf::ChangePhase phase) {
        std::lock_guard lock(mutex);
        seen.emplace_back(phase, pf::MainThread::isMainThread());
    });
    std::thread worker([&] { CommonFunction::flushObject(object.get(), QStringLiteral("title")); });
    // Joining before the loop turns also proves that the call doesn't wait for the main thread; if
    // it did, this would hang.
    worker.join();
    // The predicate holds the lock only while it looks at the size. Holding it while events are
    // processed would deadlock with the observer, which takes the same non-recursive mutex on this
    // thread.
    ASSERT_TRUE(testsupport::processEventsUntil([&] {
        std::lock_guard lock(mutex);
        return seen.size() == 2;
    }));
    EXPECT_EQ(seen[0], std::make_pair(pf::ChangePhase::WillChange, false));
    EXPECT_EQ(seen[1], std::make_pair(pf::ChangePhase::DidChange, true));
}

TEST(CommonFunctionFlush, FreedObjectGetsNoDidChange)
{
    auto object = std::make_shared<pf::Object>();
    std::weak_ptr<pf::Object> weak = object;
    CommonFunction::flushObject(object.get(), QStringLiteral("title"));
    // The last strong reference goes while the did-change is still queued, so that turn has to
    // cope with an object that is gone.
    object.reset();
    EXPECT_TRUE(weak.expired()); // the pending did-change does not keep it alive

    // Main-loop work runs in order: once the marker ran, the did-change turn has passed.
    bool marker = false;
    pf::MainThread::post([&] { marker = true; });
    EXPECT_TRUE(testsupport::processEventsUntil([&] { return marker; }));
}

// Digests are compared as exact text, so the result must be lowercase hex without separators, as
// QByteArray::toHex produces. The accented letter tells encodings apart: it is two bytes in UTF-8
// but one in Latin-1.
TEST(CommonFunctionDigest, Sha256Hex)
{
    const QString empty = QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(CommonFunction::shaString(QStringLiteral("")), empty);
    EXPECT_EQ(CommonFunction::shaString(QString()), empty);
    EXPECT_EQ(CommonFunction::shaString(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // UTF-8 bytes, not Latin-1 or UTF-16.
    EXPECT_EQ(CommonFunction::shaString(QStringLiteral("é")),
              QString::fromLatin1(QCryptographicHash::hash("\xc3\xa9", QCryptographicHash::Sha256).toHex()));
}

TEST(CommonFunctionDrawing, RotateImage)
{
    // A size without area yields a null image, so callers have to check for that before they draw
    // the result.
    EXPECT_TRUE(CommonFunction::rotateImage(solid(8, 8, Qt::red), QSizeF(0, 8), 45).isNull());
    EXPECT_TRUE(CommonFunction::rotateImage(solid(8, 8, Qt::red), QSizeF(8, -1), 45).isNull());

    // A mark at the right-hand middle turns counter-clockwise to the top.
    QImage source = canvas(20, 20);
    {
        QPainter painter(&source);
        // The mark covers x 15..19 and y 8..11. A quarter turn counter-clockwise about (10, 10)
        // takes it to x 8..11 and y 0..4, which is where the first probe looks; a clockwise turn
        // would show up at the last one, (10, 17).
        painter.fillRect(QRect(15, 8, 5, 4), Qt::red);
    }
    const QImage rotated = CommonFunction::rotateImage(source, QSizeF(20, 20), 90);
    ASSERT_EQ(rotated.size(), QSize(20, 20));
    EXPECT_TRUE(isRed(rotated, 10, 2));
    EXPECT_FALSE(isRed(rotated, 17, 10));
    EXPECT_FALSE(isRed(rotated, 10, 17));
    // Drawing must leave no context behind, or later drawing could go to the wrong image.
    EXPECT_EQ(pf::GraphicsContext::depth(), 0);
}

TEST(CommonFunctionDrawing, DrawImageFitsIntoLowerLeftRect)
{
    QImage target = canvas(40, 60);
    {
        // drawImage has no target argument and paints into the focused image, so the call has to
        // stay within this scope.
        pf::GraphicsContext::Focus focus(target);
        // The rectangle is the bottom third of the canvas; the 40 x 10 picture is centred in it.
        CommonFunction::drawImage(solid(40, 10, Qt::red), QRectF(0, 0, 40, 20));
    }
    // The rectangle covers device rows 40..59 and the 10-high picture sits in rows 45..54. Row 42
    // is inside the rectangle but above the picture, and row 10 would be red if y were measured
    // from the top.
    EXPECT_TRUE(isRed(target, 20, 50));
    EXPECT_FALSE(isRed(target, 20, 42));
    EXPECT_FALSE(isRed(target, 20, 10));
}

TEST(CommonFunctionDrawing, TitleDrawsInsideItsLowerLeftRect)
{
    QImage target = canvas(120, 60);
    {
        pf::GraphicsContext::Focus focus(target);
        CommonFunction::drawTitleAtRect(QRectF(0, 0, 120, 20), QStringLiteral("Title"), 14, Qt::white);
    }
    int above = 0;
    int inside = 0;
    // The 20-high rectangle starts at device row 40, so that row splits the counts. Faint
    // antialiased pixels count too, which makes even a slight overflow upwards fail.
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x)
            if (target.pixelColor(x, y).alpha() > 0)
                ++(y < 40 ? above : inside);
    EXPECT_EQ(above, 0);
    EXPECT_GT(inside, 0);
}

TEST(CommonFunctionDrawing, NoScaledTilingIsAnchoredAtLowerLeft)
{
    // A 10 x 10 tile marked in its top-left quarter.
    QImage tile = solid(10, 10, Qt::blue);
    {
        QPainter painter(&tile);
        painter.fillRect(QRect(0, 0, 5, 5), Qt::red);
    }
    const QImage tiled = CommonFunction::getNoScaledImage(tile, QSizeF(25, 15));
    ASSERT_EQ(tiled.size(), QSize(25, 15));
    // The bottom tile row spans device rows 5..14, so its marks sit at rows 5..9.
    EXPECT_TRUE(isRed(tiled, 2, 7));
    EXPECT_TRUE(isRed(tiled, 12, 7));
    EXPECT_TRUE(isRed(tiled, 22, 7));
    // This pixel lies in the blue half of a tile. The next two would both be red if tiling began
    // at the top: row 2 now shows the lower half of a cut tile, and row 12 is row 7 of a whole
    // one.
    EXPECT_FALSE(isRed(tiled, 7, 7));
    EXPECT_FALSE(isRed(tiled, 2, 2));
    EXPECT_FALSE(isRed(tiled, 2, 12));
}

namespace {
// A promise can be fulfilled only once, so a second call of run would throw.
struct BackgroundProbe {
    std::promise<bool> ranOnMain;
    void run() { ranOnMain.set_value(pf::MainThread::isMainThread()); }
};
} // namespace

TEST(CommonFunctionDrawing, SystemFontIsDejaVuSansAtAPixelSize)
{
    struct Case {
        int asked;
        int pixels;
    };
    // Sizes below 1 are raised to 1, because QFont does not accept a pixel size of zero or less.
    for (const Case& c : std::vector<Case>{{24, 24}, {7, 7}, {1, 1}, {0, 1}, {-3, 1}}) {
        SCOPED_TRACE(c.asked);
        const QFont font = CommonFunction::systemFont(c.asked);
        EXPECT_EQ(font.pixelSize(), c.pixels);
        // What fontconfig really matched, not just the family asked for.
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(QRawFont::fromFont(font).familyName(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(QFontInfo(font).pixelSize(), c.pixels);
    }
}

TEST(CommonFunctionBackground, CallsTheMemberOffTheMainThread)
{
    auto probe = std::make_shared<BackgroundProbe>();
    auto result = probe->ranOnMain.get_future();
    CommonFunction::object(probe, &BackgroundProbe::run);
    // The bounded wait turns a call that never happens into a failure; without the assert, get
    // would block forever.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(result.get());
}

TEST(CommonFunctionSystem, NotThatOtherSystemRelease)
{
    EXPECT_FALSE(CommonFunction::OSIsSnowLeopard());
}
