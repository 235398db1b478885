// The video and audio strategies: the imported file itself is kept, as "Video" or "Audio".

#include "KZ/Model/Resource/KZResourceItem.h"

#include "KZ/Model/Resource/KZResourcePool.h"

#include "AppExtention/Function/FileManagerExtention.h"
#include "AppExtention/Function/ImageHelper.h"
#include "KZ/Common/KZVideoDecoder.h"
#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

#include <filesystem>
#include <system_error>

// Video and audio share one import path and differ in the reader and the stream they ask for. At
// import, a preprocess function keeps the file under a fixed name in its resource folder, opens
// that kept file to check it, and returns the info dictionary the name, format and duration
// accessors later read. The path map leads back to the same kept file, and the initiation opens it
// when a load flag is set. The live accessors then pick whichever slot holds an object, so they
// answer null until something is loaded, whereas the info accessors need no load.
Q_DECLARE_LOGGING_CATEGORY(lcResource)

namespace {

const QString kVideoName = QStringLiteral("Video");
const QString kAudioName = QStringLiteral("Audio");
const QSizeF kThumbnailLimit(100, 100);

// Shorter files are not taken for a video or a sound.
constexpr double kLeastVideoSeconds = 0.1;
constexpr double kLeastAudioSeconds = 0.01;

// A hard link of the file at the type's name beside it, else a copy; the kept path, or empty.
QString keep(const QString& path, const QString& name)
{
    // The kept file is a sibling: "17/trip.mov" becomes "17/Video", with no extension. The pool
    // may then remove the imported name; a hard link or copy under the kept name still holds the
    // data.
    const QString keptPath = QFileInfo(path).dir().filePath(name);
    QString error;
    if (FileManagerExtention::linkOrCopyFile(path, keptPath, &error))
        return keptPath;
    qCWarning(lcResource).noquote() << "cannot keep" << path << "as" << keptPath << error;
    return {};
}

// What every kept movie tells: name and format from the imported file's name, and its length.
pf::ValueDictionary movieInfoOf(const QString& path, const LMFFMovieInterface& movie)
{
    // Must be given the imported path, since the kept name has lost both facts. "trip.day1.mov"
    // gives the name "trip.day1" and the format "mov".
    const QFileInfo link(path);
    return {
        { KZResourceItem::kInfoName, link.completeBaseName() },
        { KZResourceItem::kInfoFormat, link.suffix() },
        { KZResourceItem::kInfoDuration, float(lm_ff_time_to_double(movie.duration())) },
    };
}

// A refusal after keep() leaves the kept file where it is; KZResourcePool::addResourceFrom removes
// the whole resource folder when no item comes back.
std::optional<pf::ValueDictionary> preprocessVideo(const QString& path)
{
    const QString kept = keep(path, kVideoName);
    if (kept.isEmpty())
        return std::nullopt;
    // The kept file is opened rather than the imported one, so what is checked here is what the
    // initiation will load later.
    const auto decoder = KZVideoDecoder::videoDecoderOf(kept);
    const auto movie = decoder ? decoder->oMovie() : nullptr;
    if (!movie || !movie->hasVideo()) {
        qCWarning(lcResource).noquote() << "no video in" << path;
        return std::nullopt;
    }
    const pf::image::Image frame = decoder->videoFrameAt(0);
    // Each step turns an earlier failure into an empty value, so render() never gets an empty
    // rectangle and the one thumbnail test below covers a missing frame, an empty extent and a
    // failed render.
    const QRectF extent = frame.isNull() ? QRectF() : frame.extent();
    const QImage picture = extent.isEmpty() ? QImage() : frame.render(extent);
    const QImage thumbnail = picture.isNull() ? QImage() : ImageHelper::kzLimitOutsideImageOf(picture, kThumbnailLimit);
    if (thumbnail.isNull()) {
        qCWarning(lcResource).noquote() << "no first frame in" << path;
        return std::nullopt;
    }
    auto info = movieInfoOf(path, *movie);
    info[KZResourceItem::kInfoThumbnail] = thumbnail;
    info[KZResourceItem::kInfoResolution] = movie->videoSize();
    return info;
}

std::optional<pf::ValueDictionary> preprocessAudio(const QString& path)
{
    const QString kept = keep(path, kAudioName);
    if (kept.isEmpty())
        return std::nullopt;
    const auto segment = LMSegmentMovie::movieWithPath(kept);
    const auto movie = segment ? segment->ffmovie() : nullptr;
    if (!movie || !movie->hasAudio()) {
        qCWarning(lcResource).noquote() << "no audio in" << path;
        return std::nullopt;
    }
    return movieInfoOf(path, *movie);
}

// Video and audio keep the imported file under the type's name, as preview and as source.
void configureKeptFile(const QString& name, const KZResourceItem::Preprocess& preprocess,
    const KZResourceItem::Initiation& initiation, int64_t type)
{
    // The name is captured by value because the stored path map outlives this call.
    const auto kept = [name](const QString& dir) { return QDir(dir).filePath(name); };
    KZResourceItem::setUpPathMapPreview(kept, kept, type);
    KZResourceItem::setUpPreprocess(preprocess, type);
    KZResourceItem::setUpInitiation(initiation, type);
}

// A loaded object, or none for a null one.
template <class T> KZResourceItem::ResourceObject objectOf(const std::shared_ptr<T>& object)
{
    // A std::any holding a null pointer would still count as having a value, so a failed load has
    // to become an empty one.
    if (!object)
        return {};
    return object;
}

template <class T> std::shared_ptr<T> objectAs(const KZResourceItem::ResourceObject& object)
{
    // any_cast matches the exact stored type and does no base-class conversion: a slot filled with
    // a shared_ptr<KZVideoDecoder> answers null when asked for an LMFFMovieInterface.
    const auto* held = std::any_cast<std::shared_ptr<T>>(&object);
    return held ? *held : nullptr;
}

// The object of the first slot that holds one.
template <class T>
std::shared_ptr<T> firstLoaded(
    const KZResourceItem::ResourceObject& first, const KZResourceItem::ResourceObject& second)
{
    auto object = objectAs<T>(first);
    return object ? object : objectAs<T>(second);
}

// A file that lasts longer than the least length and holds the stream.
bool isMovieWith(const QString& path, double leastSeconds, bool (LMFFMovieInterface::*hasStream)() const)
{
    const auto segment = LMSegmentMovie::movieWithPath(path);
    const auto movie = segment ? segment->ffmovie() : nullptr;
    // Seconds are scaled to time base ticks before comparing, and the test is strict: if the base
    // were 1000, 0.1 s would be 100 ticks, so 100 is refused and 101 passes. A non-null movie
    // implies a segment, which makes the dereference valid.
    return movie && segment->duration() > fftime(leastSeconds * lm_default_time_base()) && ((*movie).*hasStream)();
}

} // namespace

