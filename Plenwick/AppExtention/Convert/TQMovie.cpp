/*
 * Represents a clip on the disc: an engine movie with trims, chapters, mosaics, subtitle data and
 * a watermark. Lists of trims or chapters are turned into separate records that share the engine
 * movie and differ in their time range. The watermark is stored in fractions of the output size,
 * drawn into a cached picture in pixels, and then passed to the effector. A size change empties
 * both cache and effector, and the next refresh draws again. Drawing nests calls that take the
 * same lock, so that mutex must allow repeated locking by one thread.
 */
#include "AppExtention/Convert/TQMovie.h"

#include "AppExtention/Convert/DVDFileSource.h"
#include "AppExtention/Function/CommonFunction.h"
#include "AppExtention/Function/ImageExtention.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Core/GeometryText.h"
#include "Core/MainThread.h"
#include "ImageFilter/Filter.h"

#include "Core/LockedProperty.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

PF_REGISTER_CLASS(TQMovie)

namespace {

constexpr int kWatermarkFontPixels = 80;

// A divisor of the fractional geometry: at least one pixel, and 1 for a size that is no number.
double atLeastOne(double v)
{
    // std::max gives a different answer for NaN depending on the order of its arguments, so NaN is
    // tested first. A size of 0 becomes 1, and 720 stays 720.
    return std::isnan(v) ? 1.0 : std::max(1.0, v);
}

// Adds a key for a time held as a 64-bit integer. Nil and values that are no integer are answered
// with different results, and in both cases the setter is not called, so the old time stays.
template <class Getter, class Setter>
pf::KeyTableBuilder<TQMovie>& timeKey(pf::KeyTableBuilder<TQMovie>& b, const char* key, Getter get, Setter set)
{
    return b.custom(
        key, [get](const TQMovie& m) { return pf::Value::integer((m.*get)()); },
        [set](TQMovie& m, const pf::Value& v) {
            if (v.isNil())
                return pf::SetResult::NilForScalar;
            bool ok = false;
            const int64_t t = v.toInt64(&ok);
            if (!ok)
                return pf::SetResult::WrongType;
            (m.*set)(t);
            return pf::SetResult::Ok;
        });
}

// Null entries are boxed like the others, so the list keeps its length and order.
template <class Item> pf::ValueArray boxList(const std::vector<std::shared_ptr<Item>>& list)
{
    pf::ValueArray out;
    for (const auto& item : list)
        out.emplace_back(item);
    return out;
}

} // namespace

