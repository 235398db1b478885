// The slideshow timeline: grouping photos into new segments, every edit of segments and photos,
// the length and time it keeps, the lookups by time, the lists over all segments, unloading,
// the settings applied to every segment, archives (good, stale and damaged), and the shipped
// composition library drawing the segments' styles.
#include "ArchiveLayout.h"
#include "ResourceFixtures.h"

#include "KZ/Common/KZMachTime.h"
#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZIndexesRender.h"
#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Core/Application.h"
#include "Core/KeyedArchive.h"
#include "support/ArchiveSupport.h"
#include "support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using resourcefixtures::quarterPicture;
using resourcefixtures::ResourceTest;
using testsupport::MessageLog;

namespace {

// Used for arguments and archived lengths that are no number. NaN compares false with everything,
// itself included, so the tests check results with isfinite or an expected value and never compare
// with kNaN.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A style whose photo slots last 5, 6, 7, ..., 8 s (bring-ins 1, 2, 3, ..., 4 at display 4) and
// 5 and 10 s for two photos; a lone photo lasts its display time, 4 s.
pf::ValueDictionary styleInfo(const QString& name = QStringLiteral("Fixture Style"))
{
    // The lengths the tests expect follow from these numbers at display 4. Three photos bring in
    // at 1, 2 and 4 s, so they last 5 + 6 + 8 = 19 s; two photos last 5 + (6 + 4) = 15 s. Changing
    // a number here means changing slideshowLength and the sums written out in the tests.
    return { { kQuartzTypeKey, kQuartzTypeValueSlideshow }, { kQuartzKeyName, name }, { kQuartzKeyBestCount, 3 },
        { kQuartzKeyDurationTS, 1.0f }, { kQuartzKeyDurationTA, 2.0f }, { kQuartzKeyDurationT, 3.0f },
        { kQuartzKeyDurationTB, 4.0f }, { kQuartzKeyDurationTB2, 6.0f }, { kQuartzKeyDurationS, 5.0f } };
}

// A transition of 2 s.
pf::ValueDictionary transitionInfo(const QString& name = QStringLiteral("Fixture Transition"), float best = 2.0f)
{
    return { { kQuartzTypeKey, kQuartzTypeValueTransition }, { kQuartzKeyName, name },
        { kQuartzKeyBestDuration, best } };
}

// Lengths of the fixture style by photo count, transition not counted.
float slideshowLength(int count)
{
    // Indexed by photo count, so count must be 0 to 6. From four photos on, each further one adds
    // a middle slot of 7 s: 5 + 6 + 7 + 8 = 26, then 33, then 40.
    static const float lengths[] = { 0, 4, 15, 19, 26, 33, 40 };
    return lengths[count];
}

// A photo made from its info alone, hash ID "1000" + number.
std::shared_ptr<KZResourceItem> photo(int number)
{
    // The number is added, not appended: photo 1 has the hash ID "1001" and the resource ID
    // "TI1001". No picture file is needed, since the resolution comes with the info.
    const QString hash = QString::number(1000 + number);
    return KZResourceItem::initWithType(
        KZResourceImage, QStringLiteral("TI") + hash, hash, { { KZResourceItem::kInfoResolution, QSizeF(640, 480) } });
}

// Must build the same string as photo(), because the tests name photos by it without holding the
// object.
QString hashOf(int number)
{
    return QString::number(1000 + number);
}

// Numbers run from first to first + count - 1, so photos(6, 2) gives "1006" and "1007". Each call
// makes new objects; two calls with the same numbers give different objects with equal hash IDs.
KZTimelineItem::ResourceItems photos(int first, int count)
{
    KZTimelineItem::ResourceItems list;
    for (int i = 0; i < count; ++i)
        list.push_back(photo(first + i));
    return list;
}

// Keeps the given order, which matters both for expected lists and for showing that an edit
// ignores the order of its arguments.
QStringList hashes(std::initializer_list<int> numbers)
{
    QStringList list;
    for (const int number : numbers)
        list.append(hashOf(number));
    return list;
}

// The photos of each segment by hash ID.
std::vector<QStringList> shapeOf(const KZTimelineItem& timeline)
{
    std::vector<QStringList> shape;
    for (const auto& item : timeline.aryItems())
        shape.push_back(item->resourceHashIDs());
    return shape;
}

// Reads the transition flag of each segment in timeline order. After an edit the expected pattern
// is true for each segment but the last, because a transition leads into a following segment.
std::vector<bool> flagsOf(const KZTimelineItem& timeline)
{
    std::vector<bool> flags;
    for (const auto& item : timeline.aryItems())
        flags.push_back(item->bHasTransition());
    return flags;
}

// Segment IDs in timeline order. Tests take them before an edit to address segments by, and
// compare them afterwards to tell a kept segment from a newly made one.
QStringList idsOf(const KZTimelineItem& timeline)
{
    QStringList ids;
    for (const auto& item : timeline.aryItems())
        ids.append(item->strSSID());
    return ids;
}

// Adds up the segments independently of the length the timeline stores. A segment's duration()
// already includes its transition when the flag is set: a lone photo counts 4 s as the last
// segment and 6 s before another.
float sumOf(const KZTimelineItem& timeline)
{
    float sum = 0;
    for (const auto& item : timeline.aryItems())
        sum += item->duration();
    return sum;
}

// The callbacks a section installs, over fixed dictionaries, counting their calls.
struct Draws {
    // Calls of the style callback. An unchanged count after an operation shows that it tried to
    // make no segment.
    int styles = 0;
    int transitions = 0;

    // Both callbacks capture this, so the Draws object must stay in place and outlive any edit
    // that makes segments. The tests therefore declare it before the timeline.
    void install(KZTimelineItem& timeline)
    {
        timeline.setupSlideshow(
            [this] {
                ++styles;
                return std::optional(styleInfo());
            },
            [this] {
                ++transitions;
                return std::optional(transitionInfo());
            });
    }
};

// Mode 0 puts the photos of one add into a single segment; a larger mode is the highest number of
// photos per segment.
std::shared_ptr<KZTimelineItem> timelineWith(Draws& draws, uint64_t mode = 0)
{
    auto timeline = KZTimelineItem::timelineOf(mode);
    draws.install(*timeline);
    return timeline;
}

// Segments of the given photo counts, photos numbered from 1 in order, mode 0.
std::shared_ptr<KZTimelineItem> timelineOfCounts(Draws& draws, std::initializer_list<int> counts)
{
    // With mode 0 each add makes exactly one segment, so counts { 2, 1 } give the photos 1, 2 and
    // then 3. A count of 0 would make no segment, as adding nothing changes nothing.
    auto timeline = timelineWith(draws);
    int next = 1;
    for (const int count : counts) {
        timeline->addOutTo(photos(next, count));
        next += count;
    }
    return timeline;
}

using testsupport::archived;

std::shared_ptr<KZTimelineItem> restored(const QByteArray& data)
{
    return testsupport::restored<KZTimelineItem>(data);
}

using ForgedTimeline = testsupport::Forged<KZTimelineItem>;

// Packs segments into the array form the archive field takes, so that a forged archive can hold
// combinations which editing a timeline would not leave behind.
pf::Value segmentsValue(const KZTimelineItem::SlideshowItems& items)
{
    pf::ValueArray array;
    for (const auto& item : items)
        array.emplace_back(item);
    return pf::Value(std::move(array));
}

} // namespace

// Grouping ----------------------------------------------------------------------------------

