// What the slideshow benchmarks share: the application's style and transition library, and a
// timeline of test photos imported into segments of library styles and transitions.
#pragma once

#include "KZ/Model/Render/KZQuartzPool.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include "BenchSupport.h"
#include "Core/Application.h"

#include <QDir>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>

namespace bench {

struct StyleLibrary {
    std::shared_ptr<KZQuartzPool> styles;
    std::shared_ptr<KZQuartzPool> transitions;
};

// The styles and transitions of the application's resources.
inline StyleLibrary styleLibrary()
{
    const QDir resources(pf::Application::resourcesPath());
    KZQuartzPool::setupOf(resources.filePath(QStringLiteral("Slideshows.plugin")), KZQuartzPool::kTypeSlideshow);
    KZQuartzPool::setupOf(resources.filePath(QStringLiteral("TransQuartzs.bundle")), KZQuartzPool::kTypeTransition);
    return { KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeSlideshow),
        KZQuartzPool::quartzPoolOf(KZQuartzPool::kTypeTransition) };
}

// One segment of a benchmark slideshow: its number of photos, its style and its transition.
struct SlideshowSegment {
    int photos;
    const char* style;
    const char* transition;
};

constexpr int photoCount(std::span<const SlideshowSegment> segments)
{
    int count = 0;
    for (const SlideshowSegment& s : segments)
        count += s.photos;
    return count;
}

// The temporary photo pool, kept in `folder`.
inline std::shared_ptr<KZResourcePool> temporaryPhotoPool(const QString& folder)
{
    KZResourceItem::configureForImage();
    KZResourcePool::update(folder, KZSourceTemp, KZResourceImage);
    return KZResourcePool::resourcePoolOfSource(KZSourceTemp, KZResourceImage);
}

// The test photos <prefix>001.jpg ... imported into the pool; none when one fails.
inline KZTimelineItem::ResourceItems importPhotos(
    KZResourcePool& pool, const std::filesystem::path& photos, const char* prefix, int count)
{
    KZTimelineItem::ResourceItems items;
    for (int i = 1; i <= count; ++i) {
        auto item = pool.addResourceFrom(
            QString::fromStdString((photos / testPhotoName(prefix, i)).string()), KZResourceItem::itemOf);
        if (!item) {
            std::fprintf(stderr, "could not import %s\n", testPhotoName(prefix, i).c_str());
            return {};
        }
        items.push_back(std::move(item));
    }
    return items;
}

// A timeline of the items in order, cut into the segments.
inline std::shared_ptr<KZTimelineItem> segmentedTimeline(
    const KZTimelineItem::ResourceItems& items, std::span<const SlideshowSegment> segments, const StyleLibrary& library)
{
    const auto timeline = KZTimelineItem::timelineOf(0);
    std::size_t segment = 0;
    timeline->setupSlideshow([&] { return library.styles->infoDicOf(QString::fromLatin1(segments[segment].style)); },
        [&] { return library.transitions->infoDicOf(QString::fromLatin1(segments[segment].transition)); });
    std::size_t next = 0;
    for (segment = 0; segment < segments.size(); ++segment) {
        const std::size_t count = std::size_t(segments[segment].photos);
        const KZTimelineItem::ResourceItems segmentItems(
            items.begin() + std::ptrdiff_t(next), items.begin() + std::ptrdiff_t(next + count));
        timeline->addOutTo(segmentItems);
        next += count;
    }
    // The callbacks read this function's locals; none may outlive it.
    timeline->setupSlideshow(nullptr, nullptr);
    return timeline;
}

} // namespace bench
