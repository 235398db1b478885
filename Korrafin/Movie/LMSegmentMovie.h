// A trimmed, faded range [start, stop] of one movie, with the identity of the player that
// plays it last. Its factories open a file or source and apply the first edits the file
// itself asks for: the stored rotation and, for DVD-Video titles, the zoom type and frame size.
//
// The factories build instances of the class they are called with
// (`Subclass::movieWithPath<Subclass>(path)`), so subclasses get themselves back.
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMSegmentMovieFade.h"

#include "Core/Object.h"

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class LMFFMedia;
class LMFFMovie;
class LMFFMovieEffector;
class LMFFMovieInterface;
class LMMediaSource;

class LMSegmentMovie : public pf::Object {
    PF_OBJECT_NO_KEYS(LMSegmentMovie, pf::Object)

public:
    using FadeList = std::vector<std::shared_ptr<LMSegmentMovieFade>>;
    using MediaList = std::vector<std::shared_ptr<LMFFMedia>>;
    using Maker = std::function<std::shared_ptr<LMSegmentMovie>()>;

    LMSegmentMovie();
    ~LMSegmentMovie() override;

    // Nil for paths that do not open as media, "vob" files, copy-protected sources and files
    // with neither video nor audio.
    template <class T = LMSegmentMovie> static std::shared_ptr<T> movieWithPath(const QString& path)
    {
        return std::static_pointer_cast<T>(makeWithPath(path, maker<T>()));
    }
    template <class T = LMSegmentMovie>
    static std::shared_ptr<T> movieWithSource(const std::shared_ptr<LMMediaSource>& source)
    {
        return std::static_pointer_cast<T>(makeWithSource(source, maker<T>()));
    }
    template <class T = LMSegmentMovie> static std::shared_ptr<T> movieWithMedias(const MediaList& medias)
    {
        return std::static_pointer_cast<T>(makeWithMedias(medias, maker<T>()));
    }
    template <class T = LMSegmentMovie>
    static std::shared_ptr<T> movieWithFFmovie(const std::shared_ptr<LMFFMovieInterface>& movie)
    {
        return std::static_pointer_cast<T>(makeWithFFmovie(movie, maker<T>()));
    }
    // Over an engine movie without medias, from 0 to 360,000 s.
    template <class T = LMSegmentMovie> static std::shared_ptr<T> movieWithEmptyFFMovie()
    {
        return std::static_pointer_cast<T>(makeWithEmptyFFMovie(maker<T>()));
    }

    // The movie: an engine movie or an object that stands in for one.
    std::shared_ptr<LMFFMovieInterface> ff_movie() const;
    std::shared_ptr<LMFFMovieInterface> ffmovie() const { return ff_movie(); }
    // The same when it is an engine movie; nil for stand-ins.
    std::shared_ptr<LMFFMovie> engineMovie() const;
    void setFf_movie(std::shared_ptr<LMFFMovieInterface> movie);
    // Swaps the movie; range and fades stay.
    void updateFFMovie(std::shared_ptr<LMFFMovieInterface> movie) { setFf_movie(std::move(movie)); }

    fftime start() const { return m_start; }
    void setStart(fftime time) { m_start = time; }
    fftime stop() const { return m_stop; }
    void setStop(fftime time) { m_stop = time; }
    // Fade lengths; 0 or less for none.
    fftime fadeIn() const { return m_fadeIn; }
    void setFadeIn(fftime length) { m_fadeIn = length; }
    fftime fadeOut() const { return m_fadeOut; }
    void setFadeOut(fftime length) { m_fadeOut = length; }
    // Further ramps, applied after the fade-in and fade-out.
    FadeList audioFades() const;
    void setAudioFades(FadeList fades);
    int32_t player_id() const { return m_playerId; }
    void setPlayer_id(int32_t id) { m_playerId = id; }

    // A new facade over the movie's settings on each call; nil without an engine movie.
    std::shared_ptr<LMFFMovieEffector> movie_effector() const;

    // 2 for files; for DVD titles 4 when the title set is 4:3, else 3.
    virtual int32_t defaultZoomType() const;
    // For DVD titles: the default zoom type and 640 x 480 (zoom 4) or 852 x 480.
    void updateDVDVideoSize();

    // stop - start, never negative.
    virtual fftime duration() const;
    // The fade-in and fade-out, squeezed in proportion when they do not fit, then audioFades.
    FadeList getEffectedFades() const;
    // The product of the gains of every ramp in force.
    float audioVolumeAtTime(fftime time) const;
    // Scales interleaved float samples by the gain at the buffer's first sample, unless that
    // gain is within 0.01 of 1.
    void processAudio(float* samples, int64_t sizeInBytes, fftime time) const;

protected:
    // The source of the movie's last video media, nil when there is none.
    std::shared_ptr<LMMediaSource> lastVideoSource() const;

private:
    template <class T> static Maker maker()
    {
        return [] { return std::static_pointer_cast<LMSegmentMovie>(std::make_shared<T>()); };
    }
    static std::shared_ptr<LMSegmentMovie> makeWithPath(const QString& path, const Maker& make);
    static std::shared_ptr<LMSegmentMovie> makeWithSource(
        const std::shared_ptr<LMMediaSource>& source, const Maker& make);
    static std::shared_ptr<LMSegmentMovie> makeWithMedias(const MediaList& medias, const Maker& make);
    static std::shared_ptr<LMSegmentMovie> makeWithFFmovie(
        const std::shared_ptr<LMFFMovieInterface>& movie, const Maker& make);
    static std::shared_ptr<LMSegmentMovie> makeWithEmptyFFMovie(const Maker& make);

    mutable std::mutex m_lock;
    std::shared_ptr<LMFFMovieInterface> m_movie;
    FadeList m_audioFades;
    std::atomic<fftime> m_start { 0 };
    std::atomic<fftime> m_stop { 0 };
    std::atomic<fftime> m_fadeIn { 0 };
    std::atomic<fftime> m_fadeOut { 0 };
    std::atomic<int32_t> m_playerId { 0 };
};
