// The timeline's frame renderer over photos imported from generated JPEGs and the shipped style
// and transition libraries: which renderers it keeps, makes and takes over from frame to frame,
// the pictures of one-photo segments and transitions, the black stand-in for a photo that cannot
// be read, the photos it loads and unloads, and the clear request and renewals that bound its
// memory.
#include "ResourceFixtures.h"

#include "KZ/Model/Render/KZBackEditSlideshow.h"
#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZRenderEditCrop.h"
#include "KZ/Model/Render/KZRenderEditEffect.h"
#include "KZ/Model/Render/KZRenderEditSlideshow.h"
#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZRenderPool.h"
#include "KZ/Model/Render/KZRenderSizer.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZSlideshowRender.h"
#include "KZ/Model/Render/KZTimelineRender.h"
#include "KZ/Model/Render/KZTransitionRender.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "Core/Application.h"
#include "support/MessageLog.h"

#include <QDir>
#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <functional>

using resourcefixtures::ResourceTest;

namespace {

// These names are looked up in the shipped libraries, and SetUp stops the test if one of them is
// missing.
const QString kGrid = QStringLiteral("Grid 2x2");
const QString kZoom = QStringLiteral("Zoom In");
const QString kDissolve = QStringLiteral("Dissolve");

QString library(const QString& name)
{
    return QDir(pf::Application::resourcesPath()).filePath(name);
}

// The frame's pixels, top row first.
QImage pixelsOf(const pf::image::Image& frame)
{
    // A null frame becomes a null QImage, which callers notice by its empty size.
    return frame.isNull() ? QImage() : frame.render(frame.extent());
}

::testing::AssertionResult near(const QColor& actual, const QColor& expected, int tolerance = 24)
{
    // The distance is the largest difference in any one channel, not their sum. An invalid colour,
    // which QImage returns for a position outside the picture, fails whatever the distance. The
    // default tolerance leaves room for JPEG loss.
    const int off = std::max({ std::abs(actual.red() - expected.red()), std::abs(actual.green() - expected.green()),
        std::abs(actual.blue() - expected.blue()) });
    if (actual.isValid() && off <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.name().toStdString() << " is not " << expected.name().toStdString();
}

// Every fourth pixel in both directions is looked at. A null image has no pixels, so the loops
// pass it, and the final check is what turns it into a failure.
bool allBlack(const QImage& pixels)
{
    for (int y = 0; y < pixels.height(); y += 4) {
        for (int x = 0; x < pixels.width(); x += 4) {
            if (!near(pixels.pixelColor(x, y), Qt::black, 4))
                return false;
        }
    }
    return !pixels.isNull();
}

// A test adds segments with addSegment() or addResources(), then draws with previewAt() or
// exportAt(), which move the timeline to a time before asking m_render for the frame. What the
// renderer kept or made is then read from its accessors. The timeline, the sizer and the two
// libraries are shared with the renderer, so a change made to them between frames reaches it.
class TimelineRender : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // The scope for the pools is opened before the libraries are set up, so that they are
        // registered inside it and go with it in TearDown.
        m_pools = std::make_unique<KZQuartzPool::ScopedPoolsForTesting>();
        KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
        KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
        m_styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
        m_transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
        ASSERT_TRUE(m_styles && m_transitions);
        ASSERT_TRUE(m_styles->quartzOf(kGrid) && m_styles->quartzOf(kZoom) && m_transitions->quartzOf(kDissolve));

        m_sizer = KZRenderSizer::renderSizerOf(QSizeF(320, 240), 1000);
        m_timeline = KZTimelineItem::timelineOf(0);
        // The style is read from m_style when the timeline asks for it, not when this is set up. A
        // segment therefore gets whatever m_style holds at the moment it is added, while the
        // transition is fixed.
        m_timeline->setupSlideshow([this] { return m_style; }, [this] { return m_transitions->infoDicOf(kDissolve); });
        m_render = KZTimelineRender::timelineRenderOf(m_timeline, m_sizer, m_styles, m_transitions);
        ASSERT_TRUE(m_render);
    }

    void TearDown() override
    {
        // The parts go in the reverse order of their making: the renderer, then the timeline it
        // draws, then the scope of the pools both took their styles from.
        m_render.reset();
        m_timeline.reset();
        m_pools.reset();
        ResourceTest::TearDown();
    }

