#include "Korrafin/Movie/LMSegmentMovie.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Base/LMLog.h"
#include "Korrafin/Base/LMSetup.h"
#include "Korrafin/DVD/LMDVDSource.h"
#include "Korrafin/DVD/LMDVDTitleSet.h"
#include "Korrafin/Media/LMFFMedia.h"
#include "Korrafin/Media/LMMediaSource.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

LMSegmentMovie::LMSegmentMovie() = default;
LMSegmentMovie::~LMSegmentMovie() = default;

// Factories.

std::shared_ptr<LMSegmentMovie> LMSegmentMovie::makeWithPath(const QString& path, const Maker& make)
{
    lm_ffmpeg_setup_once();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        qCWarning(lcLMMedia) << "no media at" << path;
        return nullptr;
    }
    return makeWithSource(LMMediaSource::mediaWithPath(path), make);
}

std::shared_ptr<LMSegmentMovie> LMSegmentMovie::makeWithSource(
    const std::shared_ptr<LMMediaSource>& source, const Maker& make)
{
    if (!source)
        return nullptr;
    if (QFileInfo(source->path()).suffix().toLower() == QLatin1String("vob")) {
        qCWarning(lcLMMedia) << "ignore vob";
        return nullptr;
    }
    const auto movie = makeWithMedias(source->createMedias(), make);
    if (!movie)
        return nullptr;
    // createMedias has opened the source; this is a no-op then.
    source->open();
    if (source->isDRM()) {
        qCWarning(lcLMMedia) << "ignore drm";
        return nullptr;
    }
    movie->updateDVDVideoSize();
    return movie;
}

std::shared_ptr<LMSegmentMovie> LMSegmentMovie::makeWithMedias(const MediaList& medias, const Maker& make)
{
    const auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias(medias);
    if (!movie->hasVideo() && !movie->hasAudio())
        return nullptr;
    const int rotate = movie->default_movie_rotate();
    if (const auto effector = movie->effector()) {
        effector->setRotate(float(rotate));
        if ((rotate / 90) % 2 != 0) {
            const QSizeF size = effector->outputVideoSize();
            effector->setOutputVideoSize(size.transposed());
        }
    }
    return makeWithFFmovie(movie, make);
}

std::shared_ptr<LMSegmentMovie> LMSegmentMovie::makeWithFFmovie(
    const std::shared_ptr<LMFFMovieInterface>& movie, const Maker& make)
{
    auto segment = make();
    segment->setFf_movie(movie);
    segment->setStart(0);
    segment->setStop(movie ? movie->duration() : 0);
    return segment;
}

std::shared_ptr<LMSegmentMovie> LMSegmentMovie::makeWithEmptyFFMovie(const Maker& make)
{
    const auto movie = std::make_shared<LMFFMovie>();
    movie->openMedias({});
    auto segment = make();
    segment->setFf_movie(movie);
    segment->setStart(0);
    segment->setStop(fftime(360000) * lm_default_time_base());
    return segment;
}

// The movie.

std::shared_ptr<LMFFMovieInterface> LMSegmentMovie::ff_movie() const
{
    std::lock_guard guard(m_lock);
    return m_movie;
}

std::shared_ptr<LMFFMovie> LMSegmentMovie::engineMovie() const
{
    return std::dynamic_pointer_cast<LMFFMovie>(ff_movie());
}

void LMSegmentMovie::setFf_movie(std::shared_ptr<LMFFMovieInterface> movie)
{
    std::lock_guard guard(m_lock);
    m_movie = std::move(movie);
}

LMSegmentMovie::FadeList LMSegmentMovie::audioFades() const
{
    std::lock_guard guard(m_lock);
    return m_audioFades;
}

void LMSegmentMovie::setAudioFades(FadeList fades)
{
    std::lock_guard guard(m_lock);
    m_audioFades = std::move(fades);
}

std::shared_ptr<LMFFMovieEffector> LMSegmentMovie::movie_effector() const
{
    const auto movie = ff_movie();
    return movie ? movie->effector() : nullptr;
}

// DVD titles.

std::shared_ptr<LMMediaSource> LMSegmentMovie::lastVideoSource() const
{
    const auto movie = engineMovie();
    if (!movie)
        return nullptr;
    const auto videos = movie->videos();
    return videos.empty() ? nullptr : videos.back()->source();
}

int32_t LMSegmentMovie::defaultZoomType() const
{
    const auto source = lastVideoSource();
    if (!source || !source->isDVD())
        return 2;
    const auto dvd = std::dynamic_pointer_cast<LMDVDSource>(source);
    const auto titleSet = dvd ? dvd->title_set() : nullptr;
    return titleSet && titleSet->display_aspect_ratio() == QLatin1String("4:3") ? 4 : 3;
}

void LMSegmentMovie::updateDVDVideoSize()
{
    const auto source = lastVideoSource();
    if (!source || !source->isDVD())
        return;
    const auto effector = movie_effector();
    if (!effector)
        return;
    const int32_t zoom = defaultZoomType();
    effector->setZoomType(zoom);
    effector->setOutputVideoSize(zoom == 4 ? QSizeF(640, 480) : QSizeF(852, 480));
}

// Range and fades.

fftime LMSegmentMovie::duration() const
{
    return std::max<fftime>(0, stop() - start());
}

LMSegmentMovie::FadeList LMSegmentMovie::getEffectedFades() const
{
    const fftime start = this->start();
    const fftime stop = this->stop();
    const fftime fadeIn = this->fadeIn();
    const fftime fadeOut = this->fadeOut();
    const fftime total = std::max<fftime>(0, fadeIn) + std::max<fftime>(0, fadeOut);
    const fftime length = std::max<fftime>(0, stop - start);
    // Fades longer than the segment shrink in proportion, so they meet and never overlap.
    const double k = total > 0 && length < total ? double(length) / double(total) : 1.0;

    FadeList fades;
    if (fadeIn > 0)
        fades.push_back(LMSegmentMovieFade::fadeWith(start, start + fftime(double(fadeIn) * k), 0.0, 1.0));
    if (fadeOut > 0)
        fades.push_back(LMSegmentMovieFade::fadeWith(stop - fftime(double(fadeOut) * k), stop, 1.0, 0.0));
    for (const auto& fade : audioFades()) {
        if (fade)
            fades.push_back(fade);
    }
    return fades;
}

float LMSegmentMovie::audioVolumeAtTime(fftime time) const
{
    float gain = 1.0f;
    for (const auto& fade : getEffectedFades())
        gain *= fade->audioVolumeAtTime(time);
    return gain;
}

void LMSegmentMovie::processAudio(float* samples, int64_t sizeInBytes, fftime time) const
{
    const int64_t count = sizeInBytes / int64_t(sizeof(float));
    if (!samples || count < 1)
        return;
    const float gain = audioVolumeAtTime(time);
    if (std::fabs(gain - 1.0f) <= 0.01f)
        return;
    for (int64_t i = 0; i < count; ++i)
        samples[i] *= gain;
}
