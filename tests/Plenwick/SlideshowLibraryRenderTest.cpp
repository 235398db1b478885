// The shipped libraries as the slideshow engine meets them: through the composition pools, the
// transition list, and the style and index renderers made from a pool's item.
#include "KZ/Model/Render/KZIndexesRender.h"
#include "KZ/Model/Render/KZQuartzItem.h"
#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Render/KZSlideshowRender.h"
#include "KZ/Model/Render/KZTransitionInfo.h"
#include "KZ/Model/Transition/TransitionManager.h"

#include "Composition/SlideshowSchedule.h"
#include "Core/Application.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

// The order counts: the first test compares allCompositionNamesResort() with this list as it
// stands, but the pool's quartzNames() with a sorted copy. That second check is an equality, so a
// transition added to or taken from the shipped bundle has to be entered here too.
const QStringList kPreferredTransitions{QStringLiteral("Dissolve"),      QStringLiteral("Slide"),
                                        QStringLiteral("Swipe"),         QStringLiteral("Swipe2"),
                                        QStringLiteral("Zoom Dissolve"), QStringLiteral("Circle Close"),
                                        QStringLiteral("Circle Open")};

QString library(const QString& name)
{
    return QDir(pf::Application::resourcesPath()).filePath(name);
}

pf::image::Image flat(const QColor& color)
{
    // At 4:3 the picture does not match the 3:2 frame the renderers draw. One flat opaque colour
    // keeps the checks free of that, since scaling or cropping it leaves the same colour.
    QImage picture(360, 270, QImage::Format_RGBA8888_Premultiplied);
    picture.fill(color);
    return pf::image::Image::fromQImage(picture);
}

