// Plays a list of edited videos one after another as one timeline. Every kept piece is one
// entry; in preview mode, passing an entry's end moves playback into the next entry, and the
// end of the list starts it again from the beginning.
#pragma once

#include "AppExtention/Convert/MoviePlayer.h"

#include <mutex>
#include <vector>

class MultiMoviePlayer : public MoviePlayer {
    PF_OBJECT_NO_KEYS(MultiMoviePlayer, MoviePlayer)

public:
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;

    MultiMoviePlayer();
    ~MultiMoviePlayer() override;

    MovieList movies() const;
    // Where the current entry begins on the joined timeline.
    fftime movieTimeOffset() const;

    // Splits the records into their pieces. The current record stays; the caller seeks next.
    void playMovies(const MovieList& movies);

    // On the joined timeline.
    fftime duration() const override;
    fftime currentTime() const override;
    // A time exactly at a boundary belongs to the earlier entry; past the end goes to
    // timeIsAfterAllMovieTime.
    void seek(fftime time) override;
    void clearPlayer() override;

    // A seek landed past the last entry: start again from the beginning.
    virtual void timeIsAfterAllMovieTime();

    void playerIsAfterPreviewTime() override;
    void playerIsBeforePreviewTime() override;

private:
    mutable std::mutex m_moviesLock;
    MovieList m_movies;
    std::atomic<fftime> m_movieTimeOffset { 0 };
};
