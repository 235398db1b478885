// The segment's lengths and the mapping of its local time onto the style's clock and the
// transition's progress. Every step is single precision except where a comparison or a
// half-display is taken in double, as the frame renderer and the editors expect to the bit.
#include "KZ/Model/Timeline/KZSlideshowItem.h"

#include "KZ/Model/Render/KZRenderItem.h"
#include "KZ/Model/Render/KZSlideshowInfo.h"
#include "KZ/Model/Resource/KZResourceItem.h"

#include <QLoggingCategory>

#include <cmath>

namespace slideshowitem {
Q_DECLARE_LOGGING_CATEGORY(lcSlideshowItem)
}

using slideshowitem::lcSlideshowItem;

namespace {

// The share of a display time before the transition at which the next segment is prepared.
constexpr double kPreloadShare = 0.6;
// A video starts half-way through its photo's display time.
constexpr double kVideoStartShare = 0.5;

// What one timing call reads of the segment, taken once so that a walk locks the style record
// once rather than per photo.
struct Pace {
    const KZSlideshowItem::RenderItems& items;
    uint64_t n;
    float tS = 0, tA = 0, t = 0, tB = 0, tB2 = 0, s = 0;
    // Real bring-in per composition bring-in.
    float ratio = 1;
    float display = 0;

    explicit Pace(const KZSlideshowItem& item)
        : items(item.mtAryItems())
        , n(item.mtAryItems().size())
        , display(item.dSlideshowDisplay())
    {
        if (const auto style = item.oSlideshowInfo()) {
            tS = style->dDuration_T_S();
            tA = style->dDuration_T_A();
            t = style->dDuration_T();
            tB = style->dDuration_T_B();
            tB2 = style->dDuration_T_B_2();
            s = style->dDuration_S();
        }
        // A style without a positive bring-in pace (a damaged archive, another library) brings
        // photos in over their composition length: the quotient would be no number.
        if (t > 0)
            ratio = item.dSlideshowAnimate() / t;
    }

    float solidT(uint64_t i) const
    {
        if (i == 0)
            return tS;
        if (i == n - 1)
            return n == 2 ? tB2 : tB;
        if (i == 1)
            return tA;
        return t;
    }
    float solidS() const { return s; }
    float solidD(uint64_t i) const { return solidT(i) + solidS(); }
    float video(uint64_t i) const
    {
        const auto& item = items[i];
        return item ? item->renderDisplayDuration() : 0.0f;
    }
    float liquidT(uint64_t i) const { return solidT(i) * ratio; }
    float liquidS(uint64_t i) const { return display + video(i); }
    float liquidD(uint64_t i) const { return liquidT(i) + liquidS(i); }

    float liquidDuration() const
    {
        float sum = 0;
        for (uint64_t i = 0; i < n; ++i)
            sum += liquidD(i);
        return sum;
    }

    template <class Length> std::size_t indexFor(float time, Length length) const
    {
        if (!(time >= 0))
            return KZSlideshowItem::kNotFound;
        float a = 0;
        for (uint64_t i = 0; i < n; ++i) {
            const float b = a + length(i);
            if (a <= time && time <= b)
                return i;
            a = b;
        }
        return KZSlideshowItem::kNotFound;
    }
};

// min(x, 1), a quotient that is not a number counting as 1.
float progressOf(float x)
{
    return x < 1.0f ? x : 1.0f;
}

bool photoVideo(const std::shared_ptr<KZRenderItem>& item)
{
    const auto resource = item ? item->oResource() : nullptr;
    return resource && resource->isVideo();
}

} // namespace

ResourceRenderRange makeResourceRenderRange(float start, float end)
{
    if (!(double(start) >= 0 && end >= start))
        qCWarning(lcSlideshowItem) << "wrong paras" << start << end;
    return ResourceRenderRange { start, end };
}

bool renderRangeContains(const ResourceRenderRange& range, float time)
{
    return range.start <= time && time <= range.end;
}

float renderRangeRenderTime(const ResourceRenderRange& range, float time)
{
    float clamped = time;
    if (!(clamped >= range.start))
        clamped = range.start;
    if (clamped > range.end)
        clamped = range.end;
    return clamped - range.start;
}

// Lengths

float KZSlideshowItem::p_solid_T_at(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return 0;
    }
    return pace.solidT(index);
}

float KZSlideshowItem::p_solid_S_at(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return 0;
    }
    return pace.solidS();
}

float KZSlideshowItem::p_solid_D_at(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return 0;
    }
    return pace.solidD(index);
}

float KZSlideshowItem::p_liquid_T_at(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return 0;
    }
    return pace.liquidT(index);
}

float KZSlideshowItem::p_liquid_S_at(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return 0;
    }
    return pace.liquidS(index);
}

float KZSlideshowItem::p_liquid_D_at(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return 0;
    }
    return pace.liquidD(index);
}

float KZSlideshowItem::p_slideshowLiquidDuration() const
{
    return Pace(*this).liquidDuration();
}

std::size_t KZSlideshowItem::p_indexForLiquidTime(float time) const
{
    const Pace pace(*this);
    return pace.indexFor(time, [&pace](uint64_t i) { return pace.liquidD(i); });
}

std::size_t KZSlideshowItem::p_indexForSolidTime(float time) const
{
    const Pace pace(*this);
    return pace.indexFor(time, [&pace](uint64_t i) { return pace.solidD(i); });
}