    // A photo of one colour, 640 x 480 unless said, saved as a JPEG and imported (a mark in a
    // corner keeps the files apart).
    std::shared_ptr<KZResourceItem> importPhoto(const QColor& colour, QSize size = QSize(640, 480))
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        // The painter is a temporary and ends with this statement, so the mark is finished before
        // the picture is saved. Its colour follows the import count: (0, 0, 0) for the first
        // photo, (37, 11, 0) for the second. Two photos of the same colour therefore still differ.
        QPainter(&picture).fillRect(0, 0, 2, 2, QColor(m_imported * 37 % 256, m_imported * 11 % 256, 0));
        const auto resource = importItem(userPicture(QStringLiteral("p%1.jpg").arg(m_imported++), picture, "JPEG"));
        EXPECT_TRUE(resource);
        return resource;
    }

    // A new segment of the style (the transition is "Dissolve") holding photos of the colours.
    std::shared_ptr<KZSlideshowItem> addSegment(
        const std::vector<QColor>& colours, const QString& style = kGrid, QSize size = QSize(640, 480))
    {
        KZTimelineItem::ResourceItems resources;
        for (const QColor& colour : colours)
            resources.push_back(importPhoto(colour, size));
        // The style has to be in place before addResources(), because the timeline asks for it
        // while adding.
        m_style = m_styles->infoDicOf(style);
        return addResources(resources);
    }

    std::shared_ptr<KZSlideshowItem> addResources(const KZTimelineItem::ResourceItems& resources)
    {
        // The count before and after shows that the resources became exactly one segment, which
        // makes back() the new one. The expectation does not stop the test, so an empty timeline
        // is answered with null rather than read.
        const std::size_t before = m_timeline->aryItems().size();
        m_timeline->addOutTo(resources);
        m_timeline->update(0);
        EXPECT_EQ(m_timeline->aryItems().size(), before + 1);
        return m_timeline->aryItems().empty() ? nullptr : m_timeline->aryItems().back();
    }

    float startOf(const std::shared_ptr<KZSlideshowItem>& segment) const
    {
        // A segment's place on the timeline is its offset. Its display time follows from there,
        // and then its transition, so the sum of offset and slideshowDuration() is where the
        // transition begins.
        return m_timeline->slideshowOffsetOf(segment);
    }
    // Where the segment's transition starts and how long it is.
    float transitionOf(const std::shared_ptr<KZSlideshowItem>& segment) const
    {
        return startOf(segment) + segment->slideshowDuration();
    }

    pf::image::Image previewAt(float time, const KZTimelineRender::ClearBlock& clear = nullptr)
    {
        // The renderer takes its time from the timeline, so the update has to come first.
        m_timeline->update(time);
        return m_render->renderPreview(clear);
    }
    pf::image::Image exportAt(float time)
    {
        m_timeline->update(time);
        return m_render->renderExport();
    }

    std::unique_ptr<KZQuartzPool::ScopedPoolsForTesting> m_pools;
    std::shared_ptr<KZQuartzPool> m_styles;
    std::shared_ptr<KZQuartzPool> m_transitions;
    std::optional<pf::ValueDictionary> m_style;
    std::shared_ptr<KZRenderSizer> m_sizer;
    std::shared_ptr<KZTimelineItem> m_timeline;
    std::shared_ptr<KZTimelineRender> m_render;
    // The count runs on through a test and gives both the file name and the colour of the mark, so
    // no two photos of a test share either.
    int m_imported = 0;
};

} // namespace

TEST_F(TimelineRender, NoFrameWithoutATimelineLengthOrASizer)
{
    EXPECT_FALSE(KZTimelineRender::timelineRenderOf(nullptr, m_sizer, m_styles, m_transitions));
    EXPECT_FALSE(KZTimelineRender::timelineRenderOf(m_timeline, m_sizer, nullptr, m_transitions));
    EXPECT_FALSE(KZTimelineRender::timelineRenderOf(m_timeline, m_sizer, m_styles, nullptr));

    // An empty timeline has no length: no frame, no clear request, nothing made.
    int requests = 0;
    // The set is filled with 41 indexes in advance, so that a request for a clear would be due if
    // this frame were counted. No request then shows that the empty timeline is turned away before
    // the count is looked at.
    m_render->setOLastIndexes({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
        24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40 });
    EXPECT_TRUE(previewAt(0, [&requests] { ++requests; }).isNull());
    EXPECT_EQ(requests, 0);
    EXPECT_TRUE(m_render->ciImgBarrier().isNull());
    EXPECT_FALSE(m_render->oSlideshowNow());
    // The set is emptied again, so the frame of the real segment below starts from nothing.
    m_render->setOLastIndexes({});

    addSegment({ Qt::red, Qt::green });
    EXPECT_FALSE(previewAt(0.5f).isNull());

    // Without a sizer a renderer is made but draws nothing.
    const auto unsized = KZTimelineRender::timelineRenderOf(m_timeline, nullptr, m_styles, m_transitions);
    // A missing sizer is accepted at creation, unlike a missing timeline or library, and shows
    // when drawing: both ways of rendering give a null frame and no style renderer is made.
    ASSERT_TRUE(unsized);
    EXPECT_TRUE(unsized->renderPreview(nullptr).isNull());
    EXPECT_TRUE(unsized->renderExport().isNull());
    EXPECT_FALSE(unsized->oSlideshowNow());
}