TEST(TimelineItem, GroupsNewPhotosByTheModeAndFlagsAllButTheLastSegment)
{
    // runs holds the expected photo count of each segment. With mode 3, seven photos fill segments
    // of 3 and 3 and leave 1; two photos make one short segment rather than none.
    struct Case {
        uint64_t mode;
        int photos;
        std::vector<int> runs;
    };
    const Case cases[] = {
        { 0, 5, { 5 } },
        { 0, 1, { 1 } },
        { 3, 7, { 3, 3, 1 } },
        { 3, 6, { 3, 3 } },
        { 3, 2, { 2 } },
        { 1, 3, { 1, 1, 1 } },
        { 5, 5, { 5 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.photos << " photos");
        Draws draws;
        auto timeline = timelineWith(draws, c.mode);
        timeline->addOutTo(photos(1, c.photos));

        std::vector<int> runs;
        QStringList all;
        std::set<QString> ids;
        for (const auto& item : timeline->aryItems()) {
            runs.push_back(int(item->logicItemsCount()));
            all += item->resourceHashIDs();
            ids.insert(item->strSSID());
            EXPECT_FALSE(item->strSSID().isEmpty());
        }
        EXPECT_EQ(runs, c.runs);
        QStringList expected;
        for (int i = 1; i <= c.photos; ++i)
            expected.append(hashOf(i));
        EXPECT_EQ(all, expected);
        // A set drops repeats, so equal sizes mean that no two segments share an ID.
        EXPECT_EQ(ids.size(), c.runs.size());
        std::vector<bool> flags(c.runs.size(), true);
        flags.back() = false;
        EXPECT_EQ(flagsOf(*timeline), flags);
        EXPECT_EQ(draws.styles, int(c.runs.size()));
        // The last segment draws a transition as well, although its flag is off; it needs one
        // ready for when another segment follows.
        EXPECT_EQ(draws.transitions, int(c.runs.size()));
        // The transition counts for each segment but the last. Seven photos in mode 3 give 19 + 2
        // + 19 + 2 + 4 = 46 s.
        float length = 0;
        for (std::size_t i = 0; i < c.runs.size(); ++i)
            length += slideshowLength(c.runs[i]) + (i + 1 < c.runs.size() ? 2.0f : 0.0f);
        EXPECT_EQ(timeline->dDuration(), length);
    }
}

// Fixes the order of steps within and across segments: one segment is drawn completely before the
// next gets its ID. Both callbacks read the same clock the IDs come from, so all the values can be
// compared.
TEST(TimelineItem, EachNewSegmentTakesItsIdThenItsStyleThenItsTransition)
{
    std::vector<uint64_t> styleTicks;
    std::vector<uint64_t> transitionTicks;
    auto timeline = KZTimelineItem::timelineOf(2);
    timeline->setupSlideshow(
        [&] {
            styleTicks.push_back(KZMachTime::machTime());
            return std::optional(styleInfo());
        },
        [&] {
            transitionTicks.push_back(KZMachTime::machTime());
            return std::optional(transitionInfo());
        });
    timeline->addOutTo(photos(1, 5));

    const QStringList ids = idsOf(*timeline);
    ASSERT_EQ(ids.size(), 3);
    ASSERT_EQ(styleTicks.size(), 3u);
    ASSERT_EQ(transitionTicks.size(), 3u);
    // The clock never answers the same tick twice, so the ticks order the steps.
    for (int i = 0; i < 3; ++i) {
        // An ID that is no decimal number would parse as 0. For a later segment that fails the
        // comparison with the transition tick before it.
        const uint64_t id = ids[i].toULongLong();
        EXPECT_LT(id, styleTicks[i]) << i;
        EXPECT_LT(styleTicks[i], transitionTicks[i]) << i;
        // The last segment has no successor whose ID could be compared.
        if (i + 1 < 3) {
            EXPECT_LT(transitionTicks[i], ids[i + 1].toULongLong()) << i;
        }
    }
}

// Editing -----------------------------------------------------------------------------------

TEST(TimelineItem, AddingOutToAppendsOrInsertsTheNewSegmentsAsOneBlock)
{
    Draws draws;
    auto timeline = timelineWith(draws);
    timeline->addOutTo(photos(1, 5));
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { false }));
    EXPECT_EQ(timeline->dDuration(), 33.0f);

    timeline->addOutTo(photos(6, 2));
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 2, 3, 4, 5 }), hashes({ 6, 7 }) }));
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { true, false }));
    EXPECT_EQ(timeline->dDuration(), 33.0f + 2.0f + 15.0f);

    timeline->addOutTo(photos(8, 1));
    // Taken after the third add, so before[1] is the segment of photos 6 and 7, and all three old
    // segments can be found again after the insert.
    const QStringList before = idsOf(*timeline);
    // Mode 1 now: two new segments go in together before the (former) second one.
    timeline->setIMode(1);
    // The two photos become two segments under mode 1, and the older segments are not regrouped by
    // the new mode.
    timeline->addOutTo(photos(9, 2), before[1]);
    EXPECT_EQ(shapeOf(*timeline),
        (std::vector<QStringList> {
            hashes({ 1, 2, 3, 4, 5 }), hashes({ 9 }), hashes({ 10 }), hashes({ 6, 7 }), hashes({ 8 }) }));
    EXPECT_EQ(idsOf(*timeline)[0], before[0]);
    EXPECT_EQ(idsOf(*timeline)[3], before[1]);
    EXPECT_EQ(idsOf(*timeline)[4], before[2]);
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { true, true, true, true, false }));
    // By hand: 35 for the five photos, 6 and 6 for the two new segments, 17 for the pair and 4 for
    // the last one, 68 s together.
    EXPECT_EQ(timeline->dDuration(), sumOf(*timeline));
}

TEST(TimelineItem, AddingNothingChangesNothingNotEvenTheTime)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 2 });
    // The setter does not clamp, while an update would cut 1000 down to the 15 s of this timeline.
    // Finding 1000 afterwards shows that no update ran.
    timeline->setDNowTime(1000);
    timeline->addOutTo({});
    timeline->addInTo({}, timeline->aryItems()[0]->strSSID());
    EXPECT_EQ(timeline->dNowTime(), 1000.0f);
    // The one draw is from building the timeline; adding nothing asked for no style.
    EXPECT_EQ(draws.styles, 1);
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 2 }) }));
}

// Photos added into an existing segment take on its style, so no callback is called. Without a
// photo to insert before, they go to the segment's end.
TEST(TimelineItem, AddingIntoASegmentAppendsOrInsertsBeforeAPhotoAndMakesNoSegment)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 2, 1 });
    const QStringList ids = idsOf(*timeline);
    // Far beyond the 21 s of the timeline, so the first update is bound to show in the time.
    timeline->setDNowTime(1000);

    timeline->addInTo(photos(4, 1), ids[0]);
    // Each add updates: the time is clamped to the length then, and stays as it grows.
    EXPECT_EQ(timeline->dDuration(), 19.0f + 2.0f + 4.0f);
    // The segment with the new photo lasts 19 s instead of 15, and the length is already 25 when
    // the time is clamped to it. The later adds raise the length to 50, and a time of 25 no longer
    // needs clamping.
    EXPECT_EQ(timeline->dNowTime(), 25.0f);
    timeline->addInTo(photos(5, 2), ids[0], hashOf(2));
    timeline->addInTo(photos(7, 1), ids[1], hashOf(3));
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 5, 6, 2, 4 }), hashes({ 7, 3 }) }));
    EXPECT_EQ(draws.styles, 2);
    EXPECT_EQ(timeline->dDuration(), 33.0f + 2.0f + 15.0f);
    EXPECT_EQ(timeline->dNowTime(), 25.0f);
}

