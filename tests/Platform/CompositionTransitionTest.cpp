// The transition renderers drawn on flat pictures: where each shows A, B, both and the
// background, and the effects they refuse.
#include "Composition/Composition.h"
#include "Composition/Renderer.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <limits>

using namespace pf::composition;

namespace {

// A 4:3 frame. Pictures meant to fill it keep that shape, such as 192 x 144 or 8 x 6; any other
// shape leaves bars.
constexpr int kWidth = 64, kHeight = 48;

pf::image::Image flat(const QColor& color, QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return pf::image::Image::fromQImage(picture);
}

QVariant picture(const QColor& color, QSize size)
{
    return QVariant::fromValue(flat(color, size));
}

// Takes a Value rather than a string so that the refusal test can also pass a number and an array.
std::shared_ptr<const Composition> transition(const pf::Value& effect)
{
    return Composition::compositionWithDictionary({ { kCompositionRendererKey, QStringLiteral("Transition") },
        { kCompositionParametersKey, pf::ValueDictionary { { QStringLiteral("Effect"), effect } } } });
}

// A refused effect gives a null composition, and from that Renderer::create returns null, so
// callers assert on the result before they use it.
std::unique_ptr<Renderer> transitionRenderer(const QString& effect)
{
    return Renderer::create(QSize(kWidth, kHeight), transition(effect));
}

// Progress goes in through the Time input while renderAtTime is given 0 for each frame, so only
// the input moves the transition. EXPECT is used because a fatal ASSERT cannot return from a
// function that yields a value.
QImage frameAt(Renderer& renderer, double time)
{
    renderer.setValue(QStringLiteral("Time"), time);
    EXPECT_TRUE(renderer.renderAtTime(0));
    return renderer.snapshotQImage();
}

// The largest difference in any one channel. Alpha counts too: a fully transparent pixel is 255
// away from opaque black, not equal to it.
int distance(const QColor& a, const QColor& b)
{
    return std::max({ std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()),
        std::abs(a.alpha() - b.alpha()) });
}

// The largest difference of any pixel from the colour.
int farthest(const QImage& frame, const QColor& color)
{
    // A result of 0 means that every pixel matches exactly; an image without pixels gives 0 as
    // well.
    int worst = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            worst = std::max(worst, distance(frame.pixelColor(x, y), color));
    return worst;
}

// Counts the pixels within 2 steps of the colour in every channel, the same tolerance the other
// checks allow for rounding.
int countNear(const QImage& frame, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            count += distance(frame.pixelColor(x, y), color) <= 2;
    return count;
}

// Effect names are matched exactly, with their spaces and capitals; the refusal test shows that
// "ZoomDissolve" and "dissolve" do not load.
const QStringList kEffects { QStringLiteral("Dissolve"), QStringLiteral("Slide"), QStringLiteral("Swipe"),
    QStringLiteral("Swipe2"), QStringLiteral("Zoom Dissolve"), QStringLiteral("Circle Close"),
    QStringLiteral("Circle Open") };

const QColor kRed(255, 0, 0), kBlue(0, 0, 255), kGreen(0, 160, 0), kBlack(0, 0, 0);

} // namespace

