// A menu page as a movie, so that the transcoder encodes it and the DVD preview plays it like
// any clip. Its pictures are the page drawn at its canvas size; its sound is the audio movie's
// (the page's pre-rendered music when encoding, a silent clock in preview) plus the sound of
// the page's background video. In preview the page's music plays on its own engine movie,
// looped and kept in step with the clock by updatePlayerPlaySegment.
//
// It is a segment record and at the same time the engine movie of that record: movie() hands
// out the object itself. That pointer does not own it (a record owning itself would never be
// released), so use it only while the record is held, as the transcoder and players do.
//
// Frames and sound are asked for on the transcoder's or player's threads; play, pause and
// re-synchronising come from the main thread. It adds no locking beyond its two properties.
#pragma once

#include "AppExtention/Convert/TQMovie.h"

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/SerialQueue.h"

#include <QImage>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <optional>

class DVDPage;

class DVDMenuVideo : public TQMovie, public LMFFMovieInterface {
    PF_OBJECT_NO_KEYS(DVDMenuVideo, TQMovie)

public:
    DVDMenuVideo();
    ~DVDMenuVideo() override;

    // The page shown. Setting it, and taking the movie list, set the record's range to 0 .. the
    // page's duration.
    std::shared_ptr<DVDPage> menu() const;
    void setMenu(std::shared_ptr<DVDPage> menu);
    // Supplies the clock and the main sound; nil is silence with a clock at 0.
    std::shared_ptr<TQMovie> audioMovie() const;
    void setAudioMovie(std::shared_ptr<TQMovie> movie);

    // The engine movie of the audio movie.
    std::shared_ptr<LMFFMovieInterface> audio() const;
    // The page's music record and its engine movie; nil without music.
    std::shared_ptr<TQMovie> menuMusicMovie() const;
    std::shared_ptr<LMFFMovieInterface> menuMusic() const;

    // The page's duration in engine time, truncated.
    fftime duration() const override;
    fftime currentTime() const override;
    void setCurrentTime(fftime time) override;
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return true; }
    void flushOperation() override;
    void setExportMovie(bool exportMovie) override;
    // The audio movie never decodes pictures, whatever is asked.
    void setDisableVideo(bool disable) override;
    void setCopy_audio_stream(bool) override { }
    void setCopy_video_stream(bool) override { }
    void configOutputFormat(LMFFAudioFormat format) override;
    // n stereo frames of the audio movie's sound plus the background video's, clamped to
    // [-1, 1]; true when either gave samples. The stream number is not used.
    bool readSample(float* buffer, int nbStream, int frames) override;
    // One hour.
    fftime currentVideoMediaMaxTime() const override;
    // Draws the page at the time and calls the action before returning, on the caller's thread.
    // While exporting, the picture of the next time in the same step is drawn meanwhile.
    void decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone) override;
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override;
    void setPlayVolume(double) override { }

    // The page's canvas size.
    QSizeF videoOutputSize() const;
    QSizeF videoSize() const override { return videoOutputSize(); }
    // A menu page carries no watermark.
    pf::image::Image watermark() const { return {}; }
    void updateMovieWatermarkImageIfNeeded() override { }
    // The object itself, as the one segment.
    MovieList tqmovies();
    MovieList validTQMovies() override;

    // The page's music repeated back to back over the page, each repetition with the music's
    // own trim and fades, the last one cut at the page's end; a repetition starts only while
    // more than half a second of the page remains. Empty without music or with music of half
    // a second or less.
    MovieList musicTqMovies() const;

    // Preview.
    void play() override;
    void pause() override;
    bool isPlay() const override;
    bool updatePlayerPlaySegment() { return updatePlayerPlaySegment(false); }
    // Sets the looping music's volume and position for the clock (re-positioned when forced
    // or off by more than 0.2 s); false, changing nothing, when there is no music to loop.
    bool updatePlayerPlaySegment(bool force);

private:
    // The page's picture at a time, the one drawn ahead when it is that time's.
    QImage pagePicture(const std::shared_ptr<DVDPage>& page, fftime time);
    // Waits for a picture drawn ahead and drops it.
    void dropAhead();

    mutable std::mutex m_lock;
    std::shared_ptr<DVDPage> m_menu;
    std::shared_ptr<TQMovie> m_audioMovie;

    // While encoding, pictures are asked for in order: the next one is drawn while the
    // converter encodes this one. One at a time, as the page's decoders run forward.
    struct Ahead {
        fftime time = 0;
        std::future<QImage> picture;
    };
    std::mutex m_aheadLock;
    std::optional<Ahead> m_ahead;
    fftime m_lastAsked = -1;
    std::atomic<bool> m_exporting { false };
    std::unique_ptr<pf::SerialQueue> m_aheadQueue;
};
