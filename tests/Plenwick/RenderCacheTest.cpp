// The frame renderer's photo caches: an entry's rules for when a photo must be made again, the
// pool kept in step with the photos a frame shows (unchanged photos keep their picture, edited,
// new and re-timed video photos are made again, the rest dropped), tasks run lazily outside the
// pool's lock, and the two lists a segment gives the renderer. The pools run over photos
// imported from generated pictures and real segments; every task counts its runs.
#include "ResourceFixtures.h"
#include "SlideshowItemFixtures.h"

#include "KZ/Model/Render/KZRenderCache.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZRenderPool.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZSlideshowItemRenderCache.h"

#include "support/PictureFixtures.h"

#include <QPainter>
#include <QVariantMap>

#include <algorithm>
#include <cstdlib>
#include <map>

using resourcefixtures::ResourceTest;

namespace {

using Caches = std::vector<std::shared_ptr<KZRenderCache>>;

// A flat 8 by 8 picture without alpha, so the middle pixel that middleOf reads stands for the
// whole of it.
pf::image::Image colourImage(const QColor& colour)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(colour);
    return pf::image::Image::fromQImage(picture);
}

// The colour at the middle of a picture.
QColor middleOf(const pf::image::Image& image)
{
    // A render that gives no pixels answers an invalid QColor, so the caller's comparison fails
    // instead of reading a pixel of a null QImage.
    const QImage pixels = image.render(image.extent());
    return pixels.isNull() ? QColor() : pixels.pixelColor(pixels.width() / 2, pixels.height() / 2);
}