TEST(CompositionTransition, DissolveGoesFromRedThroughAnEvenMixToBlue)
{
    auto renderer = transitionRenderer(QStringLiteral("Dissolve"));
    ASSERT_TRUE(renderer);
    renderer->setValue(QStringLiteral("ImageA"), picture(kRed, QSize(kWidth, kHeight)));
    renderer->setValue(QStringLiteral("ImageB"), picture(kBlue, QSize(kWidth * 2, kHeight * 2)));
    EXPECT_EQ(farthest(frameAt(*renderer, 0), kRed), 0);
    const QImage mid = frameAt(*renderer, 0.5);
    // Half of 255 is 127.5, so either rounding lies within 2 of 128.
    EXPECT_LE(farthest(mid, QColor(128, 0, 128)), 2);
    EXPECT_EQ(farthest(frameAt(*renderer, 1), kBlue), 0);

    // Progress is clamped, and no number counts as 0.
    EXPECT_EQ(farthest(frameAt(*renderer, 3), kBlue), 0);
    EXPECT_EQ(farthest(frameAt(*renderer, -1), kRed), 0);
    // NaN compares false with both bounds, so a clamp made of comparisons alone could let it
    // through; the frame must still be all A.
    EXPECT_EQ(farthest(frameAt(*renderer, std::numeric_limits<double>::quiet_NaN()), kRed), 0);
    // Text that is no number must also count as 0. It is set directly because frameAt takes a
    // double.
    renderer->setValue(QStringLiteral("Time"), QStringLiteral("late"));
    ASSERT_TRUE(renderer->renderAtTime(0));
    EXPECT_EQ(farthest(renderer->snapshotQImage(), kRed), 0);
}

TEST(CompositionTransition, EveryEffectShowsAAtTheStartBAtTheEndAndBothBetween)
{
    // A pixel in QImage coordinates, with row 0 at the top, and the colour expected there.
    struct Probe {
        QPoint at;
        QColor color;
    };
    struct Case {
        QString effect;
        // Places whose colour at progress 0.5 tells the effect.
        std::vector<Probe> midway;
    };
    const int right = kWidth - 1, bottom = kHeight - 1;
    const QPoint centre(kWidth / 2, kHeight / 2);
    // Cutting effects are probed on either side of the cut. Slide's edge at 0.5 falls between
    // columns 31 and 32. Circle Close still has A in the centre and B in the corners; Circle Open
    // is the reverse.
    const Case cases[] = {
        { QStringLiteral("Dissolve"), { { centre, QColor(128, 0, 128) }, { QPoint(0, 0), QColor(128, 0, 128) } } },
        // A's right half on the left, B's left half on the right.
        { QStringLiteral("Slide"),
            { { QPoint(0, 0), kRed }, { QPoint(kWidth / 2 - 1, bottom), kRed }, { QPoint(kWidth / 2, 0), kBlue },
                { QPoint(right, bottom), kBlue } } },
        { QStringLiteral("Swipe"),
            { { QPoint(0, 0), kBlue }, { QPoint(0, bottom), kBlue }, { QPoint(right, 0), kRed } } },
        { QStringLiteral("Swipe2"), { { QPoint(0, 0), kBlue }, { QPoint(right, bottom), kRed } } },
        { QStringLiteral("Zoom Dissolve"), { { centre, QColor(128, 0, 128) } } },
        { QStringLiteral("Circle Close"),
            { { centre, kRed }, { QPoint(0, 0), kBlue }, { QPoint(right, bottom), kBlue } } },
        { QStringLiteral("Circle Open"),
            { { centre, kBlue }, { QPoint(0, 0), kRed }, { QPoint(right, bottom), kRed } } },
    };
    // Only the counts are compared, so an effect added to kEffects without a row here stops the
    // test.
    ASSERT_EQ(std::size(cases), size_t(kEffects.size()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect.toStdString());
        // A new renderer for each effect, so no input or kept scene carries over from the one
        // before.
        auto renderer = transitionRenderer(c.effect);
        ASSERT_TRUE(renderer);
        // Pictures of the frame's shape but other sizes fill it exactly.
        renderer->setValue(QStringLiteral("ImageA"), picture(kRed, QSize(kWidth * 3, kHeight * 3)));
        renderer->setValue(QStringLiteral("ImageB"), picture(kBlue, QSize(kWidth / 2, kHeight / 2)));
        // Both pictures are resampled here, 192 x 144 down and 32 x 24 up, so a difference of 2 is
        // allowed instead of an exact match.
        EXPECT_LE(farthest(frameAt(*renderer, 0), kRed), 2);
        EXPECT_LE(farthest(frameAt(*renderer, 1), kBlue), 2);
        const QImage mid = frameAt(*renderer, 0.5);
        for (const Probe& probe : c.midway)
            EXPECT_LE(distance(mid.pixelColor(probe.at), probe.color), 2)
                << probe.at.x() << "," << probe.at.y() << " is " << mid.pixelColor(probe.at).name().toStdString();
        // Neither side alone anywhere in between.
        for (double progress : { 0.1, 0.5, 0.9 }) {
            const QImage frame = frameAt(*renderer, progress);
            // Above 2 means that at least one pixel is clearly not A; the next line asks the same
            // for B.
            EXPECT_GT(farthest(frame, kRed), 2) << progress;
            EXPECT_GT(farthest(frame, kBlue), 2) << progress;
        }
        // The effects that cut rather than mix show both colours unmixed.
        if (c.effect != QLatin1String("Dissolve") && c.effect != QLatin1String("Zoom Dissolve")) {
            EXPECT_GT(countNear(mid, kRed), 0);
            EXPECT_GT(countNear(mid, kBlue), 0);
        }
    }
}

