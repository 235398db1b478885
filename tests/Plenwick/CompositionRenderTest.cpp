// The composition renderers of the slideshow engine (style, index, transition and text) over
// the composition engine, and the render sizer: factories, types and sizes, sharpening, the
// inputs each renderer sets, and the sizer's sizes and archive.
#include "ArchiveLayout.h"

#include "KZ/Model/Render/KZIndexesRender.h"
#include "KZ/Model/Render/KZRender.h"
#include "KZ/Model/Render/KZRenderSizer.h"
#include "KZ/Model/Render/KZSlideshowRender.h"
#include "KZ/Model/Render/KZTextRender.h"
#include "KZ/Model/Render/KZTransitionRender.h"

#include "Composition/Composition.h"
#include "Core/KeyedArchive.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using CompositionRef = KZRender::CompositionRef;

// The composition nearly every test here runs on, built in memory so that no library file is
// needed. It takes pictures A and B and a time, and publishes no index output, which one of the
// index tests relies on.
CompositionRef dissolve()
{
    return pf::composition::Composition::compositionWithDictionary(
        { { pf::composition::kCompositionRendererKey, QStringLiteral("Transition") },
            { pf::composition::kCompositionParametersKey,
                pf::ValueDictionary { { QStringLiteral("Effect"), QStringLiteral("Dissolve") } } } });
}

// Pictures of one opaque colour, for which premultiplied and plain pixel values are the same, so
// the colour put in can be compared directly with the colour drawn.
pf::image::Image flat(const QColor& color, QSize size = QSize(120, 90))
{
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(color);
    return pf::image::Image::fromQImage(picture);
}

// Greys away from both ends of the range: 64 levels are free below the dark one and 63 above the
// light one, so an overshoot on either side of the edge can be measured instead of being clipped.
const int kDark = 64;
const int kLight = 192;

// 120 x 90: dark grey left of x 60, light grey from it.
pf::image::Image hardEdge()
{
    QImage picture(120, 90, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(kDark, kDark, kDark));
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // picture is handed on.
    QPainter(&picture).fillRect(QRect(60, 0, 60, 90), QColor(kLight, kLight, kLight));
    return pf::image::Image::fromQImage(picture);
}

// Renders the image over its own extent and brings it to a fixed format. QImage's equality takes
// the format into account, so pictures to be compared whole must share one.
QImage pixelsOf(const pf::image::Image& image)
{
    return image.render(image.extent()).convertToFormat(QImage::Format_ARGB32);
}

using Factory = std::function<std::shared_ptr<KZRender>(const QSizeF&, const QString&, CompositionRef)>;
using PreviewFactory = std::function<std::shared_ptr<KZRender>(const QString&, CompositionRef)>;

// The static factories of one render class behind a common signature, so a single loop can put
// every class through the same checks.
struct RenderClass {
    const char* name;
    Factory typeless;
    PreviewFactory preview;
    // The type the typeless factories give; -1 for none (the base answers null).
    int64_t type;
};

// The lambdas name T::initWithSize and T::initPreviewlyWithName directly because static functions
// are not virtual. Their results convert to a pointer to the base when stored in the function
// objects.
template <class T> RenderClass renderClass(const char* name, int64_t type)
{
    return { name, [](const QSizeF& s, const QString& n, CompositionRef c) { return T::initWithSize(s, n, c); },
        [](const QString& n, CompositionRef c) { return T::initPreviewlyWithName(n, c); }, type };
}

// Built on the first call and kept in a static, so the returned reference stays valid for the
// whole run. Types 0 to 3 belong to the four derived classes.
const std::vector<RenderClass>& renderClasses()
{
    static const std::vector<RenderClass> classes = {
        renderClass<KZRender>("KZRender", -1),
        renderClass<KZSlideshowRender>("KZSlideshowRender", 0),
        renderClass<KZIndexesRender>("KZIndexesRender", 1),
        renderClass<KZTransitionRender>("KZTransitionRender", 2),
        renderClass<KZTextRender>("KZTextRender", 3),
    };
    return classes;
}

} // namespace

