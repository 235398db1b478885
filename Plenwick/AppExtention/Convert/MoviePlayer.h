// Plays one edited video for an editor. The played record is the engine player's segment
// movie and preview mode is its effect switch: in preview, playback stays inside the record's
// range and its fades are heard.
#pragma once

#include "Korrafin/Movie/LMMoviePlayer.h"

#include <memory>

class TQMovie;

class MoviePlayer : public LMMoviePlayer {
    PF_OBJECT_NO_KEYS(MoviePlayer, LMMoviePlayer)

public:
    MoviePlayer();
    ~MoviePlayer() override;

    // Nil when the segment movie is not an edited video.
    std::shared_ptr<TQMovie> tqMovie() const;
    void setTqMovie(std::shared_ptr<TQMovie> movie);
    bool isPreview() const { return isApplyEffect(); }
    void setIsPreview(bool preview) { setIsApplyEffect(preview); }

    // Sets the time and asks for a fresh frame.
    virtual void seek(fftime time);
    // When paused, decodes and delivers the current frame again.
    void flushPlayImage();
    void stop();
};