TEST(CompositionTransition, PicturesAreFittedOverTheBackgroundAndAMissingOneLeavesItAlone)
{
    for (const QString& effect : kEffects) {
        SCOPED_TRACE(effect.toStdString());
        auto renderer = transitionRenderer(effect);
        ASSERT_TRUE(renderer);
        renderer->setValue(QStringLiteral("BackgroundImage"), picture(kGreen, QSize(kWidth * 2, kHeight * 2)));
        // A tall A stands between bars of background; a wide B lies between bars above and below.
        renderer->setValue(QStringLiteral("ImageA"), picture(kRed, QSize(10, 40)));
        // A is fitted by height: 48 / 40 = 1.2 makes it 12 x 48, about columns 26 to 37, so
        // columns 2 and 61 show background. B is fitted by width: 64 / 300 makes it about 11 rows
        // high around row 24, so rows 1 and 46 show background.
        renderer->setValue(QStringLiteral("ImageB"), picture(kBlue, QSize(300, 50)));
        QImage frame = frameAt(*renderer, 0);
        EXPECT_LE(distance(frame.pixelColor(kWidth / 2, kHeight / 2), kRed), 2);
        // Red in the top row shows that A was enlarged; at its own 40 rows, centred, it would
        // leave 4 rows of background above.
        EXPECT_LE(distance(frame.pixelColor(kWidth / 2, 0), kRed), 2);
        EXPECT_LE(distance(frame.pixelColor(2, kHeight / 2), kGreen), 2);
        EXPECT_LE(distance(frame.pixelColor(kWidth - 3, kHeight - 1), kGreen), 2);
        frame = frameAt(*renderer, 1);
        EXPECT_LE(distance(frame.pixelColor(kWidth / 2, kHeight / 2), kBlue), 2);
        EXPECT_LE(distance(frame.pixelColor(0, kHeight / 2), kBlue), 2);
        EXPECT_LE(distance(frame.pixelColor(kWidth / 2, 1), kGreen), 2);
        EXPECT_LE(distance(frame.pixelColor(kWidth / 2, kHeight - 2), kGreen), 2);

        // No B (the null object, then nothing at all): the background alone at the end.
        renderer->setValue(QStringLiteral("ImageB"), QVariant::fromValue(nullptr));
        EXPECT_LE(farthest(frameAt(*renderer, 1), kGreen), 2);
        // This variant is invalid, while the one holding nullptr is valid, so the two can take
        // different paths to the same picture.
        renderer->setValue(QStringLiteral("ImageB"), QVariant());
        EXPECT_LE(farthest(frameAt(*renderer, 1), kGreen), 2);
        // No background either: black.
        renderer->setValue(QStringLiteral("BackgroundImage"), QVariant());
        EXPECT_LE(farthest(frameAt(*renderer, 1), kBlack), 2);
        const QImage between = frameAt(*renderer, 0.5);
        // Effects that cut show plain black, and those that mix show red halved over black, (128,
        // 0, 0). Adding the counts lets one check serve both kinds.
        EXPECT_GT(countNear(between, kBlack) + countNear(between, QColor(128, 0, 0)), 0);
    }
}

