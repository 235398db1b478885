// The timeline's part in a project save (photos and backgrounds copied into the project's pool,
// their IDs renamed to it, what could not be kept reported) and the hints a player reads at the
// current time: the fade at the end, the music ducked around a solo video, the video playing.
#include "ResourceFixtures.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Render/KZRenderEditTrim.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Korrafin/Movie/LMFFMovie.h"

#include "Core/KeyedArchive.h"
#include "support/PictureFixtures.h"
#include "support/TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using resourcefixtures::quarterPicture;
using resourcefixtures::ResourceTest;
using testsupport::MessageLog;

namespace {

// A style whose first photo comes in over 1 s and whose second (of two) comes in at once, so
// that at display 0 two videos' windows meet.
pf::ValueDictionary styleInfo()
{
    // The dictionary is built afresh on each call, so a caller can change its copy without
    // touching another segment's style. The timing that matters to the tests below is the pair of
    // display 0 windows: the second video's window starts where the first one's ends.
    return { { kQuartzTypeKey, kQuartzTypeValueSlideshow }, { kQuartzKeyName, QStringLiteral("Project Style") },
        { kQuartzKeyBestCount, 3 }, { kQuartzKeyDurationTS, 1.0f }, { kQuartzKeyDurationTA, 2.0f },
        { kQuartzKeyDurationT, 3.0f }, { kQuartzKeyDurationTB, 4.0f }, { kQuartzKeyDurationTB2, 0.0f },
        { kQuartzKeyDurationS, 5.0f } };
}

pf::ValueDictionary transitionInfo()
{
    return { { kQuartzTypeKey, kQuartzTypeValueTransition }, { kQuartzKeyName, QStringLiteral("Project Fade") },
        { kQuartzKeyBestDuration, 2.0f } };
}

// A timeline of mode 0 (one segment per add) drawing the fixed style and transition.
std::shared_ptr<KZTimelineItem> timelineWithStyles()
{
    // Both lambdas return an engaged optional with the same dictionaries on each call, so every
    // segment added to this timeline draws on one style and one transition, and the expected times
    // do not depend on a choice.
    auto timeline = KZTimelineItem::timelineOf(0);
    timeline->setupSlideshow([] { return std::optional(styleInfo()); }, [] { return std::optional(transitionInfo()); });
    return timeline;
}

// A video made from its info alone, kept whole.
std::shared_ptr<KZResourceItem> videoOf(const QString& hash, float seconds)
{
    // The item has an ID, a hash, a resolution and a duration but no file, which is enough for
    // questions about timing. A test that needs a real movie imports a clip instead.
    return KZResourceItem::initWithType(KZResourceVideo, QStringLiteral("TV") + hash, hash,
        { { KZResourceItem::kInfoResolution, QSizeF(64, 48) }, { KZResourceItem::kInfoDuration, seconds } });
}

QStringList idsOf(const KZTimelineItem::ResourceItems& resources)
{
    // Order and repeats are kept, so a resource reported twice would show up twice in a failure
    // message.
    QStringList ids;
    for (const auto& resource : resources)
        ids.append(resource->strResourceID());
    return ids;
}

} // namespace

// Project copy ------------------------------------------------------------------------------

// The temporary pool of the fixture, the save target's pool ("M") and the project pool ("P")
// in folders of their own.
class TimelineProject : public ResourceTest {
protected:
    // A pool is registered under its source and type by update() and then looked up with the same
    // pair, so the two update() calls have to come before the lookups that fill m_target and
    // m_project.
    void SetUp() override
    {
        ResourceTest::SetUp();
        KZResourcePool::update(targetDir(), KZSourceMedi, KZResourceImage);
        KZResourcePool::update(projectDir(), KZSourceProj, KZResourceImage);
        m_target = KZResourcePool::resourcePoolOfSource(KZSourceMedi, KZResourceImage);
        m_project = KZResourcePool::resourcePoolOfSource(KZSourceProj, KZResourceImage);
    }
    // The pools are registered through static calls and so outlive this object. Handing in an
    // empty path for both sources keeps a later test from being pointed at these folders, and it
    // is done before the base fixture takes down its own part.
    void TearDown() override
    {
        KZResourcePool::update({}, KZSourceMedi, KZResourceImage);
        KZResourcePool::update({}, KZSourceProj, KZResourceImage);
        ResourceTest::TearDown();
    }

    // The two folders share the leaf name and differ in the parent, so a path check against
    // targetDir() cannot be satisfied by a file under projectDir().
    QString targetDir() const { return m_dir.filePath(QStringLiteral("target/slideshow-photo")); }
    QString projectDir() const { return m_dir.filePath(QStringLiteral("project/slideshow-photo")); }

