/*
 * Keeps the disc settings behind one plain mutex and derives answers from them on request. The
 * page queries copy the page list through its getter and sift the copy without holding the lock;
 * the top-menu and preview queries fall back to the first page present, so they are empty just
 * when the list has no page. The canvas size follows the aspect setting at each call, while the
 * two tables of button frames are computed in the constructor and chosen between by aspect later.
 * The settings are also reachable by key, and the keys to archive are a subset of that key table.
 */
#include "AppExtention/Convert/DVDResource.h"

#include "AppExtention/Convert/CustomButtonImageResource.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"

#include "DVDLibrary/DVDMenu.h"

#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(DVDResource)

namespace {

// A page's list page has titles. A page without a list page counts as one without titles.
bool hasTitles(const std::shared_ptr<DVDPage>& page)
{
    // A null media or one of another type makes the cast null and the answer false. The page
    // itself is dereferenced, so callers must drop null entries before asking.
    auto data = std::dynamic_pointer_cast<DVDPageData>(page->media());
    return data && !data->titleDataArray().empty();
}

// The first page there is, alone; none for a list without pages.
DVDResource::PageList firstPageOf(const DVDResource::PageList& pages)
{
    // Null entries are passed over, so [null, A, B] gives [A]. The page's kind is not looked at:
    // the answer may be a sub page.
    for (const auto& page : pages) {
        if (page)
            return { page };
    }
    return {};
}

} // namespace

const pf::KeyTable& DVDResource::staticKeyTable()
{
    // Built once, on the first call; a function-local static makes that first call thread-safe.
    // The builder starts from the base class's table, so inherited keys stay reachable.
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<DVDResource> b(Super::staticKeyTable());
        b.property("pageArray", &DVDResource::pageArray, &DVDResource::setPageArray)
            .property("customButtonImageResourceArray", &DVDResource::customButtonImageResourceArray,
                &DVDResource::setCustomButtonImageResourceArray)
            .property("useBackMusicLengthAsPageDuration", &DVDResource::useBackMusicLengthAsPageDuration,
                &DVDResource::setUseBackMusicLengthAsPageDuration)
            .property("useNoMenu", &DVDResource::useNoMenu, &DVDResource::setUseNoMenu)
            .property("aspectType", &DVDResource::aspectType, &DVDResource::setAspectType)
            .property("autoPlayFirstTitle", &DVDResource::autoPlayFirstTitle, &DVDResource::setAutoPlayFirstTitle)
            .property("playTitleSequence", &DVDResource::playTitleSequence, &DVDResource::setPlayTitleSequence)
            .property("loopVideo", &DVDResource::loopVideo, &DVDResource::setLoopVideo)
            .property("dvdBitrate", &DVDResource::dvdBitrate, &DVDResource::setDvdBitrate)
            .property("dvdFormat", &DVDResource::dvdFormat, &DVDResource::setDvdFormat)
            .property("borderColor", &DVDResource::borderColor, &DVDResource::setBorderColor)
            .property("borderWidth", &DVDResource::borderWidth, &DVDResource::setBorderWidth)
            .property("fillColor", &DVDResource::fillColor, &DVDResource::setFillColor)
            .property("showPlayButton", &DVDResource::showPlayButton, &DVDResource::setShowPlayButton)
            .readOnly("itemInitialFrame16_9Array", &DVDResource::itemInitialFrame16_9Array)
            .readOnly("itemInitialFrame4_3Array", &DVDResource::itemInitialFrame4_3Array);
        return b.build();
    }();
    return table;
}

// Both frame tables are filled here, so a later change of aspect picks the other table and
// computes nothing.
DVDResource::DVDResource()
    : m_borderColor(QColor::fromRgbF(0, 0, 1))
    , m_fillColor(QColor::fromRgbF(1, 0, 0, 0.25f))
    , m_frames16_9(initialItemFrameArrayWithAspect(1))
    , m_frames4_3(initialItemFrameArrayWithAspect(0))
{
}

DVDResource::~DVDResource() = default;

// The names must match those in the key table above. The two frame tables are left out because the
// constructor rebuilds them.
QStringList DVDResource::allCoderKeys() const
{
    return { QStringLiteral("pageArray"), QStringLiteral("customButtonImageResourceArray"),
        QStringLiteral("useBackMusicLengthAsPageDuration"), QStringLiteral("useNoMenu"), QStringLiteral("aspectType"),
        QStringLiteral("autoPlayFirstTitle"), QStringLiteral("playTitleSequence"), QStringLiteral("loopVideo"),
        QStringLiteral("dvdBitrate"), QStringLiteral("dvdFormat"), QStringLiteral("borderColor"),
        QStringLiteral("borderWidth"), QStringLiteral("fillColor"), QStringLiteral("showPlayButton") };
}

// --- pages

DVDResource::PageList DVDResource::noSubMenuArray() const
{
    const PageList pages = pageArray();
    PageList top;
    for (const auto& page : pages) {
        if (page && !page->isSubPage())
            top.push_back(page);
    }
    // A lone top page stays even without titles. With two or more, those without titles go: A
    // without titles and B with some gives [B], and if neither has titles both go and the fallback
    // below decides.
    if (top.size() > 1)
        std::erase_if(top, [](const auto& page) { return !hasTitles(page); });
    // Reached when the list has nothing but sub pages or when the filter above removed all the top
    // pages. The fallback looks at the whole list, not just the top pages.
    if (top.empty())
        return firstPageOf(pages);
    return top;
}

DVDResource::PageList DVDResource::subMenuArray() const
{
    // Unlike the other two page queries this one has no fallback, so an empty answer means there
    // are no sub pages.
    PageList sub;
    for (const auto& page : pageArray()) {
        if (page && page->isSubPage())
            sub.push_back(page);
    }
    return sub;
}

