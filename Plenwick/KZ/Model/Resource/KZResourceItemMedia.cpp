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

Q_DECLARE_LOGGING_CATEGORY(lcResource)

namespace {

const QString kVideoName = QStringLiteral("Video");
const QString kAudioName = QStringLiteral("Audio");
const QSizeF kThumbnailLimit(100, 100);

// A hard link of the file at the kept name, else a copy.
bool keep(const QString& path, const QString& keptPath)
{
    QString error;
    if (FileManagerExtention::linkOrCopyFile(path, keptPath, &error))
        return true;
    qCWarning(lcResource).noquote() << "cannot keep" << path << "as" << keptPath << error;
    return false;
}

QString keptPathOf(const QString& path, const QString& name)
{
    return QFileInfo(path).dir().filePath(name);
}

float secondsOf(fftime time)
{
    return float(lm_ff_time_to_double(time));
}

std::optional<pf::ValueDictionary> preprocessVideo(const QString& path)
{
    const QString kept = keptPathOf(path, kVideoName);
    if (!keep(path, kept))
        return std::nullopt;
    const auto decoder = KZVideoDecoder::videoDecoderOf(kept);
    const auto movie = decoder ? decoder->oMovie() : nullptr;
    if (!movie || !movie->hasVideo()) {
        qCWarning(lcResource).noquote() << "no video in" << path;
        return std::nullopt;
    }
    const pf::image::Image frame = decoder->videoFrameAt(0);
    const QRectF extent = frame.isNull() ? QRectF() : frame.extent();
    const QImage picture = extent.isEmpty() ? QImage() : frame.render(extent);
    const QImage thumbnail = picture.isNull() ? QImage() : ImageHelper::kzLimitOutsideImageOf(picture, kThumbnailLimit);
    if (thumbnail.isNull()) {
        qCWarning(lcResource).noquote() << "no first frame in" << path;
        return std::nullopt;
    }
    const QFileInfo link(path);
    return pf::ValueDictionary {
        { KZResourceItem::kInfoName, link.completeBaseName() },
        { KZResourceItem::kInfoFormat, link.suffix() },
        { KZResourceItem::kInfoDuration, secondsOf(movie->duration()) },
        { KZResourceItem::kInfoThumbnail, thumbnail },
        { KZResourceItem::kInfoResolution, movie->videoSize() },
    };
}

std::optional<pf::ValueDictionary> preprocessAudio(const QString& path)
{
    const QString kept = keptPathOf(path, kAudioName);
    if (!keep(path, kept))
        return std::nullopt;
    const auto segment = LMSegmentMovie::movieWithPath(kept);
    const auto movie = segment ? segment->ffmovie() : nullptr;
    if (!movie || !movie->hasAudio()) {
        qCWarning(lcResource).noquote() << "no audio in" << path;
        return std::nullopt;
    }
    const QFileInfo link(path);
    return pf::ValueDictionary {
        { KZResourceItem::kInfoName, link.completeBaseName() },
        { KZResourceItem::kInfoFormat, link.suffix() },
        { KZResourceItem::kInfoDuration, secondsOf(movie->duration()) },
    };
}

template <class T> std::shared_ptr<T> objectAs(const KZResourceItem::ResourceObject& object)
{
    const auto* held = std::any_cast<std::shared_ptr<T>>(&object);
    return held ? *held : nullptr;
}

} // namespace

void KZResourceItem::configureForVideo()
{
    const auto video = [](const QString& dir) { return QDir(dir).filePath(kVideoName); };
    setUpPathMapPreview(video, video, KZResourceVideo);
    setUpPreprocess(preprocessVideo, KZResourceVideo);
    setUpInitiation(
        [](const QString& path) -> ResourceObject {
            auto decoder = KZVideoDecoder::videoDecoderOf(path);
            if (!decoder)
                return {};
            return decoder;
        },
        KZResourceVideo);
}

bool KZResourceItem::isKindOfVideo(const QString& path)
{
    const auto segment = LMSegmentMovie::movieWithPath(path);
    const auto movie = segment ? segment->ffmovie() : nullptr;
    return movie && segment->duration() > fftime(0.1 * lm_default_time_base()) && movie->hasVideo();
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
    auto decoder = objectAs<KZVideoDecoder>(oResourceSource());
    return decoder ? decoder : objectAs<KZVideoDecoder>(oResourcePreview());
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
    if (frame.isNull() || frame.extent().isEmpty())
        return {};
    return frame.render(frame.extent());
}

void KZResourceItem::configureForAudio()
{
    const auto audio = [](const QString& dir) { return QDir(dir).filePath(kAudioName); };
    setUpPathMapPreview(audio, audio, KZResourceAudio);
    setUpPreprocess(preprocessAudio, KZResourceAudio);
    setUpInitiation(
        [](const QString& path) -> ResourceObject {
            const auto segment = LMSegmentMovie::movieWithPath(path);
            auto movie = segment ? segment->ffmovie() : nullptr;
            if (!movie)
                return {};
            return movie;
        },
        KZResourceAudio);
}

bool KZResourceItem::isKindOfAudio(const QString& path)
{
    const auto segment = LMSegmentMovie::movieWithPath(path);
    const auto movie = segment ? segment->ffmovie() : nullptr;
    return movie && segment->duration() > fftime(0.01 * lm_default_time_base()) && movie->hasAudio();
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
    auto movie = objectAs<LMFFMovieInterface>(oResourcePreview());
    return movie ? movie : objectAs<LMFFMovieInterface>(oResourceSource());
}