float KZSlideshowItem::duration() const
{
    return slideshowDuration() + transitionDuration();
}

float KZSlideshowItem::slideshowDuration() const
{
    if (isSpecial())
        return photoVideo(m_mtAryItems[0]) ? Pace(*this).video(0) : m_dSlideshowDisplay;
    return p_slideshowLiquidDuration();
}

float KZSlideshowItem::transitionDuration() const
{
    return m_bHasTransition ? m_dTransition : 0.0f;
}

// Transition

bool KZSlideshowItem::isInTransitionAt(float time) const
{
    return time > slideshowDuration();
}

bool KZSlideshowItem::isNeedToPreloadAt(float time) const
{
    if (!m_bHasTransition)
        return false;
    return double(time) + kPreloadShare * double(m_dSlideshowDisplay) > double(slideshowDuration());
}

float KZSlideshowItem::transitionMetaTimeAt(float time) const
{
    const float start = slideshowDuration();
    const float length = m_dTransition;
    // A transition of no length is over as soon as it starts.
    if (!(length > 0))
        return 1.0f;
    float clamped = time;
    if (!(clamped >= start))
        clamped = start;
    const float end = start + length;
    if (clamped > end)
        clamped = end;
    return (clamped - start) / length;
}

// The style's clock

float KZSlideshowItem::slideshowMetaTimeAt(float time) const
{
    if (isSpecial())
        return time;
    const Pace pace(*this);
    const float total = pace.liquidDuration();
    double clamped = double(time) > 0 ? double(time) : 0.0;
    if (clamped > double(total))
        clamped = double(total);
    const float local = float(clamped);

    const std::size_t k = pace.indexFor(local, [&pace](uint64_t i) { return pace.liquidD(i); });
    if (k == kNotFound) {
        qCWarning(lcSlideshowItem) << "wrong para" << time;
        return 0;
    }
    float liquidStart = 0;
    float solidStart = 0;
    for (std::size_t i = 0; i < k; ++i) {
        liquidStart += pace.liquidD(i);
        solidStart += pace.solidD(i);
    }
    float r = local - liquidStart;
    const float lt = pace.liquidT(k);
    const float ls = pace.liquidS(k);
    const float st = pace.solidT(k);
    const float ss = pace.solidS();

    if (r < lt)
        return solidStart + (r / lt) * st;
    r = r - lt;
    const float meta = solidStart + st;
    const float display = pace.display;

    if (ls > display) {
        // The composition stands at the middle of the still time while the video plays, and the
        // still time maps onto the display time around it.
        const float h = float(double(display) * kVideoStartShare);
        const float e = ls - h;
        if (r > h)
            r = r <= e ? h : h + r - e;
        // A still phase of no length is over as soon as it starts.
        if (!(display > 0))
            return meta + ss;
        return meta + (r / display) * ss;
    }
    if (!(ls > 0))
        return meta + ss;
    return meta + (r / ls) * ss;
}

// Progress

void KZSlideshowItem::slideshowQuaryAt(float time, const std::function<void(float, float)>& block) const
{
    float p = 0;
    float q = 0;
    float t = time;
    if (isSpecial()) {
        const float a = slideshowDuration();
        // A photo shown for no time has been shown.
        p = a > 0 ? progressOf(t / a) : 1.0f;
        t = t - a;
    } else {
        const Pace pace(*this);
        for (uint64_t i = 0; i < pace.n; ++i) {
            if (!(double(t) > 0))
                break;
            const float c = pace.liquidD(i);
            p = p + progressOf(t / c);
            t = t - c;
        }
    }
    if (double(t) > 0 && m_bHasTransition)
        q = m_dTransition > 0 ? progressOf(t / m_dTransition) : 1.0f;
    if (block)
        block(p, q);
}

float KZSlideshowItem::slideshowOffsetOf(float photoProgress, float transitionProgress) const
{
    const Pace pace(*this);
    float p = photoProgress;
    if (std::isnan(p)) {
        qCWarning(lcSlideshowItem) << "wrong para" << p;
        p = 0;
    } else if (p > float(pace.n)) {
        // Past the last photo there is no slot to measure.
        qCWarning(lcSlideshowItem) << "wrong index" << p;
        p = float(pace.n);
    }
    float off = 0;
    if (isSpecial()) {
        off = slideshowDuration() * p;
    } else {
        const float up = std::ceil(p);
        const int64_t m = up > 0 ? int64_t(up) : 0;
        for (int64_t i = 0; i < m; ++i) {
            const float next = float(i + 1);
            const float share = (p < next ? p : next) - float(i);
            off = off + pace.liquidD(uint64_t(i)) * share;
        }
    }
    return off + (m_bHasTransition ? m_dTransition * transitionProgress : 0.0f);
}

ResourceRenderRange KZSlideshowItem::resourceRenderRangeAt(uint64_t index) const
{
    const Pace pace(*this);
    if (index >= pace.n) {
        qCWarning(lcSlideshowItem) << "wrong index" << index;
        return {};
    }
    if (isSpecial())
        return makeResourceRenderRange(0, slideshowDuration());
    float start = float(double(pace.liquidT(index)) + kVideoStartShare * double(pace.display));
    for (uint64_t i = 0; i < index; ++i)
        start += pace.liquidD(i);
    return makeResourceRenderRange(start, start + pace.video(index));
}