// Photos come through their previews, which may be stored lossily.
::testing::AssertionResult looksLike(const QColor& actual, const QColor& expected)
{
    // The largest difference of the three channels counts, not their sum: 250, 3, 6 against pure
    // red is 6 off and passes, while 246, 0, 0 is 9 off and fails.
    const int off = std::max({ std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
        std::abs(actual.blue() - expected.blue()) });
    // An invalid QColor reads as 0, 0, 0, so without the isValid check a picture that was not
    // rendered would pass for black.
    if (actual.isValid() && off <= 8)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// Compares identity, not pixels: two pictures of the same colour made by two task runs are
// different content. This is how the tests tell a kept picture from one made again with the same
// look.
bool sameContent(const pf::image::Image& a, const pf::image::Image& b)
{
    // Two null images have equal nodes, so the first one's node must exist before equality means
    // anything.
    return a.node() && a.node() == b.node();
}

// Drives a pool with a real segment. The task maker is called during a sync and fills m_made; the
// tasks it returns run later and fill m_runs. Keeping the two apart lets a test see whether a task
// was asked for, and separately whether it ran.
class RenderCachePool : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_segment = KZSlideshowItem::slideshowItemOf(
            QStringLiteral("7001"), slideshowfixtures::styleInfo(), slideshowfixtures::transitionInfo());
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // use m_segment without checking it.
        ASSERT_TRUE(m_segment);
        m_segment->setBHasTransition(true);
    }

    // A photo imported from a picture of one colour (a mark in a corner keeps the files apart).
    std::shared_ptr<KZRenderItem> importPhoto(const QColor& colour)
    {
        QImage picture(160, 120, QImage::Format_RGB32);
        picture.fill(colour);
        // The red of the mark steps by 40 and wraps at 256: photo 0 gives 0, photo 6 gives 240,
        // photo 7 gives 24. At 4 by 4 pixels in the corner it stays clear of the middle that
        // middleOf reads. The temporary painter ends with this statement, so the picture is free
        // to be used on the next line.
        QPainter(&picture).fillRect(0, 0, 4, 4, QColor(m_imported * 40 % 256, 0, 0));
        // The number goes up only here, after the mark has used it, so mark and file name carry
        // the same number.
        const auto resource = importItem(userPicture(QStringLiteral("p%1.png").arg(m_imported++), picture));
        // ASSERT_TRUE would not compile here, because it returns without a value from a function
        // that must give one.
        EXPECT_TRUE(resource);
        return KZRenderItem::renderItemOf(resource);
    }

    // Photos of these colours added to the segment, clean.
    QStringList addPhotos(const std::vector<QColor>& colours)
    {
        KZSlideshowItem::RenderItems items;
        for (const QColor& colour : colours)
            items.push_back(importPhoto(colour));
        m_segment->add(items);
        // Without this the flags of newly added photos could reach the first sync and blur what a
        // test marks dirty itself.
        m_segment->makeRenderItemsClean();
        // The list covers the whole segment, not just the photos added by this call.
        return m_segment->resourceHashIDs();
    }

    // What the frame renderer's task maker does, reduced: the last photo of the hash ID makes
    // its preview; a photo that gives nothing gives a grey stand-in. Every call and run counted.
    KZRenderPool::TaskMaker maker()
    {
        return [this](const QString& hashID, bool resident, float time) -> KZRenderCache::Task {
            // Recorded when the pool asks for a task, whether or not that task is ever run.
            m_made.push_back({ hashID, resident, time });
            const auto photos = m_segment->renderItemsOf({ hashID });
            // The photo is looked up and copied at sync time, so the task does not go back to the
            // segment when it finally runs.
            const auto photo = photos.empty() ? nullptr : photos.back()->copy();
            return [this, photo, hashID, resident, time] {
                // Counted before the hook is called, so a run started from inside the hook would
                // show up as well.
                ++m_runs[hashID];
                if (m_duringTask)
                    m_duringTask(hashID);
                const auto image
                    = photo ? photo->originalImage(0, time, QSizeF(160, 120), resident) : pf::image::Image();
                return image.isNull() ? colourImage(Qt::gray) : image;
            };
        };
    }

    // One frame as the renderer draws it: sync with the segment's entries, clear the photos'
    // dirty flags, run the tasks.
    void frame(float time, const std::set<uint64_t>& indexes)
    {
        // The sync has to read the dirty flags before the next line clears them: cleared first, an
        // edited photo would keep its old picture; not cleared at all, it would be made again at
        // each frame. Running the tasks comes last, since the sync is what hands them out.
        m_pool.syncWith(KZSlideshowItemRenderCache::renderCachesAt(*m_segment, time, indexes), maker());
        m_segment->makeRenderItemsClean();
        m_pool.renderContent();
    }

    int runs(const QString& hashID) const
    {
        // Looked up with find because the method is const; a photo whose task has not run has no
        // record and counts as 0.
        const auto found = m_runs.find(hashID);
        return found == m_runs.end() ? 0 : found->second;
    }

    // The arguments of one call of the task maker, kept in call order so that a test can search
    // for the latest.
    struct Made {
        QString hashID;
        bool resident;
        float time;
    };

    // GoogleTest builds a new fixture for each test, so segment, pool and counts start afresh
    // every time.
    std::shared_ptr<KZSlideshowItem> m_segment;
    KZRenderPool m_pool;
    std::map<QString, int> m_runs;
    std::vector<Made> m_made;
    // Called inside each task with its hash ID. Tasks read it when they run, not when they are
    // made, so a test may set it after the sync; it stays in force until replaced.
    std::function<void(const QString&)> m_duringTask;
    int m_imported = 0;
};

} // namespace