    // All the pictures are the same 96 x 64 pattern, told apart by one pixel, the last at (95,
    // 63). That makes their contents, and so their hash IDs, differ. The reload test later reads
    // the same pixel to check that it got the right picture back.
    std::shared_ptr<KZResourceItem> importPicture(const QString& name, Qt::GlobalColor colour)
    {
        QImage picture = quarterPicture(96, 64);
        picture.setPixelColor(95, 63, colour);
        return importItem(userPicture(name, picture));
    }

    std::shared_ptr<KZResourcePool> m_target;
    std::shared_ptr<KZResourcePool> m_project;
};

// The offers run photos first, then backgrounds: a, shared, shared, b, back, a. The first offer of
// a resource goes to the target and a repeated one to the fallback. So the target ends with a,
// shared, b and back, and the fallback with shared, whose repeat is a photo, and a, whose repeat
// is a background.
TEST_F(TimelineProject, ASharedPhotoGoesToTheFallbackOnItsSecondOfferAndABackgroundAfterThePhotos)
{
    const auto a = importPicture(QStringLiteral("a.png"), Qt::green);
    const auto shared = importPicture(QStringLiteral("shared.png"), Qt::yellow);
    const auto b = importPicture(QStringLiteral("b.png"), Qt::cyan);
    const auto back = importPicture(QStringLiteral("back.png"), Qt::magenta);
    ASSERT_TRUE(a && shared && b && back);
    auto timeline = timelineWithStyles();
    timeline->addOutTo({ a, shared });
    timeline->addOutTo({ shared, b });
    ASSERT_EQ(timeline->aryItems().size(), 2u);
    timeline->aryItems()[0]->oBackEdit()->setOBack(back);
    // A photo that is also a background is offered as a photo first.
    timeline->aryItems()[1]->oBackEdit()->setOBack(a);

    const auto absent = timeline->duplicateResourcesTo(m_target, m_project);
    EXPECT_TRUE(absent.empty()) << idsOf(absent).join(QLatin1Char(' ')).toStdString();
    // Both sides of the comparison are sorted because the order of a folder listing says nothing
    // about the order of the offers.
    QStringList everything { a->strHashID(), shared->strHashID(), b->strHashID(), back->strHashID() };
    everything.sort();
    QStringList inTarget = filesIn(targetDir());
    inTarget.sort();
    EXPECT_EQ(inTarget, everything);
    QStringList inFallback = filesIn(projectDir());
    inFallback.sort();
    QStringList offeredTwice { shared->strHashID(), a->strHashID() };
    offeredTwice.sort();
    EXPECT_EQ(inFallback, offeredTwice);
    // Linked, not moved: the temporary pool still has every photo.
    EXPECT_EQ(filesIn(poolDir()).size(), 4);
    // The top level of the pool holds a folder per hash ID, so this compares what lies inside the
    // folder of one photo, which the listings above do not reach.
    EXPECT_EQ(filesIn(targetDir() + QLatin1Char('/') + a->strHashID()),
        filesIn(poolDir() + QLatin1Char('/') + a->strHashID()));

    // Without a fallback nothing else is touched, and what is already in the pool counts as kept.
    EXPECT_TRUE(timeline->duplicateResourcesTo(m_target).empty());
}

