/*
 * Splits one movie interface over two movies. Questions about length, size and frames go to the
 * pictures, position and samples come from the sound, and seeks, flags and flushes go to both
 * through one helper. Either half may be missing: its answers then become zero, empty or false,
 * and its share of an operation is skipped. Both movies have to be set before the pair can deliver
 * pictures and sound together.
 */
#include "DVDProduction/ImageAudioVideo.h"

#include "DVDProduction/ImageRenderVideo.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Core/LockedProperty.h"

ImageAudioVideo::ImageAudioVideo() = default;
ImageAudioVideo::~ImageAudioVideo() = default;

std::shared_ptr<pf::Object> ImageAudioVideo::effectorObject()
{
    return weak_from_this().lock();
}

fftime ImageAudioVideo::duration() const
{
    const auto video = videoMovie();
    return video ? video->duration() : 0;
}

bool ImageAudioVideo::hasVideo() const
{
    // Tells whether a movie is set for the pictures; that movie is not asked whether it has a
    // video stream.
    return videoMovie() != nullptr;
}

bool ImageAudioVideo::hasAudio() const
{
    return audioMovie() != nullptr;
}

fftime ImageAudioVideo::currentTime() const
{
    const auto audio = audioMovie();
    // With pictures alone this stays 0, even after setCurrentTime has moved them.
    return audio ? audio->currentTime() : 0;
}

namespace {

// The operation on the sound, then on the pictures.
template <typename Operation>
void both(const std::shared_ptr<LMFFMovieInterface>& audio, const std::shared_ptr<LMFFMovieInterface>& video,
    Operation operation)
{
    // Each half is tested by itself, so a pair with one movie still passes the operation on to
    // that one.
    if (audio)
        operation(*audio);
    if (video)
        operation(*video);
}

} // namespace

void ImageAudioVideo::setCurrentTime(fftime time)
{
    both(audioMovie(), videoMovie(), [time](LMFFMovieInterface& movie) { movie.setCurrentTime(time); });
}

void ImageAudioVideo::setDisableVideo(bool disable)
{
    both(audioMovie(), videoMovie(), [disable](LMFFMovieInterface& movie) { movie.setDisableVideo(disable); });
}

void ImageAudioVideo::setExportMovie(bool exportMovie)
{
    both(audioMovie(), videoMovie(), [exportMovie](LMFFMovieInterface& movie) { movie.setExportMovie(exportMovie); });
}

void ImageAudioVideo::setCopy_audio_stream(bool copy)
{
    // Both movies get the flag, whichever kind of stream each one supplies; the same holds for the
    // video flag.
    both(audioMovie(), videoMovie(), [copy](LMFFMovieInterface& movie) { movie.setCopy_audio_stream(copy); });
}

void ImageAudioVideo::setCopy_video_stream(bool copy)
{
    both(audioMovie(), videoMovie(), [copy](LMFFMovieInterface& movie) { movie.setCopy_video_stream(copy); });
}

void ImageAudioVideo::flushOperation()
{
    both(audioMovie(), videoMovie(), [](LMFFMovieInterface& movie) { movie.flushOperation(); });
}

bool ImageAudioVideo::readSample(float* buffer, int, int frames)
{
    const auto audio = audioMovie();
    return audio && audio->readSample(buffer, 0, frames);
}

QSizeF ImageAudioVideo::outputVideoSize() const
{
    const auto video = videoMovie();
    if (!video)
        return {};
    // A file movie keeps it in its effector; the sources that answer for themselves say it.
    if (const auto effector = video->effector())
        return effector->outputVideoSize();
    // Reached only when the pictures have no effector. The size is asked of the concrete slideshow
    // class, and any other source falls back to its picture size.
    if (const auto slideshow = std::dynamic_pointer_cast<ImageRenderVideo>(video))
        return slideshow->outputVideoSize();
    return video->videoSize();
}

QSizeF ImageAudioVideo::videoSize() const
{
    const auto video = videoMovie();
    return video ? video->videoSize() : QSizeF();
}

fftime ImageAudioVideo::currentVideoMediaMaxTime() const
{
    // The LL suffix makes the product 64-bit: at a time base of 1,000,000, for example, it would
    // be 36,000,000,000, too large for 32 bits.
    return 36000LL * lm_default_time_base();
}

QImage ImageAudioVideo::thumbnailAtTime(fftime time, QSizeF size)
{
    const auto video = videoMovie();
    return video ? video->thumbnailAtTime(time, size) : QImage();
}

void ImageAudioVideo::decodeCurrentImageWithAction(const LMMovieImageAction& action)
{
    // Without pictures the action is never called, so a caller must not wait for it.
    if (const auto video = videoMovie())
        video->decodeCurrentImageWithAction(action);
}

void ImageAudioVideo::decodeImageAtTime(fftime time, const LMMovieImageAction& action, bool waitUntilDone)
{
    if (const auto video = videoMovie())
        video->decodeImageAtTime(time, action, waitUntilDone);
}

PF_LOCKED_PROPERTY(ImageAudioVideo, std::shared_ptr<LMFFMovieInterface>, videoMovie, setVideoMovie, m_videoMovie)
PF_LOCKED_PROPERTY(ImageAudioVideo, std::shared_ptr<LMFFMovieInterface>, audioMovie, setAudioMovie, m_audioMovie)