// Checks the entry's verdict on its own, without a pool. A missing previous entry or a dirty flag
// decides at once; the times count only when both entries are videos.
TEST(RenderCacheEntry, AnEntryIsMadeAgainWhenDirtyNewOrAVideoWhoseTimeMoved)
{
    EXPECT_FALSE(KZRenderCache::renderCacheOf(QString()));
    const auto fresh = KZRenderCache::renderCacheOf(QStringLiteral("abc"));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->strHashID(), QStringLiteral("abc"));
    EXPECT_FALSE(fresh->blkTask() || !fresh->oCache().isNull() || fresh->bIsCacheDirty() || fresh->bIsResourceVideo()
        || fresh->bIsResidentVideo() || fresh->dLastRenderTime() != 0);

    // The part of an entry that the comparison reads on both sides; the dirty flag is set on the
    // new entry alone.
    struct Side {
        bool video;
        float time;
    };
    struct Case {
        const char* what;
        bool dirty;
        Side now;
        std::optional<Side> previous;
        bool different;
    };
    // The last row has times 1.5 and 0 and still expects no difference, because one side is a
    // picture. The fractions used are exact in binary, so equal times compare as equal.
    const Case cases[] = {
        { "no previous entry", false, { false, 0 }, std::nullopt, true },
        { "dirty picture", true, { false, 0 }, Side { false, 0 }, true },
        { "dirty video at the same time", true, { true, 1 }, Side { true, 1 }, true },
        { "clean picture", false, { false, 0 }, Side { false, 0 }, false },
        { "picture times are not looked at", false, { false, 2 }, Side { false, 1 }, false },
        { "video at the same time", false, { true, 1.5f }, Side { true, 1.5f }, false },
        { "video at another time", false, { true, 1.5f }, Side { true, 1.25f }, true },
        { "only one side a video", false, { true, 1.5f }, Side { false, 0 }, false },
    };
    for (const Case& c : cases) {
        const auto now = KZRenderCache::renderCacheOf(QStringLiteral("h"));
        now->setBIsCacheDirty(c.dirty);
        now->setBIsResourceVideo(c.now.video);
        now->setDLastRenderTime(c.now.time);
        // Stays null for the row without a previous entry, so the comparison has to accept a null
        // pointer.
        std::shared_ptr<KZRenderCache> previous;
        if (c.previous) {
            previous = KZRenderCache::renderCacheOf(QStringLiteral("h"));
            previous->setBIsResourceVideo(c.previous->video);
            previous->setDLastRenderTime(c.previous->time);
        }
        EXPECT_EQ(now->isDifferentVideoCache(previous), c.different) << c.what;
    }
}

// Follows an entry from pending task to picture, then hands each of the two states on to another
// entry.
TEST(RenderCacheEntry, ContentIsMadeOnceAndCarriedOverAndAnEmptyEntryAnswersNil)
{
    int runs = 0;
    const auto first = KZRenderCache::renderCacheOf(QStringLiteral("h"));
    first->updateRenderTask([&runs] {
        ++runs;
        return colourImage(Qt::red);
    });
    // oCache only looks at what is there, while cacheContent runs a pending task; the order of
    // these two lines shows that setting a task does not run it.
    EXPECT_TRUE(first->oCache().isNull());
    const pf::image::Image made = first->cacheContent();
    EXPECT_TRUE(looksLike(middleOf(made), QColor(Qt::red)));
    EXPECT_TRUE(sameContent(first->cacheContent(), made));
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(first->blkTask());

    // The next frame's entry takes the picture over.
    const auto second = KZRenderCache::renderCacheOf(QStringLiteral("h"));
    second->keepTheSameContent(*first);
    EXPECT_TRUE(sameContent(second->cacheContent(), made));
    EXPECT_EQ(runs, 1);

    // A new task drops the picture.
    second->updateRenderTask([] { return colourImage(Qt::green); });
    // The old red picture is gone as soon as the new task is set, before that task has run.
    EXPECT_TRUE(second->oCache().isNull());
    EXPECT_TRUE(looksLike(middleOf(second->cacheContent()), QColor(Qt::green)));

    // A pending task is taken over too, and runs where it is first asked for.
    const auto pending = KZRenderCache::renderCacheOf(QStringLiteral("h"));
    // This task shares the counter with the first one, which stands at 1, so the single run
    // through the heir brings it to 2.
    pending->updateRenderTask([&runs] {
        ++runs;
        return colourImage(Qt::blue);
    });
    const auto heir = KZRenderCache::renderCacheOf(QStringLiteral("h"));
    heir->keepTheSameContent(*pending);
    EXPECT_TRUE(looksLike(middleOf(heir->cacheContent()), QColor(Qt::blue)));
    EXPECT_EQ(runs, 2);

    // A task that gives nothing leaves neither picture nor task; such an entry answers nil,
    // logged, and does not stop the program.
    const auto empty = KZRenderCache::renderCacheOf(QStringLiteral("gone"));
    empty->updateRenderTask([] { return pf::image::Image(); });
    EXPECT_TRUE(empty->cacheContent().isNull());
    EXPECT_FALSE(empty->blkTask());
    // The log starts after the first call, so the message it must hold can come only from asking
    // an entry that has no task left.
    testsupport::MessageLog log;
    EXPECT_TRUE(empty->cacheContent().isNull());
    EXPECT_TRUE(log.text().contains(QStringLiteral("what the hell"))) << log.text().toStdString();
}