// One photo can be copied, one has lost its files and is used in both segments, and one is a
// background. The copy decides what is in the pool, and the renaming then follows what it finds
// there, so the two calls are made in that order.
TEST_F(TimelineProject, OnlyPhotosKeptInThePoolBecomeProjectPhotosAndTheRestAreReportedOnce)
{
    const auto kept = importPicture(QStringLiteral("kept.png"), Qt::green);
    const auto gone = importPicture(QStringLiteral("gone.png"), Qt::yellow);
    const auto back = importPicture(QStringLiteral("back.png"), Qt::magenta);
    ASSERT_TRUE(kept && gone && back);
    auto timeline = timelineWithStyles();
    timeline->addOutTo({ kept, gone });
    timeline->addOutTo({ gone });
    timeline->aryItems()[1]->oBackEdit()->setOBack(back);
    const QString goneID = gone->strResourceID();
    // The files go after the import, so the item still carries its ID and hash while nothing is
    // left behind them to copy.
    ASSERT_TRUE(QDir(poolDir() + QLatin1Char('/') + gone->strHashID()).removeRecursively());

    // The log starts after the folder is removed and before the copy, so the message found in it
    // comes from the copy.
    MessageLog log;
    const auto absent = timeline->duplicateResourcesTo(m_target);
    ASSERT_EQ(absent.size(), 1u) << "a photo used twice is reported once";
    EXPECT_EQ(absent[0], gone);
    EXPECT_TRUE(log.text().contains(goneID)) << log.text().toStdString();

    // A rename swaps the temporary ID for "PI" plus the hash. It covers the photo and the
    // background found in m_target. The missing photo keeps its ID, since a project ID would name
    // a file that was not saved.
    timeline->makeResourcesPersistent(m_target);
    EXPECT_EQ(kept->strResourceID(), QStringLiteral("PI") + kept->strHashID());
    EXPECT_EQ(back->strResourceID(), QStringLiteral("PI") + back->strHashID());
    EXPECT_EQ(gone->strResourceID(), goneID) << "it still names the only place it could be";
    // Again: nothing changes.
    timeline->makeResourcesPersistent(m_target);
    EXPECT_EQ(kept->strResourceID(), QStringLiteral("PI") + kept->strHashID());
    // The list has one entry per use, in segment order: the first segment gives the kept photo and
    // the missing one, the second gives the missing one again. Backgrounds are listed apart.
    EXPECT_EQ(
        timeline->resourceResourceIDs(), (QStringList { QStringLiteral("PI") + kept->strHashID(), goneID, goneID }));
    EXPECT_EQ(timeline->backResourceResourceIDs(), QStringList { QStringLiteral("PI") + back->strHashID() });
}

// This plays a save and a later launch in one process. The photos are copied, renamed and
// archived, then the temporary folder is deleted, and the reopened timeline has to find its
// pictures through the project pool alone.
TEST_F(TimelineProject, ASavedTimelineLoadsEveryPhotoFromTheProjectOnceTheTemporaryFolderIsWiped)
{
    const auto a = importPicture(QStringLiteral("a.png"), Qt::green);
    const auto b = importPicture(QStringLiteral("b.jpg"), Qt::yellow);
    const auto back = importPicture(QStringLiteral("back.png"), Qt::magenta);
    ASSERT_TRUE(a && b && back);
    auto timeline = timelineWithStyles();
    timeline->addOutTo({ a, b });
    timeline->aryItems()[0]->oBackEdit()->setOBack(back);
    QImage before;
    {
        a->setBLoadSource(true);
        ASSERT_TRUE(a->imageSource());
        // The picture is copied out while the source is loaded, because the load flag is dropped
        // on the next line and the comparison happens after the temporary files are gone.
        before = *a->imageSource();
        a->setBLoadSource(false);
    }

    // The save: into the save target's pool, renamed, archived.
    ASSERT_TRUE(timeline->duplicateResourcesTo(m_target).empty());
    // Renaming comes before archiving, as the archive stores the IDs the items hold at that
    // moment. Archived first, the timeline would name the temporary pool that is deleted below.
    timeline->makeResourcesPersistent(m_target);
    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(pf::ObjectRef(timeline)), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();

    // The next launch: the saved folder is the project's pool, the temporary pool is gone.
    KZResourcePool::update(targetDir(), KZSourceProj, KZResourceImage);
    // By now the project source points at the folder the save filled. Deleting the temporary pool
    // before unarchiving means that no picture can be found there by accident.
    ASSERT_TRUE(QDir(poolDir()).removeRecursively());
    const auto reopened = pf::KeyedUnarchiver::unarchivedObject<KZTimelineItem>(data, &error);
    ASSERT_TRUE(reopened) << error.toStdString();
    auto resources = reopened->resourceItems();
    const auto backs = reopened->backResourceItems();
    // Photos come first and backgrounds are appended, so two photos and one background make three,
    // and index 0 is still the first photo of the first segment.
    resources.insert(resources.end(), backs.begin(), backs.end());
    ASSERT_EQ(resources.size(), 3u);
    for (const auto& resource : resources) {
        SCOPED_TRACE(resource->strResourceID().toStdString());
        EXPECT_TRUE(resource->strResourceID().startsWith(QLatin1Char('P')));
        EXPECT_TRUE(resource->sourcePath().startsWith(targetDir())) << resource->sourcePath().toStdString();
        resource->setBLoadSource(true);
        ASSERT_TRUE(resource->imageSource());
        EXPECT_EQ(resource->imageSource()->size(), QSize(96, 64));
        resource->setBLoadSource(false);
    }
    // The pixel checked is the mark that tells the imported pictures apart. The first photo is a
    // PNG, so an exact match is fair, which it would not be for the JPEG beside it.
    resources[0]->setBLoadSource(true);
    EXPECT_EQ(resources[0]->imageSource()->pixelColor(95, 63), before.pixelColor(95, 63));
    resources[0]->setBLoadSource(false);
}