// Builds the table once, from the parent's keys plus the clip's own. Plain values use property;
// times and object lists need custom setters, because they must decide what happens to nil or
// unreadable entries before the record is changed.
const pf::KeyTable& TQMovie::staticKeyTable()
{
    static const pf::KeyTable table = [] {
        pf::KeyTableBuilder<TQMovie> b(Super::staticKeyTable());
        timeKey(b, "trimStart", &TQMovie::trimStart, &TQMovie::setTrimStart);
        timeKey(b, "trimStop", &TQMovie::trimStop, &TQMovie::setTrimStop);
        timeKey(b, "fadeIn", &LMSegmentMovie::fadeIn, &LMSegmentMovie::setFadeIn);
        timeKey(b, "fadeOut", &LMSegmentMovie::fadeOut, &LMSegmentMovie::setFadeOut);
        b.custom(
            "trimArray", [](const TQMovie& m) { return pf::Value(boxList(m.trimArray())); },
            [](TQMovie& m, const pf::Value& v) {
                // A lost piece would change what the clip keeps: the trims are refused whole.
                TrimList trims;
                // The trims are unboxed into a local list first, so a refused value leaves the
                // record's present trims untouched.
                const pf::SetResult result = pf::unboxObjectList(v, trims, pf::ListHoles::Refuse);
                if (result == pf::SetResult::Ok)
                    m.setTrimArray(std::move(trims));
                return result;
            });
        b.property("enableWatermark", &TQMovie::enableWatermark, &TQMovie::setEnableWatermark)
            .property("watermarkType", &TQMovie::watermarkType, &TQMovie::setWatermarkType)
            .property("watermarkText", &TQMovie::watermarkText, &TQMovie::setWatermarkText)
            .property("watermarkTextFont", &TQMovie::watermarkTextFont, &TQMovie::setWatermarkTextFont)
            .property("watermarkTextColor", &TQMovie::watermarkTextColor, &TQMovie::setWatermarkTextColor)
            .property("watermarkImage", &TQMovie::watermarkImage, &TQMovie::setWatermarkImage)
            .property("watermarkRectString", &TQMovie::watermarkRectString, &TQMovie::setWatermarkRectString)
            .property(
                "watermarkTextSizeString", &TQMovie::watermarkTextSizeString, &TQMovie::setWatermarkTextSizeString)
            .property("watermarkOpacity", &TQMovie::watermarkOpacity, &TQMovie::setWatermarkOpacity)
            .property("hasAudio", &TQMovie::hasAudio, &TQMovie::setHasAudio)
            .property("hasVideo", &TQMovie::hasVideo, &TQMovie::setHasVideo)
            .property("watermarkImagePath", &TQMovie::watermarkImagePath, &TQMovie::setWatermarkImagePath)
            .property("subtitlePath", &TQMovie::subtitlePath, &TQMovie::setSubtitlePath)
            .property("subtitleEncoding", &TQMovie::subtitleEncoding, &TQMovie::setSubtitleEncoding);
        b.custom(
            "mosaicArray", [](const TQMovie& m) { return pf::Value(boxList(m.mosaicArray())); },
            [](TQMovie& m, const pf::Value& v) {
                // Each region stands alone: a lost one leaves the others.
                MosaicList mosaics;
                const pf::SetResult result = pf::unboxObjectList(
                    v, mosaics, pf::ListHoles::Drop, m.className(), QStringLiteral("mosaicArray"));
                if (result == pf::SetResult::Ok)
                    m.setMosaicArray(std::move(mosaics));
                return result;
            });
        return b.build();
    }();
    return table;
}

TQMovie::TQMovie()
{
    resetWatermark();
}

TQMovie::~TQMovie()
{
    // A QTimer must be deleted in the thread it lives in. It is created on the main thread only,
    // so a record released elsewhere leaves the deletion to that thread's event loop.
    if (m_refreshTimer) {
        if (pf::MainThread::isMainThread())
            delete m_refreshTimer;
        else
            m_refreshTimer->deleteLater();
    }
}

// Creation.

std::shared_ptr<TQMovie> TQMovie::movieWithSource(const std::shared_ptr<LMMediaSource>& source)
{
    auto movie = LMSegmentMovie::movieWithSource<TQMovie>(source);
    if (!movie)
        return nullptr;
    // A DVD starts with audio stream 0 as the only one selected and with no subtitle stream.
    if (source->isDVD()) {
        if (const auto engine = movie->engineMovie()) {
            engine->setSelectAudioStreams(std::set<int64_t> { 0 });
            engine->setSelectSubtitleStreams(std::set<int64_t> {});
        }
    }
    return movie;
}

std::shared_ptr<TQMovie> TQMovie::movieWithEmptyFFMovie()
{
    return LMSegmentMovie::movieWithEmptyFFMovie<TQMovie>();
}