TEST_F(RenderCachePool, TheSameShownPhotosWithoutEditsRunNoTaskAgain)
{
    // Four photos, of which only the first three are shown: the yellow one must not enter the
    // pool.
    const QStringList hashes = addPhotos({ Qt::red, Qt::green, Qt::blue, Qt::yellow });
    ASSERT_EQ(hashes.size(), 4);
    frame(1, { 0, 1, 2 });
    EXPECT_EQ(m_pool.loadedCacheHashIDs(), hashes.mid(0, 3));
    const QColor colours[] = { Qt::red, Qt::green, Qt::blue };
    std::vector<pf::image::Image> contents;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs(hashes[i]), 1) << i;
        contents.push_back(m_pool.contentOf(hashes[i]));
        EXPECT_TRUE(looksLike(middleOf(contents.back()), colours[i])) << i;
    }

    // The time moves from 1 to 2, which must not matter for photos: same node, same run count.
    frame(2, { 0, 1, 2 });
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs(hashes[i]), 1) << i;
        EXPECT_TRUE(sameContent(m_pool.contentOf(hashes[i]), contents[i])) << i;
    }
    // Three calls in all: the second sync did not even ask the maker for tasks.
    EXPECT_EQ(m_made.size(), 3u);
}

TEST_F(RenderCachePool, ADirtyPhotoAloneIsMadeAgainOnce)
{
    const QStringList hashes = addPhotos({ Qt::red, Qt::green, Qt::blue });
    frame(1, { 0, 1, 2 });
    const pf::image::Image before = m_pool.contentOf(hashes[1]);

    // The steps of frame() are spelled out from here, so that the state between sync and drawing
    // can be looked at.
    m_segment->makeRenderItemsDirty({ 1 });
    const Caches caches = KZSlideshowItemRenderCache::renderCachesAt(*m_segment, 1, { 0, 1, 2 });
    ASSERT_EQ(caches.size(), 3u);
    EXPECT_TRUE(caches[1]->bIsCacheDirty());
    m_pool.syncWith(caches, maker());
    m_segment->makeRenderItemsClean();
    // Lazily: nothing runs until the frame is drawn, and the pool's entries are clean.
    EXPECT_EQ(runs(hashes[1]), 1);
    for (const auto& cache : m_pool.dicRenders())
        EXPECT_FALSE(cache->bIsCacheDirty());
    // The new task has already displaced the old picture; checking through oCache keeps this look
    // from running the task.
    EXPECT_TRUE(m_pool.dicRenders()[1]->oCache().isNull());

    m_pool.renderContent();
    EXPECT_EQ(runs(hashes[0]), 1);
    EXPECT_EQ(runs(hashes[1]), 2);
    EXPECT_EQ(runs(hashes[2]), 1);
    const pf::image::Image after = m_pool.contentOf(hashes[1]);
    // The photo is green both before and after, so only the node tells that it was made again.
    EXPECT_FALSE(sameContent(after, before));
    EXPECT_TRUE(looksLike(middleOf(after), QColor(Qt::green)));

    // Once made, the photo stays as it is.
    frame(1, { 0, 1, 2 });
    EXPECT_EQ(runs(hashes[1]), 2);
}