DVDResource::PageList DVDResource::pageArrayForPreview() const
{
    const PageList pages = pageArray();
    PageList used;
    for (const auto& page : pages) {
        if (page)
            used.push_back(page);
    }
    // The count includes sub pages, which stay with or without titles. A top page A without titles
    // next to a sub page S therefore gives [S] here, while noSubMenuArray, counting top pages
    // alone, gives [A].
    if (used.size() > 1)
        std::erase_if(used, [](const auto& page) { return !page->isSubPage() && !hasTitles(page); });
    if (used.empty())
        return firstPageOf(pages);
    return used;
}

// --- canvas and movies

QSizeF DVDResource::dvdVideoSize() const
{
    // The getter takes the lock itself, and the mutex is not recursive, so neither this method nor
    // those built on it may be called with m_lock held.
    return DVDMenu::menuSizeForAspectType(aspectType());
}

QRectF DVDResource::menuCanvasRect() const
{
    return QRectF(QPointF(0, 0), dvdVideoSize());
}

void DVDResource::changeVideoOutputSizeWithTQMovie(const std::shared_ptr<TQMovie>& movie) const
{
    if (movie)
        movie->setVideoOutputSize(dvdVideoSize());
}

// --- title button placement

std::vector<QRectF> DVDResource::initialItemFrameArrayWithAspect(int64_t aspect)
{
    // The first five centres are the upper pair, the lower pair and the middle, each pair from
    // left to right. At 854 x 480 the first is (213.5, 360) and the fifth (427, 240).
    const QSizeF menu = DVDMenu::menuSizeForAspectType(aspect);
    const double w = menu.width();
    const double h = menu.height();
    std::vector<QPointF> centres = { { 0.25 * w, 0.75 * h }, { 0.75 * w, 0.75 * h }, { 0.25 * w, 0.25 * h },
        { 0.75 * w, 0.25 * h }, { 0.5 * w, 0.5 * h } };
    // A diagonal run down and to the right from the middle. The test comes before the step,
    // so the last centre may lie below the bottom limit.
    float x = float(0.5 * w);
    float y = float(0.5 * h);
    // At 854 x 480 the run starts from (427, 240), whose own centre is already in the list, and
    // first adds (437, 230). At y = 80 the test still passes, so the 17th and last centre is (597,
    // 70). At 640 x 480 the height also ends the run after 17 steps, at (490, 70), so both tables
    // have 22 frames.
    while (x <= w - 100 && y >= 75) {
        x += 10;
        y -= 10;
        centres.emplace_back(x, y);
    }
    std::vector<QRectF> frames;
    frames.reserve(centres.size());
    for (const QPointF& centre : centres)
        frames.push_back(CommonFunction::rectForCenter(centre, QSizeF(200, 150)));
    return frames;
}

QRectF DVDResource::initialPageItemFrameAtIndex(int64_t index) const
{
    // One lock covers both the aspect and the table chosen by it. The member is read directly
    // because the locked getter would take the same non-recursive mutex again.
    std::lock_guard lock(m_lock);
    const std::vector<QRectF>& frames = m_aspectType == 0 ? m_frames4_3 : m_frames16_9;
    if (frames.empty())
        return {};
    // A page with more buttons than frames stacks the rest on the last frame: with 22 frames,
    // index 21 and index 30 give the same rectangle. A negative index lands there too.
    if (index < 0 || uint64_t(index) >= frames.size())
        return frames.back();
    return frames[size_t(index)];
}

// --- properties

PF_LOCKED_PROPERTY(DVDResource, DVDResource::PageList, pageArray, setPageArray, m_pageArray)
PF_LOCKED_PROPERTY(DVDResource, DVDResource::ButtonList, customButtonImageResourceArray, setCustomButtonImageResourceArray, m_customButtons)
PF_LOCKED_PROPERTY(DVDResource, bool, useBackMusicLengthAsPageDuration, setUseBackMusicLengthAsPageDuration, m_useBackMusicLengthAsPageDuration)
PF_LOCKED_PROPERTY(DVDResource, bool, useNoMenu, setUseNoMenu, m_useNoMenu)
PF_LOCKED_PROPERTY(DVDResource, int64_t, aspectType, setAspectType, m_aspectType)
PF_LOCKED_PROPERTY(DVDResource, bool, autoPlayFirstTitle, setAutoPlayFirstTitle, m_autoPlayFirstTitle)
PF_LOCKED_PROPERTY(DVDResource, bool, playTitleSequence, setPlayTitleSequence, m_playTitleSequence)
PF_LOCKED_PROPERTY(DVDResource, bool, loopVideo, setLoopVideo, m_loopVideo)
PF_LOCKED_PROPERTY(DVDResource, int64_t, dvdBitrate, setDvdBitrate, m_dvdBitrate)
PF_LOCKED_PROPERTY(DVDResource, int64_t, dvdFormat, setDvdFormat, m_dvdFormat)
PF_LOCKED_PROPERTY(DVDResource, QColor, borderColor, setBorderColor, m_borderColor)
PF_LOCKED_PROPERTY(DVDResource, double, borderWidth, setBorderWidth, m_borderWidth)
PF_LOCKED_PROPERTY(DVDResource, QColor, fillColor, setFillColor, m_fillColor)
PF_LOCKED_PROPERTY(DVDResource, bool, showPlayButton, setShowPlayButton, m_showPlayButton)

PF_LOCKED_GETTER(DVDResource, std::vector<QRectF>, itemInitialFrame16_9Array, m_frames16_9)
PF_LOCKED_GETTER(DVDResource, std::vector<QRectF>, itemInitialFrame4_3Array, m_frames4_3)
