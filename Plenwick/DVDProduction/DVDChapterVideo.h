// A chapter of a disc title as the authoring library sees it: its segment movies in play order
// and the menu elements that jump to it. Rebuilt from the project for each preview or
// production run, never archived.
//
// The authoring library's protocol owns the global name, so the application's class lives in
// the production namespace.
#pragma once

#include "DVDLibrary/DVDChapterVideo.h"

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <memory>
#include <mutex>
#include <vector>

class TQMovie;

namespace production {

class DVDChapterVideo : public pf::Object, public ::DVDChapterVideo {
    PF_OBJECT_NO_KEYS(DVDChapterVideo, pf::Object)

public:
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;

    DVDChapterVideo();
    ~DVDChapterVideo() override;

    // The sum of the movies' trimmed lengths.
    fftime durationForTqMovies(const MovieList& movies) const;
    // Seconds, from the chapter's own movies (merging in the title never changes them).
    double duration() const override;

    std::vector<pf::ObjectRef> titles() const override;
    void setTitles(std::vector<pf::ObjectRef> titles);
    MovieList movies() const;
    void setMovies(MovieList movies);

private:
    mutable std::mutex m_lock;
    MovieList m_movies;
    std::vector<pf::ObjectRef> m_titles;
};

} // namespace production
