// Plays one segment movie for a view. A 0.05 s timer on the main thread fetches the frame at
// the movie's current time, keeps it, and tells the delegate on the main thread; while playing
// it keeps playback inside the segment (preview mode) or loops at the movie's end, and sets the
// play volume from the segment's fades.
//
// Make and destroy players on the main thread. Destroying a player stops its timer and drops
// every main-thread call still queued for it.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <atomic>
#include <memory>
#include <mutex>

class LMFFMovieInterface;
class LMMovieImageInterface;
class LMMoviePlayerDelegate;
class LMSegmentMovie;
class QObject;
class QTimer;

class LMMoviePlayer : public pf::Object {
    PF_OBJECT_NO_KEYS(LMMoviePlayer, pf::Object)

public:
    static constexpr int kTickMilliseconds = 50;

    LMMoviePlayer();
    ~LMMoviePlayer() override;

    // Unique per player, counted from 1 across the process.
    int32_t player_id() const { return m_playerId; }
    // The repeating tick; it runs from construction. Stopping it is the owner's choice.
    QTimer* timer() const { return m_timer; }

    std::shared_ptr<LMSegmentMovie> segmentMovie() const;
    void setSegmentMovie(std::shared_ptr<LMSegmentMovie> movie);
    std::shared_ptr<LMMoviePlayerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<LMMoviePlayerDelegate> delegate);
    // Preview mode: keep playback inside [start, stop] and apply the fades.
    bool isApplyEffect() const { return m_isApplyEffect; }
    void setIsApplyEffect(bool apply) { m_isApplyEffect = apply; }
    bool need_update() const { return m_needUpdate; }
    void setNeed_update(bool need) { m_needUpdate = need; }
    // The last frame handed over by the movie.
    std::shared_ptr<LMMovieImageInterface> movie_image() const;
    void setMovie_image(std::shared_ptr<LMMovieImageInterface> image);
    bool copy_movie_image_data() const { return m_copyMovieImageData; }
    void setCopy_movie_image_data(bool copy) { m_copyMovieImageData = copy; }

    std::shared_ptr<LMFFMovieInterface> ffmovie() const;
    // A new frame object for the kept frame; nil when there is none.
    std::shared_ptr<LMMovieImageInterface> currentMovieImage() const;

    void play();
    // Only the player that last started the segment movie plays it.
    bool isPlay() const;
    void pause();
    void need_update_image() { m_needUpdate = true; }
    // Subclasses may measure on their own timeline.
    virtual fftime duration() const;
    virtual fftime currentTime() const;
    void setCurrentTime(fftime time);
    virtual void clearPlayer();

    void updatePlayerVolume();
    // The per-tick bounds check while playing.
    virtual void updatePlayerPlaySegment();

    // Hooks: where playback goes at the bounds.
    virtual void playerTimeIsToEnd();
    virtual void playerIsAfterPreviewTime();
    virtual void playerIsBeforePreviewTime();

    // The tick; the timer calls it on the main thread (tests call it directly).
    virtual void timerUpdateImageMethod();
    // Fetches the frame at the current time, waiting for the movie's decode queue.
    virtual void updateCurrentImage();
    // From any thread: schedules one main-thread notification unless one is on its way.
    void imageDidFlushInPlayerInDecodeQueue();
    // On the main thread: tells the delegate.
    virtual void imageDidFlushInPlayer();

protected:
    virtual void clearPlayerObjs();

private:
    // What the decode queue touches; it may outlive the player.
    struct Shared;

    const int32_t m_playerId;
    std::shared_ptr<Shared> m_shared;
    // Lives exactly as long as the player: main-thread calls queued for the player check it.
    QObject* m_context = nullptr;
    QTimer* m_timer = nullptr;

    mutable std::mutex m_lock;
    std::shared_ptr<LMSegmentMovie> m_segmentMovie;
    std::weak_ptr<LMMoviePlayerDelegate> m_delegate;
    std::atomic<bool> m_isApplyEffect { false };
    std::atomic<bool> m_needUpdate { false };
    std::atomic<bool> m_copyMovieImageData { false };
};