// Rendering hints ---------------------------------------------------------------------------

TEST(TimelineRendering, TheSlideshowFadesOutOverItsLastThreeSeconds)
{
    // The ratio is the time left divided by the fade length, held between 0 and 1. At 18.5 of 20
    // s, 1.5 s are left of a 3 s fade, giving 0.5. A 2 s timeline fades over its whole length, so
    // at 1 s it gives 1 / 2 = 0.5. Past the end, and for a timeline of no length, the ratio is 0.
    struct Case {
        float duration, time, ratio;
    };
    const Case cases[] = {
        { 20, 10, 1 },
        { 20, 17, 1 },
        { 20, 18.5f, 0.5f },
        { 20, 20, 0 },
        { 20, 25, 0 },
        { 2, 1, 0.5f },
        { 2, 0, 1 },
        { 0, 0, 0 },
    };
    auto timeline = KZTimelineItem::timelineOf(0);
    for (const Case& c : cases) {
        timeline->setDDuration(c.duration);
        timeline->setDNowTime(c.time);
        EXPECT_FLOAT_EQ(timeline->timelineFadeOutRatio(), c.ratio) << c.duration << " s at " << c.time;
    }
}

// The music ramps down and up over 3 s at either end of the video, or over half its length if that
// is shorter. For 10 s, 1.5 s in gives 1 - 1.5 / 3 = 0.5, and the middle is silent. For 4 s the
// ramps are 2 s long and meet, so only the point at 2 s reaches 0.
TEST(TimelineRendering, TheMusicIsDuckedAroundASoloVideo)
{
    struct Case {
        float length, local, ratio;
    };
    const Case cases[] = {
        { 10, 0, 1 },
        { 10, 1.5f, 0.5f },
        { 10, 5, 0 },
        { 10, 8.5f, 0.5f },
        { 10, 10, 1 },
        { 4, 0, 1 },
        { 4, 1, 0.5f },
        { 4, 2, 0 },
        { 4, 3, 0.5f },
        { 4, 4, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " s video at " << c.local);
        auto timeline = timelineWithStyles();
        timeline->addOutTo({ videoOf(QStringLiteral("42"), c.length) });
        // The layout is brought up to date before the segment's render ranges are read and the
        // times are set.
        timeline->update(0);
        const auto segment = timeline->aryItems().at(0);
        // A lone video plays from the segment's start.
        ASSERT_EQ(segment->resourceRenderRangeAt(0).start, 0.0f);
        ASSERT_GE(segment->resourceRenderRangeAt(0).end, c.length);
        timeline->setDNowTime(c.local);
        EXPECT_FLOAT_EQ(timeline->renderingAmbientRatio(), c.ratio);
        // The time starts at -1, a value no case expects, so a call that found the video but did
        // not write the time would be noticed.
        float written = -1;
        EXPECT_EQ(timeline->p_renderingRenderVideo(&written), segment->logicRenderItemAt(0));
        EXPECT_EQ(written, c.local);

        // The trim is changed in place with the time left as it was, so the ratio of 1 comes from
        // the solo flag alone, even in the cases where it was 0 a moment ago.
        segment->logicRenderItemAt(0)->oTrim()->setBSolo(false);
        EXPECT_EQ(timeline->renderingAmbientRatio(), 1.0f) << "not solo";
    }
}

