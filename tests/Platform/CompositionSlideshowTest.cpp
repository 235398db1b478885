/*
 * Checks slideshow timing and drawing in layers: the schedule that turns lengths into slots, the
 * SlideshowIndexes renderer that lists the photos on show at a time, and the Slideshow renderer
 * that draws them. The helpers join a layout to a set of durations, build a composition from the
 * result and create a renderer from that. A renderer is driven by setting its inputs, Time among
 * them, then calling renderAtTime, after which the list or the picture is read. The renderer cases
 * share even durations, so slot i starts at 3i seconds in all of them.
 */
#include "Composition/Composition.h"
#include "Composition/Renderer.h"
#include "Composition/SlideshowSchedule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pf::composition;
using pf::Value;
using pf::ValueDictionary;

namespace {

// Every slot lasts 3 s: 1 s bringing in, 2 s standing.
ValueDictionary evenDurations()
{
    // All five bring-in lengths are the same, so a slot's start does not depend on which rule
    // applies to its photo.
    return {{kDurationTSKey, 1.0}, {kDurationSKey, 2.0}, {kDurationTKey, 1.0},
            {kDurationTAKey, 1.0}, {kDurationTBKey, 1.0}, {kDurationTB2Key, 1.0}};
}

// Both dictionaries are taken by value, so merging leaves those of the caller as they were.
ValueDictionary withDurations(ValueDictionary layout, ValueDictionary durations = evenDurations())
{
    durations.merge(layout);
    return durations;
}

// Gives null when the parameters are refused, with the reason in error if one was passed.
std::shared_ptr<const Composition> composition(const QString& renderer, const ValueDictionary& parameters,
                                               QString* error = nullptr)
{
    return Composition::compositionWithDictionary(
        {{kCompositionRendererKey, renderer}, {kCompositionParametersKey, parameters}}, error);
}

// One photo at a time, brought in by the entry.
ValueDictionary singleLayout(const QString& entry)
{
    return {{QStringLiteral("Layout"), QStringLiteral("Single")}, {QStringLiteral("Entry"), entry}};
}

// The renderer of the layout over even durations, drawing frames of the size.
std::unique_ptr<Renderer> evenlyTimed(const QString& renderer, QSize size, ValueDictionary layout)
{
    return Renderer::create(size, composition(renderer, withDurations(std::move(layout))));
}

pf::image::Image flat(const QColor& color, QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return pf::image::Image::fromQImage(picture);
}

QVariant photo(const QColor& color, QSize size = QSize(64, 48))
{
    // One entry of the Images input: a map with the picture under the key Image.
    return QVariantMap{{QStringLiteral("Image"), QVariant::fromValue(flat(color, size))}};
}

std::vector<int> indexesAt(Renderer& indexes, double time, double count)
{
    // The moment comes from the Time input, and the time given to renderAtTime stays 0. Both
    // inputs must be set before the render, because the output is read from it.
    indexes.setValue(QStringLiteral("Time"), time);
    indexes.setValue(QStringLiteral("Count"), count);
    EXPECT_TRUE(indexes.renderAtTime(0));
    std::vector<int> answer;
    const QVariant output = indexes.valueForOutputKey(QStringLiteral("Indexs"));
    for (const QVariant& value : output.toList())
        answer.push_back(value.toInt());
    return answer;
}

// Leaves the rendered frame in place, so callers read further pixels of the same moment from
// snapshotQImage() without drawing again.
QColor colorAt(Renderer& style, double time, QPoint where)
{
    style.setValue(QStringLiteral("Time"), time);
    EXPECT_TRUE(style.renderAtTime(0));
    return style.snapshotQImage().pixelColor(where);
}

} // namespace