// Segments of 1, 2 and 3 photos have different lengths, and a move changes which one is last and
// so without its transition.
TEST(TimelineItem, MovingSegmentsKeepsTheirTimelineOrder)
{
    // Segments by position in a timeline of three; -1 names no segment, -2 is none.
    constexpr int kUnknown = -1;
    // Stands for a null string as target, the same as naming no target.
    constexpr int kNone = -2;
    struct Case {
        std::vector<int> moved;
        int target;
        std::vector<int> order;
    };
    // Moving { 2, 0 } to the end takes out 0 and 2 in timeline order and leaves 1, giving 1, 0, 2;
    // the order of the argument plays no part. An unknown target also means the end. Moving a
    // segment before itself leaves it in place, and unknown IDs among the moved ones are skipped.
    const Case cases[] = {
        { { 2, 0 }, kNone, { 1, 0, 2 } },
        { { 2, 0 }, kUnknown, { 1, 0, 2 } },
        { { 2 }, 0, { 2, 0, 1 } },
        { { 0, 2 }, 1, { 0, 2, 1 } },
        { { 1, kUnknown }, 1, { 0, 1, 2 } },
        { {}, 0, { 0, 1, 2 } },
    };
    for (const Case& c : cases) {
        Draws draws;
        auto timeline = timelineOfCounts(draws, { 1, 2, 3 });
        const QStringList ids = idsOf(*timeline);
        // Turns a position from the table into the ID of this case's timeline. IDs are made anew
        // for each case, so the table cannot hold them.
        const auto idOf = [&ids](int index) {
            return index >= 0 ? ids[index] : index == kUnknown ? QStringLiteral("no such segment") : QString();
        };
        QStringList moved;
        for (const int index : c.moved)
            moved.append(idOf(index));
        SCOPED_TRACE(testing::Message() << "moving " << testing::PrintToString(c.moved) << " before " << c.target);
        timeline->moveTo(moved, idOf(c.target));
        QStringList expected;
        for (const int index : c.order)
            expected.append(ids[index]);
        EXPECT_EQ(idsOf(*timeline), expected);
        // The flags belong to positions, not to the moved segments: whichever segment ends up last
        // must have lost its transition and the former last one must have gained it.
        EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { true, true, false }));
        EXPECT_EQ(timeline->dDuration(), sumOf(*timeline));
    }
}

TEST(TimelineItem, RemovingTheLastPhotoOfTheLastSegmentPullsTheTimeBack)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 1 });
    const QStringList ids = idsOf(*timeline);
    EXPECT_EQ(timeline->dDuration(), 19.0f + 2.0f + 4.0f);
    // Places the time at 24 s, inside the last segment, which starts at 21 s and is about to go.
    timeline->update(24);

    timeline->removeFrom({ hashOf(4) }, ids[1]);
    EXPECT_EQ(idsOf(*timeline), QStringList { ids[0] });
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { false }));
    // The segment emptied by the removal is dropped, and the remaining one loses its transition
    // with it, so the length is 19 and not 21. The time of 24 is clamped to that.
    EXPECT_EQ(timeline->dDuration(), 19.0f);
    EXPECT_EQ(timeline->dNowTime(), 19.0f);

    // A segment that names none removes nothing; unknown hash IDs are skipped.
    timeline->removeFrom({ hashOf(1) }, QStringLiteral("no such segment"));
    timeline->removeFrom({ hashOf(9) }, ids[0]);
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 2, 3 }) }));

    // An unknown ID in the list does not stop the others from being removed. Without segments both
    // length and time fall to 0.
    timeline->remove({ QStringLiteral("no such segment"), ids[0] });
    EXPECT_TRUE(timeline->aryItems().empty());
    EXPECT_EQ(timeline->dDuration(), 0.0f);
    EXPECT_EQ(timeline->dNowTime(), 0.0f);
}

TEST(TimelineItem, MovingPhotosBetweenSegmentsTakesThemInTheSourceOrder)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 4, 2, 1 });
    const QStringList ids = idsOf(*timeline);

    // The photos are named as 3, 1 but arrive as 1, 3, the order they had in the source, and go in
    // front of photo 6.
    timeline->moveFromInTo(hashes({ 3, 1 }), ids[0], ids[1], hashOf(6));
    EXPECT_EQ(
        shapeOf(*timeline), (std::vector<QStringList> { hashes({ 2, 4 }), hashes({ 5, 1, 3, 6 }), hashes({ 7 }) }));

    // Emptying a segment drops it; the last one loses its transition.
    timeline->moveFromInTo(hashes({ 7 }), ids[2], ids[0]);
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 2, 4, 7 }), hashes({ 5, 1, 3, 6 }) }));
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { true, false }));
    EXPECT_EQ(timeline->dDuration(), sumOf(*timeline));
}

// A reorder inside one segment changes no length, so it runs no update, unlike a move between two
// segments.
TEST(TimelineItem, ReorderingWithinOneSegmentLeavesLengthAndTimeAlone)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 4 });
    const QString id = idsOf(*timeline)[0];
    // Deliberately wrong values: an update would replace 123 with the real 26 s and clamp 456.
    // Both must survive the reorder.
    timeline->setDDuration(123);
    timeline->setDNowTime(456);
    timeline->moveFromInTo(hashes({ 1, 3 }), id, id, hashOf(4));
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 2, 1, 3, 4 }) }));
    EXPECT_EQ(timeline->dDuration(), 123.0f);
    EXPECT_EQ(timeline->dNowTime(), 456.0f);
}

// Photos moved out are grouped by the mode as in addOutTo, but the source keeps its ID and its
// remaining photos.
TEST(TimelineItem, MovingPhotosOutMakesNewSegmentsBeforeTheTargetOrAtTheEnd)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 4, 1 });
    const QStringList ids = idsOf(*timeline);

    // The source is also the target, so the new segment goes directly before what is left of it.
    // Photos 4 and 2 again come out in source order.
    timeline->moveFromOutTo(hashes({ 4, 2 }), ids[0], ids[0]);
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 2, 4 }), hashes({ 1, 3 }), hashes({ 5 }) }));
    // The old ID is now at position 1, and the segment in front of it has an ID that was not there
    // before.
    EXPECT_EQ(idsOf(*timeline)[1], ids[0]);
    EXPECT_FALSE(ids.contains(idsOf(*timeline)[0]));

    // A target that names no segment appends.
    timeline->moveFromOutTo(hashes({ 1 }), ids[0], QStringLiteral("no such segment"));
    EXPECT_EQ(shapeOf(*timeline),
        (std::vector<QStringList> { hashes({ 2, 4 }), hashes({ 3 }), hashes({ 5 }), hashes({ 1 }) }));
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { true, true, true, false }));
    EXPECT_EQ(timeline->dDuration(), sumOf(*timeline));

    // A source that names none moves nothing and draws nothing.
    const int drawn = draws.styles;
    timeline->moveFromOutTo(hashes({ 3 }), QStringLiteral("no such segment"));
    EXPECT_EQ(draws.styles, drawn);
    EXPECT_EQ(shapeOf(*timeline).size(), 4u);
}

// Regrouping joins the photos of the old segments into one run in timeline order, then splits it
// by the current mode: 2 + 4 photos become 3 + 3.
TEST(TimelineItem, ResetGroupsEveryPhotoAnewAndLeavesTheTimeToTheCaller)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 2, 4 });
    const QStringList old = idsOf(*timeline);
    timeline->setIMode(3);
    // 15 + 2 + 26 = 43 s for the old grouping. After the reset the segments add up to 40, so the
    // old length can be told from a new one.
    const float before = timeline->dDuration();

    timeline->reset();
    EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 2, 3 }), hashes({ 4, 5, 6 }) }));
    for (const QString& id : idsOf(*timeline))
        EXPECT_FALSE(old.contains(id));
    EXPECT_EQ(flagsOf(*timeline), (std::vector<bool> { true, false }));
    // A caller that resets has to call update itself; until then the stored length is that of the
    // former segments.
    EXPECT_EQ(timeline->dDuration(), before);
    timeline->update(0);
    EXPECT_EQ(timeline->dDuration(), 19.0f + 2.0f + 19.0f);

    // Without photos nothing changes.
    Draws none;
    auto empty = timelineWith(none);
    empty->reset();
    EXPECT_TRUE(empty->aryItems().empty());
    EXPECT_EQ(none.styles, 0);
}

