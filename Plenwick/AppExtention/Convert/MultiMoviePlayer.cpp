/*
 * Lays pieces end to end on one timeline and maps a joined time to a piece and a position inside
 * it. playMovies only replaces the list; seek picks the piece, records its offset and makes it the
 * played record, and currentTime reverses that mapping.
 */
#include "AppExtention/Convert/MultiMoviePlayer.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"

MultiMoviePlayer::MultiMoviePlayer() = default;

MultiMoviePlayer::~MultiMoviePlayer() = default;

MultiMoviePlayer::MovieList MultiMoviePlayer::movies() const
{
    std::lock_guard guard(m_moviesLock);
    return m_movies;
}

fftime MultiMoviePlayer::movieTimeOffset() const
{
    return m_movieTimeOffset;
}

void MultiMoviePlayer::playMovies(const MovieList& movies)
{
    MovieList pieces = TQMovie::moviesFromTrimMovies(movies);
    std::lock_guard guard(m_moviesLock);
    m_movies = std::move(pieces);
}

fftime MultiMoviePlayer::duration() const
{
    fftime total = 0;
    for (const auto& movie : movies())
        total += movie->trimDuration();
    return total;
}

fftime MultiMoviePlayer::currentTime() const
{
    const auto current = tqMovie();
    const auto engine = current ? current->ff_movie() : nullptr;
    if (!engine)
        return m_movieTimeOffset;
    // With an offset of 10 s, a trim start of 5 s and the engine at 7 s, the joined time is 12 s.
    return m_movieTimeOffset + engine->currentTime() - current->trimStart();
}

void MultiMoviePlayer::seek(fftime time)
{
    std::shared_ptr<TQMovie> target;
    fftime offset = 0;
    for (const auto& movie : movies()) {
        if (offset + movie->trimDuration() >= time) {
            target = movie;
            break;
        }
        offset += movie->trimDuration();
    }
    if (!target) {
        timeIsAfterAllMovieTime();
        return;
    }
    m_movieTimeOffset = offset;
    const fftime local = time - offset;
    if (target == tqMovie()) {
        MoviePlayer::seek(target->trimStart() + local);
        return;
    }
    // Read before pause(), which would otherwise hide whether playback must resume on the new
    // piece.
    const bool wasPlaying = isPlay();
    pause();
    setTqMovie(target);
    MoviePlayer::seek(target->trimStart() + local);
    if (wasPlaying)
        play();
}

void MultiMoviePlayer::clearPlayer()
{
    {
        std::lock_guard guard(m_moviesLock);
        m_movies.clear();
    }
    LMMoviePlayer::clearPlayer();
}

// With a total of at least 0, seek(0) finds a piece at the latest at the last one, so the two
// methods do not call each other endlessly.
void MultiMoviePlayer::timeIsAfterAllMovieTime()
{
    // A list whose pieces add up to less than nothing has no time 0 to land on either.
    if (!movies().empty() && duration() >= 0)
        seek(0);
}

void MultiMoviePlayer::playerIsAfterPreviewTime()
{
    // With pieces of 10 s and 5 s, a joined time of 10.1 s lands 0.1 s into the second.
    seek(currentTime());
}

void MultiMoviePlayer::playerIsBeforePreviewTime() { }