TEST_F(RenderCachePool, APhotoNoLongerShownLeavesThePoolAndANewOneIsMade)
{
    const QStringList hashes = addPhotos({ Qt::red, Qt::green, Qt::blue, Qt::yellow });
    frame(1, { 0, 1, 2 });
    // Index 0 drops out, 1 and 2 are carried over and 3 is new, so each photo has run once up to
    // here.
    frame(12, { 1, 2, 3 });
    EXPECT_EQ(m_pool.loadedCacheHashIDs(), hashes.mid(1, 3));
    EXPECT_TRUE(m_pool.contentOf(hashes[0]).isNull());
    EXPECT_EQ(runs(hashes[1]), 1);
    EXPECT_EQ(runs(hashes[2]), 1);
    EXPECT_EQ(runs(hashes[3]), 1);

    // Shown again later, it is new and made again.
    frame(2, { 0 });
    // This frame shows one photo only, so the other three are dropped along with it being made
    // anew.
    EXPECT_EQ(m_pool.loadedCacheHashIDs(), hashes.mid(0, 1));
    EXPECT_EQ(runs(hashes[0]), 2);
}

TEST_F(RenderCachePool, AResourceAtSeveralIndexesGivesOneEntrySetByTheLastOfThem)
{
    const QStringList hashes = addPhotos({ Qt::red, Qt::green });
    // The twin stands on the same resource as index 0, so the segment holds red, green, red and
    // the red hash ID appears at indexes 0 and 2.
    const auto twin = KZRenderItem::renderItemOf(m_segment->logicResourceItemAt(0));
    m_segment->add({ twin });
    m_segment->makeRenderItemsClean();
    ASSERT_EQ(m_segment->logicItemsCount(), 3u);

    struct Case {
        const char* what;
        std::set<uint64_t> dirty;
        bool entryDirty;
    };
    // Index 2 is written after index 0 into the same entry, so a dirty flag on index 0 alone is
    // overwritten by the clean one of index 2.
    const Case cases[] = {
        { "only the first is dirty", { 0 }, false },
        { "only the last is dirty", { 2 }, true },
        { "neither", {}, false },
    };
    for (const Case& c : cases) {
        // Clears what the row before left behind; otherwise its dirty index would still be set.
        m_segment->makeRenderItemsClean();
        m_segment->makeRenderItemsDirty(c.dirty);
        const Caches caches = KZSlideshowItemRenderCache::renderCachesAt(*m_segment, 1, { 0, 1, 2 });
        ASSERT_EQ(caches.size(), 2u) << c.what;
        EXPECT_EQ(caches[0]->strHashID(), hashes[0]) << c.what;
        EXPECT_EQ(caches[1]->strHashID(), hashes[1]) << c.what;
        EXPECT_EQ(caches[0]->bIsCacheDirty(), c.entryDirty) << c.what;
    }

    // A video at two indexes: its frame time and resident flag come from the later window.
    auto segment = slideshowfixtures::segmentOf(
        { slideshowfixtures::clip(QStringLiteral("301"), 3), slideshowfixtures::photo(QStringLiteral("302")) });
    segment->add({ KZRenderItem::renderItemOf(segment->logicResourceItemAt(0)) });
    const ResourceRenderRange first = segment->resourceRenderRangeAt(0);
    const ResourceRenderRange last = segment->resourceRenderRangeAt(2);
    // The rows below need the two windows apart, so that a time inside the first lies before the
    // last.
    ASSERT_LT(first.end, last.start);
    struct Timed {
        float time;
        bool resident;
        float frameTime;
    };
    // The frame time is the time held within the later window, counted from its start: before it
    // gives 0, one second in gives 1, past the end gives the full length. The first row lies
    // inside the first window, yet counts as not resident.
    const Timed times[] = {
        { first.start + 1, false, 0 },
        { last.start + 1, true, 1 },
        { last.end + 5, false, last.end - last.start },
    };
    for (const Timed& t : times) {
        const Caches caches = KZSlideshowItemRenderCache::renderCachesAt(*segment, t.time, { 0, 1, 2 });
        ASSERT_EQ(caches.size(), 2u) << t.time;
        EXPECT_TRUE(caches[0]->bIsResourceVideo()) << t.time;
        EXPECT_EQ(caches[0]->bIsResidentVideo(), t.resident) << t.time;
        EXPECT_EQ(caches[0]->dLastRenderTime(), t.frameTime) << t.time;
        EXPECT_FALSE(caches[1]->bIsResourceVideo() || caches[1]->bIsResidentVideo()) << t.time;
    }
}