void KZResourceItem::configureForVideo()
{
    configureKeptFile(
        kVideoName, preprocessVideo, [](const QString& path) { return objectOf(KZVideoDecoder::videoDecoderOf(path)); },
        KZResourceVideo);
}

// Opens the file and looks at its streams, unlike isKindOfImage, which goes by extension; expect
// file access on each call.
bool KZResourceItem::isKindOfVideo(const QString& path)
{
    return isMovieWith(path, kLeastVideoSeconds, &LMFFMovieInterface::hasVideo);
}

bool KZResourceItem::isVideo() const
{
    return m_type == KZResourceVideo;
}

QString KZResourceItem::videoName() const
{
    return infoValueOf(KZResourceVideo, kInfoName).toString();
}

QString KZResourceItem::videoFormat() const
{
    return infoValueOf(KZResourceVideo, kInfoFormat).toString();
}

QImage KZResourceItem::videoThumbnail() const
{
    return infoValueOf(KZResourceVideo, kInfoThumbnail).toImage();
}

QSizeF KZResourceItem::videoResolution() const
{
    return infoValueOf(KZResourceVideo, kInfoResolution).toSize();
}

float KZResourceItem::videoDuration() const
{
    return float(infoValueOf(KZResourceVideo, kInfoDuration).toDouble());
}

std::shared_ptr<KZVideoDecoder> KZResourceItem::videoDecoder() const
{
    if (!isVideo())
        return nullptr;
    // The choice is made afresh on each call, so a load or unload between videoSeek() and
    // videoFrameAt() can switch decoders. The returned pointer keeps its decoder alive through an
    // unload.
    return firstLoaded<KZVideoDecoder>(oResourceSource(), oResourcePreview());
}

std::shared_ptr<LMFFMovie> KZResourceItem::video() const
{
    const auto decoder = videoDecoder();
    return decoder ? decoder->oMovie() : nullptr;
}

void KZResourceItem::videoSeek() const
{
    if (const auto decoder = videoDecoder())
        decoder->videoSeek();
}

QImage KZResourceItem::videoFrameAt(float time) const
{
    const auto decoder = videoDecoder();
    const pf::image::Image frame = decoder ? decoder->videoFrameAt(time) : pf::image::Image();
    // Null covers another resource type, nothing loaded, and a time for which the decoder gives no
    // picture.
    if (frame.isNull() || frame.extent().isEmpty())
        return {};
    return frame.render(frame.extent());
}

void KZResourceItem::configureForAudio()
{
    configureKeptFile(
        kAudioName, preprocessAudio,
        [](const QString& path) {
            const auto segment = LMSegmentMovie::movieWithPath(path);
            // The movie outlives the local segment through its shared pointer. The type stored
            // here must stay the one audio() asks for, or the cast in objectAs finds nothing.
            return objectOf(segment ? segment->ffmovie() : nullptr);
        },
        KZResourceAudio);
}

// Only an audio stream and the length are tested, so a video with a sound track passes too; this
// alone does not tell the two kinds apart.
bool KZResourceItem::isKindOfAudio(const QString& path)
{
    return isMovieWith(path, kLeastAudioSeconds, &LMFFMovieInterface::hasAudio);
}

bool KZResourceItem::isAudio() const
{
    return m_type == KZResourceAudio;
}

QString KZResourceItem::audioName() const
{
    return infoValueOf(KZResourceAudio, kInfoName).toString();
}

QString KZResourceItem::audioFormat() const
{
    return infoValueOf(KZResourceAudio, kInfoFormat).toString();
}

float KZResourceItem::audioDuration() const
{
    return float(infoValueOf(KZResourceAudio, kInfoDuration).toDouble());
}

std::shared_ptr<LMFFMovieInterface> KZResourceItem::audio() const
{
    if (!isAudio())
        return nullptr;
    // Preview comes first here, the reverse of videoDecoder().
    return firstLoaded<LMFFMovieInterface>(oResourcePreview(), oResourceSource());
}