TEST_F(TimelineRender, AOnePhotoSegmentIsItsPhotoLetterboxedOnBlackWithoutDecoration)
{
    // A wide photo with a white border asked for: the border is not drawn.
    const auto segment = addSegment({ QColor(220, 30, 30) }, kGrid, QSize(640, 240));
    ASSERT_TRUE(segment && segment->isSpecial());
    // The border is asked for at full ratio in white, so if it were drawn the red samples close to
    // the photo's edges would turn out wrong.
    segment->oRenderEdit()->setBImageBorder(true);
    segment->oRenderEdit()->setClBorderColor(Qt::white);
    segment->oRenderEdit()->setDBorderRatio(1);

    const QImage frame = pixelsOf(previewAt(segment->slideshowDuration() * 0.5f));
    ASSERT_EQ(frame.size(), QSize(320, 240));
    // 640 x 240 fits 320 x 120, centred: black bars of 60 rows above and below.
    for (const int y : { 2, 30, 57, 183, 210, 237 })
        EXPECT_TRUE(near(frame.pixelColor(160, y), Qt::black, 6)) << "row " << y;
    for (const QPoint p : { QPoint(1, 63), QPoint(160, 120), QPoint(318, 176), QPoint(4, 120), QPoint(160, 62) })
        EXPECT_TRUE(near(frame.pixelColor(p), QColor(220, 30, 30))) << p.x() << ", " << p.y();

    // Index 0 is recorded even though the photo is drawn without its style.
    EXPECT_EQ(m_render->oLastIndexes(), (KZTimelineRender::IndexSet { 0 }));
    EXPECT_TRUE(m_render->bIsSpecialNow());
    // The style composition is not drawn.
    ASSERT_TRUE(m_render->oSlideshowNow());
    // A style renderer exists for the segment, but its count of drawn pictures is still 0, so the
    // frame came from the photo directly.
    EXPECT_EQ(m_render->oSlideshowNow()->iRepeat(), 0);
}

