#include "DVDProduction/DVDChapterVideo.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"

namespace production {

DVDChapterVideo::DVDChapterVideo() = default;
DVDChapterVideo::~DVDChapterVideo() = default;

fftime DVDChapterVideo::durationForTqMovies(const MovieList& movies) const
{
    fftime sum = 0;
    for (const auto& movie : movies) {
        if (movie)
            sum += movie->trimDuration();
    }
    return sum;
}

double DVDChapterVideo::duration() const
{
    return lm_ff_time_to_double(durationForTqMovies(movies()));
}

std::vector<pf::ObjectRef> DVDChapterVideo::titles() const
{
    std::lock_guard guard(m_lock);
    return m_titles;
}

void DVDChapterVideo::setTitles(std::vector<pf::ObjectRef> titles)
{
    std::lock_guard guard(m_lock);
    m_titles = std::move(titles);
}

DVDChapterVideo::MovieList DVDChapterVideo::movies() const
{
    std::lock_guard guard(m_lock);
    return m_movies;
}

void DVDChapterVideo::setMovies(MovieList movies)
{
    std::lock_guard guard(m_lock);
    m_movies = std::move(movies);
}

} // namespace production