// An update recomputes the length from the segments first and then brings the given time into 0 to
// length. NaN goes to 0, while positive infinity goes to the length of 25 s.
TEST(TimelineItem, UpdateSumsTheSegmentsAndClampsTheTime)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 1 });
    const float length = 19.0f + 2.0f + 4.0f;
    struct Case {
        float time;
        float expected;
    };
    const Case cases[] = {
        { -1, 0 },
        { kNaN, 0 },
        { -std::numeric_limits<float>::infinity(), 0 },
        { 0, 0 },
        { 12.5f, 12.5f },
        { length, length },
        { 30, length },
        { std::numeric_limits<float>::infinity(), length },
    };
    for (const Case& c : cases) {
        timeline->update(c.time);
        EXPECT_EQ(timeline->dDuration(), length) << c.time;
        EXPECT_EQ(timeline->dNowTime(), c.expected) << c.time;
    }

    // With no segments the length is 0, so the upper limit turns any time into 0 as well.
    auto empty = KZTimelineItem::timelineOf(0);
    empty->update(5);
    EXPECT_EQ(empty->dDuration(), 0.0f);
    EXPECT_EQ(empty->dNowTime(), 0.0f);
}

// Mends: operations that make segments, and caller errors ------------------------------------

TEST(TimelineItem, WithoutCallbacksNothingChangesAndTheLogSaysWhy)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 2 });
    const QStringList ids = idsOf(*timeline);
    const std::vector<QStringList> shape = shapeOf(*timeline);
    // Clean photos first, so that a dirty one at the end shows that a refused operation touched it
    // on the way.
    timeline->aryItems()[0]->makeRenderItemsClean();
    timeline->aryItems()[1]->makeRenderItemsClean();
    timeline->setupSlideshow(nullptr, nullptr);

    // The second move names both photos of its segment. Were it carried out halfway, that segment
    // would be empty and gone. The reset would likewise replace the whole list.
    const std::function<void()> operations[] = {
        [&] { timeline->moveFromOutTo(hashes({ 1 }), ids[0]); },
        [&] {
            timeline->moveFromOutTo(hashes({ 4, 5 }), ids[1], ids[0]);
        },
        [&] { timeline->reset(); },
        [&] { timeline->addOutTo(photos(10, 2)); },
    };
    for (const auto& operation : operations) {
        // A new log for each operation keeps a message of an earlier one from satisfying the
        // check.
        MessageLog log;
        operation();
        EXPECT_EQ(shapeOf(*timeline), shape);
        EXPECT_EQ(idsOf(*timeline), ids);
        EXPECT_TRUE(log.text().contains(QStringLiteral("callbacks"))) << log.text().toStdString();
    }
    // Asks for the photos by hash ID over all segments, so both segments are covered.
    for (const auto& item : timeline->renderItemsOf(timeline->resourceHashIDs()))
        EXPECT_FALSE(item->bIsDirty());
}

// Here the failure comes after a first good draw, so the operation already has one new segment in
// hand and must give it up without having changed the timeline.
TEST(TimelineItem, ADrawTheLibraryRefusesChangesNothing)
{
    // Both callbacks answer well for the first segment only.
    struct Case {
        // style and transition get the number of earlier calls within the operation, starting at
        // 0, and answer accordingly.
        const char* name;
        std::function<std::optional<pf::ValueDictionary>(int)> style;
        std::function<std::optional<pf::ValueDictionary>(int)> transition;
        const char* logged;
    };
    // Besides a missing answer, a dictionary of the other kind is refused: its type entry tells a
    // style from a transition. Each case names the message expected for the part that failed.
    const Case cases[] = {
        { "no style", [](int n) { return n == 0 ? std::optional(styleInfo()) : std::nullopt; },
            [](int) { return std::optional(transitionInfo()); }, "no style of the library" },
        { "a transition drawn as style", [](int n) { return std::optional(n == 0 ? styleInfo() : transitionInfo()); },
            [](int) { return std::optional(transitionInfo()); }, "no style of the library" },
        { "a style drawn as transition", [](int) { return std::optional(styleInfo()); },
            [](int n) { return std::optional(n == 0 ? transitionInfo() : styleInfo()); },
            "no transition of the library" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Draws draws;
        auto timeline = timelineOfCounts(draws, { 5 });
        timeline->aryItems()[0]->makeRenderItemsClean();
        const QStringList ids = idsOf(*timeline);
        int styles = 0;
        int transitions = 0;
        // These callbacks hold references to the two counters and the case, so they are good only
        // within this round of the loop.
        timeline->setupSlideshow([&] { return c.style(styles++); }, [&] { return c.transition(transitions++); });
        // Set after the timeline was built as one segment of five. With one photo per segment each
        // operation below needs at least two segments, and so reaches the second, failing draw.
        timeline->setIMode(1);

        const std::function<void()> operations[] = {
            [&] {
                timeline->moveFromOutTo(hashes({ 1, 2 }), ids[0]);
            },
            [&] { timeline->reset(); },
            [&] { timeline->addOutTo(photos(10, 2)); },
        };
        for (const auto& operation : operations) {
            // The counters start over so that the first draw of this operation succeeds again;
            // with old counts it would fail at once and the halfway state would not be tried.
            styles = 0;
            transitions = 0;
            MessageLog log;
            operation();
            EXPECT_EQ(shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 2, 3, 4, 5 }) }));
            EXPECT_EQ(idsOf(*timeline), ids);
            EXPECT_TRUE(log.text().contains(QLatin1String(c.logged))) << log.text().toStdString();
            for (const auto& item : timeline->aryItems()[0]->renderItems())
                EXPECT_FALSE(item->bIsDirty());
        }
    }
}

