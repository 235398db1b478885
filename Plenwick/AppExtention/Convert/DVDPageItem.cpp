/*
 * Decides how one menu item looks, where it leads and how it is archived. imageAtTime() takes a
 * text's or button's picture straight from its source; a title's picture goes through
 * titleImageAtTime(), which picks a still or a frame of a looping joined movie, and
 * menuFrameItem(), which cuts it to shape and adds the frame. The joined movie is kept in the
 * item, runs on copied engines and is used under m_segmentLock. The fields are guarded by m_lock,
 * which the refreshing setters let go before they call the update functions, because those read
 * the fields back through locking getters.
 */
#include "AppExtention/Convert/DVDPageItem.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/MediaData.h"
#include "AppExtention/Convert/SubtitleFile.h"
#include "AppExtention/Convert/TQMovie.h"
#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"
#include "DVDProduction/SegmentsMovie.h"
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "DVDLibrary/DLBitmapImage.h"
#include "DVDLibrary/DVDLibraryButtonResource.h"
#include "DVDLibrary/DVDLibraryFrameResource.h"
#include "DVDLibrary/DVDLibraryResource.h"

#include "Core/GeometryText.h"
#include "Core/GraphicsContext.h"
#include "Core/LockedProperty.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>

PF_REGISTER_CLASS(DVDPageItem)

namespace {

// The shared library serves only when there is no application delegate. A delegate's own library
// is returned as it is, null included, so the caller checks the result.
std::shared_ptr<DVDLibraryResource> templateLibrary()
{
    auto delegate = ControllerFunction::appDelegate();
    return delegate ? delegate->dvdLibSource() : DVDLibraryResource::share();
}

// Draws the largest centred part of the content that has the rectangle's aspect over the
// whole rectangle of the current context (lower-left points).
void drawCentredPart(const QImage& content, const QRectF& rect)
{
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || content.isNull())
        return;
    // With a 100 by 100 rectangle and a 1920 by 1080 picture, the part taken is the middle 1080 by
    // 1080 square, starting at x 420.
    const QRectF source = CommonFunction::scaleRectIn(rect, QRectF(0, 0, content.width(), content.height()));
    const pf::TopDownDrawing canvas(*painter);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    // The source rectangle of drawImage counts from the top, while the part was worked out from
    // the bottom, so y is turned over. In a picture 1000 high, a part at y 100 and 300 high starts
    // 600 from the top.
    painter->drawImage(canvas.fromBottomLeft(rect), content,
        QRectF(source.x(), content.height() - source.y() - source.height(), source.width(), source.height()));
}

void drawCentredPart(const pf::image::Image& content, const QRectF& rect)
{
    if (content.isNull())
        return;
    const QRectF extent = content.extent();
    // An empty or infinite extent has no usable aspect to cut from, so nothing is drawn.
    if (extent.isEmpty() || pf::image::isInfinite(extent))
        return;
    // The part is found in a rectangle at the origin and then moved by the extent's own corner, as
    // an extent need not start at 0, 0.
    QRectF part = CommonFunction::scaleRectIn(rect, QRectF(0, 0, extent.width(), extent.height()));
    part.translate(extent.topLeft());
    // Made at the item's size from the decoded frame: the whole picture is never converted.
    const QImage pixels = content.render(part, rect.size().toSize());
    QPainter* painter = pf::GraphicsContext::current();
    if (!painter || pixels.isNull())
        return;
    const pf::TopDownDrawing canvas(*painter);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setOpacity(1.0);
    painter->drawImage(canvas.fromBottomLeft(rect), pixels);
}