TEST_F(RenderCachePool, ASyncListKeepsOneEntryPerHashInFirstAppearanceOrderTheLastWinning)
{
    // The renderer's list while preloading holds both segments' entries: a photo may be in both.
    const QStringList hashes = addPhotos({ Qt::red, Qt::green, Qt::blue });
    frame(1, { 0, 1, 2 });
    auto make = [](const QString& hash, bool dirty) {
        auto cache = KZRenderCache::renderCacheOf(hash);
        cache->setBIsCacheDirty(dirty);
        return cache;
    };
    const auto lastOfTwo = make(hashes[0], true);
    // Blue, red, green, red: the red entry keeps its place from the second position but its
    // content from the fourth.
    const Caches list = { make(hashes[2], false), make(hashes[0], false), make(hashes[1], false), lastOfTwo };
    m_pool.syncWith(list, maker());
    EXPECT_EQ(m_pool.loadedCacheHashIDs(), (QStringList { hashes[2], hashes[0], hashes[1] }));
    ASSERT_EQ(m_pool.dicRenders().size(), 3u);
    // Pointers are compared: the pool holds the very entry it was given, not a copy.
    EXPECT_EQ(m_pool.dicRenders()[1], lastOfTwo);
    m_pool.renderContent();
    // The second run comes from the dirty entry winning; had the clean one won, red would have
    // stayed at 1.
    EXPECT_EQ(runs(hashes[0]), 2);
    EXPECT_EQ(runs(hashes[1]), 1);
    EXPECT_EQ(runs(hashes[2]), 1);
}

TEST_F(RenderCachePool, AVideoIsMadeAgainWhenItsTimeMovesAPictureNever)
{
    addPhotos({ Qt::red });
    m_segment->add({ slideshowfixtures::clip(QStringLiteral("401"), 3) });
    // Cleans the whole segment again, so the clip added just before starts clean too and only its
    // time can cause a new run.
    addPhotos({ Qt::blue });
    const QStringList hashes = m_segment->resourceHashIDs();
    ASSERT_EQ(hashes.size(), 3);
    const ResourceRenderRange window = m_segment->resourceRenderRangeAt(1);
    ASSERT_EQ(window.end - window.start, 3.0f);

    struct Step {
        float time;
        int videoRuns;
        bool resident;
        float frameTime;
    };
    // Each row gives the total runs so far. Frame times go 0, 0, 0.5, 0.5, 2, 3, 3, so the count
    // rises only where the value changes; past the end it stays at the window's length of 3.
    const Step steps[] = {
        { window.start - 2, 1, false, 0 },
        { window.start - 1, 1, false, 0 }, // still before its window: the same frame
        { window.start + 0.5f, 2, true, 0.5f },
        { window.start + 0.5f, 2, true, 0.5f },
        { window.start + 2, 3, true, 2 },
        { window.end + 1, 4, false, 3 },
        { window.end + 2, 4, false, 3 },
    };
    int videoRuns = 0;
    for (const Step& s : steps) {
        frame(s.time, { 0, 1, 2 });
        EXPECT_EQ(runs(hashes[1]), s.videoRuns) << s.time;
        EXPECT_EQ(runs(hashes[0]), 1) << s.time;
        EXPECT_EQ(runs(hashes[2]), 1) << s.time;
        // Searched from the back for the latest call about the clip. In a step without a new task
        // that is an earlier step's call, whose flag and time must still fit.
        const auto made
            = std::find_if(m_made.rbegin(), m_made.rend(), [&hashes](const Made& m) { return m.hashID == hashes[1]; });
        ASSERT_NE(made, m_made.rend());
        EXPECT_EQ(made->resident, s.resident) << s.time;
        EXPECT_EQ(made->time, s.frameTime) << s.time;
        // A new task takes the resident flag; the entry given it no longer carries it.
        if (s.videoRuns > videoRuns) {
            // The size is asserted first because the clip's entry is read by index.
            ASSERT_EQ(m_pool.dicRenders().size(), 3u);
            EXPECT_FALSE(m_pool.dicRenders()[1]->bIsResidentVideo()) << s.time;
        }
        videoRuns = s.videoRuns;
    }
    // Three tasks for the first frame, then one per move of the video's time.
    EXPECT_EQ(m_made.size(), 3u + 3u);
}