// Samples each third pixel both ways and stops at the first match. A patch of 3 by 3 pixels or
// more is always hit, a thinner one can fall between the samples. Alpha is not compared.
bool shows(const QImage& frame, const QColor& color)
{
    for (int y = 0; y < frame.height(); y += 3) {
        for (int x = 0; x < frame.width(); x += 3) {
            const QColor seen = frame.pixelColor(x, y);
            // All three channels must lie within 3 of the colour: for (230, 30, 30), a pixel of
            // (228, 32, 30) matches and (226, 30, 30) does not.
            if (std::abs(seen.red() - color.red()) <= 3 && std::abs(seen.green() - color.green()) <= 3
                && std::abs(seen.blue() - color.blue()) <= 3)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(SlideshowLibrary, PoolsAndTheTransitionListHoldTheShippedLibrary)
{
    KZQuartzPool::ScopedPoolsForTesting pools;
    KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(library(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);

    const auto styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
    ASSERT_TRUE(styles);
    // A lower bound, so styles may be added to the library without touching the test, while the
    // transitions below are matched name by name.
    EXPECT_GE(styles->quartzNames().size(), 12);
    for (const QString& name : styles->quartzNames()) {
        const auto item = styles->quartzOf(name);
        // The ASSERT ends the test here because the next lines dereference the item.
        ASSERT_TRUE(item) << name.toStdString();
        EXPECT_TRUE(item->oContent() && item->oIndexes()) << name.toStdString();
        EXPECT_EQ(item->imgThumb().size(), QSize(120, 90)) << name.toStdString();
        const auto info = KZSlideshowInfo::slideshowInfoOf(styles->infoDicOf(name));
        ASSERT_TRUE(info) << name.toStdString();
        EXPECT_EQ(info->strName(), name);
        EXPECT_GT(info->dDuration_T(), 0) << name.toStdString();
        EXPECT_GT(info->iBestCount(), 0) << name.toStdString();
    }

    const auto transitions = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition);
    ASSERT_TRUE(transitions);
    // Sorting a copy leaves the constant in its preferred order for the last check. Sorted, the
    // list begins with "Circle Close" and "Circle Open" instead of "Dissolve".
    QStringList sorted = kPreferredTransitions;
    sorted.sort();
    EXPECT_EQ(transitions->quartzNames(), sorted);
    for (const QString& name : kPreferredTransitions) {
        const auto info = KZTransitionInfo::transitionInfoOf(transitions->infoDicOf(name));
        ASSERT_TRUE(info) << name.toStdString();
        EXPECT_GT(info->dBestDuration(), 0) << name.toStdString();
        EXPECT_TRUE(TransitionManager::manager()->compositionForName(name)) << name.toStdString();
    }
    EXPECT_EQ(TransitionManager::manager()->allCompositionNamesResort(), kPreferredTransitions);
}

// A pool item's style and index compositions, through the engine's own wrappers: the photo
// standing mid-way through its still phase is named and drawn, one left out is neither drawn
// nor kept from the others.
TEST(SlideshowLibrary, StyleAndIndexRenderersOfAnItemAgreeOnTheStandingPhoto)
{
    KZQuartzPool::ScopedPoolsForTesting pools;
    KZQuartzPool::setupOf(library(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
    const auto styles = KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow);
    ASSERT_TRUE(styles);
    // Any two of these differ by at least 170 in some channel, far beyond the margin of 3 in
    // shows(), so a plain pixel can match one photo only.
    const QColor colours[] = {QColor(230, 30, 30), QColor(30, 200, 30), QColor(30, 30, 230), QColor(230, 200, 30)};
    const int count = 4;

    for (const QString& name : styles->quartzNames()) {
        const auto item = styles->quartzOf(name);
        const auto info = KZSlideshowInfo::slideshowInfoOf(styles->infoDicOf(name));
        ASSERT_TRUE(item && info);
        // Both renderers come from the same item and get the same size and name, so the indexes of
        // one can be held against the picture of the other.
        auto style = KZSlideshowRender::initWithSize(QSizeF(360, 240), name, item->oContent());
        auto indexes = KZIndexesRender::initWithSize(QSizeF(360, 240), name, item->oIndexes());
        ASSERT_TRUE(style && indexes) << name.toStdString();

        pf::composition::SlideshowDurations durations;
        durations.firstIn = info->dDuration_T_S();
        durations.still = info->dDuration_S();
        durations.middleIn = info->dDuration_T();
        durations.secondIn = info->dDuration_T_A();
        durations.lastIn = info->dDuration_T_B();
        durations.lastOfTwoIn = info->dDuration_T_B_2();
        const pf::composition::SlideshowSchedule schedule(durations);
        // Photo 2 of 4 is neither the first nor the last, so it has neighbours on both sides.
        const int standing = 2;
        // Start of the photo's slot, plus the time it takes to come in, plus half the still time.
        // With a slot from 6 s, 1 s to come in and 3 s still, that would be 8.5 s.
        const float midStill = float(schedule.slotStart(standing, count) + schedule.bringIn(standing, count)
                                     + schedule.still() * 0.5);

        // The index renderer is given only a time and a photo count, no pictures, so its answer
        // holds for both frames drawn below.
        const std::set<uint64_t> named = indexes->indexSetAt(midStill, count);
        EXPECT_TRUE(named.count(standing)) << name.toStdString();

        QVariantList photos;
        for (int i = 0; i < count; ++i)
            photos.append(QVariantMap{{QStringLiteral("Image"), QVariant::fromValue(flat(colours[i]))}});
        style->updateImages(photos);
        const QImage frame = style->snapshotCIImageAt(midStill).render(QRectF(0, 0, 360, 240));
        EXPECT_TRUE(shows(frame, colours[standing])) << name.toStdString();
        for (int i = 0; i < count; ++i) {
            // Only photos that were not named are tested. Another named photo may or may not be
            // visible, and the test leaves that open.
            if (!named.count(uint64_t(i))) {
                EXPECT_FALSE(shows(frame, colours[i])) << name.toStdString() << " shows photo " << i;
            }
        }

        // The standing photo left out (the null object) is not drawn.
        photos[standing] = QVariantMap{{QStringLiteral("Image"), QVariant::fromValue(nullptr)}};
        // The list still has four entries, so midStill still falls in the slot of photo 2.
        // Removing the entry would move photo 3 into that slot and change the count the schedule
        // was worked out for.
        style->updateImages(photos);
        const QImage without = style->snapshotCIImageAt(midStill).render(QRectF(0, 0, 360, 240));
        EXPECT_FALSE(shows(without, colours[standing])) << name.toStdString();
    }
}