// An invalid call is logged and then ignored as a whole: no photo moves, no style is drawn and no
// update runs.
TEST(TimelineItem, CallerErrorsAreLoggedAndChangeNothing)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 2 });
    const QStringList ids = idsOf(*timeline);
    const std::vector<QStringList> shape = shapeOf(*timeline);
    // Beyond the 36 s of the timeline and not clamped by the setter, so an update run by a refused
    // call would be noticed.
    timeline->setDNowTime(1000);

    struct Case {
        const char* name;
        std::function<void()> operation;
        const char* logged;
    };
    // The first segment holds photos 1 to 3 and the second 4 and 5, so the photos named as
    // insertion points exist in the timeline but in the wrong segment. That must be refused just
    // like an unknown one.
    const Case cases[] = {
        { "add out to a segment that is not there", [&] { timeline->addOutTo(photos(10, 2), QStringLiteral("42")); },
            "wrong index" },
        { "add before a photo the segment lacks", [&] { timeline->addInTo(photos(10, 1), ids[0], hashOf(4)); },
            "wrong hashID" },
        { "move before a photo the target lacks",
            [&] { timeline->moveFromInTo(hashes({ 1 }), ids[0], ids[1], hashOf(2)); }, "wrong hashID" },
        { "reorder before a photo the segment lacks",
            [&] { timeline->moveFromInTo(hashes({ 1 }), ids[0], ids[0], hashOf(4)); }, "wrong hashID" },
        { "display of 0", [&] { timeline->applySlideshowDisplayToAll(0); }, "bad para" },
        { "display of no number", [&] { timeline->applySlideshowDisplayToAll(kNaN); }, "bad para" },
        { "negative animate", [&] { timeline->applySlideshowAnimateToAll(-1); }, "bad para" },
        { "transition of 0", [&] { timeline->applyTransitionDurationToAll(0); }, "bad para" },
        { "no transition", [&] { timeline->applyTransitionInfoToAll(std::nullopt); }, "bad para" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the add with the wrong target this shows that the target is checked before any style
        // is drawn.
        const int drawn = draws.styles;
        MessageLog log;
        c.operation();
        EXPECT_TRUE(log.text().contains(QLatin1String(c.logged))) << log.text().toStdString();
        EXPECT_EQ(shapeOf(*timeline), shape);
        EXPECT_EQ(idsOf(*timeline), ids);
        EXPECT_EQ(draws.styles, drawn);
        EXPECT_EQ(timeline->dNowTime(), 1000.0f);
        // The values of the fixture style and transition: 4 s of display, 3 s of animation and 2 s
        // of transition. A value refused for one segment must not have reached the other.
        for (const auto& item : timeline->aryItems()) {
            EXPECT_EQ(item->dSlideshowDisplay(), 4.0f);
            EXPECT_EQ(item->dSlideshowAnimate(), 3.0f);
            EXPECT_EQ(item->dTransition(), 2.0f);
            EXPECT_EQ(item->oTransitionInfo()->strName(), QStringLiteral("Fixture Transition"));
        }
    }

    // Segment IDs that name none are no error: the photos stay where they are.
    timeline->moveFromInTo(hashes({ 1 }), QStringLiteral("no such segment"), ids[1]);
    timeline->moveFromInTo(hashes({ 1 }), ids[0], QStringLiteral("no such segment"));
    timeline->addInTo(photos(10, 1), QStringLiteral("no such segment"));
    EXPECT_EQ(shapeOf(*timeline), shape);
}

// Lookups -----------------------------------------------------------------------------------

namespace {

// Segments of 10 s (a lone photo shown 8 s, then 2 s of transition), 0 s and 5 s.
std::shared_ptr<KZTimelineItem> tenZeroFive(Draws& draws)
{
    auto timeline = timelineOfCounts(draws, { 1, 1, 1 });
    // Even if this is a copy of the list, it shares the segments with the timeline, so the setters
    // below change the timeline's own segments.
    const auto items = timeline->aryItems();
    items[0]->setDSlideshowDisplay(8);
    items[1]->setDSlideshowDisplay(0);
    items[1]->setDTransition(0);
    items[2]->setDSlideshowDisplay(5);
    // Setters on a segment do not reach the length the timeline stores. Without this call it would
    // still be the 16 s of the three default segments instead of 15.
    timeline->update(0);
    return timeline;
}

} // namespace

// Each segment covers its start but not its end. A time outside the timeline, or one that is no
// number, is answered with the last segment rather than with none.
TEST(TimelineItem, TheSegmentAtATimeStartsAtOrBeforeItAndEndsAfterIt)
{
    Draws draws;
    auto timeline = tenZeroFive(draws);
    const auto items = timeline->aryItems();
    ASSERT_EQ(timeline->dDuration(), 15.0f);

    // At 9.99 the next segment is the zero-length one, since next goes by position. At 10 the
    // third segment answers: the second starts and ends there and so covers no time.
    struct Case {
        float time;
        int at;
        int next; // -1: none
    };
    const Case cases[] = {
        { 0, 0, 1 },
        { 9.99f, 0, 1 },
        { 10, 2, -1 }, // the zero-length segment never answers
        { 14.99f, 2, -1 },
        { 15, 2, -1 },
        { 100, 2, -1 },
        { -1, 2, -1 },
        { kNaN, 2, -1 },
    };
    for (const Case& c : cases) {
        // Compares pointers, so the lookup must return the timeline's own segment and not a copy.
        EXPECT_EQ(timeline->slideshowItemAt(c.time), items[c.at]) << c.time;
        EXPECT_EQ(timeline->nextSlideshowItemAt(c.time), c.next < 0 ? nullptr : items[c.next]) << c.time;
    }
    EXPECT_EQ(timeline->slideshowOffsetOf(items[0]), 0.0f);
    EXPECT_EQ(timeline->slideshowOffsetOf(items[1]), 10.0f);
    // The second segment adds nothing, so the third starts at 10 s too.
    EXPECT_EQ(timeline->slideshowOffsetOf(items[2]), 10.0f);
    // Found by equality: a copy starts where its original does; another segment not at all.
    EXPECT_EQ(timeline->slideshowOffsetOf(items[2]->copy()), 10.0f);
    Draws other;
    // An unknown segment gives 0, the same as the first one. A caller that must tell them apart
    // has to look the segment up first.
    EXPECT_EQ(timeline->slideshowOffsetOf(timelineOfCounts(other, { 2 })->aryItems()[0]), 0.0f);
    EXPECT_EQ(timeline->slideshowOffsetOf(nullptr), 0.0f);

    EXPECT_EQ(timeline->slideshowItemOf(items[1]->strSSID()), items[1]);
    EXPECT_EQ(timeline->slideshowItemOf(QString()), nullptr);
    EXPECT_EQ(timeline->slideshowItemOf(QStringLiteral("no such segment")), nullptr);
    EXPECT_EQ(timeline->slideshowItemsCount(), 3);

    auto empty = KZTimelineItem::timelineOf(0);
    // An empty timeline is the case in which the lookup by time returns null, so callers have to
    // be ready for that.
    EXPECT_EQ(empty->slideshowItemAt(0), nullptr);
    EXPECT_EQ(empty->nextSlideshowItemAt(0), nullptr);
    EXPECT_EQ(empty->slideshowItemsCount(), 0);
}

// Photo a is in both segments. The lists over the timeline report uses of photos, not distinct
// photos, and keep timeline order.
TEST(TimelineItem, ListsConcatenateTheSegmentsWithoutRemovingRepeats)
{
    Draws draws;
    auto timeline = timelineWith(draws);
    const auto a = photo(1);
    const auto b = photo(2);
    const auto c = photo(3);
    timeline->addOutTo({ a, b });
    timeline->addOutTo({ c, a });

    EXPECT_EQ(timeline->resourceItems(), (KZTimelineItem::ResourceItems { a, b, c, a }));
    EXPECT_EQ(timeline->resourceHashIDs(), hashes({ 1, 2, 3, 1 }));
    EXPECT_EQ(timeline->resourceResourceIDs(),
        (QStringList {
            QStringLiteral("TI1001"), QStringLiteral("TI1002"), QStringLiteral("TI1003"), QStringLiteral("TI1001") }));
    // One hash ID asked for gives two entries because both segments hold the photo. The unknown
    // 1009 is skipped and leaves no null in its place.
    EXPECT_EQ(timeline->resourceItemsOf(hashes({ 1, 9 })), (KZTimelineItem::ResourceItems { a, a }));
    const auto rendered = timeline->renderItemsOf(hashes({ 1 }));
    ASSERT_EQ(rendered.size(), 2u);
    // Each segment has a render item of its own for the same photo, so per-use state such as the
    // dirty mark is separate while the resource is shared.
    EXPECT_NE(rendered[0], rendered[1]);
    EXPECT_EQ(rendered[0]->oResource(), a);
    EXPECT_EQ(rendered[1]->oResource(), a);

    EXPECT_TRUE(timeline->backResourceItems().empty());
    EXPECT_TRUE(timeline->backResourceHashIDs().isEmpty());
    // Photo b becomes the background of the second segment only. The back lists are apart from the
    // photo lists, although b is also a photo of the first segment.
    timeline->aryItems()[1]->oBackEdit()->setOBack(b);
    EXPECT_EQ(timeline->backResourceItems(), (KZTimelineItem::ResourceItems { b }));
    EXPECT_EQ(timeline->backResourceHashIDs(), hashes({ 2 }));
    EXPECT_EQ(timeline->backResourceResourceIDs(), QStringList { QStringLiteral("TI1002") });

    // Marked dirty first, so that the check below shows the work of makeRenderItemsClean and not
    // the state the items started in.
    for (const auto& item : timeline->renderItemsOf(timeline->resourceHashIDs()))
        item->setBIsDirty(true);
    timeline->makeRenderItemsClean();
    for (const auto& item : timeline->renderItemsOf(timeline->resourceHashIDs()))
        EXPECT_FALSE(item->bIsDirty());
}