TEST_F(RenderCachePool, UnknownIDsGiveNilAndClearingEmptiesThePool)
{
    const QStringList hashes = addPhotos({ Qt::red, Qt::green, Qt::blue });
    EXPECT_TRUE(m_pool.contentOf(hashes[0]).isNull());
    EXPECT_TRUE(m_pool.loadedCacheHashIDs().isEmpty());
    // Drawing an empty pool must simply do nothing.
    m_pool.renderContent();

    frame(1, { 0, 1, 2 });
    EXPECT_TRUE(m_pool.contentOf(QStringLiteral("0000")).isNull());
    EXPECT_TRUE(m_pool.contentOf(QString()).isNull());

    // An ID the pool does not hold is passed over, and the known one beside it is still cleared.
    m_pool.clearBy({ hashes[1], QStringLiteral("0000") });
    EXPECT_EQ(m_pool.loadedCacheHashIDs(), (QStringList { hashes[0], hashes[2] }));
    EXPECT_TRUE(m_pool.contentOf(hashes[1]).isNull());
    EXPECT_FALSE(m_pool.contentOf(hashes[2]).isNull());

    m_pool.clear();
    EXPECT_TRUE(m_pool.loadedCacheHashIDs().isEmpty());
    EXPECT_TRUE(m_pool.dicRenders().empty());
    EXPECT_TRUE(m_pool.contentOf(hashes[0]).isNull());

    // Cleared photos are new at the next frame.
    frame(1, { 0, 1, 2 });
    EXPECT_EQ(runs(hashes[0]), 2);
    EXPECT_EQ(runs(hashes[1]), 2);
}

TEST_F(RenderCachePool, TasksAndTheTaskMakerRunOutsideTheLockAndMayCallThePool)
{
    const QStringList hashes = addPhotos({ Qt::red, Qt::green });
    // The maker runs between the sync's two locked steps: the pool looks empty then.
    QStringList seenByMaker { QStringLiteral("unset") };
    // The fixture's maker is kept and called from inside the watching one, so the tasks and their
    // counts stay as usual.
    const KZRenderPool::TaskMaker inner = maker();
    m_pool.syncWith(KZSlideshowItemRenderCache::renderCachesAt(*m_segment, 1, { 0, 1 }),
        [&](const QString& hashID, bool resident, float time) {
            seenByMaker = m_pool.loadedCacheHashIDs();
            return inner(hashID, resident, time);
        });
    EXPECT_TRUE(seenByMaker.isEmpty());

    // The first photo's task asks the pool for the list, its own picture (not made yet: nil,
    // not a second run) and the second photo's picture, which runs that task from inside it.
    QStringList seenByTask;
    pf::image::Image ownInside, otherInside;
    m_duringTask = [&](const QString& hashID) {
        // The second photo's task also comes through here; returning early keeps it from asking
        // for the contents again from inside the first.
        if (hashID != hashes[0])
            return;
        seenByTask = m_pool.loadedCacheHashIDs();
        // The task must be off its entry before it runs: were it still there, this call would
        // start it again from inside itself.
        ownInside = m_pool.contentOf(hashes[0]);
        otherInside = m_pool.contentOf(hashes[1]);
    };
    m_pool.renderContent();
    EXPECT_EQ(seenByTask, hashes);
    EXPECT_TRUE(ownInside.isNull());
    EXPECT_TRUE(looksLike(middleOf(otherInside), QColor(Qt::green)));
    EXPECT_EQ(runs(hashes[0]), 1);
    // The drawing reaches the second photo after its task has already run inside the first one's,
    // and must find the picture instead of running it again.
    EXPECT_EQ(runs(hashes[1]), 1);
    EXPECT_TRUE(looksLike(middleOf(m_pool.contentOf(hashes[0])), QColor(Qt::red)));
    EXPECT_TRUE(sameContent(m_pool.contentOf(hashes[1]), otherInside));

    // The same through contentOf: a dirty photo's task clears another entry from inside it.
    m_segment->makeRenderItemsDirty({ 0 });
    m_pool.syncWith(KZSlideshowItemRenderCache::renderCachesAt(*m_segment, 1, { 0, 1 }), maker());
    // Replaces the hook above, so the task now changes the pool's set of entries while contentOf
    // is still waiting for its result. The red picture must come back all the same.
    m_duringTask = [&](const QString& hashID) {
        if (hashID == hashes[0])
            m_pool.clearBy({ hashes[1] });
    };
    EXPECT_TRUE(looksLike(middleOf(m_pool.contentOf(hashes[0])), QColor(Qt::red)));
    EXPECT_EQ(runs(hashes[0]), 2);
    EXPECT_EQ(m_pool.loadedCacheHashIDs(), hashes.mid(0, 1));
}