TEST_F(TimelineRender, ThePreloadedRendererBecomesTheNextSegmentsStyleRendererUnlessTheStyleStays)
{
    struct Case {
        const char* what;
        QString second;
        bool takenOver;
    };
    const Case cases[] = {
        { "another style: the preloaded renderer is taken over", kZoom, true },
        { "the same style: the current renderer stays", kGrid, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a timeline and a renderer of its own. Renderers left from the case before
        // would otherwise take part in the choice between keeping and taking over.
        m_timeline = KZTimelineItem::timelineOf(0);
        m_timeline->setupSlideshow([this] { return m_style; }, [this] { return m_transitions->infoDicOf(kDissolve); });
        m_render = KZTimelineRender::timelineRenderOf(m_timeline, m_sizer, m_styles, m_transitions);
        const auto first = addSegment({ Qt::red, Qt::green }, kGrid);
        const auto second = addSegment({ Qt::blue, Qt::yellow }, c.second);
        ASSERT_TRUE(first && second);

        EXPECT_FALSE(previewAt(0.1f).isNull());
        // Holding the pointer keeps the renderer alive, so a new one cannot appear at the same
        // address and be mistaken for it in the comparisons below.
        const auto firstStyle = m_render->oSlideshowNow();
        ASSERT_TRUE(firstStyle);
        EXPECT_FALSE(m_render->oSlideshowPre());

        // Within the last 0.6 of the display time, before the transition.
        EXPECT_FALSE(previewAt(transitionOf(first) - 0.05f).isNull());
        // Preloading leaves the current renderer alone. It fills the second slot with a renderer
        // of its own, even when the next segment has the same style.
        EXPECT_EQ(m_render->oSlideshowNow(), firstStyle);
        EXPECT_FALSE(m_render->oTransitionNow());
        const auto preloaded = m_render->oSlideshowPre();
        ASSERT_TRUE(preloaded);
        EXPECT_NE(preloaded, firstStyle);
        EXPECT_EQ(preloaded->strName(), c.second);

        EXPECT_FALSE(previewAt(startOf(second) + 0.05f).isNull());
        // With another style the preloaded renderer moves into the current slot. With the same
        // style the current renderer goes on and the preloaded one is not used. Either way the
        // choice is made by the first frame of the second segment, here after jumping over the
        // transition.
        EXPECT_EQ(m_render->oSlideshowNow(), c.takenOver ? preloaded : firstStyle);
        EXPECT_FALSE(m_render->oTransitionNow());
        // The last segment preloads nothing.
        EXPECT_FALSE(previewAt(transitionOf(second) - 0.05f).isNull());
        EXPECT_FALSE(m_render->oSlideshowPre());
    }
}

TEST_F(TimelineRender, ATransitionsPicturesAreDrawnOnceAndTheOutgoingOneAgainForAnEditedPhoto)
{
    const auto first = addSegment({ Qt::red, Qt::green }, kGrid);
    const auto second = addSegment({ Qt::blue, Qt::yellow }, kZoom);
    ASSERT_TRUE(first && second && first->bHasTransition());
    // The times below are shares of the transition, counted from the end of the first segment's
    // display time.
    const float start = transitionOf(first);
    const float length = first->transitionDuration();
    ASSERT_GT(length, 0.2f);

    EXPECT_FALSE(previewAt(start - 0.05f).isNull());
    const auto outgoing = m_render->oSlideshowNow();
    const auto incoming = m_render->oSlideshowPre();
    ASSERT_TRUE(outgoing && incoming);
    // iRepeat() grows by one each time a renderer draws its picture, so the counts taken here,
    // before the transition, are the base for telling a fresh drawing from a reused one.
    const int64_t outgoingBefore = outgoing->iRepeat();
    const int64_t incomingBefore = incoming->iRepeat();

    std::shared_ptr<KZTransitionRender> transition;
    // The first of these frames draws each segment's picture once and the other three reuse them,
    // so the counts stay at base + 1 throughout. Both style renderers are kept beside the
    // transition, ready for a redraw.
    for (const float share : { 0.1f, 0.3f, 0.5f, 0.7f }) {
        EXPECT_FALSE(previewAt(start + length * share).isNull());
        if (!transition)
            transition = m_render->oTransitionNow();
        ASSERT_TRUE(transition);
        EXPECT_EQ(m_render->oTransitionNow(), transition);
        EXPECT_EQ(m_render->oSlideshowNow(), outgoing);
        EXPECT_EQ(m_render->oSlideshowPre(), incoming);
        EXPECT_EQ(outgoing->iRepeat(), outgoingBefore + 1);
        EXPECT_EQ(incoming->iRepeat(), incomingBefore + 1);
    }

    // An edited photo of the outgoing segment: only the outgoing picture is drawn again.
    for (const auto& photo : first->mtAryItems())
        photo->setBIsDirty(true);
    // All photos of the outgoing segment are marked as edited, yet its count rises by just one, to
    // base + 2. The incoming count does not move.
    EXPECT_FALSE(previewAt(start + length * 0.8f).isNull());
    EXPECT_EQ(m_render->oTransitionNow(), transition);
    EXPECT_EQ(outgoing->iRepeat(), outgoingBefore + 2);
    EXPECT_EQ(incoming->iRepeat(), incomingBefore + 1);
    // The edit is used up by one redraw: the next frame finds nothing new and the outgoing count
    // stays.
    EXPECT_FALSE(previewAt(start + length * 0.9f).isNull());
    EXPECT_EQ(outgoing->iRepeat(), outgoingBefore + 2);
}

TEST_F(TimelineRender, MidDissolveFramesMixTheTwoSegmentsColours)
{
    const QColor red(230, 20, 20);
    const QColor blue(20, 20, 230);
    const QColor green(20, 200, 20);
    // One-photo segments of 640 x 480 fill the 320 x 240 frame, so the centre pixel is plain photo
    // colour on both sides of the mix.
    const auto first = addSegment({ red });
    const auto second = addSegment({ blue });
    const auto third = addSegment({ green });
    ASSERT_TRUE(first && second && third);

    struct Case {
        const char* what;
        std::shared_ptr<KZSlideshowItem> segment;
        QColor from, to;
    };
    // The third case comes straight from the first transition: the transition renderer is the
    // same (same name and size) but must not keep the first transition's pictures.
    const Case cases[] = { { "first into second", first, red, blue }, { "second into third", second, blue, green },
        { "first into second again", first, red, blue } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Half of the transition is the point where both pictures should weigh the same.
        const QImage frame = pixelsOf(previewAt(transitionOf(c.segment) + c.segment->transitionDuration() * 0.5f));
        ASSERT_EQ(frame.size(), QSize(320, 240));
        const QColor mixed = frame.pixelColor(160, 120);
        // Red into blue gives (125, 20, 125) and blue into green gives (20, 110, 125). If the
        // second case still used the first transition's pictures, red would be 105 too high, well
        // beyond the tolerance of 40.
        const QColor half(
            (c.from.red() + c.to.red()) / 2, (c.from.green() + c.to.green()) / 2, (c.from.blue() + c.to.blue()) / 2);
        EXPECT_TRUE(near(mixed, half, 40));
    }
}

TEST_F(TimelineRender, ALibraryWithoutTheNamedStyleDrawsWithItsFirstAndLogsOnce)
{
    // The first style's timing under a name the library lacks.
    const QString firstStyle = m_styles->quartzNames().first();
    // The dictionary is copied before the name is replaced, so the library's own entry stays as it
    // was and serves as the reference later.
    pf::ValueDictionary info = *m_styles->infoDicOf(firstStyle);
    info[kQuartzKeyName] = QStringLiteral("No Such Style");
    m_style = info;
    KZTimelineItem::ResourceItems resources { importPhoto(Qt::red), importPhoto(Qt::blue) };
    const auto segment = addResources(resources);
    ASSERT_TRUE(segment);
    ASSERT_EQ(segment->oSlideshowInfo()->strName(), QStringLiteral("No Such Style"));

    // The log begins after the segment is made, so it counts messages from drawing. Two frames are
    // drawn while it listens, and the name may turn up once.
    testsupport::MessageLog log;
    const float middle = segment->slideshowDuration() * 0.5f;
    const QImage frame = pixelsOf(previewAt(middle));
    const auto style = m_render->oSlideshowNow();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->strName(), QStringLiteral("No Such Style"));
    EXPECT_FALSE(previewAt(middle + 0.1f).isNull());
    EXPECT_EQ(m_render->oSlideshowNow(), style);
    EXPECT_EQ(log.count(QStringLiteral("No Such Style")), 1);

    // The same frame as the library's first style draws.
    m_style = m_styles->infoDicOf(firstStyle);
    // The first segment is removed before its twin is added, so the twin starts at 0 too and the
    // same time falls on the same point of the style.
    m_timeline->remove({ segment->strSSID() });
    const auto reference = addResources(resources);
    ASSERT_TRUE(reference);
    // A new renderer is used for the reference, as it holds nothing from the frames drawn under
    // the unknown name. The photos, time and size are the same, so the frames can be compared
    // pixel for pixel.
    const auto other = KZTimelineRender::timelineRenderOf(m_timeline, m_sizer, m_styles, m_transitions);
    m_timeline->update(middle);
    EXPECT_EQ(pixelsOf(other->renderPreview(nullptr)), frame);
}