// The four setters change the segments but leave the timeline's stored length as it was. A caller
// can apply several settings and update once.
TEST(TimelineItem, SettingsAppliedToAllWaitForTheNextUpdate)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 1 });
    const float before = timeline->dDuration();
    ASSERT_EQ(before, 25.0f);

    timeline->applySlideshowDisplayToAll(3);
    timeline->applySlideshowAnimateToAll(6);
    timeline->applyTransitionDurationToAll(1.5f);
    // The new transition's own best length is 7 s, so a length that followed the switch would show
    // up here instead of 1.5.
    timeline->applyTransitionInfoToAll(transitionInfo(QStringLiteral("Other"), 7));
    for (const auto& item : timeline->aryItems()) {
        EXPECT_EQ(item->dSlideshowDisplay(), 3.0f);
        EXPECT_EQ(item->dSlideshowAnimate(), 6.0f);
        // Switching the transition keeps its length.
        EXPECT_EQ(item->dTransition(), 1.5f);
        EXPECT_EQ(item->oTransitionInfo()->strName(), QStringLiteral("Other"));
    }
    EXPECT_EQ(timeline->dDuration(), before);
    // Animation 6 instead of 3 doubles the bring-ins 1, 2, 4 to 2, 4, 8, which is 14 s. Three
    // stills of 3 s make it 23, and the total is 27.5 s. The lone photo has no bring-in and lasts
    // just the display time.
    timeline->update(0);
    // Bring-ins doubled (2, 4, 8), stills 3 each; then 1.5 of transition and a lone photo of 3.
    EXPECT_EQ(timeline->dDuration(), 23.0f + 1.5f + 3.0f);
}

// Checks the whole key list, so an added key fails here as well as a missing one.
TEST(TimelineItem, TimelineInfosHoldExactlyTheirEightKeysPerSegment)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 1 });
    const auto infos = timeline->timelineInfos();
    ASSERT_EQ(infos.size(), 2u);
    // Written in alphabetical order, because it is compared with the keys in the order the
    // dictionary yields them.
    const QStringList keys { QStringLiteral("Counts"), QStringLiteral("HashID"), QStringLiteral("SlideshowDuration"),
        QStringLiteral("SlideshowName"), QStringLiteral("SlideshowThumb"), QStringLiteral("TransitionDuration"),
        QStringLiteral("TransitionName"), QStringLiteral("TransitionThumb") };
    const auto items = timeline->aryItems();
    const float slideshows[] = { 19, 4 };
    // The last segment reports 0 because its flag is off, though it still has a transition of 2 s
    // and reports that transition's name. SlideshowDuration does not include the transition: it is
    // 19 for the first segment, not 21.
    const float transitions[] = { 2, 0 };
    const int counts[] = { 3, 1 };
    for (std::size_t i = 0; i < infos.size(); ++i) {
        QStringList seen;
        for (const auto& [key, value] : infos[i])
            seen.append(key);
        EXPECT_EQ(seen, keys);
        const pf::ValueDictionary& info = infos[i];
        EXPECT_EQ(info.at(QStringLiteral("HashID")).toString(), items[i]->strSSID());
        EXPECT_EQ(info.at(QStringLiteral("Counts")).toInt64(), counts[i]);
        EXPECT_EQ(info.at(QStringLiteral("SlideshowDuration")).toDouble(), slideshows[i]);
        EXPECT_EQ(info.at(QStringLiteral("TransitionDuration")).toDouble(), transitions[i]);
        EXPECT_EQ(info.at(QStringLiteral("SlideshowName")).toString(), QStringLiteral("Fixture Style"));
        EXPECT_EQ(info.at(QStringLiteral("TransitionName")).toString(), QStringLiteral("Fixture Transition"));
        EXPECT_EQ(info.at(QStringLiteral("SlideshowThumb")).kind(), pf::Value::Kind::Image);
        EXPECT_EQ(info.at(QStringLiteral("TransitionThumb")).kind(), pf::Value::Kind::Image);
    }
}

// Loading -----------------------------------------------------------------------------------

class TimelineLoading : public ResourceTest { };

// syncLoad works as an unload: photos not in the list lose preview and source, photos in the list
// are left as they are.
TEST_F(TimelineLoading, SyncLoadUnloadsEveryPhotoNotListed)
{
    std::vector<std::shared_ptr<KZResourceItem>> imported;
    for (int i = 0; i < 3; ++i) {
        // The widths differ (160, 176 and 192), so the three pictures differ in content as well as
        // in name.
        auto item = importItem(userPicture(QStringLiteral("p%1.png").arg(i), quarterPicture(160 + 16 * i, 120)));
        ASSERT_TRUE(item);
        imported.push_back(item);
    }
    const auto a = imported[0];
    const auto b = imported[1];
    const auto c = imported[2];
    Draws draws;
    auto timeline = timelineWith(draws);
    // Photo b is in both segments, so it turns up twice in the lists and is visited twice by the
    // unloading.
    timeline->addOutTo({ a, b });
    timeline->addOutTo({ b, c });
    // Setting the flags loads the data at once, which the assertions confirm. An assertion that
    // fails in here leaves only the lambda, not the test.
    const auto loadAll = [&] {
        for (const auto& item : imported) {
            item->setBLoadPreview(true);
            item->setBLoadSource(true);
            ASSERT_TRUE(item->oResourcePreview().has_value());
            ASSERT_TRUE(item->oResourceSource().has_value());
        }
    };
    // True if a single flag or piece of data is left, so a false answer proves a complete unload.
    // For photos that should stay loaded the parts are checked one by one instead.
    const auto loaded = [](const std::shared_ptr<KZResourceItem>& item) {
        return item->bLoadPreview() || item->bLoadSource() || item->oResourcePreview().has_value()
            || item->oResourceSource().has_value();
    };

    loadAll();
    EXPECT_EQ(timeline->loadedResourceHashIDs(),
        (QStringList { a->strHashID(), b->strHashID(), b->strHashID(), c->strHashID() }));
    timeline->syncLoad({ b->strHashID() });
    EXPECT_FALSE(loaded(a));
    EXPECT_TRUE(b->bLoadPreview() && b->bLoadSource());
    EXPECT_TRUE(b->oResourcePreview().has_value() && b->oResourceSource().has_value());
    EXPECT_FALSE(loaded(c));
    EXPECT_EQ(timeline->loadedResourceHashIDs(), (QStringList { b->strHashID(), b->strHashID() }));

    // Nothing is loaded by it.
    timeline->syncLoad(timeline->resourceHashIDs());
    EXPECT_FALSE(loaded(a));
    EXPECT_TRUE(b->bLoadPreview() && b->bLoadSource());

    loadAll();
    timeline->syncLoad(timeline->resourceHashIDs());
    for (const auto& item : imported)
        EXPECT_TRUE(item->bLoadPreview() && item->bLoadSource());
    // An empty list means that no photo is to be kept, not that there is nothing to do.
    timeline->syncLoad({});
    for (const auto& item : imported)
        EXPECT_FALSE(loaded(item));
    EXPECT_TRUE(timeline->loadedResourceHashIDs().isEmpty());
}