// Replaces each movie by its pieces, in order, and skips null entries. A clip with three trims
// followed by an untrimmed one gives 3 + 1 = 4 movies.
TQMovie::MovieList TQMovie::moviesFromTrimMovies(const MovieList& movies)
{
    MovieList out;
    for (const auto& movie : movies) {
        if (!movie)
            continue;
        const MovieList pieces = movie->validTQMovies();
        out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

// Timeline.

bool TQMovie::hasAudio() const
{
    const auto m = ff_movie();
    return m && m->hasAudio();
}

bool TQMovie::hasVideo() const
{
    const auto m = ff_movie();
    return m && m->hasVideo();
}

// Only a DVD source uses the parent's default; a record without a source is treated like any other
// file.
int32_t TQMovie::defaultZoomType() const
{
    const auto source = lastVideoSource();
    if (source && source->isDVD())
        return LMSegmentMovie::defaultZoomType();
    return 5;
}

// Answers 0 x 0 without an effector. Code that divides by the size must use
// outputSizeAtLeastOnePixel instead.
QSizeF TQMovie::videoOutputSize() const
{
    const auto effector = movie_effector();
    return effector ? effector->outputVideoSize() : QSizeF(0, 0);
}

void TQMovie::setVideoOutputSize(QSizeF size)
{
    const auto effector = movie_effector();
    if (effector)
        effector->setOutputVideoSize(size);
    // The cached picture was drawn for the old size in pixels. Clearing the effector's copy as
    // well is what lets updateMovieWatermarkImageIfNeeded see that a new one is due.
    setWatermarkCacheImage({});
    if (effector)
        effector->setWatermark({});
}

// Trims and chapters.

PF_LOCKED_GETTER(TQMovie, TQMovie::TrimList, trimArray, m_trimArray)
PF_LOCKED_SETTER(TQMovie, TrimList, setTrimArray, m_trimArray)

TQMovie::TrimList TQMovie::validTrimArray() const
{
    // The list is a copy but its items are shared, so setBase below changes the record's own trims
    // although the method is const.
    TrimList trims = trimArray();
    fftime offset = 0;
    for (const auto& item : trims) {
        // The base is where the trim begins once the pieces are joined: trims lasting 4 s and 6 s
        // get the bases 0 and 4 s.
        item->setBase(offset);
        offset += item->durationTime();
    }
    if (trims.empty()) {
        // Without trims the record's own range and fades stand in as one item, which is not
        // stored. Trim items count in seconds, so the times are converted.
        auto item = std::make_shared<MovieTrimItem>();
        item->setFadeIn(lm_ff_time_to_double(fadeIn()));
        item->setFadeOut(lm_ff_time_to_double(fadeOut()));
        const double start = lm_ff_time_to_double(trimStart());
        const double duration = lm_ff_time_to_double(trimStop()) - start;
        item->setStart(start);
        // A stop before the start gives an empty range, not a negative one: start 10 and stop 8
        // make a duration of 0.
        item->setDuration(duration >= 0 ? duration : 0);
        trims.push_back(std::move(item));
    }
    return trims;
}

// Makes one record for each valid trim, at least one in all. The pieces share the engine movie,
// thumbnail and mosaic regions, while times and fades come from the trim.
TQMovie::MovieList TQMovie::validTQMovies()
{
    // Pieces receive no watermark settings and start with the watermark switched off, so the
    // effector has to be given the picture here, while the full record is at hand.
    updateMovieWatermarkImageIfNeeded();
    MovieList pieces;
    const auto movie = ff_movie();
    const auto thumb = thumbnail();
    const auto mosaics = mosaicArray();
    for (const auto& item : validTrimArray()) {
        auto piece = std::make_shared<TQMovie>();
        piece->setMovie(movie);
        piece->setThumbnail(thumb);
        piece->setTrimStart(item->startTime());
        piece->setTrimStop(item->stopTime());
        piece->setFadeIn(MovieTrimItem::fftimeFromSeconds(item->fadeIn()));
        piece->setFadeOut(MovieTrimItem::fftimeFromSeconds(item->fadeOut()));
        piece->setMosaicArray(mosaics);
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Splits the whole engine movie at the chapter starts, ignoring the record's own trims. With a 100
// s movie and chapters at 0, 40 and 70 s, the starts are 0, 0, 40 and 70. The ends become 0, 40,
// 70 and 100, the empty first record is dropped, and three chapters remain.
TQMovie::MovieList TQMovie::getChapterMovies() const
{
    MovieList records;
    const auto engine = engineMovie();
    if (!engine)
        return records;
    const auto medias = engine->medias();
    const auto source = medias.empty() ? nullptr : medias.front()->source();
    // A start at 0 is always added, so the part before the first chapter is not lost and a source
    // without chapters still gives the whole movie.
    pf::ValueArray starts { pf::Value(pf::ValueDictionary { { QStringLiteral("start"), pf::Value::integer(0) } }) };
    if (source) {
        const pf::ValueArray chapters = source->find_chapters();
        starts.insert(starts.end(), chapters.begin(), chapters.end());
    }
    const fftime movieDuration = engine->duration();
    const auto thumb = thumbnail();
    for (const pf::Value& entry : starts) {
        const auto& dict = entry.toDictionary();
        const auto found = dict.find(QStringLiteral("start"));
        // An entry without a start gets -1 and is skipped by the test below.
        const fftime start = found == dict.end() ? -1 : found->second.toInt64();
        if (start < 0)
            continue;
        auto record = std::make_shared<TQMovie>();
        record->setMovie(engine);
        record->setThumbnail(thumb);
        record->setTrimStart(start);
        // The end is provisional; it is cut back to the next start after sorting.
        record->setTrimStop(movieDuration);
        records.push_back(std::move(record));
    }
    // Each end is taken from the following record, so the records must be in time order before the
    // next loop.
    std::stable_sort(
        records.begin(), records.end(), [](const auto& a, const auto& b) { return a->trimStart() < b->trimStart(); });
    for (size_t i = 0; i + 1 < records.size(); ++i)
        records[i]->setTrimStop(std::min(records[i]->trimStop(), records[i + 1]->trimStart()));
    // A hundredth of the time base is the limit. It removes the empty record left when the source
    // lists a chapter at 0 itself.
    const fftime shortest = fftime(0.01 * lm_default_time_base());
    MovieList out;
    for (auto& record : records) {
        if (record->duration() > shortest)
            out.push_back(std::move(record));
    }
    return out;
}

// Asks the source directly, because getChapterMovies adds a start at 0 and so cannot tell whether
// the source has chapters.
bool TQMovie::hasChaptersInSource() const
{
    const auto engine = engineMovie();
    if (!engine)
        return false;
    const auto medias = engine->medias();
    const auto source = medias.empty() ? nullptr : medias.front()->source();
    return source && !source->find_chapters().empty();
}

// Plain settings.

PF_LOCKED_PROPERTY(TQMovie, pf::image::Image, thumbnail, setThumbnail, m_thumbnail)
PF_LOCKED_PROPERTY(TQMovie, TQMovie::MosaicList, mosaicArray, setMosaicArray, m_mosaicArray)
PF_LOCKED_PROPERTY(TQMovie, QString, subtitlePath, setSubtitlePath, m_subtitlePath)
PF_LOCKED_PROPERTY(TQMovie, uint64_t, subtitleEncoding, setSubtitleEncoding, m_subtitleEncoding)
PF_LOCKED_PROPERTY(TQMovie, std::shared_ptr<DVDFileSource>, subtitleCopy, setSubtitleCopy, m_subtitleCopy)
PF_LOCKED_PROPERTY(TQMovie, uint64_t, subtitleFileEncoding, setSubtitleFileEncoding, m_subtitleFileEncoding)
PF_LOCKED_PROPERTY(TQMovie, bool, enableWatermark, setEnableWatermark, m_enableWatermark)
PF_LOCKED_PROPERTY(TQMovie, int, watermarkType, setWatermarkType, m_watermarkType)
PF_LOCKED_PROPERTY(TQMovie, QString, watermarkText, setWatermarkText, m_watermarkText)
PF_LOCKED_PROPERTY(TQMovie, QFont, watermarkTextFont, setWatermarkTextFont, m_watermarkTextFont)
PF_LOCKED_PROPERTY(TQMovie, QColor, watermarkTextColor, setWatermarkTextColor, m_watermarkTextColor)
PF_LOCKED_PROPERTY(TQMovie, QString, watermarkImagePath, setWatermarkImagePath, m_watermarkImagePath)
PF_LOCKED_PROPERTY(TQMovie, QImage, watermarkImage, setWatermarkImage, m_watermarkImage)
PF_LOCKED_PROPERTY(TQMovie, QImage, watermarkCacheImage, setWatermarkCacheImage, m_watermarkCacheImage)
PF_LOCKED_PROPERTY(TQMovie, QRectF, watermarkRect, setWatermarkRect, m_watermarkRect)
PF_LOCKED_PROPERTY(TQMovie, QSizeF, watermarkTextSize, setWatermarkTextSize, m_watermarkTextSize)
PF_LOCKED_PROPERTY(TQMovie, float, watermarkOpacity, setWatermarkOpacity, m_watermarkOpacity)


void TQMovie::setThumbnailImage(const QImage& image)
{
    setThumbnail(image.isNull() ? pf::image::Image() : pf::image::Image::fromQImage(image));
}

// The text form is what the key table carries. It holds fractions of the output size, not pixels.
QString TQMovie::watermarkRectString() const
{
    return pf::stringFromRect(watermarkRect());
}

void TQMovie::setWatermarkRectString(QString text)
{
    setWatermarkRect(pf::rectFromString(text));
}

QString TQMovie::watermarkTextSizeString() const
{
    return pf::stringFromSize(watermarkTextSize());
}

void TQMovie::setWatermarkTextSizeString(QString text)
{
    setWatermarkTextSize(pf::sizeFromString(text));
}

void TQMovie::resetWatermark()
{
    // The fields are written directly under one lock, so another thread using the same lock cannot
    // see a half-reset watermark.
    std::lock_guard guard(m_lock);
    m_enableWatermark = false;
    m_watermarkType = 0;
    m_watermarkText = QString();
    m_watermarkOpacity = 1.0f;
    m_watermarkTextFont = CommonFunction::systemFont(kWatermarkFontPixels);
    m_watermarkTextColor = QColor(Qt::white);
    m_watermarkImagePath = QString();
    m_watermarkImage = QImage();
    m_watermarkCacheImage = QImage();
    // Fractions of the output, starting at the lower-left corner: at 1920 x 1080 this is 576 x 324
    // pixels.
    m_watermarkRect = QRectF(0, 0, 0.3, 0.3);
}

// Geometry.

QSizeF TQMovie::outputSizeAtLeastOnePixel() const
{
    // Without an effector the size is 0 x 0 and becomes 1 x 1, so the divisions in the setters
    // below stay defined.
    const QSizeF size = videoOutputSize();
    return { atLeastOne(size.width()), atLeastOne(size.height()) };
}

QPointF TQMovie::watermarkPoint() const
{
    const QSizeF out = outputSizeAtLeastOnePixel();
    const QRectF r = watermarkRect();
    return { r.x() * out.width(), r.y() * out.height() };
}

// Takes output pixels and stores fractions: (192, 108) at 1920 x 1080 becomes (0.1, 0.1). moveTo
// leaves the width and height as they are.
void TQMovie::setWatermarkPoint(QPointF point)
{
    const QSizeF out = outputSizeAtLeastOnePixel();
    std::lock_guard guard(m_lock);
    m_watermarkRect.moveTo(point.x() / out.width(), point.y() / out.height());
}

QSizeF TQMovie::watermarkImageDisplaySize() const
{
    const QSizeF out = outputSizeAtLeastOnePixel();
    const QRectF r = watermarkRect();
    return { r.width() * out.width(), r.height() * out.height() };
}

void TQMovie::setWatermarkImageDisplaySize(QSizeF size)
{
    const QSizeF out = outputSizeAtLeastOnePixel();
    std::lock_guard guard(m_lock);
    // setSize keeps the origin, so setRealWatermarkRect can set the point first and the size after
    // it.
    m_watermarkRect.setSize({ size.width() / out.width(), size.height() / out.height() });
}

// Text keeps a size of its own beside the picture's, so switching the type does not overwrite the
// other size. The position is shared by both.
QSizeF TQMovie::watermarkTextDisplaySize() const
{
    const QSizeF out = outputSizeAtLeastOnePixel();
    const QSizeF s = watermarkTextSize();
    return { s.width() * out.width(), s.height() * out.height() };
}

void TQMovie::setWatermarkTextDisplaySize(QSizeF size)
{
    const QSizeF out = outputSizeAtLeastOnePixel();
    setWatermarkTextSize({ size.width() / out.width(), size.height() / out.height() });
}

QRectF TQMovie::realWatermarkRect() const
{
    const QSizeF size = watermarkType() == 1 ? watermarkTextDisplaySize() : watermarkImageDisplaySize();
    return { watermarkPoint(), size };
}

// The type decides which of the two sizes is written, so it has to be set before the rectangle.
void TQMovie::setRealWatermarkRect(QRectF rect)
{
    setWatermarkPoint(rect.topLeft());
    if (watermarkType() == 1)
        setWatermarkTextDisplaySize(rect.size());
    else
        setWatermarkImageDisplaySize(rect.size());
}

// Uses the raw output size on purpose of clipping: without an effector this is empty, and no
// watermark is drawn.
QRectF TQMovie::maxWatermarkRect() const
{
    const QSizeF size = videoOutputSize();
    return { 0, 0, size.width(), size.height() };
}

// Rendering.

void TQMovie::updateWatermarkImage()
{
    // Draws only when the cache is empty. After a change of text, picture or rectangle the cache
    // must be cleared or the forced version called.
    std::lock_guard guard(m_lock);
    if (m_watermarkCacheImage.isNull())
        forceUpdateWatermarkImage();
}

// Draws the part of the watermark that lies inside the output into a new transparent picture, and
// remembers where that part begins. Opacity is left out here because watermark applies it
// afterwards.
void TQMovie::forceUpdateWatermarkImage()
{
    std::lock_guard guard(m_lock);
    if (!m_enableWatermark)
        return;
    const bool text = m_watermarkType == 1;
    const QRectF r = realWatermarkRect();
    // Only the visible part is drawn. A 100 x 50 rectangle at (0, -20) keeps 100 x 30 at (0, 0).
    const QRectF v = r.intersected(maxWatermarkRect());
    const QSize pixels(qRound(v.width()), qRound(v.height()));
    // The rounded size needs its own test: a visible width of 0.4 is not empty but rounds to 0
    // pixels.
    if (v.isEmpty() || pixels.isEmpty()) {
        m_watermarkCacheImage = QImage();
        return;
    }
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the picture is stored in the cache.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (!text) {
            if (!m_watermarkImage.isNull()) {
                // Lower-left model space to the picture's top-down rows.
                const QRectF target(r.x() - v.x(), v.height() - (r.y() - v.y() + r.height()), r.width(), r.height());
                // For the rectangle at y = -20 the target's top is 30 - (-20 + 50) = 0, so the
                // lower 20 rows fall outside the picture. Source mode copies the pixels, alpha
                // included, without blending.
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.drawImage(target, m_watermarkImage);
            }
        } else {
            const QFontMetricsF metrics(m_watermarkTextFont);
            const QSizeF measured = metrics.size(0, m_watermarkText);
            // Empty text measures no width, and the scale below divides by these numbers. In that
            // case the picture stays transparent.
            if (measured.width() > 1 && measured.height() > 1) {
                // The text fills the watermark rectangle, laid from the lower-left corner.
                painter.translate(0, v.height() - r.height());
                // Width and height scale separately, so the text is stretched to fit: 400 x 80
                // measured in a 200 x 40 rectangle is halved both ways. drawText below therefore
                // works in measured units.
                painter.scale(r.width() / measured.width(), r.height() / measured.height());
                painter.setFont(m_watermarkTextFont);
                painter.setPen(m_watermarkTextColor);
                painter.drawText(QRectF(QPointF(0, 0), measured), Qt::AlignLeft | Qt::AlignTop, m_watermarkText);
            }
        }
    }
    m_watermarkCacheImage = image;
    // The origin belongs to this exact picture. Both are stored under the same lock, and watermark
    // reads them together.
    m_watermarkCacheOrigin = v.topLeft();
}

pf::image::Image TQMovie::watermark()
{
    QImage cache;
    QPointF origin;
    float opacity = 1.0f;
    {
        // The picture, origin and opacity are taken as one consistent set; the composition below
        // then runs without the lock.
        std::lock_guard guard(m_lock);
        updateWatermarkImage();
        cache = m_watermarkCacheImage;
        origin = m_watermarkCacheOrigin;
        opacity = m_watermarkOpacity;
    }
    if (cache.isNull())
        return {};
    // Placed where its visible part starts, which is the watermark's point unless the
    // rectangle reaches past the left or lower edge.
    const pf::image::Image placed = pf::image::Image::fromQImage(cache).translated(origin.x(), origin.y());
    // Source-in multiplies the picture by the alpha of the plain colour, so an opacity of 0.5
    // halves its alpha and the white itself does not show. A new opacity thus needs no new
    // drawing.
    return sourceInImage(placed, pf::image::Image::withColor({ 1, 1, 1, opacity }));
}

// Schedules a refresh and returns at once; the effector gets its picture when the timer fires. It
// may be called from any thread, but the record must be owned by a shared_ptr, or the weak
// pointers are empty and nothing is refreshed.
void TQMovie::updateMovieWatermarkImage()
{
    // The timer needs the main thread's event loop, so other threads post the call there. The weak
    // pointer lets the record go away before the call runs.
    if (!pf::MainThread::isMainThread()) {
        std::weak_ptr<pf::Object> weak = weak_from_this();
        pf::MainThread::post([weak] {
            if (auto self = std::static_pointer_cast<TQMovie>(weak.lock()))
                self->updateMovieWatermarkImage();
        });
        return;
    }
    if (!m_refreshTimer) {
        m_refreshTimer = new QTimer;
        m_refreshTimer->setSingleShot(true);
        m_refreshTimer->setInterval(1);
        // The record owns the timer, so a strong pointer in its callback would keep the record
        // alive for good.
        std::weak_ptr<pf::Object> weak = weak_from_this();
        QObject::connect(m_refreshTimer, &QTimer::timeout, [weak] {
            if (auto self = std::static_pointer_cast<TQMovie>(weak.lock()))
                self->updateMovieWatermarkImageHelper();
        });
    }
    // A restart drops the pending refresh, so quick changes cause one.
    m_refreshTimer->start();
}

// Runs when the timer fires. An empty watermark is handed over too, taking the place of the
// picture set before.
void TQMovie::updateMovieWatermarkImageHelper()
{
    if (const auto effector = movie_effector())
        effector->setWatermark(watermark());
}

// Works at once instead of through the timer, since validTQMovies needs the picture before it
// returns. A watermark already in the effector is kept.
void TQMovie::updateMovieWatermarkImageIfNeeded()
{
    const auto effector = movie_effector();
    if (effector && effector->watermark().isNull() && enableWatermark())
        effector->setWatermark(watermark());
}

pf::image::Image TQMovie::composition(
    const QString& filterName, const pf::image::Image& image, const pf::image::Image& background)
{
    return ImageExtention::composition(filterName, image, background);
}

// Keeps the image only where the background is opaque, in proportion to the background's alpha.
pf::image::Image TQMovie::sourceInImage(const pf::image::Image& image, const pf::image::Image& background)
{
    return composition(QStringLiteral("SourceInCompositing"), image, background);
}

bool TQMovie::setNilValueForKey(const QString& key)
{
    // The present value tells whether the key is numeric; such a key takes 0 for nil, so a nil
    // "trimStart" becomes 0. Keys handled neither here nor as the font go to the parent.
    if (valueForKey(key).isNumber())
        return setValueForKey(pf::Value(0), key);
    // A font has no empty state: nil means the default watermark font.
    if (key == QLatin1String("watermarkTextFont")) {
        setWatermarkTextFont(CommonFunction::systemFont(kWatermarkFontPixels));
        return true;
    }
    return LMSegmentMovie::setNilValueForKey(key);
}