// A second engine movie over copies of the engine's medias, with its streams, subtitle and
// edit settings: it seeks and decodes apart from the original. A page shows every title's
// small picture at once: a decoder of one thread each keeps the page's memory from growing
// with the number of titles by a threaded decoder's frames.
std::shared_ptr<LMFFMovie> engineCopy(const LMFFMovie& engine)
{
    LMFFMovie::MediaList medias;
    // A null media, or one that gives no copy, is left out, so the new movie can hold fewer medias
    // than the engine.
    for (const auto& media : engine.medias())
        if (auto copy = media ? media->copy() : nullptr) {
            copy->setDecodesOnOneThread(true);
            medias.push_back(std::move(copy));
        }
    auto copy = std::make_shared<LMFFMovie>();
    copy->openMedias(medias);
    copy->setSelectAudioStreams(engine.selectAudioStreams());
    copy->setSelectSubtitleStreams(engine.selectSubtitleStreams());
    copy->setReversePlay(engine.isReversePlay());
    // Pictures only, each made at the item's size from the decoder's own frame: no sound, and
    // no whole-size copy of every frame.
    copy->setExportMovie(true);
    // The engine's subtitle is a kept copy (SubtitleFile), which stays while the project is open.
    if (const auto subtitle = engine.subtitle()) {
        const auto source = subtitle->source();
        if (source && !source->path().isEmpty())
            SubtitleFile::open(*copy, source->path());
    }
    // The copy keeps its own settings object and loads it from the engine's; the pointer itself is
    // not shared. Either object may be null, and then this step is skipped.
    const auto settings = engine.cached_movie_image();
    const auto own = copy->cached_movie_image();
    if (settings && own)
        own->loadReferencedMovieImage(*settings);
    return copy;
}

// One field written under the item's lock, for writers that do more once it is let go.
template <class Lock, class T, class Value> void storeLocked(Lock& lock, T& member, Value&& value)
{
    // The guard ends with this function. A setter that still held the lock while refreshing would
    // block on itself, since the update functions call getters that take the same lock.
    std::lock_guard guard(lock);
    member = std::forward<Value>(value);
}

} // namespace

const pf::KeyTable& DVDPageItem::staticKeyTable()
{
    // Built once, on the first call, and shared by all items from then on.
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<DVDPageItem> b(Super::staticKeyTable());
        // Keys stored under a field's own name reach the field without the setter's refresh.
        auto raw = [&b](const char* key, auto member) {
            using T = std::remove_reference_t<decltype(std::declval<DVDPageItem&>().*member)>;
            b.custom(
                key,
                [member](const DVDPageItem& item) {
                    std::lock_guard lock(item.m_lock);
                    return pf::ValueTraits<T>::box(item.*member);
                },
                [member](DVDPageItem& item, const pf::Value& value) {
                    // The value is unboxed into a local first, so one that cannot be converted
                    // leaves the field as it was and only the failure is returned. The lock is
                    // held just for the move into the field.
                    T unboxed {};
                    const pf::SetResult result = pf::ValueTraits<T>::unbox(value, unboxed);
                    if (result == pf::SetResult::Ok)
                        storeLocked(item.m_lock, item.*member, std::move(unboxed));
                    return result;
                });
        };
        b.property("itemFrame", &DVDPageItem::itemFrame, &DVDPageItem::setItemFrame)
            .property("lastTitleFrame", &DVDPageItem::lastTitleFrame, &DVDPageItem::setLastTitleFrame)
            .property("type", &DVDPageItem::type, &DVDPageItem::setType)
            .property("textSource", &DVDPageItem::textSource, &DVDPageItem::setTextSource)
            .property("frameResource", &DVDPageItem::frameResource, &DVDPageItem::setFrameResource)
            .property("buttonResource", &DVDPageItem::buttonResource, &DVDPageItem::setButtonResource)
            .property("media", &DVDPageItem::media, &DVDPageItem::setMedia)
            .property("hasSubPage", &DVDPageItem::hasSubPage, &DVDPageItem::setHasSubPage)
            .property("subPage", &DVDPageItem::subPage, &DVDPageItem::setSubPage)
            .property("useFrame", &DVDPageItem::useFrame, &DVDPageItem::setUseFrame)
            .property("useStaticImage", &DVDPageItem::useStaticImage, &DVDPageItem::setUseStaticImage)
            .property("menuStaticImage", &DVDPageItem::menuStaticImage, &DVDPageItem::setMenuStaticImage)
            .property("hasShadow", &DVDPageItem::hasShadow, &DVDPageItem::setHasShadow)
            .property("shadowAngleValue", &DVDPageItem::shadowAngleValue, &DVDPageItem::setShadowAngleValue)
            .property("shadowColor", &DVDPageItem::shadowColor, &DVDPageItem::setShadowColor)
            .property("shadowOffsetValue", &DVDPageItem::shadowOffsetValue, &DVDPageItem::setShadowOffsetValue)
            .property("shadowBlursizeValue", &DVDPageItem::shadowBlursizeValue, &DVDPageItem::setShadowBlursizeValue);
        // These names lead to the same fields as the title and button keys further down:
        // dvdTitleUseType and titleUseType both reach m_titleUseType. The names used here are the
        // archived ones, and writing them starts no redraw.
        raw("dvdTitleUseType", &DVDPageItem::m_titleUseType);
        // Unlike its neighbours this key uses the setter, so writing it also derives
        // menuStaticImage and useStaticImage again for a title.
        b.property("titleUseImageFrom", &DVDPageItem::titleUseImageFrom, &DVDPageItem::setTitleUseImageFrom);
        raw("videoImageTime", &DVDPageItem::m_videoImageTime);
        raw("videoImage", &DVDPageItem::m_videoImage);
        raw("localImage", &DVDPageItem::m_localImage);
        raw("itemRoundValue", &DVDPageItem::m_itemRoundValue);
        raw("oldFrame", &DVDPageItem::m_oldFrame);
        raw("dvdbuttonUseType", &DVDPageItem::m_buttonUseType);
        raw("dvdbuttonLocalImage", &DVDPageItem::m_buttonLocalImage);
        // None of the keys from here on is in allCoderKeys(): they are reachable by name but not
        // archived. roundValue is read-only because it is computed from other fields.
        b.property("frame", &DVDPageItem::frame, &DVDPageItem::setFrame)
            .property("lastTimeTitleFrame", &DVDPageItem::lastTimeTitleFrame, &DVDPageItem::setLastTimeTitleFrame)
            .property("titleOldFrame", &DVDPageItem::titleOldFrame, &DVDPageItem::setTitleOldFrame)
            .property("useTextSource", &DVDPageItem::useTextSource, &DVDPageItem::setUseTextSource)
            .property("jumpMenu", &DVDPageItem::jumpMenu, &DVDPageItem::setJumpMenu)
            .property("item_segment_movie", &DVDPageItem::item_segment_movie, &DVDPageItem::setItem_segment_movie)
            .property("buttonUseType", &DVDPageItem::buttonUseType, &DVDPageItem::setButtonUseType)
            .property("buttonLocalImage", &DVDPageItem::buttonLocalImage, &DVDPageItem::setButtonLocalImage)
            .property("titleUseType", &DVDPageItem::titleUseType, &DVDPageItem::setTitleUseType)
            .property("titleRoundValue", &DVDPageItem::titleRoundValue, &DVDPageItem::setTitleRoundValue)
            .property("titleVideoImageTime", &DVDPageItem::titleVideoImageTime, &DVDPageItem::setTitleVideoImageTime)
            .property("titleVideoImage", &DVDPageItem::titleVideoImage, &DVDPageItem::setTitleVideoImage)
            .property("titleLocalImage", &DVDPageItem::titleLocalImage, &DVDPageItem::setTitleLocalImage)
            .readOnly("roundValue", &DVDPageItem::roundValue);
        return b.build();
    }();
    return table;
}

