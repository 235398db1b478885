/*
 * Translates between clip time, which callers and the trim list use, and engine time, which runs
 * from the start of the engine movie. On a tick, updatePlayerPlaySegment picks the piece for the
 * engine's position, stores it, and seeks when the position lies in a cut gap or past the end. The
 * three callbacks choose the target of that seek in clip time, and seek adds the clip's start.
 */
#include "AppExtention/Convert/VideoEditPlayer.h"

#include "AppExtention/Convert/MovieTrimItem.h"
#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieInterface.h"

VideoEditPlayer::VideoEditPlayer() = default;

VideoEditPlayer::~VideoEditPlayer() = default;

std::shared_ptr<MovieTrimItem> VideoEditPlayer::currentTrim() const
{
    std::lock_guard guard(m_trimLock);
    return m_currentTrim;
}

void VideoEditPlayer::setCurrentTrim(std::shared_ptr<MovieTrimItem> trim)
{
    std::lock_guard guard(m_trimLock);
    m_currentTrim = std::move(trim);
}

void VideoEditPlayer::seek(fftime time)
{
    // With a clip that starts at 500, seek(20) sends the base player to 520, so callers must not
    // add the start themselves.
    MoviePlayer::seek(time + m_oldMovieTrimStart);
}

fftime VideoEditPlayer::duration() const
{
    return m_oldMovieTrimStop - m_oldMovieTrimStart;
}

fftime VideoEditPlayer::currentTime() const
{
    const auto engine = ffmovie();
    return (engine ? engine->currentTime() : 0) - m_oldMovieTrimStart;
}

std::vector<std::shared_ptr<MovieTrimItem>> VideoEditPlayer::clipTrims(const TQMovie& record) const
{
    // The record's stand-in piece for an empty list lies in engine time, which would count the
    // clip's start twice here.
    if (!record.trimArray().empty())
        return record.validTrimArray();
    auto whole = std::make_shared<MovieTrimItem>();
    const fftime length = m_oldMovieTrimStop - m_oldMovieTrimStart;
    whole->setDuration(length > 0 ? lm_ff_time_to_double(length) : 0);
    return { whole };
}

void VideoEditPlayer::updatePlayerPlaySegment()
{
    const auto record = tqMovie();
    const auto engine = ffmovie();
    if (!record || !engine)
        return;
    const fftime now = engine->currentTime();
    const fftime clipStart = m_oldMovieTrimStart;
    const auto trims = clipTrims(*record);
    std::shared_ptr<MovieTrimItem> current;
    // Pieces must be in time order, as the first one that ends at or after the position wins. With
    // the clip starting at 100 and pieces 0-10 and 20-30, position 115 picks the second, which
    // begins at 120.
    for (const auto& item : trims) {
        if (clipStart + item->stopTime() >= now) {
            current = item;
            break;
        }
    }
    if (!current)
        current = trims.back();
    // Stored before the callbacks run, because playerIsBeforePreviewTime reads it back for its
    // target.
    setCurrentTrim(current);

    if (isPreview()) {
        if (clipStart + current->stopTime() >= now) {
            // A cut gap lies before this piece; a position just short of it is left alone.
            const double lead = 0.01 * double(lm_default_time_base());
            if (double(now) < double(clipStart + current->startTime()) - lead)
                playerIsBeforePreviewTime();
        } else {
            playerIsAfterPreviewTime();
        }
    } else if (now > m_oldMovieTrimStop) {
        playerTimeIsToEnd();
    }
}

void VideoEditPlayer::playerTimeIsToEnd()
{
    seek(0);
}

void VideoEditPlayer::playerIsAfterPreviewTime()
{
    const auto record = tqMovie();
    if (!record)
        return;
    seek(clipTrims(*record).front()->startTime());
}

void VideoEditPlayer::playerIsBeforePreviewTime()
{
    if (const auto trim = currentTrim())
        seek(trim->startTime());
}
