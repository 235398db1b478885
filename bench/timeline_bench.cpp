// Timeline lookup speed: a slideshow of 1000 photos in 100 segments (ten of them a lone photo),
// asked at every frame time of its length at 29.97 fps what the frame renderer asks: the segment
// at the time and the next one, where it starts, its style's time, whether it is in (or about to
// need) its transition and the transition's progress. Prints the cost per frame as a share of the
// 33.4 ms frame period (target: at most 1%) and the heap allocations made by the walks (target: 0).
#include "KZ/Model/Render/KZQuartzKeys.h"
#include "KZ/Model/Resource/KZResourceItem.h"
#include "KZ/Model/Resource/KZResourcePool.h"
#include "KZ/Model/Timeline/KZSlideshowItem.h"
#include "KZ/Model/Timeline/KZTimelineItem.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::atomic<uint64_t> g_allocations { 0 };

} // namespace

// Every heap allocation of the process is counted, so the walks can be shown to make none.
void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPhotos = 1000;
constexpr int kSegments = 100;
constexpr int kLonePhotoSegments = 10;
constexpr double kFramePeriod = 1001.0 / 30000.0;
constexpr double kFramePeriodBudget = 0.0334;

pf::ValueDictionary styleInfo()
{
    return { { kQuartzTypeKey, kQuartzTypeValueSlideshow }, { kQuartzKeyName, QStringLiteral("Bench Style") },
        { kQuartzKeyBestCount, 4 }, { kQuartzKeyDurationTS, 1.0f }, { kQuartzKeyDurationTA, 1.5f },
        { kQuartzKeyDurationT, 1.25f }, { kQuartzKeyDurationTB, 1.75f }, { kQuartzKeyDurationTB2, 2.0f },
        { kQuartzKeyDurationS, 2.5f } };
}

pf::ValueDictionary transitionInfo()
{
    return { { kQuartzTypeKey, kQuartzTypeValueTransition }, { kQuartzKeyName, QStringLiteral("Bench Transition") },
        { kQuartzKeyBestDuration, 1.5f } };
}

// Photos made from their info alone: what the lookups read of a photo needs no file.
std::shared_ptr<KZResourceItem> photo(int number)
{
    const QString hash = QString::number(100000 + number);
    return KZResourceItem::initWithType(
        KZResourceImage, QStringLiteral("TI") + hash, hash, { { KZResourceItem::kInfoResolution, QSizeF(640, 480) } });
}

std::shared_ptr<KZTimelineItem> benchTimeline()
{
    auto timeline = KZTimelineItem::timelineOf(0);
    const pf::ValueDictionary style = styleInfo();
    const pf::ValueDictionary transition = transitionInfo();
    timeline->setupSlideshow(
        [style] { return std::optional(style); }, [transition] { return std::optional(transition); });
    const int perSegment = (kPhotos - kLonePhotoSegments) / (kSegments - kLonePhotoSegments);
    int next = 0;
    for (int segment = 0; segment < kSegments; ++segment) {
        const int count = segment % (kSegments / kLonePhotoSegments) == 0 ? 1 : perSegment;
        KZTimelineItem::ResourceItems resources;
        for (int i = 0; i < count; ++i)
            resources.push_back(photo(next++));
        timeline->addOutTo(resources);
    }
    timeline->update(0);
    return timeline;
}

struct Walk {
    double seconds = 0;
    uint64_t allocations = 0;
    double sink = 0;
};

// The frame renderer's questions for each time, in the order it asks them.
Walk walk(const KZTimelineItem& timeline, const std::vector<float>& times)
{
    Walk result;
    double sink = 0;
    const uint64_t allocationsBefore = g_allocations.load(std::memory_order_relaxed);
    const auto start = Clock::now();
    for (const float time : times) {
        const std::shared_ptr<KZSlideshowItem> item = timeline.slideshowItemAt(time);
        const std::shared_ptr<KZSlideshowItem> next = timeline.nextSlideshowItemAt(time);
        const float local = time - timeline.slideshowOffsetOf(item);
        sink += item->slideshowMetaTimeAt(local);
        if (item->isInTransitionAt(local))
            sink += item->transitionMetaTimeAt(local);
        if (item->isNeedToPreloadAt(local) && next)
            sink += 1;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    result.allocations = g_allocations.load(std::memory_order_relaxed) - allocationsBefore;
    result.sink = sink;
    return result;
}

Walk bestOf(int rounds, const KZTimelineItem& timeline, const std::vector<float>& times)
{
    Walk best;
    best.seconds = 1e9;
    for (int round = 0; round < rounds; ++round) {
        const Walk w = walk(timeline, times);
        if (w.seconds < best.seconds)
            best = w;
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    KZResourceItem::configureForImage();

    const std::shared_ptr<KZTimelineItem> timeline = benchTimeline();
    int lonePhotos = 0;
    for (const auto& item : timeline->aryItems())
        lonePhotos += item->isSpecial() ? 1 : 0;
    const float length = timeline->dDuration();

    std::vector<float> times;
    for (int64_t frame = 0;; ++frame) {
        const float time = float(double(frame) * kFramePeriod);
        if (time >= length)
            break;
        times.push_back(time);
    }
    // The frames of the last segment walk the whole list: the worst a frame gets.
    const std::vector<float> lastSegment(
        std::find_if(times.begin(), times.end(),
            [&](float t) { return t >= timeline->slideshowOffsetOf(timeline->aryItems().back()); }),
        times.end());

    const Walk all = bestOf(3, *timeline, times);
    const Walk tail = bestOf(3, *timeline, lastSegment);
    const double perFrame = all.seconds / double(times.size());
    const double perTailFrame = tail.seconds / double(std::max<std::size_t>(lastSegment.size(), 1));

    std::printf("timeline: %d photos in %lld segments (%d of one photo), %.1f s, %zu frames at 29.97 fps\n",
        int(timeline->resourceItems().size()), static_cast<long long>(timeline->slideshowItemsCount()), lonePhotos,
        double(length), times.size());
    std::printf("all frames:        %8.2f us per frame = %.3f%% of the frame period (target <= 1%%)\n", perFrame * 1e6,
        100.0 * perFrame / kFramePeriodBudget);
    std::printf("last segment only: %8.2f us per frame = %.3f%% of the frame period\n", perTailFrame * 1e6,
        100.0 * perTailFrame / kFramePeriodBudget);
    std::printf("heap allocations during the walks: %llu (target 0)\n",
        static_cast<unsigned long long>(all.allocations + tail.allocations));
    std::printf("(checksum %.3f)\n", all.sink + tail.sink);
    return perFrame <= 0.01 * kFramePeriodBudget && all.allocations + tail.allocations == 0 ? 0 : 1;
}