TEST(CompositionRender, TypelessFactoriesGiveEachClassItsTypeAndNoneOnTheBase)
{
    const QSizeF size(720, 480);
    for (const RenderClass& c : renderClasses()) {
        SCOPED_TRACE(c.name);
        const auto sized = c.typeless(size, QStringLiteral("Dissolve"), dissolve());
        const auto preview = c.preview(QStringLiteral("Dissolve"), dissolve());
        // Checked for every class before the base is singled out: without a composition there is
        // no render, whatever the class.
        EXPECT_EQ(c.typeless(size, QStringLiteral("Dissolve"), nullptr), nullptr);
        EXPECT_EQ(c.preview(QStringLiteral("Dissolve"), nullptr), nullptr);
        // The base has no type of its own to supply, so it refuses even a good size and
        // composition. The factories that take an explicit type, tested next, do work on it.
        if (c.type < 0) {
            EXPECT_EQ(sized, nullptr);
            EXPECT_EQ(preview, nullptr);
            continue;
        }
        ASSERT_TRUE(sized);
        ASSERT_TRUE(preview);
        EXPECT_EQ(sized->enType(), c.type);
        EXPECT_EQ(preview->enType(), c.type);
        // Type 1 ignores the 720 x 480 asked for and is fixed at 120 x 90, the size the preview
        // factories give to every type.
        EXPECT_EQ(sized->szSize(), c.type == 1 ? QSizeF(120, 90) : size);
        EXPECT_EQ(preview->szSize(), QSizeF(120, 90));
        EXPECT_EQ(preview->renderer().size(), QSize(120, 90));
        EXPECT_EQ(sized->strName(), QStringLiteral("Dissolve"));
        // Sharpening starts on for types 0 to 2 and off for type 3. The filter and its strength
        // exist in all four cases, so the flag alone separates them.
        EXPECT_EQ(sized->bSharpen(), c.type != 3);
        EXPECT_FLOAT_EQ(sized->dSharpeness(), 0.4f);
        ASSERT_TRUE(sized->oFilter());
        EXPECT_EQ(sized->oFilter()->name(), QStringLiteral("SharpenLuminance"));
    }
}

TEST(CompositionRender, SizesTheEngineRendererFromTheSizeAndTypeGiven)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        QSizeF size;
        int64_t type;
        // An invalid size: no renderer.
        QSizeF reported;
        // The engine's whole-pixel size, which may differ from the reported one: 480 x 359.99997
        // is reported as given but drawn at 480 x 360.
        QSize pixels;
    };
    // An empty brace pair gives a default QSizeF, which is -1 x -1 and so not valid. Writing { 0,
    // 0 } there would not mark a refusal, because QSizeF counts a zero size as valid.
    const std::vector<Case> cases = {
        { "a menu size", { 854, 480 }, 2, { 854, 480 }, { 854, 480 } },
        { "type 1 at 960 x 720", { 960, 720 }, 1, { 120, 90 }, { 120, 90 } },
        { "type 1 ignores even no size", { 0, 0 }, 1, { 120, 90 }, { 120, 90 } },
        { "a preview-limited size, kept unrounded", { 480, 359.99997 }, 0, { 480, 359.99997 }, { 480, 360 } },
        { "no size", { 0, 0 }, 2, {}, {} },
        { "a side that is no number", { nan, 480 }, 0, {}, {} },
        { "beyond what the engine draws", { 9000, 480 }, 3, {}, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto render = KZRender::initWithSize(c.size, c.type, QStringLiteral("Dissolve"), dissolve());
        if (!c.reported.isValid()) {
            EXPECT_EQ(render, nullptr);
            continue;
        }
        ASSERT_TRUE(render);
        // QSizeF compares with a tolerance, but only of about one part in 10^12. 359.99997 and 360
        // are roughly 8 parts in 10^8 apart, so a size that had been rounded would still fail
        // here.
        EXPECT_EQ(render->szSize(), c.reported);
        EXPECT_EQ(render->renderer().size(), c.pixels);
        EXPECT_EQ(render->enType(), c.type);
    }
    // The preview factory that takes an explicit type works on the base class too, and refuses a
    // missing composition like the others.
    const auto preview = KZRender::initPreviewlyWithType(2, QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->szSize(), QSizeF(120, 90));
    EXPECT_EQ(KZRender::initPreviewlyWithType(2, QStringLiteral("Dissolve"), nullptr), nullptr);
}