// A new item starts with the frame named 01, or the first frame if no frame has that name, and
// with the first button. Without a library both stay null, which the drawing code allows for.
DVDPageItem::DVDPageItem()
{
    if (auto library = templateLibrary()) {
        m_frameResource = DVDPage::findDVDResources(library->frames(), QStringLiteral("01"));
        const auto buttons = library->buttons();
        if (!buttons.empty())
            m_buttonResource = buttons.front();
    }
}

DVDPageItem::~DVDPageItem() = default;

QStringList DVDPageItem::allCoderKeys() const
{
    // Each name must have an entry in the key table. The two rectangles go in as text through
    // itemFrame and lastTitleFrame. useTextSource is not listed; updateItemDisplayType() derives
    // it from the button's use type.
    return { QStringLiteral("itemFrame"), QStringLiteral("lastTitleFrame"), QStringLiteral("type"),
        QStringLiteral("textSource"), QStringLiteral("frameResource"), QStringLiteral("buttonResource"),
        QStringLiteral("media"), QStringLiteral("hasSubPage"), QStringLiteral("subPage"), QStringLiteral("useFrame"),
        QStringLiteral("useStaticImage"), QStringLiteral("menuStaticImage"), QStringLiteral("hasShadow"),
        QStringLiteral("shadowAngleValue"), QStringLiteral("shadowColor"), QStringLiteral("shadowOffsetValue"),
        QStringLiteral("shadowBlursizeValue"), QStringLiteral("dvdTitleUseType"), QStringLiteral("titleUseImageFrom"),
        QStringLiteral("videoImageTime"), QStringLiteral("videoImage"), QStringLiteral("localImage"),
        QStringLiteral("itemRoundValue"), QStringLiteral("oldFrame"), QStringLiteral("dvdbuttonUseType"),
        QStringLiteral("dvdbuttonLocalImage") };
}