TEST_F(TimelineRender, APhotoWhoseFileIsGoneIsTheBlackBarrier)
{
    // A one-photo segment is its photo: all black.
    const auto single = addSegment({ Qt::red });
    // The file goes before the first frame is drawn, so the renderer has no processed copy to fall
    // back on. The resource itself still exists and still names the path.
    QFile::remove(single->mtAryItems()[0]->oResource()->sourcePath());
    EXPECT_TRUE(allBlack(pixelsOf(previewAt(single->slideshowDuration() * 0.5f))));
    EXPECT_EQ(m_render->ciImgBarrier().extent(), QRectF(0, 0, 320, 240));

    // In a segment of several photos, the gone photo's processed picture is the barrier.
    m_timeline->remove({ single->strSSID() });
    // Four photos of one style are used now, and the file of the first, which is on show just
    // after the start, is taken away.
    const auto several = addSegment({ Qt::red, Qt::green, Qt::blue, Qt::yellow });
    const QString gone = several->mtAryItems()[0]->oResource()->strHashID();
    QFile::remove(several->mtAryItems()[0]->oResource()->sourcePath());
    EXPECT_FALSE(previewAt(0.05f).isNull());
    ASSERT_TRUE(m_render->oRenderPool()->loadedCacheHashIDs().contains(gone));
    // The nodes are compared, not the pixels, so the cache entry has to be the barrier picture
    // itself and not some other black one. The entry exists although the photo could not be read.
    EXPECT_EQ(m_render->oRenderPool()->contentOf(gone).node(), m_render->ciImgBarrier().node());
}

TEST_F(TimelineRender, PhotosNotShownAreUnloadedAndShownOnesKeptProcessed)
{
    const auto segment = addSegment({ Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta });
    ASSERT_TRUE(segment);
    const float time = segment->slideshowDuration() * 0.3f;
    EXPECT_FALSE(previewAt(time).isNull());
    // What the pool holds after one frame is taken as the set of photos shown at this time. It has
    // to be some but not all of the six, or there would be nothing to unload or nothing to keep.
    const QStringList shown = m_render->oRenderPool()->loadedCacheHashIDs();
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_LT(shown.size(), 6);

    for (const auto& photo : segment->mtAryItems())
        photo->oResource()->setBLoadPreview(true);
    // The preview flag is now set on all six photos and the same time is drawn again. The renderer
    // has to drop the flag on the photos it does not show, and leave it on those it already holds
    // processed.
    EXPECT_FALSE(previewAt(time).isNull());
    EXPECT_EQ(m_render->oRenderPool()->loadedCacheHashIDs(), shown);
    for (const auto& photo : segment->mtAryItems()) {
        const auto resource = photo->oResource();
        // A shown photo is not read again (its flag stays as it was set); the rest are unloaded.
        EXPECT_EQ(resource->bLoadPreview(), shown.contains(resource->strHashID()))
            << resource->strHashID().toStdString();
        // The large source is not left loaded for any photo, shown or not.
        EXPECT_FALSE(resource->bLoadSource());
    }
}

TEST_F(TimelineRender, FortyIndexesShownInOneSegmentAskForAClearInPreview)
{
    std::vector<QColor> colours;
    // Steps of 8 in hue take the 44 colours up to 344, below the full circle of 360, so no hue
    // comes round twice. 44 photos are enough to reach the number of indexes that asks for a
    // clear.
    for (int i = 0; i < 44; ++i)
        colours.push_back(QColor::fromHsv(i * 8, 200, 200));
    const auto segment = addSegment(colours, kGrid, QSize(64, 48));
    m_sizer->setSzRender(QSizeF(160, 120));
    ASSERT_TRUE(segment);

    int requests = 0;
    std::size_t before = 0;
    // The block runs inside the frame that asks for it. It notes the number of indexes before
    // clearing, since the clear empties the set.
    const auto clear = [&] {
        ++requests;
        before = m_render->oLastIndexes().size();
        m_render->shallowClear();
    };
    const float length = segment->slideshowDuration();
    std::size_t seen = 0;
    int frames = 0;
    // The loop walks the segment in 200 steps and stops at the first request. The size noted
    // before the frame has to equal the size the block saw, which shows that the request is made
    // before the frame adds indexes of its own.
    for (float t = 0; t < length && requests == 0; t += length / 200) {
        seen = m_render->oLastIndexes().size();
        EXPECT_FALSE(previewAt(t, clear).isNull());
        ++frames;
    }
    ASSERT_EQ(requests, 1);
    EXPECT_GE(before, KZTimelineRender::kClearRequestIndexes);
    EXPECT_EQ(seen, before);
    // After the clear the count starts again from the frame's own indexes.
    EXPECT_LT(m_render->oLastIndexes().size(), 10u);

    // Without a block rendering goes on, and export never counts.
    m_render->setOLastIndexes({});
    // Without a block nobody empties the set, so it grows to the limit and stays there, and the
    // frame after that is drawn as usual.
    for (float t = 0; t < length; t += length / 100)
        previewAt(t);
    EXPECT_GE(m_render->oLastIndexes().size(), KZTimelineRender::kClearRequestIndexes);
    EXPECT_FALSE(previewAt(length * 0.5f).isNull());
    m_render->shallowClear();
    // The same walk in export leaves the set empty, so an export cannot reach the limit however
    // long the segment is.
    for (float t = 0; t < length; t += length / 100)
        exportAt(t);
    EXPECT_TRUE(m_render->oLastIndexes().empty());
}