TEST(SlideshowSchedule, ChoosesEachPhotosBringInByTheFirstLastAndSecondRules)
{
    // The six lengths all differ, so a wrong choice shows in the result. In this order they are
    // for the first photo, standing, a middle photo, the second, the last, and the last of two.
    const SlideshowSchedule schedule(SlideshowDurations{1, 10, 3, 4, 5, 6});
    struct Case {
        int index, count;
        double bringIn;
    };
    // Photo 1 of two is both second and last, and gets 6, a length of its own, instead of 4 or 5.
    const Case cases[] = {
        {0, 1, 1}, // the only photo is the first
        {0, 2, 1}, {1, 2, 6}, // the last of two
        {1, 3, 4}, {2, 3, 5}, // second, last of three
        {1, 5, 4}, {2, 5, 3}, {3, 5, 3}, {4, 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(schedule.bringIn(c.index, c.count), c.bringIn) << c.index << " of " << c.count;

    // Slots run end to end.
    double start = 0;
    // The bring-ins 1, 4, 3, 3 and 5, each followed by 10 of standing, put the starts at 0, 11,
    // 25, 38 and 51, and the total at 66.
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(schedule.slotStart(i, 5), start) << i;
        start += schedule.bringIn(i, 5) + 10;
    }
    EXPECT_DOUBLE_EQ(schedule.total(5), start);
    EXPECT_DOUBLE_EQ(schedule.total(2), 1 + 10 + 6 + 10);
    EXPECT_DOUBLE_EQ(schedule.total(0), 0);
}

TEST(SlideshowSchedule, FindsThePhaseOfATime)
{
    const SlideshowSchedule schedule(SlideshowDurations{1, 2, 3, 4, 5, 6});
    // Three photos: 0 brings in [0, 1) and stands [1, 3); 1 brings in [3, 7) and stands [7, 9);
    // 2 brings in [9, 14) and stands [14, 16].
    struct Case {
        double time;
        int index;
        bool bringingIn;
        double progress;
    };
    // A boundary belongs to the phase that begins there: 1 is already standing and 3 is the next
    // bring-in. Progress is the share of the phase that has passed, so 5 gives (5 - 3) / 4 = 0.5.
    // Times before 0 count as the start, and from 16 on the last photo stands at progress 1.
    const Case cases[] = {
        {-5, 0, true, 0},  {0, 0, true, 0},   {0.5, 0, true, 0.5}, {1, 0, false, 0}, {2, 0, false, 0.5},
        {3, 1, true, 0},   {5, 1, true, 0.5}, {8, 1, false, 0.5},  {9, 2, true, 0},  {15, 2, false, 0.5},
        {16, 2, false, 1}, {99, 2, false, 1},
    };
    for (const Case& c : cases) {
        const SlideshowSchedule::Phase phase = schedule.phaseAt(c.time, 3);
        EXPECT_EQ(phase.index, c.index) << c.time;
        EXPECT_EQ(phase.bringingIn, c.bringingIn) << c.time;
        EXPECT_DOUBLE_EQ(phase.progress, c.progress) << c.time;
        // slotStart is where the whole slot begins, also while the photo stands: at 15 it is 9,
        // not 14.
        EXPECT_DOUBLE_EQ(phase.slotStart, schedule.slotStart(c.index, 3)) << c.time;
    }
    // With no photos the index is -1, so it must be checked before it is used to pick one.
    EXPECT_EQ(schedule.phaseAt(1, 0).index, -1);

    // A bring-in of length 0 is passed over: the first photo stands from the start.
    const SlideshowSchedule sudden(SlideshowDurations{0, 2, 1, 1, 1, 1});
    const SlideshowSchedule::Phase start = sudden.phaseAt(0, 2);
    EXPECT_EQ(start.index, 0);
    EXPECT_FALSE(start.bringingIn);
}

TEST(SlideshowParameters, RefusesLengthsAndLayoutsThatDoNotSuit)
{
    const ValueDictionary single = singleLayout(QStringLiteral("Dissolve"));
    // Replaces a key or adds a new one, so it also makes the cases with a key that does not
    // belong.
    auto changed = [&](const QString& key, const Value& value) {
        ValueDictionary parameters = withDurations(single);
        parameters[key] = value;
        return parameters;
    };
    auto without = [&](const QString& key) {
        ValueDictionary parameters = withDurations(single);
        parameters.erase(key);
        return parameters;
    };
    EXPECT_TRUE(composition(QStringLiteral("Slideshow"), withDurations(single)));
    // The first photo may appear at once, so its bring-in may be 0, while Duration_T of 0 is
    // refused below. This line and the next also show that whole numbers are taken as lengths.
    EXPECT_TRUE(composition(QStringLiteral("Slideshow"), changed(kDurationTSKey, 0)));
    EXPECT_TRUE(composition(QStringLiteral("Slideshow"), changed(kDurationSKey, 3)));

    struct Case {
        const char* what;
        ValueDictionary parameters;
    };
    // The changed and shortened sets start from the one accepted above, so the single altered key
    // is the reason for the refusal. NaN is neither below nor above zero, so a test of the sign
    // alone would let it through, and a truth value is refused although it could be read as 1.
    const Case refused[] = {
        {"Duration_T of 0", changed(kDurationTKey, 0.0)},
        {"a negative length", changed(kDurationSKey, -1.0)},
        {"a length as text", changed(kDurationTAKey, QStringLiteral("2"))},
        {"a length as a truth value", changed(kDurationTBKey, true)},
        {"an endless length", changed(kDurationTB2Key, std::numeric_limits<double>::infinity())},
        {"a length that is no number", changed(kDurationTSKey, std::nan(""))},
        {"a missing length", without(kDurationSKey)},
        {"no layout", without(QStringLiteral("Layout"))},
        {"an unknown layout", changed(QStringLiteral("Layout"), QStringLiteral("Carousel"))},
        {"an unknown entry", changed(QStringLiteral("Entry"), QStringLiteral("Melt"))},
        {"a misspelt key", changed(QStringLiteral("Directoin"), QStringLiteral("Left"))},
        {"a key of another layout", changed(QStringLiteral("Columns"), 2)},
        {"a grid without rows",
         withDurations({{QStringLiteral("Layout"), QStringLiteral("Grid")}, {QStringLiteral("Columns"), 2}})},
        {"a grid of five columns",
         withDurations({{QStringLiteral("Layout"), QStringLiteral("Grid")},
                        {QStringLiteral("Columns"), 5},
                        {QStringLiteral("Rows"), 2}})},
        {"a grid of half columns",
         withDurations({{QStringLiteral("Layout"), QStringLiteral("Grid")},
                        {QStringLiteral("Columns"), 2.5},
                        {QStringLiteral("Rows"), 2}})},
        {"a stack turned too far",
         withDurations({{QStringLiteral("Layout"), QStringLiteral("Stack")}, {QStringLiteral("Angle"), 90}})},
        {"a filmstrip moving up",
         withDurations({{QStringLiteral("Layout"), QStringLiteral("Filmstrip")},
                        {QStringLiteral("Direction"), QStringLiteral("Up")}})},
    };
    for (const Case& c : refused) {
        // Both renderers must refuse the same parameters, since the list of photos and the drawing
        // have to agree on what a layout means.
        for (const QString& renderer : {QStringLiteral("Slideshow"), QStringLiteral("SlideshowIndexes")}) {
            // A new string for each try, so that an earlier message cannot pass for this one.
            QString error;
            EXPECT_FALSE(composition(renderer, c.parameters, &error)) << c.what;
            EXPECT_FALSE(error.isEmpty()) << c.what;
        }
    }
}

TEST(SlideshowIndexes, NameThePhotosEachLayoutShowsWhileBringingInAndStanding)
{
    // The list holds the dictionary's own kind of pair, with a constant key, so it can be handed
    // on to the constructor as it is.
    auto layout = [](std::initializer_list<std::pair<const QString, Value>> keys) {
        return withDurations(ValueDictionary(keys));
    };
    const QString L = QStringLiteral("Layout");
    struct Case {
        const char* what;
        ValueDictionary parameters;
        int count;
        double time;
        std::vector<int> indexes;
    };
    // Slot i runs [3i, 3i + 3): bringing in for its first second.
    const ValueDictionary dissolve = layout({{L, QStringLiteral("Single")}, {QStringLiteral("Entry"), QStringLiteral("Dissolve")}});
    const ValueDictionary slide = layout({{L, QStringLiteral("Single")},
                                          {QStringLiteral("Entry"), QStringLiteral("Slide")},
                                          {QStringLiteral("Direction"), QStringLiteral("Up")}});
    const ValueDictionary push = layout({{L, QStringLiteral("Single")}, {QStringLiteral("Entry"), QStringLiteral("Push")}});
    const ValueDictionary zoom = layout({{L, QStringLiteral("Single")}, {QStringLiteral("Entry"), QStringLiteral("Zoom")}});
    const ValueDictionary spin = layout({{L, QStringLiteral("Single")}, {QStringLiteral("Entry"), QStringLiteral("Spin")}});
    const ValueDictionary panZoom = layout({{L, QStringLiteral("PanZoom")}, {QStringLiteral("ZoomTo"), 1.3}});
    // Photos fill pages of four. At 12.5 photo 4 opens the second page while the first is still on
    // show, giving 0 to 4; once it stands, at 14, only 4 is left.
    const ValueDictionary grid2 = layout({{L, QStringLiteral("Grid")}, {QStringLiteral("Columns"), 2}, {QStringLiteral("Rows"), 2}});
    // With nine photos to a page, photo 9 opens the second page in the slot that starts at 27.
    const ValueDictionary grid3 = layout({{L, QStringLiteral("Grid")},
                                          {QStringLiteral("Columns"), 3},
                                          {QStringLiteral("Rows"), 3},
                                          {QStringLiteral("Entry"), QStringLiteral("Dissolve")}});
    // Three photos rest on the stack. At 9.5 photo 3 is dropping onto 0, 1 and 2, so four are
    // listed; when it has landed, at 11, photo 0 is left out.
    const ValueDictionary stack = layout({{L, QStringLiteral("Stack")}, {QStringLiteral("Depth"), 3}});
    // The standing photo has a neighbour on each side: at 8 photo 2 stands between 1 and 3. The
    // first and the last have only one neighbour, giving {0, 1} and {3, 4}. While the strip moves,
    // both views count: at 9.5 it goes from 1, 2, 3 to 2, 3, 4, so 1 to 4 are listed.
    const ValueDictionary film = layout({{L, QStringLiteral("Filmstrip")}, {QStringLiteral("Visible"), 3}});
    // The direction does not turn the list round: the indexes still rise.
    const ValueDictionary filmRight = layout(
        {{L, QStringLiteral("Filmstrip")}, {QStringLiteral("Visible"), 3}, {QStringLiteral("Direction"), QStringLiteral("Right")}});
    // A photo whose bring-in is only starting shows nothing yet and is not listed: dissolve at 3
    // gives {0}, and at 3.5 gives {0, 1}. Times past the end give what the last photo shows when
    // standing, and a count of 0 gives an empty list.
    const Case cases[] = {
        {"dissolve, first coming in", dissolve, 3, 0.5, {0}},
        {"dissolve, at the very start", dissolve, 3, 0, {}},
        {"dissolve, first standing", dissolve, 3, 2, {0}},
        {"dissolve, second coming in", dissolve, 3, 3.5, {0, 1}},
        {"dissolve, second just due", dissolve, 3, 3, {0}},
        {"dissolve, second standing", dissolve, 3, 5, {1}},
        {"dissolve, past the end", dissolve, 3, 50, {2}},
        {"dissolve, no photos", dissolve, 0, 1, {}},
        {"slide, coming in", slide, 3, 6.5, {1, 2}},
        {"slide, standing", slide, 3, 8, {2}},
        {"push, coming in", push, 3, 3.5, {0, 1}},
        {"push, standing", push, 3, 5, {1}},
        {"zoom, coming in", zoom, 3, 3.5, {0, 1}},
        {"spin, coming in", spin, 3, 3.5, {0, 1}},
        {"spin, standing", spin, 3, 5, {1}},
        {"pan and zoom, coming in", panZoom, 3, 3.5, {0, 1}},
        {"pan and zoom, standing", panZoom, 3, 5, {1}},
        {"2x2, third standing", grid2, 6, 8, {0, 1, 2}},
        {"2x2, full page", grid2, 6, 11, {0, 1, 2, 3}},
        {"2x2, next page coming in", grid2, 6, 12.5, {0, 1, 2, 3, 4}},
        {"2x2, next page standing", grid2, 6, 14, {4}},
        {"2x2, second of the page coming in", grid2, 6, 15.5, {4, 5}},
        {"3x3, full page", grid3, 10, 26, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"3x3, next page coming in", grid3, 10, 27.5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"3x3, next page standing", grid3, 10, 29, {9}},
        {"stack, third standing", stack, 6, 8, {0, 1, 2}},
        {"stack, fourth dropping", stack, 6, 9.5, {0, 1, 2, 3}},
        {"stack, full", stack, 6, 11, {1, 2, 3}},
        {"stack, fifth dropping", stack, 6, 12.5, {1, 2, 3, 4}},
        {"filmstrip, first coming in", film, 5, 0.3, {0}},
        {"filmstrip, first standing", film, 5, 2, {0, 1}},
        {"filmstrip, third standing", film, 5, 8, {1, 2, 3}},
        {"filmstrip, fourth coming in", film, 5, 9.5, {1, 2, 3, 4}},
        {"filmstrip, last standing", film, 5, 14, {3, 4}},
        {"filmstrip to the right, third standing", filmRight, 5, 8, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        auto indexes = Renderer::create(QSize(120, 90), composition(QStringLiteral("SlideshowIndexes"), c.parameters));
        // An ASSERT, because the renderer is dereferenced on the next line.
        ASSERT_TRUE(indexes) << c.what;
        EXPECT_EQ(indexesAt(*indexes, c.time, c.count), c.indexes) << c.what;
        // The answer does not depend on the frame's size or shape.
        auto wide = Renderer::create(QSize(720, 480), composition(QStringLiteral("SlideshowIndexes"), c.parameters));
        // 120 x 90 is 4:3 and 720 x 480 is 3:2, so the size and the shape both differ.
        EXPECT_EQ(indexesAt(*wide, c.time, c.count), c.indexes) << c.what;
    }
}

TEST(SlideshowIndexes, ReadTheCountAsWholePhotosAndDrawNoFrame)
{
    auto indexes =
        evenlyTimed(QStringLiteral("SlideshowIndexes"), QSize(120, 90), singleLayout(QStringLiteral("Dissolve")));
    ASSERT_TRUE(indexes);
    // 2.7 counts as two photos, so the last index is 1; rounding up to three would give 2.
    EXPECT_EQ(indexesAt(*indexes, 50, 2.7), std::vector<int>{1});
    // A count below zero is the same as no photos, and rendering still succeeds.
    EXPECT_EQ(indexesAt(*indexes, 50, -3), std::vector<int>{});
    EXPECT_TRUE(indexes->snapshotQImage().isNull());
}

TEST(SlideshowStyle, SlidesTheNextPhotoInOverTheLastAtKnownTimes)
{
    // Photos move left: the second comes in from the right edge over the first.
    auto style = evenlyTimed(QStringLiteral("Slideshow"), QSize(64, 48), singleLayout(QStringLiteral("Slide")));
    ASSERT_TRUE(style);
    style->setValue(QStringLiteral("Images"), QVariantList{photo(Qt::red), photo(Qt::blue)});
    // One point in each half of the frame. Half-way through a slide the incoming photo starts at x
    // = 32 of 64, so it covers the point at 56 but not the one at 8.
    const QPoint left(8, 24), right(56, 24);
    struct Case {
        double time;
        QColor left, right;
    };
    const Case cases[] = {
        {0, Qt::black, Qt::black}, // the first photo has not come in yet
        {0.5, Qt::black, Qt::red}, // half-way in (the entry eases, so half at mid-time)
        {2, Qt::red, Qt::red},     {3.5, Qt::red, Qt::blue}, {5, Qt::blue, Qt::blue},
        {-1, Qt::black, Qt::black}, {60, Qt::blue, Qt::blue}, // clamped to the schedule
    };
    for (const Case& c : cases) {
        EXPECT_EQ(colorAt(*style, c.time, left), c.left) << c.time;
        // colorAt has just drawn this moment, so the second point is read from the same frame.
        EXPECT_EQ(style->snapshotQImage().pixelColor(right), c.right) << c.time;
    }
}

TEST(SlideshowStyle, DissolvesEvenlyHalfWayThroughABringIn)
{
    auto style = evenlyTimed(QStringLiteral("Slideshow"), QSize(64, 48), singleLayout(QStringLiteral("Dissolve")));
    ASSERT_TRUE(style);
    style->setValue(QStringLiteral("Images"), QVariantList{photo(Qt::red), photo(Qt::blue)});
    // 3.5 is the middle of the second photo's bring-in, from 3 to 4. Equal parts of red and blue
    // give about 127.5 each, and the tolerance of 2 takes up the rounding.
    const QColor mixed = colorAt(*style, 3.5, QPoint(32, 24));
    EXPECT_NEAR(mixed.red(), 128, 2);
    EXPECT_NEAR(mixed.blue(), 128, 2);
    // The mix must stay opaque: two half-clear photos laid over nothing would not.
    EXPECT_EQ(mixed.alpha(), 255);
}

TEST(SlideshowStyle, LeavesNullPhotosOutAndDrawsOverTheBackgroundOrBlack)
{
    auto style = evenlyTimed(QStringLiteral("Slideshow"), QSize(64, 48), singleLayout(QStringLiteral("Dissolve")));
    ASSERT_TRUE(style);
    // A square photo fitted in the middle leaves bars at the sides.
    const QPoint bar(4, 24), middle(32, 24);
    const QVariant nullObject = QVariant::fromValue(nullptr);
    // Entries without a picture keep their slots: an Image that is null, a null entry and an empty
    // map take slots 1 to 3. The blue photo therefore stays number 4 and stands from 13 to 15.
    style->setValue(QStringLiteral("Images"),
                    QVariantList{photo(Qt::red, QSize(30, 30)),
                                 QVariantMap{{QStringLiteral("Image"), nullObject}}, nullObject,
                                 QVariantMap{}, photo(Qt::blue, QSize(30, 30))});
    EXPECT_EQ(colorAt(*style, 2, middle), QColor(Qt::red));
    EXPECT_EQ(style->snapshotQImage().pixelColor(bar), QColor(Qt::black));
    // Each of these times lies in the middle of the standing part of slots 1, 2 and 3.
    for (double time : {5.0, 8.0, 11.0})
        EXPECT_EQ(colorAt(*style, time, middle), QColor(Qt::black)) << time;
    EXPECT_EQ(colorAt(*style, 14, middle), QColor(Qt::blue));

    // A background of another shape is fitted too: black shows beyond it.
    style->setValue(QStringLiteral("BackgroundImage"), QVariant::fromValue(flat(Qt::green, QSize(48, 48))));
    // Slot 2 has no picture, so the background shows where the photo would be.
    EXPECT_EQ(colorAt(*style, 8, middle), QColor(Qt::green));
    EXPECT_EQ(style->snapshotQImage().pixelColor(bar), QColor(Qt::black));
    // 32 x 24 has the frame's own shape, so fitting it fills the whole frame, the bars included,
    // and the photo is drawn over it.
    style->setValue(QStringLiteral("BackgroundImage"), QVariant::fromValue(flat(Qt::yellow, QSize(32, 24))));
    EXPECT_EQ(colorAt(*style, 2, bar), QColor(Qt::yellow));
    EXPECT_EQ(style->snapshotQImage().pixelColor(middle), QColor(Qt::red));
    // An empty value takes the background away again, and the bars go back to black.
    style->setValue(QStringLiteral("BackgroundImage"), QVariant());
    EXPECT_EQ(colorAt(*style, 2, bar), QColor(Qt::black));

    // No photos at all: the background alone.
    style->setValue(QStringLiteral("Images"), QVariant());
    EXPECT_EQ(colorAt(*style, 2, middle), QColor(Qt::black));
}

TEST(SlideshowStyle, DrawsAgainWhenAPhotoChangesAtTheSameTime)
{
    auto style = evenlyTimed(
        QStringLiteral("Slideshow"), QSize(64, 48),
        {{QStringLiteral("Layout"), QStringLiteral("Grid")}, {QStringLiteral("Columns"), 2}, {QStringLiteral("Rows"), 2}});
    ASSERT_TRUE(style);
    // The centre of the top left quarter of the frame, which is the cell of photo 0 in a 2 x 2
    // grid.
    const QPoint firstCell(16, 12);
    style->setValue(QStringLiteral("Images"), QVariantList{photo(Qt::red), photo(Qt::blue)});
    // At 5 the second photo stands, and the first still holds its cell because the page is not
    // full.
    EXPECT_EQ(colorAt(*style, 5, firstCell), QColor(Qt::red));
    const QImage kept = style->snapshotQImage();
    // Only the photo changes, while Time, the size and the layout stay the same. A frame kept by
    // its time alone would still be red here.
    style->setValue(QStringLiteral("Images"), QVariantList{photo(Qt::green), photo(Qt::blue)});
    EXPECT_EQ(colorAt(*style, 5, firstCell), QColor(Qt::green));
    // A snapshot taken earlier keeps its pixels.
    EXPECT_EQ(kept.pixelColor(firstCell), QColor(Qt::red));
    // A photo that turns null must empty its cell instead of leaving the last picture in it.
    style->setValue(QStringLiteral("Images"), QVariantList{QVariant::fromValue(nullptr), photo(Qt::blue)});
    EXPECT_EQ(colorAt(*style, 5, firstCell), QColor(Qt::black));
}