// --- the menu element

int32_t DVDPageItem::level() const
{
    // Static text, the kind for which jump() gives no target, is on level 0; everything else is on
    // level 1.
    return isStaticItem() ? 0 : 1;
}

bool DVDPageItem::highlightModeEmptyInDVD() const
{
    // True just for titles shown as a picture, neither text nor button.
    return !isStaticItem() && !isTextItem() && !isButtonItem();
}

bool DVDPageItem::isStaticItem() const
{
    return type() == StaticText;
}

bool DVDPageItem::isTextItem() const
{
    // A button drawn from its text is a text item and a button item at once. Code that tells the
    // kinds apart therefore has to ask for text first, as imageAtTime() and
    // updateItemFrameAutoFit() do, or such a button would get its button picture.
    return isTextButtonItem() || type() == TextTitle || isStaticItem();
}

bool DVDPageItem::isButtonItem() const
{
    const int64_t kind = type();
    return kind == PreviousButton || kind == NextButton || kind == PlayButton;
}

bool DVDPageItem::isTextTitleItem() const
{
    return type() == TextTitle;
}

bool DVDPageItem::isTextButtonItem() const
{
    return isButtonItem() && useTextSource();
}

bool DVDPageItem::isPlayButtonItem() const
{
    return type() == PlayButton;
}

double DVDPageItem::roundValue() const
{
    std::lock_guard lock(m_lock);
    // The stored value is a fraction of half the width: 0.5 on an item 200 wide gives a radius of
    // 50. Framed items have square corners. The height is not considered here; menuFrameItem()
    // limits the radius to fit.
    return m_useFrame ? 0.0 : m_itemRoundValue * m_frame.width() * 0.5;
}

pf::ObjectRef DVDPageItem::jump() const
{
    if (isStaticItem())
        return nullptr;
    // A sub-page goes before every other target. If the flag is set but the page is null, the
    // result is null and the cases below are not tried.
    if (hasSubPage())
        return subPage();
    auto self = std::const_pointer_cast<pf::Object>(shared_from_this());
    if (isButtonItem()) {
        // A button leads to its menu while that page exists. Without one, a play button leads to
        // itself, and a previous or next button leads nowhere.
        if (auto page = jumpMenu())
            return page;
        return isPlayButtonItem() ? self : nullptr;
    }
    return self;
}

std::optional<DLShadow> DVDPageItem::getItemShadow() const
{
    std::lock_guard lock(m_lock);
    if (!m_hasShadow)
        return std::nullopt;
    // The angle is kept in degrees and the offset is a distance along it: an offset of 10 gives
    // (10, 0) at 0 degrees and about (7.07, 7.07) at 45.
    const double angle = double(m_shadowAngleValue) / 180.0 * M_PI;
    const double offset = m_shadowOffsetValue;
    return DLShadow(m_shadowColor, QSizeF(offset * std::cos(angle), offset * std::sin(angle)), m_shadowBlursizeValue);
}

QImage DVDPageItem::shadowImageFor(const DLShadow& shadow, const QImage& picture, const QSizeF& size) const
{
    return m_shadowCache.shadowImage(shadow, picture, size);
}

void DVDPageItem::setCurrentTime(fftime)
{
    // The time itself is not used. Dropping the joined movie makes the next moving picture build a
    // new one from the title's present medias, with new engine copies.
    setItem_segment_movie(nullptr);
}

// --- pictures

QImage DVDPageItem::imageAtTime(int64_t time)
{
    // Text and buttons look the same at any time, so only titles use it. An item without its text
    // or button resource gives a null picture.
    if (isTextItem()) {
        auto text = textSource();
        return text ? text->textSourceImage() : QImage();
    }
    if (isButtonItem()) {
        auto button = buttonResource();
        return button ? button->image() : QImage();
    }
    return titleImageAtTime(time);
}