// Archives ----------------------------------------------------------------------------------

TEST(TimelineItem, AnArchiveKeepsModeSegmentsAndPhotosInOrderButNeitherTimeNorCallbacks)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 1, 2 });
    // The segments were grouped under mode 0 as 3, 1 and 2 photos. Mode 4 does not fit that
    // grouping, so a reader that grouped again would be noticed.
    timeline->setIMode(4);
    // A value differing from the style's 4 s shows that a segment's own settings are archived and
    // not derived from its style again.
    timeline->aryItems()[1]->setDSlideshowDisplay(2.5f);
    timeline->update(20);
    ASSERT_EQ(timeline->dNowTime(), 20.0f);

    const QByteArray data = archived(timeline);
    const auto layout = archivelayout::layoutOf(data, KZTimelineItem::staticClassName());
    EXPECT_EQ(layout.classChain, (QStringList { QStringLiteral("KZTimelineItem"), QStringLiteral("NSObject") }));
    // Finds the timeline's entry by a key of its own. The exact list below shows that the current
    // time is not written.
    const auto entries = layout.entriesWith(QStringLiteral("kNSCodingMode"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0],
        (QStringList {
            QStringLiteral("kNSCodingDuration"), QStringLiteral("kNSCodingItems"), QStringLiteral("kNSCodingMode") }));

    const auto back = restored(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->iMode(), 4u);
    EXPECT_EQ(back->dDuration(), timeline->dDuration());
    EXPECT_EQ(back->dNowTime(), 0.0f);
    EXPECT_EQ(shapeOf(*back), shapeOf(*timeline));
    EXPECT_EQ(idsOf(*back), idsOf(*timeline));
    EXPECT_EQ(flagsOf(*back), flagsOf(*timeline));
    for (std::size_t i = 0; i < back->aryItems().size(); ++i) {
        EXPECT_TRUE(back->aryItems()[i]->isEqual(timeline->aryItems()[i])) << i;
        EXPECT_EQ(back->aryItems()[i]->duration(), timeline->aryItems()[i]->duration()) << i;
    }

    // No callbacks came back: making segments is refused until the owner installs them.
    MessageLog log;
    back->reset();
    EXPECT_EQ(idsOf(*back), idsOf(*timeline));
    EXPECT_TRUE(log.text().contains(QStringLiteral("callbacks")));
}

// The length in the archive is not relied upon: reading adds up the segments and replaces it,
// whatever was stored.
TEST(TimelineItem, TheStoredLengthReadsBackAsTheSegmentsSum)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 3, 2 });
    const float sum = timeline->dDuration();
    ASSERT_EQ(sum, 19.0f + 2.0f + 15.0f);

    // No number, negative, huge, stale, missing, right.
    const pf::Value stored[]
        = { pf::Value(kNaN), pf::Value(-5.0f), pf::Value(1e30f), pf::Value(999.0), pf::Value(), pf::Value(sum) };
    for (const pf::Value& value : stored) {
        SCOPED_TRACE(value.debugString().toStdString());
        auto forged = std::make_shared<ForgedTimeline>();
        forged->fields[KZTimelineItem::kNSCodingMode] = 0;
        // A nil value stands for an archive without this key, so the field is left out instead of
        // being written as nil.
        if (!value.isNil())
            forged->fields[KZTimelineItem::kNSCodingDuration] = value;
        forged->fields[KZTimelineItem::kNSCodingItems] = segmentsValue(timeline->aryItems());
        const auto back = restored(archived(forged));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->dDuration(), sum);
        EXPECT_EQ(back->dNowTime(), 0.0f);
        EXPECT_EQ(shapeOf(*back), shapeOf(*timeline));
    }
}

