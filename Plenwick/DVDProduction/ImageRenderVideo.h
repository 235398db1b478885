// A photo slideshow posing as an engine movie, so that list previews, players and the
// transcoder treat it like a clip. Frames are rendered on demand on the caller's thread at
// videoSize; the play position is a clock of its own, and the music plays in the shared
// background-music player. It keeps no edit settings: its own key-value facade answers nil for
// settings it does not have and ignores writes to them, without complaint.
//
// The shared music player lives on the main thread. A seek from another thread (the
// transcoder's) leaves it alone, as production renders the music beforehand; play and pause
// from another thread reach it on a later turn of the main loop.
#pragma once

#include "Korrafin/Movie/LMFFMovieInterface.h"

#include "AppExtention/Convert/TQMovie.h"

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <memory>
#include <mutex>

class AudioPlayer;
class AutoTimePlayer;
class ImageItemRenderCtrl;
class KZSectionRenderItem;

class ImageRenderVideo : public pf::Object, public LMFFMovieInterface {
    PF_OBJECT(ImageRenderVideo, pf::Object)

public:
    ImageRenderVideo();
    ~ImageRenderVideo() override;

    // The section's length in engine time, multiplied in single precision as the renderer
    // keeps it, truncated.
    fftime duration() const override;
    bool hasVideo() const override { return true; }
    bool hasAudio() const override { return false; }
    void setDisableVideo(bool) override { }
    void setExportMovie(bool) override { }
    void setCopy_audio_stream(bool) override { }
    void setCopy_video_stream(bool) override { }
    void flushOperation() override { }
    void configOutputFormat(LMFFAudioFormat) override { }
    // The section's background music, which production renders beforehand and play hands to
    // the music player.
    TQMovie::MovieList musicTqMovies() const;
    // No samples: the music is not part of the movie.
    bool readSample(float*, int, int) override { return false; }
    // Ten hours.
    fftime currentVideoMediaMaxTime() const override;
    // 960 x 720 when the disc's video size is within 0.1 of 4:3, else 960 x 540.
    QSizeF videoSize() const override;
    // The frame at videoSize stretched over an image of the size; blank for an empty section.
    QImage thumbnailAtTime(fftime time, QSizeF size) override;
    // Calls the action with the frame before returning, whatever the wait flag.
    void decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone) override;
    void decodeCurrentImageWithAction(const LMMovieImageAction& action) override;
    QImage watermark() const { return {}; }
    void setWatermark(const QImage&) { }
    QSizeF outputVideoSize() const { return videoSize(); }
    void setOutputVideoSize(QSizeF) { }
    // A slideshow is never turned.
    float rotate() const { return 0; }
    void setRotate(float) { }
    // The clock's position.
    fftime currentTime() const override;
    // Sets the clock, seeks the music player (on the main thread only) and makes the next
    // frame build a new renderer.
    void setCurrentTime(fftime time) override;
    bool isPlay() const override;
    // Starts the clock, then the music from the clock's position.
    void play() override;
    // The shared music player.
    std::shared_ptr<AudioPlayer> linePlayer() const;
    void pause() override;
    void setPlayVolume(double) override { }
    // The movie is its own edit-settings facade.
    std::shared_ptr<pf::Object> effectorObject() override;

    std::shared_ptr<KZSectionRenderItem> imageRender() const;
    void setImageRender(std::shared_ptr<KZSectionRenderItem> section);
    std::shared_ptr<ImageItemRenderCtrl> renderCtrl() const;
    void setRenderCtrl(std::shared_ptr<ImageItemRenderCtrl> ctrl);
    std::shared_ptr<AutoTimePlayer> player() const;
    void setPlayer(std::shared_ptr<AutoTimePlayer> player);

    pf::Value valueForUndefinedKey(const QString& key) const override;
    bool setValueForUndefinedKey(const pf::Value& value, const QString& key) override;
    bool setNilValueForKey(const QString& key) override;

private:
    // The frame at the time at videoSize; nil for an empty section.
    pf::image::Image frameAt(fftime time);
    // On the main thread: the music from the clock's position.
    void playMusic();

    mutable std::mutex m_lock;
    std::shared_ptr<KZSectionRenderItem> m_imageRender;
    std::shared_ptr<ImageItemRenderCtrl> m_renderCtrl;
    std::shared_ptr<AutoTimePlayer> m_player;
};
