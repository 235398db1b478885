// A segment's timing: its lengths, the style's clock and the transition's progress at a local
// time, the preload test, the progress query and its inverse, and the windows in which videos
// play. The worked example (style pace 1, 2, 3, 4, 6 and 5; display 4, animate 3, transition 2)
// must come out to the bit, since the frame renderer and the editors compare these times.
#include "SlideshowItemFixtures.h"

#include "support/PictureFixtures.h"

#include <cmath>
#include <limits>

using namespace slideshowfixtures;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Progress {
    float p = -1;
    float q = -1;
};

Progress quaryOf(const KZSlideshowItem& segment, float time)
{
    Progress progress;
    segment.slideshowQuaryAt(time, [&progress](float p, float q) { progress = { p, q }; });
    return progress;
}

} // namespace

TEST(SlideshowItemTiming, TheWorkedExampleLengths)
{
    const auto three = stillSegment(3);
    ASSERT_TRUE(three);
    struct Slot {
        float solidT, liquidT, liquidS, liquidD, solidD;
    };
    const Slot expected[] = { { 1, 1, 4, 5, 6 }, { 2, 2, 4, 6, 7 }, { 4, 4, 4, 8, 9 } };
    for (uint64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(three->p_solid_T_at(i), expected[i].solidT);
        EXPECT_EQ(three->p_solid_S_at(i), 5.0f);
        EXPECT_EQ(three->p_solid_D_at(i), expected[i].solidD);
        EXPECT_EQ(three->p_liquid_T_at(i), expected[i].liquidT);
        EXPECT_EQ(three->p_liquid_S_at(i), expected[i].liquidS);
        EXPECT_EQ(three->p_liquid_D_at(i), expected[i].liquidD);
    }
    EXPECT_EQ(three->p_slideshowLiquidDuration(), 19.0f);
    EXPECT_EQ(three->slideshowDuration(), 19.0f);
    EXPECT_EQ(three->transitionDuration(), 2.0f);
    EXPECT_EQ(three->duration(), 21.0f);
    EXPECT_EQ(three->p_solid_D_at(0) + three->p_solid_D_at(1) + three->p_solid_D_at(2), 22.0f);

    // Two photos: the last brings in over "Duration_T_B_2".
    const auto two = stillSegment(2);
    EXPECT_EQ(two->p_liquid_T_at(0), 1.0f);
    EXPECT_EQ(two->p_liquid_T_at(1), 6.0f);
    EXPECT_EQ(two->slideshowDuration(), 15.0f);

    // Four photos: the middle ones past the second bring in over "Duration_T".
    const auto four = stillSegment(4);
    EXPECT_EQ(four->p_solid_T_at(1), 2.0f);
    EXPECT_EQ(four->p_solid_T_at(2), 3.0f);
    EXPECT_EQ(four->p_solid_T_at(3), 4.0f);

    // Animate 6 doubles every real bring-in, not the composition's.
    three->setDSlideshowAnimate(6);
    EXPECT_EQ(three->p_liquid_T_at(0), 2.0f);
    EXPECT_EQ(three->p_liquid_T_at(1), 4.0f);
    EXPECT_EQ(three->p_liquid_T_at(2), 8.0f);
    EXPECT_EQ(three->p_solid_T_at(2), 4.0f);
    EXPECT_EQ(three->slideshowDuration(), 26.0f);

    // Without its transition the segment ends with its last photo.
    three->setBHasTransition(false);
    EXPECT_EQ(three->transitionDuration(), 0.0f);
    EXPECT_EQ(three->duration(), 26.0f);
}