TEST(CompositionTransition, NewPicturesReplaceTheKeptScenesAndSnapshotsStayAsTaken)
{
    auto renderer = transitionRenderer(QStringLiteral("Slide"));
    ASSERT_TRUE(renderer);
    // Held as variants so that the same picture can be set again later, first as B and then as A.
    const QVariant red = picture(kRed, QSize(kWidth, kHeight));
    const QVariant blue = picture(kBlue, QSize(kWidth, kHeight));
    const QVariant green = picture(kGreen, QSize(kWidth, kHeight));
    renderer->setValue(QStringLiteral("ImageA"), red);
    renderer->setValue(QStringLiteral("ImageB"), blue);
    const QImage first = frameAt(*renderer, 0);
    EXPECT_EQ(farthest(frameAt(*renderer, 1), kBlue), 0);
    // The render at 1 came after this snapshot was taken, so the snapshot must not share pixels
    // that a later render overwrites.
    EXPECT_EQ(farthest(first, kRed), 0) << "a snapshot kept across a render changed";

    // The next transition: B becomes A, a new B comes in.
    renderer->setValue(QStringLiteral("ImageA"), blue);
    renderer->setValue(QStringLiteral("ImageB"), green);
    EXPECT_EQ(farthest(frameAt(*renderer, 0), kBlue), 0);
    EXPECT_EQ(farthest(frameAt(*renderer, 1), kGreen), 0);
    // The same picture on both sides, then a new image of other pixels in A's place.
    renderer->setValue(QStringLiteral("ImageB"), blue);
    // With blue on both sides, a scene left from the previous green B would show here.
    EXPECT_EQ(farthest(frameAt(*renderer, 1), kBlue), 0);
    // 8 x 6 has the frame's shape and is enlarged 8 times to fill it. At 0.5 Slide has A on the
    // left and B on the right, so a stale A would leave column 0 blue.
    renderer->setValue(QStringLiteral("ImageA"), picture(kGreen, QSize(8, 6)));
    const QImage mid = frameAt(*renderer, 0.5);
    EXPECT_EQ(distance(mid.pixelColor(0, 0), kGreen), 0);
    EXPECT_EQ(distance(mid.pixelColor(kWidth - 1, 0), kBlue), 0);
    // A new background changes both scenes.
    renderer->setValue(QStringLiteral("BackgroundImage"), picture(kRed, QSize(kWidth, kHeight)));
    renderer->setValue(QStringLiteral("ImageA"), QVariant());
    // Without A, its scene is the background alone, so red here can only come from the new
    // background.
    EXPECT_EQ(farthest(frameAt(*renderer, 0), kRed), 0);
}

TEST(CompositionTransition, RefusesEffectsItDoesNotDraw)
{
    for (const QString& effect : kEffects)
        EXPECT_TRUE(transition(effect)) << effect.toStdString();
    // Near misses in spacing and case are refused, and so are values that are not strings, even an
    // array holding a valid name.
    const pf::Value refused[] = {
        QStringLiteral("Melt"),
        QStringLiteral("ZoomDissolve"),
        QStringLiteral("dissolve"),
        QString(),
        pf::Value(3),
        pf::Value(pf::ValueArray { QStringLiteral("Dissolve") }),
    };
    for (const pf::Value& effect : refused)
        EXPECT_FALSE(transition(effect)) << effect.debugString().toStdString();
    QString error;
    EXPECT_FALSE(
        Composition::compositionWithDictionary({ { kCompositionRendererKey, QStringLiteral("Transition") } }, &error));
    // No effect was given, so finding this name in the error shows that the message lists effects
    // that are accepted.
    EXPECT_TRUE(error.contains(QStringLiteral("Circle Open"))) << error.toStdString();
}