// Damage within the segments does not refuse the archive. It reads back with its segments in
// place, and the lookups and edits must cope with them.
TEST(TimelineItem, DamagedArchivesReadBackWithFiniteLengths)
{
    Draws draws;
    auto source = timelineOfCounts(draws, { 3, 1 });
    const auto items = source->aryItems();
    // A segment without photos, one with the other's ID, one whose style and transition name no
    // composition and whose lengths are no numbers.
    auto empty = KZSlideshowItem::slideshowItemOf(QStringLiteral("77"), styleInfo(), transitionInfo());
    ASSERT_TRUE(empty);
    // Gives a segment without photos a transition, a state that removing photos does not leave
    // behind, since emptied segments are dropped.
    empty->setBHasTransition(true);
    // The copy keeps the ID, so a lookup or a removal by that ID meets two segments.
    auto twin = items[0]->copy();
    auto strange = KZSlideshowItem::slideshowItemOf(
        QStringLiteral("78"), styleInfo(QStringLiteral("No Such Style")), transitionInfo(QStringLiteral("No Such")));
    ASSERT_TRUE(strange);
    strange->add({ KZRenderItem::renderItemOf(photo(20)), KZRenderItem::renderItemOf(photo(21)) });
    strange->setDSlideshowDisplay(kNaN);
    strange->setDSlideshowAnimate(0);
    strange->setDTransition(kNaN);
    strange->setBHasTransition(true);
    auto still = KZSlideshowItem::slideshowItemOf(QStringLiteral("79"), styleInfo(), transitionInfo());
    ASSERT_TRUE(still);
    still->add({ KZRenderItem::renderItemOf(photo(22)), KZRenderItem::renderItemOf(photo(23)),
        KZRenderItem::renderItemOf(photo(24)) });
    // Three photos with no display, no animation and no transition make a segment of 0 s, where
    // working out a position as a share of the length would divide by zero.
    still->setDSlideshowDisplay(0);
    still->setDSlideshowAnimate(0);
    still->setDTransition(0);
    still->setBHasTransition(true);

    struct Case {
        const char* name;
        KZTimelineItem::SlideshowItems segments;
    };
    const Case cases[] = {
        { "an empty segment", { items[0], empty, items[1] } },
        { "two segments with one ID", { items[0], twin, items[1] } },
        { "unknown compositions and lengths that are no numbers", { strange, items[0], items[1] } },
        { "a segment of no length", { items[0], still, items[1] } },
        { "only an empty segment", { empty } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto forged = std::make_shared<ForgedTimeline>();
        // A negative mode reads back as 0, which groups the photos of an add into one segment.
        forged->fields[KZTimelineItem::kNSCodingMode] = -3;
        forged->fields[KZTimelineItem::kNSCodingDuration] = kNaN;
        forged->fields[KZTimelineItem::kNSCodingItems] = segmentsValue(c.segments);
        const auto back = restored(archived(forged));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->iMode(), 0u);
        EXPECT_TRUE(std::isfinite(back->dDuration()));
        EXPECT_EQ(back->slideshowItemsCount(), int64_t(c.segments.size()));

        // The frame renderer's questions over the whole length and past it.
        for (float t = -1; t <= back->dDuration() + 1; t += 0.25f) {
            const auto item = back->slideshowItemAt(t);
            ASSERT_TRUE(item);
            // May lie outside the segment: at t = -1 the last segment answers, and its local time
            // is negative. The questions below must give finite answers for that too.
            const float local = t - back->slideshowOffsetOf(item);
            EXPECT_TRUE(std::isfinite(local)) << t;
            EXPECT_TRUE(std::isfinite(item->duration())) << t;
            // The position within the slideshow is asked only of segments with photos; the
            // transition is asked of empty ones as well.
            if (item->logicItemsCount() > 0) {
                EXPECT_TRUE(std::isfinite(item->slideshowMetaTimeAt(local))) << t;
            }
            EXPECT_TRUE(std::isfinite(item->transitionMetaTimeAt(local))) << t;
            // Only has to return for any time; which segment it names is checked in the lookup
            // test above.
            back->nextSlideshowItemAt(t);
        }

        // Editing works on it and restores the timeline's rules.
        back->setupSlideshow([] { return std::optional(styleInfo()); }, [] { return std::optional(transitionInfo()); });
        // Comes before the removal so that at least one segment is left in each case, which the
        // call of back() below relies on. The edits must also drop the empty segments and take the
        // transition from the last one.
        back->addOutTo(photos(30, 1));
        back->remove({ items[0]->strSSID() });
        for (const auto& item : back->aryItems())
            EXPECT_GT(item->logicItemsCount(), 0u);
        EXPECT_FALSE(back->aryItems().back()->bHasTransition());
        EXPECT_TRUE(std::isfinite(back->dDuration()));
    }

    // A value of the wrong kind for the segments refuses the archive.
    for (const pf::Value& wrong :
        { pf::Value(QStringLiteral("segments")), pf::Value(pf::ValueArray { pf::Value(QStringLiteral("segment")) }),
            pf::Value(pf::ValueArray { pf::Value(photo(1)) }) }) {
        auto forged = std::make_shared<ForgedTimeline>();
        // Mode and length are left out, but they are not the cause of the refusal: the archive of
        // the next test lacks them too and is read.
        forged->fields[KZTimelineItem::kNSCodingItems] = wrong;
        QString error;
        EXPECT_FALSE(pf::KeyedUnarchiver::unarchivedObject<KZTimelineItem>(archived(forged), &error))
            << wrong.debugString().toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// The limit applies to the timeline's total, both on reading and in update. The segments keep
// their own lengths.
TEST(TimelineItem, ATimelineLongerThanASlideshowPlaysItsFirstTenHours)
{
    // Segments each of a length an archive may hold, which together play longer than the engine's
    // longest movie: the timeline's length, which becomes the title's, stops there.
    Draws draws;
    auto source = timelineOfCounts(draws, { 3, 3 });
    // With three photos shown for the maximum each, a single segment already exceeds the limit,
    // before the two are added up.
    for (const auto& item : source->aryItems())
        item->setDSlideshowDisplay(KZSlideshowItem::kMaxLength);
    auto forged = std::make_shared<ForgedTimeline>();
    forged->fields[KZTimelineItem::kNSCodingItems] = segmentsValue(source->aryItems());
    MessageLog log;
    const auto back = restored(archived(forged));
    ASSERT_TRUE(back);
    EXPECT_GT(back->aryItems()[0]->duration(), KZSlideshowItem::kMaxLength);
    EXPECT_EQ(back->dDuration(), KZSlideshowItem::kMaxLength);
    // A time far past the end is clamped to the limited length and not to the sum of the segments.
    back->update(1e9f);
    EXPECT_EQ(back->dDuration(), KZSlideshowItem::kMaxLength);
    EXPECT_EQ(back->dNowTime(), KZSlideshowItem::kMaxLength);
}

// The same demand as for damaged archives, here for a timeline edited in memory: a display time of
// NaN must not spread through the sum into length or time. Which finite value results is left
// open.
TEST(TimelineItem, ASegmentOfNoNumberLengthLeavesTheTimelineAFiniteLength)
{
    Draws draws;
    auto timeline = timelineOfCounts(draws, { 1, 2 });
    timeline->aryItems()[0]->setDSlideshowDisplay(kNaN);
    MessageLog log;
    timeline->update(3);
    EXPECT_TRUE(std::isfinite(timeline->dDuration()));
    EXPECT_TRUE(std::isfinite(timeline->dNowTime()));
}

// The shipped library -----------------------------------------------------------------------

namespace {

// The compositions lie in the application's resources folder, so the test needs those files in
// place next to the program.
QString library(const QString& name)
{
    return QDir(pf::Application::resourcesPath()).filePath(name);
}

} // namespace

// Goes through the real path: the pools supply random compositions as callbacks, the segments
// survive an archive, and each drawn style is then run to see which photos it asks for.
TEST(TimelineItem, TheShippedLibraryDrawsSegmentsWhoseIndexCompositionsNameOnlyTheirPhotos)
{
    // Declared first and so destroyed last, after the timeline and the renderers that use the
    // pools set up here.
    KZQuartzPool::ScopedPoolsForTesting pools;
    KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
    const auto styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
    const auto transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
    ASSERT_TRUE(styles && transitions);
    // Stops here if no composition was found, since the draws below would have nothing to choose
    // from.
    ASSERT_FALSE(styles->quartzNames().isEmpty());
    uint32_t draw = 0;
    // Answers 1, 4, 7 and so on in place of chance, so each run draws the same compositions and a
    // failure can be repeated.
    KZQuartzPool::setRandomSource([&draw] { return draw++ * 3u + 1u; });

    auto timeline = KZTimelineItem::timelineOf(3);
    timeline->setupSlideshow(
        [styles] { return styles->randomInfoDic(); }, [transitions] { return transitions->randomInfoDic(); });
    timeline->addOutTo(photos(1, 7));
    // The source refers to the local variable draw, so it is taken out as soon as the draws are
    // done and before that variable goes away.
    KZQuartzPool::setRandomSource(nullptr);

    const auto items = timeline->aryItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(
        shapeOf(*timeline), (std::vector<QStringList> { hashes({ 1, 2, 3 }), hashes({ 4, 5, 6 }), hashes({ 7 }) }));
    for (const auto& item : items) {
        EXPECT_TRUE(styles->quartzNames().contains(item->oSlideshowInfo()->strName()));
        EXPECT_TRUE(transitions->quartzNames().contains(item->oTransitionInfo()->strName()));
        EXPECT_GT(item->duration(), 0.0f);
    }

    const auto back = restored(archived(timeline));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->aryItems().size(), items.size());
    // Exact equality, because the length is added up again from segments that must have come back
    // unchanged.
    EXPECT_EQ(back->dDuration(), timeline->dDuration());
    for (std::size_t i = 0; i < items.size(); ++i)
        EXPECT_EQ(back->aryItems()[i]->duration(), items[i]->duration()) << i;

    for (const auto& item : items) {
        const QString name = item->oSlideshowInfo()->strName();
        SCOPED_TRACE(name.toStdString());
        const auto quartz = styles->quartzOf(name);
        ASSERT_TRUE(quartz);
        auto indexes = KZIndexesRender::initWithSize(KZRender::previewSize(), name, quartz->oIndexes());
        ASSERT_TRUE(indexes);
        const uint64_t count = item->logicItemsCount();
        bool namedAny = false;
        // Runs over the photos' part of the segment without its transition, in steps of a quarter
        // second.
        for (float t = 0; t <= item->slideshowDuration(); t += 0.25f) {
            const float meta = item->slideshowMetaTimeAt(t);
            // Runs the composition at this time, which sets the output that the next statement
            // reads. The order of the two must stay.
            const std::set<uint64_t> named = indexes->indexSetAt(meta, count);
            bool dropped = false;
            // Reads the raw output again, this time asking whether indexes were dropped for not
            // fitting the count. The set alone would not show an index that had been left out of
            // it.
            KZIndexesRender::indexSetOf(indexes->valueForOutputKey(kRenderKeyIndexes), count, &dropped);
            EXPECT_FALSE(dropped) << "at " << t << " (meta " << meta << ")";
            for (const uint64_t index : named)
                EXPECT_LT(index, count);
            namedAny = namedAny || !named.empty();
        }
        // Without this a composition that names no photo at any time would pass, because the
        // checks on empty sets have nothing to test.
        EXPECT_TRUE(namedAny);
    }
}