TEST(SlideshowItemTiming, TheStylesClockAtLocalTimes)
{
    const auto three = stillSegment(3);
    struct Case {
        float local;
        float meta;
    };
    const Case cases[] = {
        { 0, 0 },
        { 0.5f, 0.5f }, // half the first bring-in
        { 1, 1 }, // the first bring-in's end
        { 3, 3.5f }, // half its still time
        { 5, 6 }, // the first slot's end
        { 5.5f, 6.5f },
        { 11, 13 }, // the second slot's end
        { 19, 22 },
        { 19.001f, 22 },
        { 25, 22 },
        { kInf, 22 },
        { -1, 0 },
        { -kInf, 0 },
        { kNaN, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(three->slideshowMetaTimeAt(c.local), c.meta) << c.local;
}

TEST(SlideshowItemTiming, TheTransitionAndThePreload)
{
    const auto three = stillSegment(3);
    struct InTransition {
        float local;
        bool in;
    };
    for (const InTransition& c : { InTransition { 0, false }, InTransition { 19, false },
             InTransition { 19.001f, true }, InTransition { 30, true } })
        EXPECT_EQ(three->isInTransitionAt(c.local), c.in) << c.local;

    struct Preload {
        float local;
        bool withTransition;
        bool preload;
    };
    const Preload preloads[] = {
        { 16.5f, true, false },
        { 16.7f, true, true },
        // 16.6 + 0.6 x 4 passes 19 in double precision only; in single it rounds to 19.
        { 16.6f, true, true },
        { 30, true, true },
        { 16.7f, false, false },
        { 30, false, false },
    };
    for (const Preload& c : preloads) {
        three->setBHasTransition(c.withTransition);
        EXPECT_EQ(three->isNeedToPreloadAt(c.local), c.preload) << c.local << " " << c.withTransition;
    }
    three->setBHasTransition(true);

    struct Meta {
        float local;
        float progress;
    };
    for (const Meta& c :
        { Meta { 0, 0 }, Meta { 19, 0 }, Meta { 20, 0.5f }, Meta { 21, 1 }, Meta { 30, 1 }, Meta { kNaN, 0 } })
        EXPECT_EQ(three->transitionMetaTimeAt(c.local), c.progress) << c.local;
}

TEST(SlideshowItemTiming, TheProgressQueryAndItsInverse)
{
    const auto three = stillSegment(3);
    struct Case {
        float local;
        float p, q;
        bool inverse; // the inverse gives the local time back
    };
    const Case cases[] = {
        { 0, 0, 0, true },
        { 5, 1, 0, true },
        { 8, 1.5f, 0, true },
        { 19, 3, 0, true },
        { 20, 3, 0.5f, true },
        { 21, 3, 1, true },
        { 30, 3, 1, false },
        { -2, 0, 0, false },
    };
    for (const Case& c : cases) {
        const Progress progress = quaryOf(*three, c.local);
        EXPECT_EQ(progress.p, c.p) << c.local;
        EXPECT_EQ(progress.q, c.q) << c.local;
        if (c.inverse) {
            EXPECT_EQ(three->slideshowOffsetOf(c.p, c.q), c.local) << c.local;
        }
    }
    // No block: nothing to call, nothing breaks.
    three->slideshowQuaryAt(8, nullptr);

    // Without its transition the transition's share stays 0 and adds nothing.
    three->setBHasTransition(false);
    EXPECT_EQ(quaryOf(*three, 20).q, 0.0f);
    EXPECT_EQ(three->slideshowOffsetOf(3, 0.5f), 19.0f);
    three->setBHasTransition(true);

    // A photo progress past the photos is held at their count; one that is not a number at 0.
    struct Bad {
        float p;
        float offset;
        const char* logged;
    };
    for (const Bad& c : { Bad { 5, 19, "wrong index" }, Bad { kInf, 19, "wrong index" }, Bad { kNaN, 0, "wrong para" },
             Bad { -3, 0, nullptr } }) {
        testsupport::MessageLog log;
        EXPECT_EQ(three->slideshowOffsetOf(c.p, 0), c.offset) << c.p;
        if (c.logged) {
            EXPECT_TRUE(log.text().contains(QLatin1String(c.logged))) << log.text().toStdString();
        }
    }
}

TEST(SlideshowItemTiming, AOnePhotoSegmentShowsThePhotoPlainly)
{
    const auto one = stillSegment(1);
    EXPECT_TRUE(one->isSpecial());
    EXPECT_EQ(one->slideshowDuration(), 4.0f);
    EXPECT_EQ(one->duration(), 6.0f);
    for (const float local : { 0.0f, 2.5f, 4.0f, 5.0f })
        EXPECT_EQ(one->slideshowMetaTimeAt(local), local);
    const ResourceRenderRange window = one->resourceRenderRangeAt(0);
    EXPECT_EQ(window.start, 0.0f);
    EXPECT_EQ(window.end, 4.0f);

    const Progress half = quaryOf(*one, 2);
    EXPECT_EQ(half.p, 0.5f);
    EXPECT_EQ(half.q, 0.0f);
    const Progress inTransition = quaryOf(*one, 5);
    EXPECT_EQ(inTransition.p, 1.0f);
    EXPECT_EQ(inTransition.q, 0.5f);
    EXPECT_EQ(one->slideshowOffsetOf(0.5f, 0.5f), 3.0f);
    EXPECT_EQ(one->slideshowOffsetOf(1, 0.5f), 5.0f);

    // A video alone lasts its kept length, whatever the display time, and plays throughout.
    const auto video = segmentOf({ clip("201", 2.5f) });
    EXPECT_EQ(video->slideshowDuration(), 2.5f);
    EXPECT_EQ(video->duration(), 4.5f);
    EXPECT_EQ(video->resourceRenderRangeAt(0).end, 2.5f);
}

TEST(SlideshowItemTiming, PhotosByTimeTheBoundaryBelongingToTheEarlierPhoto)
{
    const auto three = stillSegment(3);
    constexpr std::size_t none = KZSlideshowItem::kNotFound;
    struct Case {
        float time;
        std::size_t liquid, solid;
    };
    const Case cases[] = {
        { 0, 0, 0 },
        { 5, 0, 0 },
        { 5.5f, 1, 0 },
        { 6, 1, 0 },
        { 6.5f, 1, 1 },
        { 11, 1, 1 },
        { 19, 2, 2 },
        { 20, none, 2 },
        { 22, none, 2 },
        { 22.5f, none, none },
        { -0.5f, none, none },
        { kNaN, none, none },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(three->p_indexForLiquidTime(c.time), c.liquid) << c.time;
        EXPECT_EQ(three->p_indexForSolidTime(c.time), c.solid) << c.time;
    }
    const auto empty = segmentOf({});
    EXPECT_EQ(empty->p_indexForLiquidTime(0), none);
}

TEST(SlideshowItemTiming, VideoWindowsAndTheRangeHelpers)
{
    const auto three = stillSegment(3);
    struct Window {
        uint64_t index;
        float start, end;
    };
    // A still photo's window is empty, half-way through its still time.
    for (const Window& w : { Window { 0, 3, 3 }, Window { 1, 9, 9 }, Window { 2, 17, 17 } }) {
        const ResourceRenderRange range = three->resourceRenderRangeAt(w.index);
        EXPECT_EQ(range.start, w.start) << w.index;
        EXPECT_EQ(range.end, w.end) << w.index;
    }
    {
        testsupport::MessageLog log;
        const ResourceRenderRange past = three->resourceRenderRangeAt(3);
        EXPECT_EQ(past.start, 0.0f);
        EXPECT_EQ(past.end, 0.0f);
        EXPECT_TRUE(log.text().contains(QLatin1String("wrong index"))) << log.text().toStdString();
    }

    const ResourceRenderRange range = makeResourceRenderRange(1, 3);
    struct Case {
        float time;
        bool contains;
        float renderTime;
    };
    const Case cases[] = {
        { 0, false, 0 },
        { 1, true, 0 },
        { 2, true, 1 },
        { 3, true, 2 },
        { 5, false, 2 },
        { kNaN, false, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renderRangeContains(range, c.time), c.contains) << c.time;
        EXPECT_EQ(renderRangeRenderTime(range, c.time), c.renderTime) << c.time;
    }
    const ResourceRenderRange empty = makeResourceRenderRange(9, 9);
    EXPECT_TRUE(renderRangeContains(empty, 9));
    EXPECT_EQ(renderRangeRenderTime(empty, 12), 0.0f);

    for (const auto& [start, end] : { std::pair { -1.0f, 2.0f }, std::pair { 3.0f, 2.0f }, std::pair { kNaN, 1.0f } }) {
        testsupport::MessageLog log;
        const ResourceRenderRange given = makeResourceRenderRange(start, end);
        EXPECT_TRUE(log.text().contains(QLatin1String("wrong paras"))) << start << " " << end;
        EXPECT_EQ(given.end, end) << "the pair is returned as given";
    }
}

// A video in the middle photo: its slot grows by its length, its window opens half a display
// time into the still time, and the style's clock stands still while it plays.
TEST(SlideshowItemTiming, TheStylesClockStandsWhileAVideoPlays)
{
    const auto segment = segmentOf({ photo("101"), clip("201", 3), photo("103") });
    EXPECT_EQ(segment->p_liquid_S_at(1), 7.0f);
    EXPECT_EQ(segment->p_liquid_D_at(1), 9.0f);
    EXPECT_EQ(segment->slideshowDuration(), 22.0f);
    EXPECT_EQ(segment->logicResourceVideoIndexSet(), KZSlideshowItem::IndexSet({ 1 }));
    const ResourceRenderRange window = segment->resourceRenderRangeAt(1);
    EXPECT_EQ(window.start, 9.0f);
    EXPECT_EQ(window.end, 12.0f);

    // Photo 1 brings in over local 5 to 7 (composition 6 to 8); its still time runs 7 to 14 and
    // maps onto composition 8 to 13 around the window.
    struct Case {
        float local;
        float meta;
    };
    const Case cases[] = {
        { 6, 7 },
        { 7, 8 },
        { 8, 9.25f },
        { 9, 10.5f }, // the window opens
        { 10.5f, 10.5f },
        { 12, 10.5f }, // and closes
        { 13, 11.75f },
        { 14, 13 }, // the solid start of the next photo
        { 16, 15 },
        { 22, 22 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(segment->slideshowMetaTimeAt(c.local), c.meta) << c.local;

    const Progress progress = quaryOf(*segment, 9.5f);
    EXPECT_EQ(progress.p, 1.5f);
    EXPECT_EQ(segment->slideshowOffsetOf(1.5f, 0), 9.5f);
}

// Lengths that cannot be timed as written still give finite times.
TEST(SlideshowItemTiming, LengthsOfNothingGiveFiniteTimes)
{
    // A style whose bring-in pace is not above 0 runs its bring-ins at their composition length.
    for (const double t : { 0.0, -1.0 }) {
        SCOPED_TRACE(t);
        StylePace pace;
        pace.t = t;
        const auto segment = segmentOf(photos({ "101", "102", "103" }), styleInfo("Zero", pace));
        EXPECT_EQ(segment->dSlideshowAnimate(), float(t));
        EXPECT_EQ(segment->p_liquid_T_at(0), 1.0f);
        EXPECT_EQ(segment->p_liquid_T_at(1), 2.0f);
        EXPECT_EQ(segment->p_liquid_T_at(2), 4.0f);
        EXPECT_EQ(segment->slideshowDuration(), 19.0f);
        EXPECT_EQ(segment->slideshowMetaTimeAt(5.5f), 6.5f);
        segment->setDSlideshowAnimate(3);
        EXPECT_EQ(segment->slideshowDuration(), 19.0f);
    }

    // A transition of no length is over as soon as it starts.
    for (const float length : { 0.0f, -1.0f }) {
        const auto segment = stillSegment(3);
        segment->setDTransition(length);
        for (const float local : { 0.0f, 19.0f, 19.5f, 30.0f })
            EXPECT_EQ(segment->transitionMetaTimeAt(local), 1.0f) << length << " " << local;
        EXPECT_EQ(quaryOf(*segment, 20).q, 1.0f) << length;
        EXPECT_EQ(quaryOf(*segment, 19).q, 0.0f) << length;
    }

    // Display 0: still phases of no length map to their end; a photo alone for no time has
    // been shown.
    const auto still = stillSegment(3);
    still->setDSlideshowDisplay(0);
    EXPECT_EQ(still->slideshowDuration(), 7.0f);
    struct Case {
        float local;
        float meta;
    };
    for (const Case& c : { Case { 0, 0 }, Case { 0.5f, 0.5f }, Case { 1, 6 }, Case { 1.5f, 6.5f }, Case { 3, 13 },
             Case { 7, 22 }, Case { 9, 22 } })
        EXPECT_EQ(still->slideshowMetaTimeAt(c.local), c.meta) << c.local;

    const auto video = segmentOf({ photo("101"), clip("201", 3), photo("103") });
    video->setDSlideshowDisplay(0);
    for (const float local : { 3.0f, 4.0f, 5.0f, 6.5f, 9.0f, 10.0f }) {
        EXPECT_TRUE(std::isfinite(video->slideshowMetaTimeAt(local))) << local;
    }
    EXPECT_EQ(video->slideshowMetaTimeAt(4), 13.0f) << "the video's photo holds the end of its still time";

    const auto one = stillSegment(1);
    one->setDSlideshowDisplay(0);
    EXPECT_EQ(one->slideshowDuration(), 0.0f);
    for (const float local : { -1.0f, 0.0f, 1.0f }) {
        const Progress progress = quaryOf(*one, local);
        EXPECT_EQ(progress.p, 1.0f) << local;
        EXPECT_TRUE(std::isfinite(progress.q)) << local;
    }

    // An empty segment has no length and no clock to read.
    const auto empty = segmentOf({});
    EXPECT_EQ(empty->slideshowDuration(), 0.0f);
    EXPECT_EQ(empty->duration(), 2.0f);
    testsupport::MessageLog log;
    EXPECT_EQ(empty->slideshowMetaTimeAt(1), 0.0f);
    EXPECT_TRUE(log.text().contains(QLatin1String("wrong para"))) << log.text().toStdString();
    const Progress progress = quaryOf(*empty, 1);
    EXPECT_EQ(progress.p, 0.0f);
    EXPECT_EQ(progress.q, 0.5f);
}
