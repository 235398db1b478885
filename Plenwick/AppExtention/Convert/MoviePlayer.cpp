/*
 * Keeps the edited video as the base player's segment movie and casts it back on reading; seek,
 * refresh and stop become the base player's time and pause calls.
 */
#include "AppExtention/Convert/MoviePlayer.h"

#include "AppExtention/Convert/TQMovie.h"

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() = default;

std::shared_ptr<TQMovie> MoviePlayer::tqMovie() const
{
    return std::dynamic_pointer_cast<TQMovie>(segmentMovie());
}

void MoviePlayer::setTqMovie(std::shared_ptr<TQMovie> movie)
{
    setSegmentMovie(std::move(movie));
}

void MoviePlayer::seek(fftime time)
{
    setCurrentTime(time);
}

void MoviePlayer::flushPlayImage()
{
    if (!isPlay())
        pause();
}

void MoviePlayer::stop()
{
    pause();
}