QImage DVDPageItem::titleImageAtTime(fftime time)
{
    // kStillTime is a mark that asks for a still, not a position in the menu, so it must be caught
    // before the time arithmetic below.
    const bool still = time == kStillTime;
    const QImage staticImage = menuStaticImage();
    const bool useStatic = useStaticImage();
    // A chosen still wins at any menu time, and no movie is opened for it.
    if (!staticImage.isNull() && useStatic)
        return menuFrameItem(still, [&](const QRectF& rect) { drawCentredPart(staticImage, rect); });
    if (still || useStatic) {
        // A still asked of a moving title also uses the stored static picture if there is one, and
        // otherwise the first media's preview. If both are missing, the content is null and the
        // item shows its black backing.
        QImage content = staticImage;
        if (content.isNull()) {
            const auto media = getMovieMediasForItem();
            if (!media.empty() && media.front())
                content = media.front()->previewImage();
        }
        return menuFrameItem(still, [&](const QRectF& rect) { drawCentredPart(content, rect); });
    }

    // The title's video loops in the menu, starting its chosen offset in. The joined movie's
    // frame shares its decoded picture: it is drawn before anyone asks for the next one.
    std::lock_guard segmentLock(m_segmentLock);
    // m_segmentLock is held until the frame is drawn. Two threads can then neither build the movie
    // twice nor ask it for another frame while this one is still in use.
    auto movie = item_segment_movie();
    if (!movie) {
        // Own engine movies: a conversion of the title may be decoding the title's meanwhile.
        movie = SegmentsMovie::movieWithMovies(moviesWithOwnEngines(getTQMovieForMedias(getMovieMediasForItem())));
        setItem_segment_movie(movie);
    }
    // A title without medias may have no length; the minimum of 1 keeps the remainder below from
    // dividing by zero. With a length of 10 seconds and an offset of 4, menu time 8 shows second
    // 2. A negative sum counts as 0.
    const fftime length = std::max<fftime>(1, movie->duration());
    const fftime movieTime = std::max<fftime>(0, time + titleVideoImageTime()) % length;
    const pf::image::Image frame = movie->ciImageAtTime(movieTime);
    return menuFrameItem(still, [&](const QRectF& rect) { drawCentredPart(frame, rect); });
}

QImage DVDPageItem::menuFrameItem(bool, const DrawStep& drawStep) const
{
    const QRectF frame = this->frame();
    // The frame's size made whole, as an integral rectangle at the origin.
    const QRectF rect(0, 0, std::ceil(frame.width()), std::ceil(frame.height()));
    // Written as a negation so that a size that is not a number fails too. A frame under one point
    // either way gives a null picture, though rounding up would have made it 1. A frame of 160.2
    // by 90 is drawn as 161 by 90.
    if (!(frame.width() >= 1 && frame.height() >= 1))
        return {};
    auto bitmap = DLBitmapImage::imageWithSize(rect.size());
    if (!bitmap)
        return {};
    const bool framed = useFrame();
    const auto resource = frameResource();
    // The draw steps find their painter through the current graphics context, so they have to run
    // between lockFocus and unlockFocus, and every path from here must reach the unlock.
    bitmap->lockFocus();
    QPainter* painter = pf::GraphicsContext::current();
    if (painter) {
        const pf::TopDownDrawing canvas(*painter);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->save();
        QPainterPath window;
        if (framed) {
            // Framed content stays 5 points inside each edge, under the border of the frame
            // picture: an item of 100 by 80 shows content in 90 by 70.
            window.addRect(canvas.fromBottomLeft(rect.adjusted(5, 5, -5, -5)));
        } else {
            // The radius comes from the width alone, so a wide, low item needs the limit: at 200
            // by 60 a round value of 1 asks for 100 and gets 30.
            const double radius = std::min({ roundValue(), rect.height() / 2, rect.width() / 2 });
            window.addRoundedRect(canvas.fromBottomLeft(rect), radius, radius);
        }
        // Black lies under the content and shows wherever the content is missing or transparent.
        painter->fillPath(window, Qt::black);
        painter->setClipPath(window);
        if (drawStep)
            drawStep(rect);
        // Ends the clip to the window, as the mask and frame below cover the whole rectangle.
        painter->restore();
        if (framed && resource) {
            const QRectF device = canvas.fromBottomLeft(rect);
            painter->save();
            painter->setOpacity(1.0);
            // Where the mask is opaque, the content is erased.
            painter->setCompositionMode(QPainter::CompositionMode_DestinationOut);
            // The mask has to come before the frame picture: in the other order it would erase the
            // frame as well as the content.
            painter->drawImage(device, resource->maskImage());
            painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter->drawImage(device, resource->frameImage());
            painter->restore();
        }
    }
    bitmap->unlockFocus();
    return bitmap->nsimage();
}