TEST_F(TimelineRender, ExportRenewsTheStyleRendererAfterAHundredSnapshots)
{
    const auto segment = addSegment({ Qt::red, Qt::green, Qt::blue });
    // The frames below end at 1.0 s, so a segment longer than 2 s keeps them all in its display
    // time, and a new renderer cannot be put down to a change of segment.
    ASSERT_TRUE(segment && segment->slideshowDuration() > 2);
    m_sizer->setSzRender(QSizeF(160, 120));
    for (const bool exporting : { false, true }) {
        SCOPED_TRACE(exporting ? "export" : "preview");
        // A deep clear between the two rounds makes each start without renderers or processed
        // photos.
        m_render->deepClear();
        std::shared_ptr<KZSlideshowRender> first;
        for (int frame = 0; frame < 100; ++frame) {
            const float t = 0.01f * float(frame);
            EXPECT_FALSE((exporting ? exportAt(t) : previewAt(t)).isNull());
            if (!first)
                first = m_render->oSlideshowNow();
            // The first hundred frames, at 0 to 0.99 s, have to come from one renderer in both
            // modes.
            ASSERT_EQ(m_render->oSlideshowNow(), first);
        }
        EXPECT_EQ(first->iRepeat(), 100);
        // This is frame 101. Export replaces the renderer, whose count then starts again at 1,
        // while preview goes on with the old one. The old renderer is still held here, so its
        // address cannot be given to the new one.
        EXPECT_FALSE((exporting ? exportAt(1.0f) : previewAt(1.0f)).isNull());
        if (exporting) {
            EXPECT_NE(m_render->oSlideshowNow(), first);
            EXPECT_EQ(m_render->oSlideshowNow()->iRepeat(), 1);
        } else {
            EXPECT_EQ(m_render->oSlideshowNow(), first);
        }
    }
}

TEST_F(TimelineRender, ExportDropsAFinishedSegmentAndDrawsTheTransitionFromItsPictures)
{
    const QColor red(230, 20, 20);
    const QColor blue(20, 20, 230);
    const auto first = addSegment({ red, Qt::green }, kGrid);
    const auto second = addSegment({ blue, Qt::yellow }, kZoom);
    const float start = transitionOf(first);
    const float length = first->transitionDuration();

    // Drawing just before the transition makes the current and the preloaded style renderer, as in
    // preview, so there is something to drop in the next frame.
    EXPECT_FALSE(exportAt(start - 0.05f).isNull());
    EXPECT_TRUE(m_render->oSlideshowPre());
    EXPECT_FALSE(exportAt(start + length * 0.2f).isNull());
    const auto transition = m_render->oTransitionNow();
    // Once the transition holds both pictures, A and B, export lets go of both style renderers.
    // Preview keeps them for photos edited during the transition.
    ASSERT_TRUE(transition && transition->bHasImageA() && transition->bHasImageB());
    EXPECT_FALSE(m_render->oSlideshowNow());
    EXPECT_FALSE(m_render->oSlideshowPre());
    // The outgoing photos are gone from the pool.
    for (const auto& photo : first->mtAryItems())
        EXPECT_FALSE(m_render->oRenderPool()->loadedCacheHashIDs().contains(photo->oResource()->strHashID()));
    // A later frame of the transition is mixed from the two pictures already held, and no style
    // renderer is made again for it.
    EXPECT_FALSE(exportAt(start + length * 0.6f).isNull());
    EXPECT_EQ(m_render->oTransitionNow(), transition);
    EXPECT_FALSE(m_render->oSlideshowNow());

    // Back before the transition, the segment is drawn again, not the transition.
    EXPECT_FALSE(exportAt(start - 0.3f).isNull());
    // Going back in time has to undo the drop: the transition is let go and a style renderer is in
    // place again for the segment.
    EXPECT_FALSE(m_render->oTransitionNow());
    EXPECT_TRUE(m_render->oSlideshowNow());
}