// The calls have to cope with a timeline without segments, a time before the video's window, a
// movie that is not loaded and a video of no length. Music at full level, a ratio of 1, is the
// answer wherever nothing ducks it.
TEST(TimelineRendering, NoVideoNoHints)
{
    auto empty = KZTimelineItem::timelineOf(0);
    EXPECT_FALSE(empty->p_renderingRenderVideo());
    EXPECT_FALSE(empty->renderingRenderVideo());
    empty->renderingRenderVideoSeek();
    EXPECT_EQ(empty->renderingAmbientRatio(), 1.0f);

    // A video photo of no length has no ramp: the music goes on.
    auto timeline = timelineWithStyles();
    const auto photo = KZResourceItem::initWithType(KZResourceImage, QStringLiteral("TI7"), QStringLiteral("7"),
        { { KZResourceItem::kInfoResolution, QSizeF(64, 48) } });
    timeline->addOutTo({ photo, videoOf(QStringLiteral("8"), 4) });
    timeline->update(0);
    const auto segment = timeline->aryItems().at(0);
    const ResourceRenderRange window = segment->resourceRenderRangeAt(1);
    ASSERT_GT(window.start, 0.0f);
    // The photo stands first, so the video's window starts after 0, and half of that start is a
    // time inside the segment at which no video plays.
    timeline->setDNowTime(window.start / 2);
    EXPECT_FALSE(timeline->p_renderingRenderVideo()) << "before the video's window";
    EXPECT_EQ(timeline->renderingAmbientRatio(), 1.0f);
    // One second into a 4 s video the ramp is 2 s long, so the ratio is 1 - 1 / 2 = 0.5.
    timeline->setDNowTime(window.start + 1);
    EXPECT_FLOAT_EQ(timeline->renderingAmbientRatio(), 0.5f);
    // A video whose movie is not loaded gives no movie.
    EXPECT_FALSE(timeline->renderingRenderVideo());
    // The time stays 1 s into the window, where the ratio was just 0.5. With a length of 0 the
    // ramp is 0 s long and cannot be divided by, so the answer has to be 1.
    segment->logicRenderItemAt(1)->oTrim()->setDDuration(0);
    segment->logicRenderItemAt(1)->oTrim()->reset();
    EXPECT_EQ(timeline->renderingAmbientRatio(), 1.0f);
}

TEST(TimelineRendering, OnTheBoundaryBetweenTwoVideoWindowsTheEarlierVideoPlays)
{
    auto timeline = timelineWithStyles();
    timeline->addOutTo({ videoOf(QStringLiteral("1"), 4), videoOf(QStringLiteral("2"), 6) });
    const auto segment = timeline->aryItems().at(0);
    // The display time is set before the update, so that the ranges read below belong to it.
    segment->setDSlideshowDisplay(0);
    timeline->update(0);
    const ResourceRenderRange first = segment->resourceRenderRangeAt(0);
    const ResourceRenderRange second = segment->resourceRenderRangeAt(1);
    ASSERT_EQ(first.end, second.start) << "the windows meet";

    // This time is both the end of the first range and the start of the second. The earlier video
    // wins, and the time written is its full length, not 0 in the second.
    timeline->setDNowTime(second.start);
    float written = -1;
    EXPECT_EQ(timeline->p_renderingRenderVideo(&written), segment->logicRenderItemAt(0));
    EXPECT_FLOAT_EQ(written, first.end - first.start);
    // nextafter gives the closest float above the boundary, and 100 merely sets the direction. One
    // such step is enough to hand over to the second video, with a local time just above 0.
    timeline->setDNowTime(std::nextafter(second.start, 100.0f));
    EXPECT_EQ(timeline->p_renderingRenderVideo(&written), segment->logicRenderItemAt(1));
    EXPECT_FLOAT_EQ(written, std::nextafter(second.start, 100.0f) - second.start);
}

// This test needs a decodable movie, so it encodes a clip of 2 s at 10 frames a second and imports
// it through a video pool of its own.
TEST_F(TimelineProject, ThePlayingVideoComesWithItsVolumeAndSeeks)
{
    const QString clip = testsupport::ffmpegFixture(QStringLiteral("timeline-project-clip.mkv"),
        { "-f", "lavfi", "-i", "testsrc2=s=64x48:r=10:d=2", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
            "yuv420p" });
    KZResourceItem::configureForVideo();
    KZResourcePool::update(poolDir(), KZSourceTemp, KZResourceVideo);
    const auto video = importItem(clip, KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceVideo));
    ASSERT_TRUE(video);
    auto timeline = timelineWithStyles();
    timeline->addOutTo({ video });
    // At 1 s the timeline is halfway through the clip, since a lone video starts with its segment.
    timeline->update(1);
    const auto item = timeline->aryItems().at(0)->logicRenderItemAt(0);
    item->oTrim()->setDVolume(0.25f);

    EXPECT_FALSE(timeline->renderingRenderVideo()) << "nothing loaded";
    video->setBLoadPreview(true);
    const auto movie = timeline->renderingRenderVideo();
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie, video->video());
    // The volume set on the trim before the movie was asked for has reached the movie. 0.25 is
    // exact in both float and double, so the change of type adds no error.
    EXPECT_DOUBLE_EQ(movie->playVolume(), 0.25);
    timeline->renderingRenderVideoSeek();
    EXPECT_FALSE(video->videoFrameAt(0.5f).isNull());
    video->setBLoadPreview(false);
    KZResourcePool::update({}, KZSourceTemp, KZResourceVideo);
}
