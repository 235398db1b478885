/*
 * Adds up the trimmed lengths of a chapter's movies and keeps its movie and title lists behind
 * locked accessors, with duration() working on whatever list movies() returns at that moment.
 */
#include "DVDProduction/DVDChapterVideo.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"

namespace production {

DVDChapterVideo::DVDChapterVideo() = default;
DVDChapterVideo::~DVDChapterVideo() = default;

fftime DVDChapterVideo::durationForTqMovies(const MovieList& movies) const
{
    fftime sum = 0;
    for (const auto& movie : movies) {
        // A null entry adds nothing, and an empty list gives 0.
        if (movie)
            sum += movie->trimDuration();
    }
    return sum;
}

double DVDChapterVideo::duration() const
{
    return lm_ff_time_to_double(durationForTqMovies(movies()));
}

PF_LOCKED_PROPERTY(DVDChapterVideo, std::vector<pf::ObjectRef>, titles, setTitles, m_titles)
PF_LOCKED_PROPERTY(DVDChapterVideo, DVDChapterVideo::MovieList, movies, setMovies, m_movies)

} // namespace production