DVDPageItem::MediaList DVDPageItem::getMovieMediasForItem() const
{
    // The media is held weakly, so a title that is gone gives an empty list, as does an object of
    // any other type. A title gives all its medias, a single media just itself.
    auto object = media();
    if (auto title = std::dynamic_pointer_cast<DVDTitleData>(object))
        return title->mediaDataArray();
    if (auto single = std::dynamic_pointer_cast<MediaData>(object))
        return { single };
    return {};
}

DVDPageItem::MovieList DVDPageItem::getTQMovieForMedias(const MediaList& media)
{
    MovieList movies;
    const auto append = [&](const std::shared_ptr<MediaData>& entry) {
        if (!entry)
            return;
        for (auto& segment : entry->segmentMovies())
            movies.push_back(std::move(segment));
    };
    for (const auto& entry : media) {
        // A media with chapters is represented by the chapters alone; its own segments are not
        // added, or the same material would play twice. Null entries are skipped.
        if (entry && entry->hasSubMedia()) {
            for (const auto& chapter : entry->subMediaArray())
                append(chapter);
        } else {
            append(entry);
        }
    }
    return movies;
}

DVDPageItem::MovieList DVDPageItem::moviesWithOwnEngines(const MovieList& movies)
{
    // One copy is made for each engine, not for each segment: three segments cut from one engine
    // share a single copy and its decoders.
    std::map<const LMFFMovie*, std::shared_ptr<LMFFMovie>> copies;
    for (const auto& movie : movies) {
        const auto engine = movie ? movie->engineMovie() : nullptr;
        if (!engine)
            continue;
        auto& copy = copies[engine.get()];
        if (!copy)
            copy = engineCopy(*engine);
        // The given movies are changed in place and returned, so pass only movies made for this
        // use. Movies without an engine keep what they had.
        movie->setMovie(copy);
    }
    return movies;
}

bool DVDPageItem::showsTitleInMotion() const
{
    // Matches the case in which titleImageAtTime() goes on to the joined movie, apart from
    // requests for a still.
    return !isTextItem() && !isButtonItem() && !useStaticImage();
}

bool DVDPageItem::drawsOnlyOwnMovies() const
{
    if (!showsTitleInMotion())
        return true;
    // moviesWithOwnEngines() can copy only engine movies. A segment with a movie of another kind
    // would still be shared with the title, so one such segment makes the answer false.
    for (const auto& movie : getTQMovieForMedias(getMovieMediasForItem()))
        if (movie && movie->movie() && !movie->engineMovie())
            return false;
    return true;
}

QRectF DVDPageItem::adjustRect(const QRectF& rect, const QSizeF& size)
{
    // The width and the vertical centre are kept and the height follows the picture's aspect. A
    // rectangle at (10, 100) of 200 by 50 with a 400 by 200 picture becomes 100 high at y 75. The
    // minimum of 1 avoids dividing by a zero width.
    const double height = size.height() / std::max(1.0, size.width()) * rect.width();
    const double centreY = rect.center().y();
    return QRectF(rect.x(), centreY - height / 2, rect.width(), height);
}

// --- look refreshes

void DVDPageItem::updateItemDisplayType()
{
    if (isStaticItem())
        return;
    // Use type 1 draws a button from its text. The flag is set on titles too, but isTextItem()
    // looks at it only for buttons.
    setUseTextSource(buttonUseType() == 1);
}