TEST(CompositionRender, CoreImageSnapshotsSharpenAHardEdgeButTypeThreeAndPlainSnapshotsDoNot)
{
    // Dark next to light, shown at time 0 of a dissolve: sharpening overshoots on both sides
    // of the edge and leaves flat areas alone.
    struct Case {
        int64_t type;
        bool sharpened;
    };
    for (const Case& c : { Case { 0, true }, Case { 1, true }, Case { 2, true }, Case { 3, false } }) {
        SCOPED_TRACE(c.type);
        // One class is used with all four types, which shows that the type passed in decides the
        // sharpening, not the class. The size is 120 x 90 because type 1 would be forced to it
        // anyway, so the same pixel positions serve every case.
        auto render = KZTransitionRender::initWithSize(QSizeF(120, 90), c.type, QStringLiteral("Dissolve"), dissolve());
        ASSERT_TRUE(render);
        // Picture A alone is enough: a dissolve at time 0 shows A in full and nothing of B.
        render->updateImageA(hardEdge());

        const QImage plain = render->snapshotNSImageAt(0).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(plain.size(), QSize(120, 90));
        // Columns 59 and 60 are the last dark and the first light one. The plain snapshot must
        // keep the step exact, as it is the reference for the sharpened one.
        EXPECT_EQ(plain.pixelColor(59, 45).red(), kDark);
        EXPECT_EQ(plain.pixelColor(60, 45).red(), kLight);

        const pf::image::Image snapshot = render->snapshotCIImageAt(0);
        ASSERT_FALSE(snapshot.isNull());
        EXPECT_EQ(snapshot.extent(), QRectF(0, 0, 120, 90)) << "sharpening's reach is cut off";
        const QImage pixels = pixelsOf(snapshot);
        // Columns 20 and 100 lie 40 or more pixels from the edge, outside the filter's reach, so
        // they must equal the plain frame exactly.
        EXPECT_EQ(pixels.pixelColor(20, 45), plain.pixelColor(20, 45)) << "flat areas stay";
        EXPECT_EQ(pixels.pixelColor(100, 45), plain.pixelColor(100, 45)) << "flat areas stay";
        const QColor dark = pixels.pixelColor(59, 45);
        const QColor light = pixels.pixelColor(60, 45);
        if (c.sharpened) {
            // The margin of 4 levels demands a real overshoot, below 60 on the dark side and above
            // 196 on the light side, which rounding alone would not produce.
            EXPECT_LT(dark.red(), kDark - 4);
            EXPECT_GT(light.red(), kLight + 4);
            EXPECT_EQ(dark.red(), dark.blue()) << "only the luminance changes";
        } else {
            EXPECT_EQ(dark, plain.pixelColor(59, 45));
            EXPECT_EQ(light, plain.pixelColor(60, 45));
        }
    }

    // Turning sharpening off on a sharpening type gives the plain frame.
    auto render = KZTransitionRender::initWithSize(QSizeF(120, 90), 2, QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    render->updateImageA(hardEdge());
    render->setBSharpen(false);
    // Compares every pixel, not just samples, so nothing else in the Core Image path may alter the
    // frame once sharpening is off.
    EXPECT_EQ(
        pixelsOf(render->snapshotCIImageAt(0)), render->snapshotNSImageAt(0).convertToFormat(QImage::Format_ARGB32));
}

TEST(CompositionRender, EverySnapshotSetsTheTimeAndRendersAtCompositionTimeZero)
{
    // Type 3 does not sharpen, so the colours read back are those of the blend itself.
    auto render = KZTransitionRender::initWithSize(QSizeF(40, 30), 3, QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    render->updateImageA(flat(QColor(200, 0, 0), QSize(40, 30)));
    render->updateImageB(flat(QColor(0, 0, 200), QSize(40, 30)));
    // Creating a render does not set the time; the first snapshot does.
    EXPECT_FALSE(render->valueForInputKey(kRenderKeyTime).isValid());
    struct Case {
        float time;
        int red, blue;
    };
    // At 0.25 the blend is 0.75 * 200 = 150 red and 0.25 * 200 = 50 blue. The last case returns
    // from 1 to 0, so time may also run backwards between snapshots.
    for (const Case& c : { Case { 0.25f, 150, 50 }, Case { 1, 0, 200 }, Case { 0, 200, 0 } }) {
        SCOPED_TRACE(c.time);
        const QColor seen = pixelsOf(render->snapshotCIImageAt(c.time)).pixelColor(20, 15);
        EXPECT_FLOAT_EQ(render->valueForInputKey(kRenderKeyTime).toFloat(), c.time);
        EXPECT_NEAR(seen.red(), c.red, 1);
        EXPECT_NEAR(seen.blue(), c.blue, 1);
        // With sharpening off, both kinds of snapshot must give the same pixel for the same time.
        EXPECT_EQ(render->snapshotNSImageAt(c.time).pixelColor(20, 15), seen);
    }
}

TEST(CompositionRender, PicturesReplacedBetweenSnapshotsAreTheOnesDrawn)
{
    // Fresh pictures every time, as the menu background hands them: none may be taken for an
    // earlier one that has gone.
    auto render = KZTransitionRender::initWithSize(QSizeF(16, 12), 3, QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // With i running to 39 the channels stay in range: i * 5 reaches 195, 255 - 195 is 60 and
        // 250 - 195 is 55. Both colours are new in every round, so a picture left over from the
        // round before would be noticed.
        const QColor a(i * 5, 0, 255 - i * 5);
        const QColor b(0, 250 - i * 5, i * 5);
        render->updateImageA(flat(a, QSize(16, 12)));
        render->updateImageB(flat(b, QSize(16, 12)));
        // Time 0 shows A alone and time 1 shows B alone, so one round checks both replacements.
        EXPECT_EQ(render->snapshotNSImageAt(0).pixelColor(8, 6), a);
        EXPECT_EQ(render->snapshotNSImageAt(1).pixelColor(8, 6), b);
    }
}

TEST(SlideshowRender, CountsCoreImageSnapshotsUntilItsRepeatIsOver)
{
    auto render = KZSlideshowRender::initWithSize(QSizeF(16, 12), QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    EXPECT_EQ(render->iRepeat(), 0);
    // The comparison is "count at least the argument", which makes a repeat of 0 over before the
    // first snapshot.
    EXPECT_TRUE(render->repeatOver(0));
    EXPECT_FALSE(render->repeatOver(1));
    render->snapshotNSImageAt(0);
    EXPECT_EQ(render->iRepeat(), 0) << "plain snapshots are not counted";
    // Goes one past 100 to show that the repeat stays over once reached. The count goes up by one
    // per snapshot, whatever time is passed.
    for (int i = 1; i <= 101; ++i) {
        render->snapshotCIImageAt(float(i) / 100);
        ASSERT_EQ(render->iRepeat(), i);
        ASSERT_EQ(render->repeatOver(100), i >= 100) << i;
    }
}

TEST(SlideshowRender, SetsItsPhotosAndBackgroundAndClearsThem)
{
    auto render = KZSlideshowRender::initWithSize(QSizeF(16, 12), QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    EXPECT_FALSE(render->hasBackground());

    const pf::image::Image photo = flat(Qt::red);
    // The second entry holds a null pointer where a picture would be, standing for a photo without
    // an image. It must keep its place in the list so that the positions of the others do not
    // shift.
    const QVariantList images {
        QVariantMap { { kRenderKeyInputImage, QVariant::fromValue(photo) } },
        QVariantMap { { kRenderKeyInputImage, QVariant::fromValue(nullptr) } },
    };
    render->updateImages(images);
    const QVariantList held = render->valueForInputKey(kRenderKeyImages).toList();
    ASSERT_EQ(held.size(), 2);
    // Comparing nodes shows that the very same image is held, not an equal copy.
    EXPECT_EQ(held[0].toMap().value(kRenderKeyInputImage).value<pf::image::Image>().node(), photo.node());
    // The type is checked because the entry must come back as the null pointer it was, not as an
    // empty image.
    EXPECT_EQ(held[1].toMap().value(kRenderKeyInputImage).metaType(), QMetaType::fromType<std::nullptr_t>());

    render->updateBackground(flat(Qt::blue));
    EXPECT_TRUE(render->hasBackground());
    render->updateBackground({});
    EXPECT_FALSE(render->hasBackground()) << "a null picture removes the background";
    render->updateBackground(flat(Qt::blue));

    render->clear();
    EXPECT_FALSE(render->hasBackground());
    EXPECT_FALSE(render->valueForInputKey(kRenderKeyImages).isValid());
    render->updateImages(images);
    // An absent list removes the input altogether, as clear does, instead of leaving an empty list
    // behind.
    render->updateImages(std::nullopt);
    EXPECT_FALSE(render->valueForInputKey(kRenderKeyImages).isValid());
}

TEST(TransitionRender, KeepsWhetherItHoldsEachPictureAndDrawsTheBackgroundUnderThem)
{
    auto render = KZTransitionRender::initWithSize(QSizeF(16, 12), 3, QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    EXPECT_FALSE(render->bHasImageA());
    EXPECT_FALSE(render->bHasImageB());
    EXPECT_FALSE(render->hasBackground());

    render->updateImageA(flat(Qt::red));
    render->updateImageB(flat(Qt::blue));
    EXPECT_TRUE(render->bHasImageA());
    EXPECT_TRUE(render->bHasImageB());
    // Removing A must leave B alone, so the two flags are kept apart. The input itself disappears
    // too, in step with the flag.
    render->updateImageA({});
    EXPECT_FALSE(render->bHasImageA());
    EXPECT_FALSE(render->valueForInputKey(kRenderKeyImageA).isValid());
    EXPECT_TRUE(render->bHasImageB());

    // Without picture A, time 0 shows the background alone.
    render->updateBackground(flat(QColor(0, 160, 0)));
    EXPECT_TRUE(render->hasBackground());
    // B is still set, but at time 0 it has no part in the blend, so the background shows through
    // unmixed.
    EXPECT_EQ(render->snapshotNSImageAt(0).pixelColor(8, 6), QColor(0, 160, 0));

    // A was removed above; setting it again gives clear all three inputs to remove.
    render->updateImageA(flat(Qt::red));
    render->clear();
    EXPECT_FALSE(render->bHasImageA());
    EXPECT_FALSE(render->bHasImageB());
    EXPECT_FALSE(render->hasBackground());
    for (const QString& key : { kRenderKeyImageA, kRenderKeyImageB, kRenderKeyBackgroundImage })
        EXPECT_FALSE(render->valueForInputKey(key).isValid()) << key.toStdString();
}

// indexSetOf turns whatever the index composition publishes into a set of photo numbers. Each
// value is judged by itself: an unusable one is left out and reported through the flag while the
// good ones are kept.
TEST(IndexesRender, KeepsOnlyWholeIndexesBelowTheCount)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        QVariant indexes;
        uint64_t count;
        std::set<uint64_t> expected;
        // True when something had to be left out. An absent or empty output is not a drop, whereas
        // an output that is no structure at all is.
        bool dropped;
    };
    // In the first case 2 and 2.0 name the same photo and merge in the set. In the mixed list 3 is
    // refused because the count is 3 and indexes end at 2, -0.0 counts as 0, and a string or a
    // bool is refused even where it could be converted to a number.
    const std::vector<Case> cases = {
        { "a dictionary of numbers, its keys meaningless", QVariantMap { { "b", 2 }, { "a", 0 }, { "c", 2.0 } }, 3,
            { 0, 2 }, false },
        { "a list of numbers of every width", QVariantList { qulonglong(1), qlonglong(0), 2.0f, uint(3) }, 4,
            { 0, 1, 2, 3 }, false },
        { "a hash", QVariantHash { { "x", 1 } }, 2, { 1 }, false },
        { "past the photos, negative, fractional, no number",
            QVariantList { 3, -1, 1.5, nan, inf, -0.0, 1e30, QStringLiteral("1"), true, 2 }, 3, { 0, 2 }, true },
        { "no photos at all", QVariantList { 0 }, 0, {}, true },
        { "an empty structure", QVariantMap {}, 5, {}, false },
        { "no output", QVariant(), 5, {}, false },
        { "no structure", QVariant(1), 5, {}, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as the opposite of the expected answer, so the test fails unless the function
        // writes the flag in both outcomes.
        bool dropped = !c.dropped;
        EXPECT_EQ(KZIndexesRender::indexSetOf(c.indexes, c.count, &dropped), c.expected);
        EXPECT_EQ(dropped, c.dropped);
    }
}

TEST(IndexesRender, SetsTimeAndCountAndAnswersNothingWithoutAnIndexOutput)
{
    // A composition that publishes no "Indexs": no photo is named.
    auto render = KZIndexesRender::initWithSize(QSizeF(960, 720), QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    EXPECT_EQ(render->szSize(), QSizeF(120, 90));
    // The time and the count are set as inputs before the frame is evaluated. They stay readable
    // afterwards even though the answer is empty.
    EXPECT_TRUE(render->indexSetAt(2.5f, 7).empty());
    EXPECT_FLOAT_EQ(render->valueForInputKey(kRenderKeyTime).toFloat(), 2.5f);
    EXPECT_EQ(render->valueForInputKey(kRenderKeyCount).toULongLong(), 7u);
    render->clear();
    EXPECT_FALSE(render->valueForInputKey(kRenderKeyCount).isValid());
}

TEST(TextRender, SettersAndClearReadBackThroughTheInputs)
{
    // The text inputs are unknown to a dissolve, yet they are stored and can be read back, so no
    // text composition is needed here.
    auto render = KZTextRender::initWithSize(QSizeF(320, 240), QStringLiteral("Dissolve"), dissolve());
    ASSERT_TRUE(render);
    EXPECT_FALSE(render->bSharpen());
    render->updateContent(QStringLiteral("Summer"));
    render->updateFontName(QStringLiteral("DejaVu Sans"));
    render->updateFontColor(QColor(10, 20, 30));
    render->updateFontSize(36.5);
    render->updateMoveIn(0.75);
    render->updateMoveOut(1.25);
    render->updateX(-12.5);
    render->updateY(40);
    // The time has no setter in this list; the snapshot supplies it, and as a float.
    render->snapshotNSImageAt(1.5f);

    struct Case {
        QString key;
        QVariant expected;
    };
    // The numbers from the setters are held as doubles, even the 40 passed as an integer, while
    // the time stays a float. A composition reading these inputs sees exactly these types.
    const std::vector<Case> cases = {
        { kRenderKeyContent, QStringLiteral("Summer") },
        { kRenderKeyFontName, QStringLiteral("DejaVu Sans") },
        { kRenderKeyFontColor, QColor(10, 20, 30) },
        { kRenderKeyFontSize, 36.5 },
        { kRenderKeyMoveIn, 0.75 },
        { kRenderKeyMoveOut, 1.25 },
        { kRenderKeyX, -12.5 },
        { kRenderKeyY, 40.0 },
        { kRenderKeyTime, 1.5f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const QVariant value = render->valueForInputKey(c.key);
        // Checked apart from the value because QVariant's equality converts between number types
        // and would accept a float for a double.
        EXPECT_EQ(value.metaType(), c.expected.metaType());
        EXPECT_EQ(value, c.expected);
    }

    render->clear();
    for (const Case& c : cases)
        EXPECT_FALSE(render->valueForInputKey(c.key).isValid()) << c.key.toStdString();
    // Looks at the whole input map, so an input outside the table above would also be found if
    // clear left it behind.
    EXPECT_TRUE(render->renderer().inputs().isEmpty());

    // No text and no colour remove their inputs too.
    render->updateContent(QStringLiteral("x"));
    render->updateContent(QString());
    render->updateFontColor(Qt::red);
    // An invalid colour counts as no colour, just as a null string counts as no text. Each removes
    // the input set on the line before it, leaving the map empty.
    render->updateFontColor(QColor());
    EXPECT_TRUE(render->renderer().inputs().isEmpty());
}

TEST(RenderSizer, CapsTheLongerSideAtThePreviewLimitUnrounded)
{
    struct Case {
        QSizeF size;
        float limit;
        int64_t type;
        QSizeF expected;
    };
    // For 720 x 960 the height is the longer side: it becomes 480 and the width 480 * 0.75 = 360.
    // Sizes already within the limit are not enlarged, and type 1 is not capped. The 1000 x 700
    // case is computed in float as the sizer does, since a double result could differ by more than
    // QSizeF's comparison tolerates.
    const std::vector<Case> cases = {
        { { 720, 960 }, 480, 0, { 360, 480 } },
        { { 500, 500 }, 480, 0, { 480, 480 } },
        { { 960, 720 }, 480, 0, { 480, 360 } },
        { { 1000, 700 }, 480, 0, { 480, double(480.0f / (1000.0f / 700.0f)) } },
        { { 640, 480 }, 720, 0, { 640, 480 } },
        { { 480, 320 }, 480, 0, { 480, 320 } },
        { { 960, 720 }, 480, 1, { 960, 720 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << " x " << c.size.height() << " at " << c.limit << ", type "
                                        << c.type);
        auto sizer = KZRenderSizer::renderSizerOf(c.size, c.limit);
        ASSERT_TRUE(sizer);
        sizer->setEnType(c.type);
        EXPECT_EQ(sizer->typedRenderSize(), c.expected);
        // The ratio comes from the size as given, before capping, so the limit and the type do not
        // affect it.
        EXPECT_DOUBLE_EQ(sizer->renderRatio(), c.size.width() / c.size.height());
    }
}

TEST(RenderSizer, RefusesSizesAndLimitsThatAreNotPositive)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Made {
        QSizeF size;
        float limit;
    };
    // Covers zero, negative and not-a-number for the sizes and the limit. Not-a-number compares
    // false with everything, so a plain "less than or equal to zero" test would let it through.
    for (const Made& m :
        { Made { { 0, 480 }, 480 }, Made { { 640, 0 }, 480 }, Made { { 640, 480 }, 0 }, Made { { -640, 480 }, 480 },
            Made { { 640, 480 }, -1 }, Made { { nan, 480 }, 480 }, Made { { 640, 480 }, float(nan) } }) {
        SCOPED_TRACE(testing::Message() << m.size.width() << " x " << m.size.height() << " at " << m.limit);
        EXPECT_EQ(KZRenderSizer::renderSizerOf(m.size, m.limit), nullptr);
    }

    auto sizer = KZRenderSizer::renderSizerOf({ 640, 480 }, 480);
    ASSERT_TRUE(sizer);
    // The setters ignore a bad value and keep the last good one. One bad side is enough to refuse
    // the whole size.
    for (const QSizeF& refused : { QSizeF(0, 480), QSizeF(640, -1), QSizeF(nan, 480), QSizeF(0, 0) })
        sizer->setSzRender(refused);
    EXPECT_EQ(sizer->szRender(), QSizeF(640, 480));
    sizer->setSzRender({ 1280, 720 });
    EXPECT_EQ(sizer->szRender(), QSizeF(1280, 720));
    for (float refused : { 0.0f, -5.0f, float(nan) })
        sizer->setDPreviewLimit(refused);
    EXPECT_FLOAT_EQ(sizer->dPreviewLimit(), 480);
    sizer->setDPreviewLimit(360);
    EXPECT_FLOAT_EQ(sizer->dPreviewLimit(), 360);
    // Both accepted values take effect: the width of 1280 is the longer side and becomes 360, and
    // the height becomes 360 / (1280 / 720) = 202.5.
    EXPECT_EQ(sizer->typedRenderSize(), QSizeF(360, double(360.0f / (1280.0f / 720.0f))));

    // A default-made sizer has size 0 x 0, and the fixed answer of 1 stands in for the undefined 0
    // / 0.
    EXPECT_EQ(KZRenderSizer().renderRatio(), 1) << "no size: ratio 1";
}

TEST(RenderSizer, ArchivesItsSizeAndLimitButNotItsType)
{
    // The half in 480.5 would be lost if the limit were archived as a whole number.
    auto sizer = KZRenderSizer::renderSizerOf({ 720, 960 }, 480.5f);
    ASSERT_TRUE(sizer);
    // Set to something other than the default 0, so that reading 0 back proves the type was not
    // archived.
    sizer->setEnType(1);
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(sizer), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    // Looks at the archive's structure as well as its round trip, because class names and keys are
    // what existing archives are read by. Renaming either would break them even if writing and
    // reading still agreed with each other.
    const auto layout = archivelayout::layoutOf(data, QStringLiteral("KZRenderSizer"));
    EXPECT_EQ(layout.classChain, (QStringList { QStringLiteral("KZRenderSizer"), QStringLiteral("NSObject") }));
    const auto entries = layout.entriesWith(QStringLiteral("kNSCodingRenderSize"));
    // Fatal, because front() on an empty result would be undefined.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front(),
        (QStringList { QStringLiteral("kNSCodingPreviewLimit"), QStringLiteral("kNSCodingRenderSize") }));

    auto back = pf::KeyedUnarchiver::unarchivedObject<KZRenderSizer>(data, &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->szRender(), QSizeF(720, 960));
    EXPECT_FLOAT_EQ(back->dPreviewLimit(), 480.5f);
    EXPECT_EQ(back->enType(), 0);

    // What an archive holds is taken without the setters' checks.
    const QByteArray empty = pf::KeyedArchiver::archivedData(pf::Value(std::make_shared<KZRenderSizer>()), &error);
    auto zero = pf::KeyedUnarchiver::unarchivedObject<KZRenderSizer>(empty, &error);
    ASSERT_TRUE(zero) << error.toStdString();
    EXPECT_EQ(zero->szRender(), QSizeF(0, 0));
    EXPECT_EQ(zero->dPreviewLimit(), 0);
    // Code that uses an unarchived sizer must expect a zero size. The capping then gives 0 x 0 and
    // does not divide by a zero side.
    EXPECT_EQ(zero->typedRenderSize(), QSizeF(0, 0));
}
