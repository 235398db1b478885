/*
 * Plays a list of trimmed movies as one timeline by turning a joined time into a segment and a
 * time inside that segment's media. ciImageAtTime() remembers the last segment, its start and the
 * last time, and uses them to decide between decoding onwards and a fresh lookup with a seek. Two
 * locks are involved: the request lock spans the decode, while the field lock is taken briefly
 * inside it, in that order.
 */
#include "DVDProduction/SegmentsMovie.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "Core/LockedProperty.h"

SegmentsMovie::SegmentsMovie() = default;
SegmentsMovie::~SegmentsMovie() = default;

std::shared_ptr<SegmentsMovie> SegmentsMovie::movieWithMovies(MovieList movies)
{
    auto movie = std::make_shared<SegmentsMovie>();
    movie->setTqmovies(std::move(movies));
    return movie;
}

fftime SegmentsMovie::duration() const
{
    fftime total = 0;
    for (const auto& movie : tqmovies()) {
        // Null entries take no time here or in the lookup, so both agree on the total.
        if (movie)
            total += movie->trimDuration();
    }
    return total;
}

std::shared_ptr<TQMovie> SegmentsMovie::get_cur_movie_at_time(fftime time, fftime* base) const
{
    fftime start = 0;
    for (const auto& movie : tqmovies()) {
        if (!movie)
            continue;
        const fftime length = movie->trimDuration();
        // The end is exclusive. With lengths 100 and 50, time 100 falls in the second segment with
        // base 100, and time 150 in none, with base 150. A segment of zero length is passed over.
        if (time < start + length) {
            if (base)
                *base = start;
            return movie;
        }
        start += length;
    }
    if (base)
        *base = start;
    return nullptr;
}

pf::image::Image SegmentsMovie::ciImageAtTime(fftime time)
{
    std::lock_guard request(m_requestLock);
    fftime previous = 0;
    fftime base = 0;
    std::shared_ptr<TQMovie> movie;
    {
        std::lock_guard lock(m_lock);
        previous = m_lastTime;
        m_lastTime = time;
        movie = m_curMovie;
        base = m_movieBaseTime;
    }

    fftime local = time - base;
    // The remembered segment serves only while time does not go back and stays inside its trimmed
    // length; a repeated time also passes without a seek.
    const bool lookUp = time < previous || !movie || local < 0 || local >= movie->trimDuration();
    if (lookUp) {
        fftime found = 0;
        // The lookup reads the list through its locking getter, so it must run before m_lock is
        // taken below; std::mutex cannot be locked twice by one thread.
        movie = get_cur_movie_at_time(time, &found);
        base = movie ? found : time;
        local = time - base;
        std::lock_guard lock(m_lock);
        m_curMovie = movie;
        m_movieBaseTime = base;
    }

    const auto engine = movie ? movie->movie() : nullptr;
    std::shared_ptr<LMMovieImageInterface> frame;
    if (engine) {
        // The segment's trimmed start is added back: with trimStart 20 and base 100, time 130
        // gives local 30 and media time 50.
        const fftime mediaTime = movie->trimStart() + local;
        if (lookUp)
            engine->setCurrentTime(mediaTime);
        // The callback writes to a local by reference, so the frame must arrive before this call
        // returns.
        engine->decodeImageAtTime(
            mediaTime, [&frame](const std::shared_ptr<LMMovieImageInterface>& image) { frame = image; }, true);
    }

    std::shared_ptr<LMMovieImageInterface> current;
    {
        std::lock_guard lock(m_lock);
        // A decode that yields nothing leaves the previous frame in place, so the answer repeats
        // it.
        if (frame)
            m_frameImage = frame;
        current = m_frameImage;
    }
    return current ? current->currentEffectImage() : pf::image::Image();
}

PF_LOCKED_GETTER(SegmentsMovie, SegmentsMovie::MovieList, tqmovies, m_tqmovies)
PF_LOCKED_SETTER(SegmentsMovie, SegmentsMovie::MovieList, setTqmovies, m_tqmovies)
PF_LOCKED_GETTER(SegmentsMovie, std::shared_ptr<TQMovie>, cur_movie, m_curMovie)
PF_LOCKED_SETTER(SegmentsMovie, std::shared_ptr<TQMovie>, setCur_movie, m_curMovie)
PF_LOCKED_GETTER(SegmentsMovie, fftime, movie_base_time, m_movieBaseTime)
PF_LOCKED_SETTER(SegmentsMovie, fftime, setMovie_base_time, m_movieBaseTime)
PF_LOCKED_GETTER(SegmentsMovie, fftime, last_time, m_lastTime)
PF_LOCKED_SETTER(SegmentsMovie, fftime, setLast_time, m_lastTime)
PF_LOCKED_GETTER(SegmentsMovie, std::shared_ptr<LMMovieImageInterface>, frame_image, m_frameImage)
PF_LOCKED_SETTER(SegmentsMovie, std::shared_ptr<LMMovieImageInterface>, setFrame_image, m_frameImage)

