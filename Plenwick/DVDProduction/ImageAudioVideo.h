// The pictures of one movie and the sound of another as one movie: production transcodes a
// slideshow title with background music this way, the pictures from the slideshow and the
// sound from the music rendered into a file. The sound movie holds the position. It serves
// transcoding only: it neither plays nor pauses.
#pragma once

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "Core/Object.h"

#include <memory>
#include <mutex>

class ImageAudioVideo : public pf::Object, public LMFFMovieInterface {
    PF_OBJECT_NO_KEYS(ImageAudioVideo, pf::Object)

public:
    ImageAudioVideo();
    ~ImageAudioVideo() override;

    // The pair is its own edit-settings facade.
    std::shared_ptr<pf::Object> effectorObject() override;
    // The pictures' length.
    fftime duration() const override;
    bool hasVideo() const override;
    bool hasAudio() const override;
    // The sound's position; 0 without sound.
    fftime currentTime() const override;
    // The sound first, then the pictures.
    void setCurrentTime(fftime time) override;
    void setPlayVolume(double) override { }
    void setDisableVideo(bool disable) override;
    void setExportMovie(bool exportMovie) override;
    void setCopy_audio_stream(bool copy) override;
    void setCopy_video_stream(bool copy) override;
    void flushOperation() override;
    // The sound is read in the format already set on its movie.
    void configOutputFormat(LMFFAudioFormat) override { }
    // The sound's first stream; false without sound.
    bool readSample(float* buffer, int nbStream, int frames) override;
    QImage watermark() const { return {}; }
    // Those of the pictures.
    QSizeF outputVideoSize() const;
    QSizeF videoSize() const override;
    // Ten hours.
    fftime currentVideoMediaMaxTime() const override;
    QImage thumbnailAtTime(fftime time, QSizeF size) override;
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override;
    void decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone) override;

    std::shared_ptr<LMFFMovieInterface> videoMovie() const;
    void setVideoMovie(std::shared_ptr<LMFFMovieInterface> movie);
    std::shared_ptr<LMFFMovieInterface> audioMovie() const;
    void setAudioMovie(std::shared_ptr<LMFFMovieInterface> movie);

private:
    mutable std::mutex m_lock;
    std::shared_ptr<LMFFMovieInterface> m_videoMovie;
    std::shared_ptr<LMFFMovieInterface> m_audioMovie;
};
