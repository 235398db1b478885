// The movie operations through which segment movies, players, the file writer and the
// transcoder drive a movie; objects that take a movie's place (rendered slideshows, menus,
// audio-only movies) answer them too.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include <QImage>
#include <QSizeF>

#include <functional>
#include <memory>

class LMFFMovieEffector;
class LMMovieImageInterface;
namespace pf {
class Object;
}

// The decode time that means the movie's current time when the decode runs.
inline constexpr fftime kLMCurrentTimeMarker = -800000000000001LL;

using LMMovieImageAction = std::function<void(const std::shared_ptr<LMMovieImageInterface>& image)>;

class __attribute__((visibility("default"))) LMFFMovieInterface {
public:
    virtual ~LMFFMovieInterface();

    virtual fftime duration() const = 0;
    virtual fftime currentTime() const = 0;
    virtual void setCurrentTime(fftime time) = 0;
    virtual bool hasVideo() const = 0;
    virtual bool hasAudio() const = 0;
    virtual void flushOperation() = 0;
    virtual void setExportMovie(bool exportMovie) = 0;
    virtual void setDisableVideo(bool disable) = 0;
    virtual void setCopy_audio_stream(bool copy) = 0;
    virtual void setCopy_video_stream(bool copy) = 0;
    virtual void configOutputFormat(LMFFAudioFormat format) = 0;
    // Fills max(nbStream, 1) blocks of n interleaved stereo float frames.
    virtual bool readSample(float* buffer, int nbStream, int frames) = 0;
    virtual fftime currentVideoMediaMaxTime() const = 0;
    virtual void decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone) = 0;
    virtual void decodeCurrentImageWithAction(const LMMovieImageAction& action) = 0;
    virtual void setPlayVolume(double volume) = 0;

    // Answered by the objects that play or show pictures.
    virtual void play() { }
    virtual void pause() { }
    virtual bool isPlay() const { return false; }
    virtual std::shared_ptr<LMFFMovieEffector> effector() { return nullptr; }
    // The object that holds the edit settings by key: the effector, or a stand-in that keeps
    // its settings itself.
    virtual std::shared_ptr<pf::Object> effectorObject();
    virtual QSizeF videoSize() const { return {}; }
    virtual QImage thumbnailAtTime(fftime, QSizeF) { return {}; }
};