void DVDPageItem::updateItemImage()
{
    if (!isStaticItem()) {
        if (isButtonItem()) {
            // Use type 2 shows the local picture. For other types the old menuStaticImage stays
            // and only the flag is cleared, so readers must check the flag as well. Both are set
            // before the frame is fitted, because the fitting reads them.
            const bool local = buttonUseType() == 2;
            setUseStaticImage(local);
            if (local)
                setMenuStaticImage(buttonLocalImage());
            updateItemFrameAutoFit();
        } else {
            const int64_t source = titleUseImageFrom();
            // Source 2 takes the local picture and any other source the video picture. Only 1 and
            // 2 make the title still; with other values it moves, and the stored picture serves
            // requests for a still.
            setMenuStaticImage(source == 2 ? titleLocalImage() : titleVideoImage());
            setUseStaticImage(source == 1 || source == 2);
        }
    }
    // Reached by static text as well, which has nothing to derive but still needs the canvas drawn
    // again.
    MenuEditViewController::redrawEditorCanvas();
}

void DVDPageItem::updateItemRound()
{
    // A redraw is enough, since the radius is computed from the stored value each time the picture
    // is made.
    MenuEditViewController::redrawEditorCanvas();
}

void DVDPageItem::updateItemFrameAutoFit()
{
    QSizeF size;
    // Text is tested first so that a button drawn from its text is fitted to the text picture.
    // Title pictures leave through the return below and keep the frame they have, as their content
    // is cropped to it.
    if (isTextItem()) {
        auto text = textSource();
        size = text ? QSizeF(text->textSourceImage().size()) : QSizeF();
    } else if (isButtonItem()) {
        const QImage staticImage = menuStaticImage();
        if (useStaticImage() && !staticImage.isNull()) {
            size = staticImage.size();
        } else if (auto button = buttonResource()) {
            size = button->image().size();
        }
    } else {
        return;
    }
    // Without a picture there is no aspect to take: the frame stays.
    if (size.isEmpty())
        return;
    setFrame(adjustRect(frame(), size));
}

void DVDPageItem::updateAllEditToItem()
{
    // The display type comes first: updateItemImage() fits a button's frame, and the fitting
    // depends on whether the button now counts as text.
    updateItemDisplayType();
    updateItemImage();
    updateItemRound();
}

// --- properties

PF_LOCKED_PROPERTY(DVDPageItem, QRectF, frame, setFrame, m_frame)
PF_LOCKED_PROPERTY(DVDPageItem, QRectF, lastTimeTitleFrame, setLastTimeTitleFrame, m_lastTimeTitleFrame)
PF_LOCKED_PROPERTY(DVDPageItem, QRectF, titleOldFrame, setTitleOldFrame, m_oldFrame)
PF_LOCKED_PROPERTY(DVDPageItem, int64_t, type, setType, m_type)
PF_LOCKED_PROPERTY(DVDPageItem, bool, useTextSource, setUseTextSource, m_useTextSource)
PF_LOCKED_PROPERTY(DVDPageItem, std::shared_ptr<EffectTextImage>, textSource, setTextSource, m_textSource)
PF_LOCKED_PROPERTY(
    DVDPageItem, std::shared_ptr<DVDLibraryFrameResource>, frameResource, setFrameResource, m_frameResource)
PF_LOCKED_PROPERTY(
    DVDPageItem, std::shared_ptr<DVDLibraryButtonResource>, buttonResource, setButtonResource, m_buttonResource)
PF_LOCKED_PROPERTY(DVDPageItem, bool, hasSubPage, setHasSubPage, m_hasSubPage)
PF_LOCKED_PROPERTY(DVDPageItem, std::shared_ptr<DVDPage>, subPage, setSubPage, m_subPage)
PF_LOCKED_PROPERTY(DVDPageItem, bool, useFrame, setUseFrame, m_useFrame)
PF_LOCKED_PROPERTY(DVDPageItem, bool, useStaticImage, setUseStaticImage, m_useStaticImage)
PF_LOCKED_PROPERTY(DVDPageItem, QImage, menuStaticImage, setMenuStaticImage, m_menuStaticImage)
PF_LOCKED_PROPERTY(DVDPageItem, bool, hasShadow, setHasShadow, m_hasShadow)
PF_LOCKED_PROPERTY(DVDPageItem, int64_t, shadowAngleValue, setShadowAngleValue, m_shadowAngleValue)
PF_LOCKED_PROPERTY(DVDPageItem, QColor, shadowColor, setShadowColor, m_shadowColor)
PF_LOCKED_PROPERTY(DVDPageItem, float, shadowOffsetValue, setShadowOffsetValue, m_shadowOffsetValue)
PF_LOCKED_GETTER(DVDPageItem, int32_t, shadowBlursizeValue, m_shadowBlursizeValue)

