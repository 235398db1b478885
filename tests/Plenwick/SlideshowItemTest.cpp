// A slideshow segment: made from a style and a transition, its photo list edited by hash ID, the
// dirty flags it leaves for the renderers, equality against a copy, and archives.
#include "ResourceFixtures.h"
#include "SlideshowItemFixtures.h"

#include "ArchiveLayout.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZTransitionInfo.h"

#include "support/ArchiveSupport.h"
#include "support/PictureFixtures.h"

#include "Core/KeyedArchive.h"

#include <cmath>
#include <limits>

using namespace slideshowfixtures;

namespace {

// Stands in a forged archive for a length that cannot be timed. NaN compares false with every
// number, so a bare "below 0" or "above the limit" check lets it through; the reader has to turn
// it away separately.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Three overloads, so a segment, a list of render items and a list of resources can be held
// against the same kind of QStringList. This one asks the segment itself, so each editing test
// that uses it also depends on resourceHashIDs keeping showing order.
QStringList hashesOf(const KZSlideshowItem& segment)
{
    return segment.resourceHashIDs();
}

// Goes through each photo's resource to its hash ID. Order and duplicates are kept, which the
// tests on repeated photos need; a null item or an item without a resource must not be passed in.
QStringList hashesOf(const KZSlideshowItem::RenderItems& items)
{
    QStringList hashes;
    for (const auto& item : items)
        hashes << item->oResource()->strHashID();
    return hashes;
}

QStringList hashesOf(const KZSlideshowItem::ResourceItems& items)
{
    QStringList hashes;
    for (const auto& item : items)
        hashes << item->strHashID();
    return hashes;
}

// The photos' dirty flags in showing order, as "0" and "1".
QString dirtyOf(const KZSlideshowItem& segment)
{
    // One character per photo, so photos 1, 2, 3 with the first and last marked give "101". An
    // empty segment leaves the string null, which Qt compares equal to the "" that the tables
    // expect.
    QString flags;
    for (const auto& item : segment.mtAryItems())
        flags += item->bIsDirty() ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

// A segment of photos with one-digit hash IDs such as "1", "2", "1": the same resource may stand
// twice.
std::shared_ptr<KZSlideshowItem> segmentOfHashes(const QStringList& hashes)
{
    // segmentOf clears the flags after adding the photos, so a test starts from all zeros and any
    // "1" it sees later comes from its own edit. The segment also starts with display 4, animate
    // 3, transition 2 and its transition flag set.
    return segmentOf(photos(hashes));
}

using ForgedSegment = testsupport::Forged<KZSlideshowItem>;

} // namespace

TEST(SlideshowItemMaking, NeedsAnIDAStyleAndATransition)
{
    // A typed empty optional, so a row can say that no dictionary is given at all, which is a
    // different input from the empty dictionary in the last row.
    const std::optional<pf::ValueDictionary> none;
    struct Case {
        const char* what;
        QString ssid;
        std::optional<pf::ValueDictionary> style, transition;
    };
    // Each row spoils one argument and keeps the other two usable, so a refusal can only come from
    // the spoiled one. The two swapped rows pass well-formed dictionaries whose type value belongs
    // to the other kind.
    const Case cases[] = {
        { "empty ID", QString(), styleInfo(), transitionInfo() },
        { "no style", "1", none, transitionInfo() },
        { "no transition", "1", styleInfo(), none },
        { "a transition for the style", "1", transitionInfo(), transitionInfo() },
        { "a style for the transition", "1", styleInfo(), styleInfo() },
        { "an empty dictionary", "1", pf::ValueDictionary(), transitionInfo() },
    };
    for (const Case& c : cases)
        EXPECT_FALSE(KZSlideshowItem::slideshowItemOf(c.ssid, c.style, c.transition)) << c.what;

    // The arguments are picked to differ from what a default would give: border on and background
    // off are the reverse of a new decoration record, and 1.75 is not the fixture's usual
    // transition length of 2. A value that was never taken over would show.
    const auto segment = KZSlideshowItem::slideshowItemOf(
        QStringLiteral("987654321"), styleInfo("Grid", {}, true, false), transitionInfo("Fade", 1.75));
    ASSERT_TRUE(segment);
    EXPECT_EQ(segment->strSSID(), QStringLiteral("987654321"));
    EXPECT_EQ(segment->logicItemsCount(), 0u);
    EXPECT_FALSE(segment->isSpecial());
    ASSERT_TRUE(segment->oSlideshowInfo() && segment->oTransitionInfo());
    EXPECT_EQ(segment->oSlideshowInfo()->strName(), QStringLiteral("Grid.qtz"));
    EXPECT_EQ(segment->oTransitionInfo()->strName(), QStringLiteral("Fade.qtz"));
    EXPECT_EQ(segment->dSlideshowDisplay(), 4.0f);
    EXPECT_EQ(segment->dSlideshowAnimate(), 3.0f) << "the style's \"Duration_T\"";
    EXPECT_EQ(segment->dTransition(), 1.75f) << "the transition's \"BestDuration\"";
    // segmentOf switches this on for the other tests; only here is the state straight after making
    // visible.
    EXPECT_FALSE(segment->bHasTransition()) << "until the timeline adjusts it";
    ASSERT_TRUE(segment->oRenderEdit() && segment->oBackEdit());
    EXPECT_TRUE(segment->oRenderEdit()->bImageBorder());
    EXPECT_FALSE(segment->oRenderEdit()->bImageBackground());
    EXPECT_TRUE(segment->oRenderEdit()->bIsDirty()) << "both flags left the new record's defaults";
    EXPECT_FALSE(segment->isBackgroundDirty());
    // Compared with a fresh record, because the style's preferences go to the decoration record
    // alone and must leave the background record as it was made.
    EXPECT_TRUE(segment->oBackEdit()->isEqual(KZBackEditSlideshow::backEdit().get()));
}

TEST(SlideshowItemStyle, AStyleResetsTheLengthsAndAssignsTheDecorationsDirtyFlag)
{
    // The expected flag is (border differs from preferBorder) or (back differs from preferBack),
    // whatever dirtyBefore was. The first row goes in dirty and comes out clean because nothing
    // differs; the third goes in clean and comes out dirty because the border changes from off to
    // on.
    struct Case {
        bool border, back, dirtyBefore; // the decoration record before
        bool preferBorder, preferBack; // the style's preferences
        bool dirtyAfter;
    };
    const Case cases[] = {
        { false, true, true, false, true, false }, // nothing changes: the flag is cleared
        { false, true, false, false, true, false },
        { false, true, false, true, true, true },
        { false, true, false, false, false, true },
        { true, false, true, true, false, false },
        { true, true, false, false, false, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.border << c.back << c.dirtyBefore << c.preferBorder << c.preferBack);
        const auto segment = segmentOfHashes({ "1", "2" });
        // The record is held across the update and read through the same pointer afterwards, so
        // the test also requires that a style changes the record in place. Replacing it would
        // leave this pointer with the old values.
        const auto edit = segment->oRenderEdit();
        edit->setBImageBorder(c.border);
        edit->setBImageBackground(c.back);
        edit->setBIsDirty(c.dirtyBefore);
        edit->setClBorderColor(Qt::red);
        edit->setDBackgroundRatio(0.5f);
        segment->oBackEdit()->setBBackground(true);
        // 7, 9 and 5 match nothing in the style or the transition. After the update, 4 and 2.5 can
        // therefore only have come from the style, and a remaining 5 shows the transition length
        // was not touched.
        segment->setDSlideshowDisplay(7);
        segment->setDSlideshowAnimate(9);
        segment->setDTransition(5);

        StylePace pace;
        // Moves the animate time away from the default pace of 3, so the expected 2.5 proves that
        // the new style's value is read, not the one the segment was made with.
        pace.t = 2.5;
        segment->updateSlideshow(styleInfo("Other", pace, c.preferBorder, c.preferBack));
        EXPECT_EQ(segment->oSlideshowInfo()->strName(), QStringLiteral("Other.qtz"));
        EXPECT_EQ(edit->bIsDirty(), c.dirtyAfter);
        EXPECT_EQ(edit->bImageBorder(), c.preferBorder);
        EXPECT_EQ(edit->bImageBackground(), c.preferBack);
        EXPECT_EQ(segment->dSlideshowDisplay(), 4.0f);
        EXPECT_EQ(segment->dSlideshowAnimate(), 2.5f);
        EXPECT_EQ(segment->dTransition(), 5.0f) << "a style leaves the transition alone";
        EXPECT_EQ(edit->clBorderColor(), QColor(Qt::red)) << "colours and ratios stay";
        EXPECT_EQ(edit->dBackgroundRatio(), 0.5f);
        EXPECT_TRUE(segment->oBackEdit()->bBackground()) << "the background record stays";
    }

    // A dictionary that is no style, or none, changes nothing.
    const auto segment = segmentOfHashes({ "1" });
    segment->setDSlideshowDisplay(7);
    // Kept as a pointer, so the check below is on identity: a refused dictionary must leave the
    // very same style record in place, not an equal new one.
    const auto style = segment->oSlideshowInfo();
    // Set because a style that is accepted with unchanged preferences would clear this flag. Its
    // staying set shows that a refused dictionary returns before the decoration record is reached.
    segment->oRenderEdit()->setBIsDirty(true);
    for (const std::optional<pf::ValueDictionary>& info :
        { std::optional<pf::ValueDictionary>(), std::optional(transitionInfo()) }) {
        segment->updateSlideshow(info);
        EXPECT_EQ(segment->oSlideshowInfo(), style);
        EXPECT_EQ(segment->dSlideshowDisplay(), 7.0f);
        EXPECT_TRUE(segment->oRenderEdit()->bIsDirty());
    }
    // Without reset only the record changes.
    segment->p_updateSlideshow(styleInfo("Quiet", {}, true, true), false);
    // The name changes while display stays 7 and the border stays off, although this style prefers
    // a border. The second argument thus decides whether lengths and decorations follow the style,
    // apart from the change of the style record.
    EXPECT_EQ(segment->oSlideshowInfo()->strName(), QStringLiteral("Quiet.qtz"));
    EXPECT_EQ(segment->dSlideshowDisplay(), 7.0f);
    EXPECT_FALSE(segment->oRenderEdit()->bImageBorder());
}

TEST(SlideshowItemStyle, ASwitchedTransitionKeepsItsLength)
{
    const auto segment = segmentOfHashes({ "1", "2" });
    EXPECT_EQ(segment->dTransition(), 2.0f);
    // 3.5 is neither the first transition's 2 nor the new one's 0.75, so it survives only if the
    // public update leaves the length alone. This is the opposite of updateSlideshow, which does
    // reset its lengths.
    segment->setDTransition(3.5f);
    segment->updateTransition(transitionInfo("Wipe", 0.75));
    EXPECT_EQ(segment->oTransitionInfo()->strName(), QStringLiteral("Wipe.qtz"));
    EXPECT_EQ(segment->dTransition(), 3.5f);

    for (const std::optional<pf::ValueDictionary>& info :
        { std::optional<pf::ValueDictionary>(), std::optional(styleInfo()) }) {
        // Neither a missing dictionary nor a style dictionary may replace the record, so the name
        // from the last accepted update, "Wipe.qtz", has to stand after both rounds.
        segment->updateTransition(info);
        EXPECT_EQ(segment->oTransitionInfo()->strName(), QStringLiteral("Wipe.qtz"));
    }
    // With reset the transition's own length comes with it.
    segment->p_updateTransition(transitionInfo("Iris", 1.25), true);
    EXPECT_EQ(segment->dTransition(), 1.25f);
}

// Photo 0 is marked when the segment enters or leaves the one-photo state, in which the renderer
// draws it plainly.
TEST(SlideshowItemEditing, ThePhotoAloneIsMarkedOnEnteringOrLeavingTheOnePhotoState)
{
    enum Op { Add, InsertFront, Remove };
    struct Case {
        const char* what;
        QStringList before;
        Op op;
        QStringList hashes; // photos to add or hash IDs to remove
        QStringList after;
        QString dirty;
    };
    // The mark falls on photo 0 if the count is one before or after the edit and a photo is left.
    // An edit that changes nothing still marks a lone photo, as in the rows that add none or
    // remove an unknown ID. With two or more photos on both sides nothing is marked, new photos
    // included.
    const Case cases[] = {
        { "two added to one photo", { "1" }, Add, { "2", "3" }, { "1", "2", "3" }, "100" },
        { "one added to none", {}, Add, { "1" }, { "1" }, "1" },
        { "none added to one photo", { "1" }, Add, {}, { "1" }, "1" },
        { "none added to two", { "1", "2" }, Add, {}, { "1", "2" }, "00" },
        { "one added to two", { "1", "2" }, Add, { "3" }, { "1", "2", "3" }, "000" },
        { "one put before one photo", { "1" }, InsertFront, { "2" }, { "2", "1" }, "01" },
        { "one put before two", { "1", "2" }, InsertFront, { "3" }, { "3", "1", "2" }, "000" },
        { "removed down to one", { "1", "2", "3" }, Remove, { "1", "3" }, { "2" }, "1" },
        { "removed down to two", { "1", "2", "3" }, Remove, { "2" }, { "1", "3" }, "00" },
        { "removed down to none", { "1", "2" }, Remove, { "1", "2" }, {}, "" },
        { "the one photo removed", { "1" }, Remove, { "1" }, {}, "" },
        { "nothing removed from one photo", { "1" }, Remove, { "9" }, { "1" }, "1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto segment = segmentOfHashes(c.before);
        switch (c.op) {
        case Add:
            segment->add(photos(c.hashes));
            break;
        case InsertFront:
            segment->insert(photos(c.hashes), c.before.front());
            // The target is the first photo present, so the new one lands in front of it. Going
            // from "1" to "2", "1" gives "01": the mark belongs to the photo that had been alone,
            // and moves with it to index 1. Rows using this operation need a non-empty list
            // before, since front() on an empty one is undefined.
            break;
        case Remove:
            segment->remove(c.hashes);
            break;
        }
        EXPECT_EQ(hashesOf(*segment), c.after);
        EXPECT_EQ(dirtyOf(*segment), c.dirty);
        // The one-photo state follows from the count alone, so it is checked in each row,
        // including those that end with no photos and are not special.
        EXPECT_EQ(segment->isSpecial(), c.after.size() == 1);
        EXPECT_FALSE(segment->oRenderEdit()->bIsDirty()) << "the decoration record is not touched";
    }
}

TEST(SlideshowItemEditing, InsertsBeforeTheFirstPhotoOfTheTarget)
{
    struct Case {
        QString target;
        QStringList after;
    };
    // Photo 1 stands at indexes 0 and 2, so its row shows that the first occurrence is the target:
    // the result begins 8, 9, 1. The empty target means the end of the list.
    const Case cases[] = {
        { QString(), { "1", "2", "1", "3", "8", "9" } },
        { "1", { "8", "9", "1", "2", "1", "3" } },
        { "2", { "1", "8", "9", "2", "1", "3" } },
        { "3", { "1", "2", "1", "8", "9", "3" } },
    };
    for (const Case& c : cases) {
        const auto segment = segmentOfHashes({ "1", "2", "1", "3" });
        segment->insert(photos({ "8", "9" }), c.target);
        EXPECT_EQ(hashesOf(*segment), c.after) << c.target.toStdString();
        // p_realIndexOf has to find the inserted photo where the expected list puts it, for
        // example index 3 when inserting before photo 3. This ties the index lookup to the list as
        // it stands after the edit.
        EXPECT_EQ(segment->p_realIndexOf("8"), std::size_t(c.after.indexOf("8")));
    }
}

TEST(SlideshowItemEditing, MovesKeepTheMovedPhotosInTheirOrder)
{
    struct Case {
        QStringList before;
        QStringList moved;
        QString target;
        QStringList after;
    };
    // Moved photos are taken out in their present order and put back together before the target.
    // In the first row 1 and 3 leave 2, 4 behind, and going in before 4 gives 2, 1, 3, 4. In the
    // last row the target is itself moved: 1, 4 remain, and 2, 3 return between them.
    const Case cases[] = {
        { { "1", "2", "3", "4" }, { "1", "3" }, "4", { "2", "1", "3", "4" } },
        { { "1", "2", "3", "4" }, { "1", "3" }, QString(), { "2", "4", "1", "3" } },
        { { "1", "2", "3", "4" }, { "3", "1" }, QString(), { "2", "4", "1", "3" } }, // by position, not list order
        { { "1", "2", "3", "4" }, { "4" }, "1", { "4", "1", "2", "3" } },
        { { "1", "2", "3", "4" }, { "2", "7" }, QString(), { "1", "3", "4", "2" } }, // unknown IDs ignored
        { { "1", "2", "3", "4" }, {}, "1", { "1", "2", "3", "4" } },
        { { "1", "2", "1", "3" }, { "1" }, "3", { "2", "1", "1", "3" } }, // every occurrence
        { { "1", "2", "3", "4" }, { "2", "3" }, "3", { "1", "2", "3", "4" } }, // onto itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.moved.join(",").toStdString() << " to " << c.target.toStdString());
        const auto segment = segmentOfHashes(c.before);
        segment->move(c.moved, c.target);
        EXPECT_EQ(hashesOf(*segment), c.after);
        EXPECT_EQ(dirtyOf(*segment), QString(c.after.size(), QLatin1Char('0'))) << "moving marks nothing";
    }
}

TEST(SlideshowItemEditing, RemovesEveryOccurrenceOfAHashID)
{
    const auto segment = segmentOfHashes({ "1", "2", "1", "3", "1" });
    // One ID takes out the photos at indexes 0, 2 and 4, so indexes shift while removing and
    // neighbours must not be skipped. The unknown 7 is ignored without spoiling the rest of the
    // call.
    segment->remove({ "1", "7" });
    EXPECT_EQ(hashesOf(*segment), QStringList({ "2", "3" }));
    // An empty list means remove nothing; it does not stand for the whole segment.
    segment->remove({});
    EXPECT_EQ(hashesOf(*segment), QStringList({ "2", "3" }));
}

// Caller errors are logged and change nothing.
TEST(SlideshowItemEditing, CallerErrorsChangeNothing)
{
    const QStringList before { "1", "2", "3" };
    struct Case {
        const char* what;
        std::function<void(KZSlideshowItem&)> call;
        const char* logged;
    };
    // The segment has three photos, so index 3 is the first one out of range. Lookups that fail
    // still return something defined: kNotFound, a null pointer or a length of 0.
    const Case cases[] = {
        { "insert before an unknown photo", [](KZSlideshowItem& s) { s.insert(photos({ "8" }), "9"); },
            "wrong hashID" },
        { "move before an unknown photo", [](KZSlideshowItem& s) { s.move({ "1" }, "9"); }, "wrong hashID" },
        { "insert a photo that is none",
            [](KZSlideshowItem& s) {
                // The first photo is good and the second is null. The list must be checked as a
                // whole before any of it goes in, or photo 8 would stay behind in the segment
                // after the call was refused.
                s.insert({ photo("8"), nullptr });
            },
            "wrong para" },
        { "add a photo that is none", [](KZSlideshowItem& s) { s.add({ nullptr }); }, "wrong para" },
        { "look up an empty hash ID",
            [](KZSlideshowItem& s) { EXPECT_EQ(s.p_realIndexOf(QString()), KZSlideshowItem::kNotFound); },
            "wrong para" },
        { "a photo past the end", [](KZSlideshowItem& s) { EXPECT_FALSE(s.logicRenderItemAt(3)); }, "wrong index" },
        { "a resource past the end", [](KZSlideshowItem& s) { EXPECT_FALSE(s.logicResourceItemAt(7)); },
            "wrong index" },
        { "a length past the end", [](KZSlideshowItem& s) { EXPECT_EQ(s.p_liquid_D_at(3), 0.0f); }, "wrong index" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto segment = segmentOfHashes(before);
        // Declared after the segment is built, so a message from the set-up cannot satisfy the
        // check on what the call itself logs.
        testsupport::MessageLog log;
        c.call(*segment);
        EXPECT_TRUE(log.text().contains(QLatin1String(c.logged))) << log.text().toStdString();
        EXPECT_EQ(hashesOf(*segment), before);
        // Even the marks must be unchanged: a call that is refused may not reach the step that
        // marks photo 0.
        EXPECT_EQ(dirtyOf(*segment), QStringLiteral("000"));
    }
}

TEST(SlideshowItemQueries, ListsInShowingOrder)
{
    // One video among photos, and hash ID 1 at both ends, so the lists below have to keep
    // duplicates and must not group by kind. The "TI" and "TV" prefixes in the resource IDs tell
    // the two kinds apart.
    const auto segment = segmentOf({ photo("1"), clip("5", 2), photo("2"), photo("1") });
    EXPECT_EQ(segment->logicItemsCount(), 4u);
    EXPECT_EQ(hashesOf(*segment), QStringList({ "1", "5", "2", "1" }));
    EXPECT_EQ(segment->resourceResourceIDs(), QStringList({ "TI1", "TV5", "TI2", "TI1" }));
    EXPECT_EQ(hashesOf(segment->resourceItems()), QStringList({ "1", "5", "2", "1" }));
    EXPECT_EQ(segment->renderItems(), segment->mtAryItems());

    struct Case {
        QStringList hashes;
        QStringList of, anti;
    };
    // The segment's order wins over the order of the question: asking for 2, 5, 9 answers 5, 2.
    // The two halves divide the list without loss, so an ID matches all its occurrences or none,
    // and an empty question leaves everything in the second half.
    const Case cases[] = {
        { { "1" }, { "1", "1" }, { "5", "2" } },
        { { "2", "5", "9" }, { "5", "2" }, { "1", "1" } },
        { {}, {}, { "1", "5", "2", "1" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hashes.join(",").toStdString());
        EXPECT_EQ(hashesOf(segment->renderItemsOf(c.hashes)), c.of);
        EXPECT_EQ(hashesOf(segment->resourceItemsOf(c.hashes)), c.of);
        EXPECT_EQ(hashesOf(segment->antiRenderItemsOf(c.hashes)), c.anti);
        EXPECT_EQ(hashesOf(segment->antiResourceItemsOf(c.hashes)), c.anti);
    }

    EXPECT_EQ(segment->p_realIndexOf("1"), 0u) << "the first occurrence";
    EXPECT_EQ(segment->p_realIndexOf("2"), 2u);
    EXPECT_EQ(segment->p_realIndexOf("9"), KZSlideshowItem::kNotFound);
    // Pointers are compared here, so these accessors must hand out the segment's own objects, not
    // equal copies.
    EXPECT_EQ(segment->logicRenderItemAt(1), segment->mtAryItems()[1]);
    EXPECT_EQ(segment->logicResourceItemAt(2), segment->mtAryItems()[2]->oResource());
    EXPECT_EQ(segment->logicResourceVideoIndexSet(), KZSlideshowItem::IndexSet({ 1 }));
}

// Thumbnails and load flags on photos imported from generated pictures.
class SlideshowItemResources : public resourcefixtures::ResourceTest { };

TEST_F(SlideshowItemResources, LoadedResourcesAndThePhotoInfos)
{
    KZSlideshowItem::RenderItems items;
    for (const char* name : { "a", "b", "c" }) {
        const auto resource
            = importItem(userPicture(QLatin1String(name) + ".png", resourcefixtures::quarterPicture(160, 120)));
        ASSERT_TRUE(resource) << name;
        items.push_back(KZRenderItem::renderItemOf(resource));
    }
    // QImage leaves the pixels of a newly sized image uninitialised, so it is filled before use;
    // otherwise the comparison of thumbnails would rest on chance contents.
    QImage videoThumb(16, 12, QImage::Format_RGB32);
    videoThumb.fill(Qt::green);
    items.push_back(clip("42", 2, videoThumb));
    const auto segment = segmentOf(items);

    EXPECT_TRUE(segment->loadedResourceHashIDs().empty());
    // One resource gets only the preview flag and another only the source flag, so either is
    // enough to count as loaded. The answer keeps showing order, and clearing both flags empties
    // it again, so it is worked out from the present flags.
    items[0]->oResource()->setBLoadPreview(true);
    items[2]->oResource()->setBLoadSource(true);
    const auto loaded = segment->loadedResourceHashIDs();
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded[0], items[0]->oResource());
    EXPECT_EQ(loaded[1], items[2]->oResource());
    items[0]->oResource()->setBLoadPreview(false);
    items[2]->oResource()->setBLoadSource(false);
    EXPECT_TRUE(segment->loadedResourceHashIDs().empty());

    const auto infos = segment->slideshowInfos();
    ASSERT_EQ(infos.size(), 4u);
    for (std::size_t i = 0; i < infos.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& resource = items[i]->oResource();
        // Exactly three entries per photo: a new key in slideshowInfos has to be added here as
        // well.
        ASSERT_EQ(infos[i].size(), 3u);
        EXPECT_EQ(infos[i].at("HashID").toString(), resource->strHashID());
        EXPECT_EQ(infos[i].at("IsVideo").toBool(), i == 3);
        const QImage thumb = infos[i].at("Thumb").toImage();
        // Checked first because two null images compare equal in Qt, so the comparison below would
        // pass even if no thumbnail had been delivered.
        ASSERT_FALSE(thumb.isNull());
        // Photos and videos keep their thumbnails under different accessors; index 3 is the clip,
        // whose picture must come from the video one.
        EXPECT_EQ(thumb, i == 3 ? resource->videoThumbnail() : resource->imageThumbnail());
    }
}

TEST(SlideshowItemDirty, FlagsForTheRenderers)
{
    const auto segment = segmentOfHashes({ "1", "2", "3" });
    struct Case {
        const char* what;
        bool recordDirty;
        KZSlideshowItem::IndexSet dirtyPhotos, asked;
        bool answer;
    };
    // A dirty decoration record answers yes for whatever is asked. With a clean record only the
    // photos named count, so photo 1 is noticed when 0 and 1 are asked but not when 0 and 2 are.
    // An empty question looks at the record alone and ignores a dirty photo 0.
    const Case cases[] = {
        { "an empty set: the record's flag", true, {}, {}, true },
        { "an empty set, the record clean", false, { 0 }, {}, false },
        { "the record dirty", true, {}, { 1 }, true },
        { "a dirty photo asked", false, { 1 }, { 0, 1 }, true },
        { "a dirty photo not asked", false, { 1 }, { 0, 2 }, false },
        { "indexes past the end skipped", false, { 2 }, { 3, 9 }, false },
    };
    for (const Case& c : cases) {
        // One segment serves all the rows, so the last row's marks go first. The order matters:
        // makeRenderItemsClean also clears the decoration record, so setting c.recordDirty before
        // it would lose the value.
        segment->makeRenderItemsClean();
        segment->oRenderEdit()->setBIsDirty(c.recordDirty);
        segment->makeRenderItemsDirty(c.dirtyPhotos);
        EXPECT_EQ(segment->areRenderItemsDirty(c.asked), c.answer) << c.what;
    }

    segment->makeRenderItemsClean();
    // Index 5 is past the end of three photos and is skipped, while 0 and 2 still take their
    // marks, giving "101".
    segment->makeRenderItemsDirty({ 0, 2, 5 });
    EXPECT_EQ(dirtyOf(*segment), QStringLiteral("101"));
    EXPECT_FALSE(segment->oRenderEdit()->bIsDirty()) << "marking photos leaves the record";
    segment->oRenderEdit()->setBIsDirty(true);
    segment->makeRenderItemsClean();
    EXPECT_EQ(dirtyOf(*segment), QStringLiteral("000"));
    EXPECT_FALSE(segment->oRenderEdit()->bIsDirty());

    segment->oBackEdit()->setBIsDirty(true);
    EXPECT_TRUE(segment->isBackgroundDirty());
    segment->makeBackgroundClean();
    EXPECT_FALSE(segment->isBackgroundDirty());
    EXPECT_FALSE(segment->oBackEdit()->bIsDirty());
}

TEST(SlideshowItemValue, ACopyEqualsItsSegmentUntilALengthOrRecordChanges)
{
    const auto segment = segmentOfHashes({ "1", "2", "3" });
    // Set before copying, so that the clean flag expected on the copy shows the flag is not
    // carried over, and the equality below shows it is not compared.
    segment->oRenderEdit()->setBIsDirty(true);
    const auto copy = segment->copy();
    EXPECT_TRUE(copy->isEqual(segment));
    EXPECT_TRUE(segment->isEqual(copy));
    EXPECT_TRUE(segment->isEqual(segment));
    EXPECT_FALSE(segment->isEqual(segment->oRenderEdit()));
    EXPECT_FALSE(segment->isEqual(nullptr));

    EXPECT_EQ(copy->strSSID(), segment->strSSID());
    // The copy has its own list of the same photo objects. Adding or removing in one leaves the
    // other alone, but a dirty flag or crop set on a photo is seen through both.
    EXPECT_EQ(copy->mtAryItems(), segment->mtAryItems()) << "the photos are shared";
    EXPECT_EQ(copy->oSlideshowInfo(), segment->oSlideshowInfo()) << "so are the infos";
    EXPECT_EQ(copy->oTransitionInfo(), segment->oTransitionInfo());
    EXPECT_NE(copy->oRenderEdit(), segment->oRenderEdit()) << "the records are copied";
    EXPECT_NE(copy->oBackEdit(), segment->oBackEdit());
    EXPECT_FALSE(copy->oRenderEdit()->bIsDirty());

    // Photos do not count: a reordered or emptied copy is still equal.
    copy->move({ "1" }, QString());
    copy->remove({ "2" });
    EXPECT_TRUE(copy->isEqual(segment));
    EXPECT_EQ(hashesOf(*segment), QStringList({ "1", "2", "3" })) << "the segment's own list stays";

    struct Case {
        const char* what;
        std::function<void(KZSlideshowItem&)> change;
    };
    // Each row changes one compared value by a little. The display row moves 4 to the next float
    // above it, about 0.0000005 more, so the lengths are compared exactly and a tolerance in
    // isEqual would fail here.
    const Case cases[] = {
        { "the ID", [](KZSlideshowItem& s) { s.setStrSSID("1234568"); } },
        { "the style", [](KZSlideshowItem& s) { s.p_updateSlideshow(styleInfo("Other"), false); } },
        { "the transition", [](KZSlideshowItem& s) { s.updateTransition(transitionInfo("Other")); } },
        { "the decoration", [](KZSlideshowItem& s) { s.oRenderEdit()->setClBorderColor(Qt::red); } },
        { "the background", [](KZSlideshowItem& s) { s.oBackEdit()->setBBackground(true); } },
        { "the display, by one step",
            [](KZSlideshowItem& s) { s.setDSlideshowDisplay(std::nextafter(s.dSlideshowDisplay(), 5.0f)); } },
        { "the animate time", [](KZSlideshowItem& s) { s.setDSlideshowAnimate(3.5f); } },
        { "the transition length", [](KZSlideshowItem& s) { s.setDTransition(2.5f); } },
        { "the transition flag", [](KZSlideshowItem& s) { s.setBHasTransition(false); } },
    };
    for (const Case& c : cases) {
        // A fresh copy for each row keeps an earlier change from hiding one that isEqual misses.
        // The comparison is then made from both sides, as each side runs its own check.
        const auto changed = segment->copy();
        c.change(*changed);
        EXPECT_FALSE(changed->isEqual(segment)) << c.what;
        EXPECT_FALSE(segment->isEqual(changed)) << c.what;
    }
    // A record changed in a way its equality overlooks, or a copy of the same style dictionary.
    const auto same = segment->copy();
    same->oRenderEdit()->setBIsDirty(true);
    // Builds a new style record from an equal dictionary, so styles have to compare by content,
    // not by pointer. Reset is off because a reset with unchanged decorations would clear the
    // dirty flag set just above.
    same->p_updateSlideshow(styleInfo(), false);
    EXPECT_TRUE(same->isEqual(segment));
}

TEST(SlideshowItemArchive, RoundTripKeepsThePhotosInOrderAndTheTenKeys)
{
    const auto segment = segmentOf({ photo("3"), clip("5", 2.5f), photo("1"), photo("3") });
    segment->setStrSSID("4242424242");
    // 3.25, 1.5 and 0.75 are exact in binary, so they can be compared without tolerance, and they
    // differ from the 4, 3 and 2 that a reader falling back to the reset lengths would produce.
    segment->setDSlideshowDisplay(3.25f);
    segment->setDSlideshowAnimate(1.5f);
    segment->setDTransition(0.75f);
    segment->setBHasTransition(true);
    segment->oRenderEdit()->setClBackgroundColor(Qt::blue);
    segment->oBackEdit()->setBBackground(true);
    segment->mtAryItems()[2]->oCrop()->setDRatioW(0.5f);
    // Marked so that the clean flags expected after reading mean something. The photo still equals
    // the one read back, so its equality overlooks the flag too.
    segment->mtAryItems()[2]->setBIsDirty(true);

    QString error;
    const auto back = pf::KeyedUnarchiver::unarchivedObject<KZSlideshowItem>(archived(segment), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_TRUE(back->isEqual(segment));
    EXPECT_EQ(hashesOf(*back), QStringList({ "3", "5", "1", "3" }));
    // Needed besides the segment's own isEqual, which does not look at photos: a lost crop ratio
    // on photo 2 would pass there and is caught here.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(back->mtAryItems()[i]->isEqual(segment->mtAryItems()[i])) << i;
    EXPECT_EQ(dirtyOf(*back), QStringLiteral("0000")) << "nothing is marked on reading";
    EXPECT_EQ(back->oSlideshowInfo()->dDuration_T_B(), 4.0f);
    EXPECT_EQ(back->oTransitionInfo()->dBestDuration(), 2.0f);
    EXPECT_EQ(back->dSlideshowDisplay(), 3.25f);
    EXPECT_EQ(back->dSlideshowAnimate(), 1.5f);
    EXPECT_EQ(back->dTransition(), 0.75f);
    EXPECT_TRUE(back->bHasTransition());
    EXPECT_EQ(back->slideshowDuration(), segment->slideshowDuration());
    EXPECT_EQ(back->duration(), segment->duration());

    const QStringList keys = { "kNSCodingSSID", "kNSCodingItems", "kNSCodingSlideshowInfo", "kNSCodingTransitionInfo",
        "kNSCodingRenderEdit", "kNSCodingBackEdit", "kNSCodingSlideshowDisplay", "kNSCodingSlideshowAnimate",
        "kNSCodingTransition", "kNSCodingHasTransition" };
    const QByteArray xml = archived(segment, pf::KeyedArchiver::Format::Xml);
    // Starting at -1 makes the first key pass wherever it is found, while a missing key, for which
    // indexOf also returns -1, fails at once.
    qsizetype last = -1;
    for (const QString& key : keys) {
        const QByteArray tag = "<key>" + key.toUtf8() + "</key>";
        // Exactly one hit in the whole text also means that no photo, resource or record in the
        // archive uses one of the segment's key names.
        EXPECT_EQ(xml.count(tag), 1) << key.toStdString();
        const qsizetype at = xml.indexOf(tag);
        EXPECT_GT(at, last) << key.toStdString() << " is written in order";
        last = at;
    }
    const auto layout = archivelayout::layoutOf(archived(segment), QStringLiteral("KZSlideshowItem"));
    EXPECT_EQ(layout.classChain, QStringList({ "KZSlideshowItem", "NSObject" }));
    // The layout's key list is compared in sorted form, so it proves which keys the entry has and
    // that there are no others; the order of writing is proved by the XML loop above.
    QStringList sorted = keys;
    sorted.sort();
    const auto entries = layout.entriesWith("kNSCodingSSID");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front(), sorted);

    // An empty segment reads back empty.
    const auto empty = segmentOf({});
    const auto emptyBack = pf::KeyedUnarchiver::unarchivedObject<KZSlideshowItem>(archived(empty));
    ASSERT_TRUE(emptyBack);
    EXPECT_EQ(emptyBack->logicItemsCount(), 0u);
    EXPECT_TRUE(emptyBack->isEqual(empty));
}

// Old or damaged archives: lengths that cannot be timed read as a reset would set them, missing
// records as untouched ones, values of another kind refuse the archive. Nothing stops.
TEST(SlideshowItemArchive, DamagedLengthsStayFinite)
{
    const auto style = KZSlideshowInfo::slideshowInfoOf(styleInfo());
    const auto transition = KZTransitionInfo::transitionInfoOf(transitionInfo());
    const pf::ValueArray items { pf::Value(photo("1")), pf::Value(photo("2")), pf::Value(photo("3")) };
    // Returns a new dictionary per call, so one case's damage cannot reach the next. It has eight
    // of the ten keys: the decoration and background records are left out on purpose, which makes
    // each case an archive without them.
    const auto base = [&] {
        return pf::ValueDictionary { { KZSlideshowItem::kNSCodingSSID, "77" },
            { KZSlideshowItem::kNSCodingItems, items }, { KZSlideshowItem::kNSCodingSlideshowInfo, pf::Value(style) },
            { KZSlideshowItem::kNSCodingTransitionInfo, pf::Value(transition) },
            { KZSlideshowItem::kNSCodingSlideshowDisplay, 4.0f }, { KZSlideshowItem::kNSCodingSlideshowAnimate, 3.0f },
            { KZSlideshowItem::kNSCodingTransition, 2.0f }, { KZSlideshowItem::kNSCodingHasTransition, true } };
    };
    struct Case {
        const char* what;
        pf::ValueDictionary changes;
        float display, animate, transition, slideshowDuration;
    };
    // In these rows the slideshow lasts photos times display plus 7, so three photos give 3 x 4 +
    // 7 = 19, two give 15 and display 0 gives 7. The 7 belongs to the animation and is gone when
    // animate is 0, leaving 12. Zero is therefore a valid length, and the limit of 36000 seconds
    // is itself allowed. The transition does not enter this sum.
    const Case cases[] = {
        { "as written", {}, 4, 3, 2, 19 },
        { "display NaN", { { KZSlideshowItem::kNSCodingSlideshowDisplay, kNaN } }, 4, 3, 2, 19 },
        { "display 0", { { KZSlideshowItem::kNSCodingSlideshowDisplay, 0.0f } }, 0, 3, 2, 7 },
        { "display below 0", { { KZSlideshowItem::kNSCodingSlideshowDisplay, -2.0f } }, 4, 3, 2, 19 },
        { "animate NaN", { { KZSlideshowItem::kNSCodingSlideshowAnimate, kNaN } }, 4, 3, 2, 19 },
        { "animate 0", { { KZSlideshowItem::kNSCodingSlideshowAnimate, 0.0f } }, 4, 0, 2, 12 },
        { "animate infinite",
            { { KZSlideshowItem::kNSCodingSlideshowAnimate, std::numeric_limits<float>::infinity() } }, 4, 3, 2, 19 },
        { "transition NaN", { { KZSlideshowItem::kNSCodingTransition, kNaN } }, 4, 3, 2, 19 },
        // Longer than any slideshow plays (10 hours): a title of that length would not convert.
        { "display beyond a slideshow", { { KZSlideshowItem::kNSCodingSlideshowDisplay, 1e30f } }, 4, 3, 2, 19 },
        { "animate beyond a slideshow", { { KZSlideshowItem::kNSCodingSlideshowAnimate, 5e6f } }, 4, 3, 2, 19 },
        { "transition beyond a slideshow", { { KZSlideshowItem::kNSCodingTransition, 36001.0f } }, 4, 3, 2, 19 },
        { "ten hours", { { KZSlideshowItem::kNSCodingTransition, 36000.0f } }, 4, 3, 36000, 19 },
        // A photo lost from the list ("$null") leaves the others.
        { "a lost photo",
            { { KZSlideshowItem::kNSCodingItems,
                pf::ValueArray { pf::Value(photo("1")), pf::Value(), pf::Value(photo("3")) } } },
            4, 3, 2, 15 },
        { "no lengths",
            { { KZSlideshowItem::kNSCodingSlideshowDisplay, pf::Value() },
                { KZSlideshowItem::kNSCodingSlideshowAnimate, pf::Value() },
                { KZSlideshowItem::kNSCodingTransition, pf::Value() } },
            4, 3, 2, 19 },
        { "no photos", { { KZSlideshowItem::kNSCodingItems, pf::Value() } }, 4, 3, 2, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto forged = std::make_shared<ForgedSegment>();
        forged->fields = base();
        // A nil value in a case means that the key is absent, so it is erased. A nil inside the
        // photo array is not touched by this and is archived as a lost photo.
        for (const auto& [key, value] : c.changes) {
            if (value.isNil())
                forged->fields.erase(key);
            else
                forged->fields[key] = value;
        }
        QString error;
        const auto segment = pf::KeyedUnarchiver::unarchivedObject<KZSlideshowItem>(archived(forged), &error);
        ASSERT_TRUE(segment) << error.toStdString();
        EXPECT_EQ(segment->dSlideshowDisplay(), c.display);
        EXPECT_EQ(segment->dSlideshowAnimate(), c.animate);
        EXPECT_EQ(segment->dTransition(), c.transition);
        EXPECT_EQ(segment->slideshowDuration(), c.slideshowDuration);
        // Only finiteness is asked, because duration is not given in the table; the row with a
        // transition of 36000 would otherwise need a number of its own.
        EXPECT_TRUE(std::isfinite(segment->duration()));
        ASSERT_TRUE(segment->oRenderEdit() && segment->oBackEdit()) << "missing records read as untouched ones";
        EXPECT_TRUE(segment->oRenderEdit()->isEqual(KZRenderEditSlideshow::renderEdit().get()));
        // An empty segment logs that it has no clock to read.
        testsupport::MessageLog quiet;
        // Runs from before the segment to past the usual 19 seconds, in steps of 0.5, which a
        // float adds up exactly. Rows with a zero length matter most here, since dividing by such
        // a length would give NaN or infinity.
        for (float local = -1; local <= 25; local += 0.5f) {
            EXPECT_TRUE(std::isfinite(segment->slideshowMetaTimeAt(local))) << local;
            EXPECT_TRUE(std::isfinite(segment->transitionMetaTimeAt(local))) << local;
        }
    }

    struct Refused {
        const char* what;
        QString key;
        pf::Value value;
    };
    // A value that is missing is made good, but one of the wrong kind fails the whole archive.
    // This holds inside the photo array as well: one good photo does not save a list whose second
    // entry is a crop record.
    const Refused refused[] = {
        { "photos that are a number", KZSlideshowItem::kNSCodingItems, 3 },
        { "a photo that is a record", KZSlideshowItem::kNSCodingItems,
            pf::ValueArray { pf::Value(photo("1")), pf::Value(KZRenderEditCrop::editCrop()) } },
        { "a transition under the style key", KZSlideshowItem::kNSCodingSlideshowInfo, pf::Value(transition) },
        { "an ID that is a number", KZSlideshowItem::kNSCodingSSID, 77 },
        { "a display that is text", KZSlideshowItem::kNSCodingSlideshowDisplay, "four" },
    };
    for (const Refused& c : refused) {
        auto forged = std::make_shared<ForgedSegment>();
        forged->fields = base();
        forged->fields[c.key] = c.value;
        QString error;
        EXPECT_FALSE(pf::KeyedUnarchiver::unarchivedObject<KZSlideshowItem>(archived(forged), &error)) << c.what;
        // Refusal must come with a reason, so a caller can tell it by the error text as well as by
        // the null result.
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
}