// The two lists differ in shape: entries are given only for shown photos, while the image list has
// one map per photo of the segment, with a null value where the photo is not shown.
TEST_F(RenderCachePool, TheSegmentsEntriesAndImageListFollowTheShownIndexes)
{
    const QStringList hashes = addPhotos({ Qt::red, Qt::green, Qt::blue, Qt::yellow });
    const QString key = QStringLiteral("Image");
    struct Case {
        const char* what;
        std::set<uint64_t> shown;
        QStringList entries;
        std::vector<QVariant> images;
    };
    const QVariant none = QVariant::fromValue(nullptr);
    const Case cases[] = {
        { "nothing shown", {}, {}, { none, none, none, none } },
        { "two of four", { 1, 3 }, { hashes[1], hashes[3] }, { none, hashes[1], none, hashes[3] } },
        { "all", { 0, 1, 2, 3 }, hashes, { hashes[0], hashes[1], hashes[2], hashes[3] } },
        { "an index past the photos is left out", { 2, 9 }, { hashes[2] }, { none, none, hashes[2], none } },
    };
    for (const Case& c : cases) {
        const Caches caches = KZSlideshowItemRenderCache::renderCachesAt(*m_segment, 3, c.shown);
        QStringList entries;
        for (const auto& cache : caches) {
            entries << cache->strHashID();
            EXPECT_FALSE(cache->bIsResourceVideo() || cache->bIsResidentVideo() || cache->bIsCacheDirty()) << c.what;
            // The segment hands out bare entries; pictures and tasks come to them in the pool's
            // sync.
            EXPECT_TRUE(cache->oCache().isNull() && !cache->blkTask()) << c.what;
        }
        EXPECT_EQ(entries, c.entries) << c.what;

        const QVariantList images = KZSlideshowItemRenderCache::renderImages(*m_segment, key, c.shown);
        // Asserted, since the loop below indexes both lists together.
        ASSERT_EQ(images.size(), qsizetype(c.images.size())) << c.what;
        for (std::size_t i = 0; i < c.images.size(); ++i) {
            const QVariantMap image = images[qsizetype(i)].toMap();
            ASSERT_EQ(image.keys(), QStringList { key }) << c.what << i;
            const QVariant value = image.value(key);
            if (c.images[i].isNull()) {
                // A missing key would give an invalid QVariant, which is null as well; the type
                // check makes sure a real nullptr was stored.
                EXPECT_EQ(value.metaType(), QMetaType::fromType<std::nullptr_t>()) << c.what << i;
            } else {
                EXPECT_EQ(value.metaType(), QMetaType::fromType<QString>()) << c.what << i;
                EXPECT_EQ(value.toString(), c.images[i].toString()) << c.what << i;
            }
        }
    }

    // An empty segment has no photos to list.
    const auto empty = KZSlideshowItem::slideshowItemOf(
        QStringLiteral("7002"), slideshowfixtures::styleInfo(), slideshowfixtures::transitionInfo());
    // Index 0 is asked for on purpose: with no photos even the first index is past the end.
    EXPECT_TRUE(KZSlideshowItemRenderCache::renderImages(*empty, key, { 0 }).isEmpty());
    EXPECT_TRUE(KZSlideshowItemRenderCache::renderCachesAt(*empty, 0, { 0 }).empty());
}