TEST_F(TimelineRender, ANewRenderSizeRemakesRenderersBarrierAndBackgrounds)
{
    const auto first = addSegment({ Qt::red, Qt::green }, kGrid);
    const auto second = addSegment({ Qt::blue, Qt::yellow }, kZoom);
    const auto back = first->oBackEdit();
    // With both type settings at 0 the background is the single colour set below, which gives the
    // style renderer a background to carry over to the new size.
    back->setBBackground(true);
    back->setEnBackType(0);
    back->setEnColorType(0);
    back->setClBackSingle(QColor(0, 160, 0));
    // The middle of the transition is a time at which preview holds all three renderers, so one
    // frame is enough to check each of them.
    const float time = transitionOf(first) + first->transitionDuration() * 0.5f;

    EXPECT_EQ(pixelsOf(previewAt(time)).size(), QSize(320, 240));
    const auto now = m_render->oSlideshowNow();
    const auto transition = m_render->oTransitionNow();
    const auto pre = m_render->oSlideshowPre();
    const QImage barrier = m_render->nsImgBarrier();
    ASSERT_TRUE(now && transition && pre && now->hasBackground());

    // Nothing but the shared sizer is changed. The renderer has to notice the new size by itself
    // on its next frame.
    m_sizer->setSzRender(QSizeF(160, 120));
    EXPECT_EQ(pixelsOf(previewAt(time)).size(), QSize(160, 120));
    // The first pair is spelled out so that the list has a type, and the other two convert to it.
    // The old renderers are still held, so a remade one is bound to have another address.
    for (const auto& [old, made] :
        { std::pair<std::shared_ptr<KZRender>, std::shared_ptr<KZRender>>(now, m_render->oSlideshowNow()),
            { transition, m_render->oTransitionNow() }, { pre, m_render->oSlideshowPre() } }) {
        ASSERT_TRUE(made);
        EXPECT_NE(made, old);
        EXPECT_EQ(made->szSize(), QSizeF(160, 120));
    }
    EXPECT_EQ(m_render->nsImgBarrier().size(), QSize(160, 120));
    // The size alone would not show a barrier stretched in place, so the cache key is compared as
    // well: it differs when the image data is different.
    EXPECT_NE(m_render->nsImgBarrier().cacheKey(), barrier.cacheKey());
    EXPECT_TRUE(m_render->oSlideshowNow()->hasBackground());
}

TEST_F(TimelineRender, ARendererTakenOverBySegmentOfTheSameStyleGetsThatSegmentsBackground)
{
    // Both segments have the same style, so the second is drawn by the renderer the first one
    // used. The background is the one thing that has to change with the segment.
    const auto first = addSegment({ Qt::red, Qt::green }, kGrid);
    const auto second = addSegment({ Qt::blue, Qt::yellow }, kGrid);
    const QColor colours[] = { QColor(0, 160, 0), QColor(160, 0, 160) };
    const std::shared_ptr<KZSlideshowItem> segments[] = { first, second };
    // Both backgrounds are set before any frame is drawn, so the second is not brought in by an
    // edit but by the change of segment.
    for (int i = 0; i < 2; ++i) {
        const auto back = segments[i]->oBackEdit();
        back->setBBackground(true);
        back->setEnBackType(0);
        back->setEnColorType(0);
        back->setClBackSingle(colours[i]);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(previewAt(startOf(segments[i]) + 0.05f).isNull());
        const auto style = m_render->oSlideshowNow();
        ASSERT_TRUE(style);
        // The background is read from the renderer's input, not from the finished frame, where
        // photos could cover it. It is a plain colour that has not been through a JPEG, hence the
        // tolerance of 2.
        const auto background = style->valueForInputKey(kRenderKeyBackgroundImage).value<pf::image::Image>();
        const QImage pixels = pixelsOf(background);
        ASSERT_FALSE(pixels.isNull());
        EXPECT_TRUE(near(pixels.pixelColor(pixels.width() / 2, pixels.height() / 2), colours[i], 2)) << i;
    }
}

TEST_F(TimelineRender, AnEmptyCompositionNameIsLoggedNotFatal)
{
    testsupport::MessageLog log;
    // An empty name is turned down by both functions, with null from one and false from the other,
    // and each logs the message once, which makes two.
    EXPECT_FALSE(m_render->p_renderOf(KZRender::kTypeSlideshow, QString()));
    EXPECT_FALSE(m_render->p_isSameRender(nullptr, KZRender::kTypeSlideshow, QString(), QSizeF(320, 240)));
    EXPECT_EQ(log.count(QStringLiteral("what the hell")), 2);
    // Here the name is good and the type is unknown, which also gives no renderer. It comes after
    // the count, so whether it logs is left open.
    EXPECT_FALSE(m_render->p_renderOf(7, kGrid));
}

TEST_F(TimelineRender, AShallowClearKeepsTheProcessedPhotosAndADeepClearDropsThem)
{
    const auto segment = addSegment({ Qt::red, Qt::green, Qt::blue });
    const float time = segment->slideshowDuration() * 0.3f;
    EXPECT_FALSE(previewAt(time).isNull());
    const QStringList held = m_render->oRenderPool()->loadedCacheHashIDs();
    ASSERT_FALSE(held.isEmpty());
    // The node identifies the processed picture, so comparing it later tells a kept picture from
    // one processed again with the same pixels.
    const auto processed = m_render->oRenderPool()->contentOf(held.first()).node();

    m_render->shallowClear();
    // The shallow clear drops the renderers, the recorded indexes, the two lists of images and the
    // ID of the last segment. The barrier stays, and so do the processed photos.
    EXPECT_FALSE(m_render->oSlideshowNow() || m_render->oTransitionNow() || m_render->oSlideshowPre());
    EXPECT_TRUE(m_render->oLastIndexes().empty());
    EXPECT_FALSE(m_render->aryImagesNow() || m_render->aryImagesPre());
    EXPECT_TRUE(m_render->strLastSSID().isNull());
    EXPECT_FALSE(m_render->ciImgBarrier().isNull());
    // The next frame draws from the photos already processed.
    EXPECT_FALSE(previewAt(time).isNull());
    // The same node after another frame proves that the photo was not processed a second time.
    EXPECT_EQ(m_render->oRenderPool()->contentOf(held.first()).node(), processed);

    m_render->deepClear();
    EXPECT_TRUE(m_render->oRenderPool()->loadedCacheHashIDs().isEmpty());
    EXPECT_FALSE(previewAt(time).isNull());
    // After the deep clear the pool is empty, so the next frame has to process the photo anew and
    // gets another node.
    EXPECT_NE(m_render->oRenderPool()->contentOf(held.first()).node(), processed);
}

