// Plays the clip being edited on the clip's own time axis (0 is the start of the clip's range
// on the engine movie). In preview mode it plays only the kept pieces of the trim list, in
// order, jumping over the cut parts and looping over the pieces; otherwise it loops over the
// whole clip range.
#pragma once

#include "AppExtention/Convert/MoviePlayer.h"

#include <mutex>
#include <vector>

class MovieTrimItem;

class VideoEditPlayer : public MoviePlayer {
    PF_OBJECT_NO_KEYS(VideoEditPlayer, MoviePlayer)

public:
    VideoEditPlayer();
    ~VideoEditPlayer() override;

    // The piece the play position belongs to, as of the last tick.
    std::shared_ptr<MovieTrimItem> currentTrim() const;
    void setCurrentTrim(std::shared_ptr<MovieTrimItem> trim);
    // The clip's range on the engine movie; set before the record is handed over.
    fftime oldMovieTrimStart() const { return m_oldMovieTrimStart; }
    void setOldMovieTrimStart(fftime time) { m_oldMovieTrimStart = time; }
    fftime oldMovieTrimStop() const { return m_oldMovieTrimStop; }
    void setOldMovieTrimStop(fftime time) { m_oldMovieTrimStop = time; }

    // From the clip start.
    void seek(fftime time) override;
    fftime duration() const override;
    fftime currentTime() const override;

    void updatePlayerPlaySegment() override;
    void playerTimeIsToEnd() override;
    void playerIsAfterPreviewTime() override;
    void playerIsBeforePreviewTime() override;

private:
    // The record's pieces in clip time; without a trim list, the whole clip range.
    std::vector<std::shared_ptr<MovieTrimItem>> clipTrims(const TQMovie& record) const;

    mutable std::mutex m_trimLock;
    std::shared_ptr<MovieTrimItem> m_currentTrim;
    std::atomic<fftime> m_oldMovieTrimStart { 0 };
    std::atomic<fftime> m_oldMovieTrimStop { 0 };
};