void DVDPageItem::setShadowBlursizeValue(int32_t blur)
{
    // The shadow panel's range: the shadow's picture grows by the blur on every side, and an
    // archive may hold any number.
    std::lock_guard lock(m_lock);
    m_shadowBlursizeValue = std::clamp(blur, kMinShadowBlur, kMaxShadowBlur);
}
PF_LOCKED_PROPERTY(
    DVDPageItem, std::shared_ptr<SegmentsMovie>, item_segment_movie, setItem_segment_movie, m_segmentMovie)

// Getters of the refreshing setters below.
PF_LOCKED_GETTER(DVDPageItem, int64_t, buttonUseType, m_buttonUseType)
PF_LOCKED_GETTER(DVDPageItem, QImage, buttonLocalImage, m_buttonLocalImage)
PF_LOCKED_GETTER(DVDPageItem, int64_t, titleUseType, m_titleUseType)
PF_LOCKED_GETTER(DVDPageItem, double, titleRoundValue, m_itemRoundValue)
PF_LOCKED_GETTER(DVDPageItem, int64_t, titleUseImageFrom, m_useImageFrom)
PF_LOCKED_GETTER(DVDPageItem, fftime, titleVideoImageTime, m_videoImageTime)
PF_LOCKED_GETTER(DVDPageItem, QImage, titleVideoImage, m_videoImage)
PF_LOCKED_GETTER(DVDPageItem, QImage, titleLocalImage, m_localImage)

// Setters that change the look refresh it, once the lock is let go.
void DVDPageItem::setButtonUseType(int64_t type)
{
    storeLocked(m_lock, m_buttonUseType, type);
    // Must run before updateItemImage(), which would otherwise fit the frame to the picture of the
    // previous use type.
    updateItemDisplayType();
    updateItemImage();
}

void DVDPageItem::setButtonLocalImage(QImage image)
{
    // The picture is kept whatever the use type, but reaches menuStaticImage only while the type
    // is 2.
    storeLocked(m_lock, m_buttonLocalImage, std::move(image));
    updateItemImage();
}

void DVDPageItem::setTitleUseType(int64_t type)
{
    storeLocked(m_lock, m_titleUseType, type);
    updateItemDisplayType();
    updateItemImage();
}

void DVDPageItem::setTitleRoundValue(double value)
{
    storeLocked(m_lock, m_itemRoundValue, value);
    updateItemRound();
}

void DVDPageItem::setTitleUseImageFrom(int64_t source)
{
    storeLocked(m_lock, m_useImageFrom, source);
    updateItemImage();
}

void DVDPageItem::setTitleVideoImageTime(fftime time)
{
    // The joined movie need not be rebuilt, because titleImageAtTime() adds this offset anew for
    // each picture.
    storeLocked(m_lock, m_videoImageTime, time);
    updateItemImage();
}

void DVDPageItem::setTitleVideoImage(QImage image)
{
    // Becomes the static picture at once unless the source is 2; then it waits in its field until
    // the source changes.
    storeLocked(m_lock, m_videoImage, std::move(image));
    updateItemImage();
}

void DVDPageItem::setTitleLocalImage(QImage image)
{
    // Shown only while the source is 2; otherwise it is just stored.
    storeLocked(m_lock, m_localImage, std::move(image));
    updateItemImage();
}

// Weak, so an item does not keep its title or target page alive, and the getters give null once
// they are gone. Pages own their items; strong links between two pages whose buttons lead to each
// other would keep both from ever being freed.
PF_LOCKED_WEAK_PROPERTY(DVDPageItem, pf::Object, media, setMedia, m_media)
PF_LOCKED_WEAK_PROPERTY(DVDPageItem, DVDPage, jumpMenu, setJumpMenu, m_jumpMenu)

QString DVDPageItem::itemFrame() const
{
    // The text form of the same field as frame, made on each call, so the two cannot disagree.
    return pf::stringFromRect(frame());
}

void DVDPageItem::setItemFrame(QString text)
{
    setFrame(pf::rectFromString(text));
}

QString DVDPageItem::lastTitleFrame() const
{
    return pf::stringFromRect(lastTimeTitleFrame());
}

void DVDPageItem::setLastTitleFrame(QString text)
{
    setLastTimeTitleFrame(pf::rectFromString(text));
}
