// The background music of a previewed slideshow: a play list of trimmed, faded audio records
// heard one after another as one timeline. There is one shared player. It has no clock of its
// own: the position is the current entry's engine movie's, and a loop polling every 0.05 s on
// the main thread moves from entry to entry and applies the fades.
//
// Callers use it from the main thread; the loop moves itself there when started elsewhere.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <memory>
#include <mutex>
#include <vector>

class QTimer;
class TQMovie;

class AudioPlayer : public pf::Object {
    PF_OBJECT_NO_KEYS(AudioPlayer, pf::Object)

public:
    using MovieList = std::vector<std::shared_ptr<TQMovie>>;

    // The loop's period.
    static constexpr int kLoopIntervalMs = 50;

    AudioPlayer();
    ~AudioPlayer() override;

    // Made on first use and never released.
    static std::shared_ptr<AudioPlayer> share();

    // Entry k starts on the list's timeline at the sum of the trimDuration of the entries
    // before it.
    MovieList play_movies() const;
    // The entry being heard; nil before the first seek and after the end of the list.
    std::shared_ptr<TQMovie> cur_movie() const;
    // Where cur_movie starts on the list's timeline.
    fftime cur_movie_offset_time() const;

    // clearPlayer, then installs the list; an empty list becomes one silent entry of
    // 360,000 s. No entry is current until the next seek.
    void updatePlayMovies(const MovieList& movies);
    // Pauses and drops the list and the current entry.
    void clearPlayer();

    // Makes the entry that covers the time current, positioned at it (an entry's own end
    // belongs to the next one); at or past the end no entry is current. Playback goes on
    // in the new entry.
    void seek(fftime time);
    // The same in seconds.
    void seekPlayTime(double seconds);

    // Sets the fade volume, starts the current entry and the loop. Nothing without an entry.
    void play();
    void pause();
    bool isPlay() const;

    // On the list's timeline; without a current entry, where the last seek left it.
    fftime currentTime() const;
    double playTime() const;

    // One run of the loop: the two steps below, then another run 0.05 s later while playing.
    // Off the main thread it hands itself to the main thread and returns.
    void updatePlayerPlayLoop();
    // Past the current entry's trimStop, seeks to currentTime: the overshoot carries into the
    // next entry, and after the last one the player falls silent.
    void updatePlayerPlaySegment();
    // The fade volume at the current entry's engine time; the fade-in wins over the fade-out.
    void updatePlayMovieVolume();

private:
    void setCurrent(std::shared_ptr<TQMovie> movie, fftime offset);
    void scheduleNextRun();

    mutable std::mutex m_lock;
    MovieList m_playMovies;
    std::shared_ptr<TQMovie> m_curMovie;
    fftime m_curMovieOffsetTime = 0;
    // Made, armed and stopped on the main thread only.
    QTimer* m_loopTimer = nullptr;
};