TEST_F(TimelineRender, ExportKeepsAPhotoTheIncomingSegmentAlsoShows)
{
    // One photo in two one-photo segments: dropping the outgoing segment's photos must not take
    // the incoming picture's.
    const QColor orange(240, 140, 20);
    // One resource object goes into both segments, so both share one hash ID and one entry in the
    // renderer's pool. Dropping by hash ID for the outgoing segment has to leave out what the
    // incoming one shows.
    const auto photo = importPhoto(orange);
    m_style = m_styles->infoDicOf(kGrid);
    const auto first = addResources({ photo });
    const auto second = addResources({ photo });
    ASSERT_TRUE(first && second && first->bHasTransition());
    const float start = transitionOf(first);

    EXPECT_FALSE(exportAt(start - 0.05f).isNull());
    // A mix of a picture with itself has the same colour at any share, so both frames have to be
    // orange. If either side had lost the photo, the centre would move away from it.
    for (const float share : { 0.3f, 0.7f }) {
        const QImage frame = pixelsOf(exportAt(start + first->transitionDuration() * share));
        ASSERT_EQ(frame.size(), QSize(320, 240));
        EXPECT_TRUE(near(frame.pixelColor(160, 120), orange)) << share;
    }
    EXPECT_TRUE(m_render->oRenderPool()->loadedCacheHashIDs().contains(photo->strHashID()));
}

TEST_F(TimelineRender, AnEditReachesEveryRendererOfTheTimelineWhicheverDrawsFirst)
{
    // An edit changes the segment and sets the dirty flag on the part it touched: the photo, the
    // decoration or the background. Each case is drawn by two renderers, so the edit must not be
    // used up by the first one that draws it.
    struct Case {
        const char* name;
        std::function<void(KZSlideshowItem&)> edit;
    };
    const Case cases[] = {
        { "a photo cropped",
            [](KZSlideshowItem& segment) {
                const auto photo = segment.mtAryItems()[0];
                photo->oCrop()->setDRatioW(0.4f);
                photo->setBIsDirty(true);
            } },
        { "a photo's colour changed",
            [](KZSlideshowItem& segment) {
                const auto photo = segment.mtAryItems()[0];
                photo->oEffect()->setDSaturation(0.0f);
                photo->setBIsDirty(true);
            } },
        { "the decoration changed",
            [](KZSlideshowItem& segment) {
                const auto decoration = segment.oRenderEdit();
                // The border is switched to the opposite of its present state, so the edit shows
                // whichever way it stood.
                decoration->setBImageBorder(!decoration->bImageBorder());
                decoration->setClBorderColor(Qt::magenta);
                decoration->setBIsDirty(true);
            } },
        { "the background changed",
            [](KZSlideshowItem& segment) {
                const auto back = segment.oBackEdit();
                back->setBBackground(true);
                back->setEnBackType(0);
                back->setEnColorType(0);
                // The colour is chosen to differ from the present one, cyan giving way to magenta
                // and anything else to cyan, so the background cannot stay the same by chance.
                back->setClBackSingle(back->clBackSingle() == QColor(Qt::cyan) ? Qt::magenta : Qt::cyan);
                back->setBIsDirty(true);
            } },
    };
    const auto segment = addSegment({ QColor(220, 40, 40), QColor(40, 200, 60), QColor(40, 60, 220) }, kGrid);
    ASSERT_TRUE(segment);
    // The border gets its width beforehand, so switching it on later in the decoration case has a
    // visible effect.
    segment->oRenderEdit()->setDBorderRatio(0.6f);
    // A second live renderer of the same timeline, as another window keeps one.
    const auto other = KZTimelineRender::timelineRenderOf(m_timeline, m_sizer, m_styles, m_transitions);
    ASSERT_TRUE(other);
    const float at = segment->slideshowDuration() * 0.3f;
    // The second renderer is brought to the same time as the first, so their frames can be
    // compared directly.
    const auto otherAt = [&] {
        m_timeline->update(at);
        return pixelsOf(other->renderPreview(nullptr));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The edits are not undone between cases, so the picture to compare with is drawn anew
        // each time. Both renderers have to agree on it first, which also leaves both holding the
        // state from before the edit.
        const QImage before = pixelsOf(previewAt(at));
        ASSERT_EQ(otherAt(), before);
        c.edit(*segment);
        const QImage drawnFirst = pixelsOf(previewAt(at));
        EXPECT_NE(drawnFirst, before) << "the edit shows";
        // By now the first renderer has drawn the edit. If it had cleared the one flag the second
        // relies on, the second would show its old picture here and match "before" instead of
        // "drawnFirst".
        const QImage drawnSecond = otherAt();
        EXPECT_NE(drawnSecond, before) << "the second renderer kept the picture from before the edit";
        EXPECT_EQ(drawnSecond, drawnFirst);
    }
}
