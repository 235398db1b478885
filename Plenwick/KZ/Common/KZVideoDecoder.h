// Random access to the frames of a video file by time in seconds. Requests that advance in
// small steps decode forward without seeking; a step back or a jump of a second or more seeks.
//
// One caller at a time: the frame object is shared between requests, and each request blocks
// until the movie's decode queue has produced the frame.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"

#include <QString>

#include <memory>

class LMFFMovie;
class LMMovieImage;

class KZVideoDecoder : public pf::Object {
    PF_OBJECT_NO_KEYS(KZVideoDecoder, pf::Object)

public:
    // Nil when the file does not open as a movie (or is refused as a segment movie).
    static std::shared_ptr<KZVideoDecoder> videoDecoderOf(const QString& path);

    // The edited frame at the time, clamped to [0, duration - 0.1 s]; null when none.
    pf::image::Image videoFrameAt(float time);
    // Makes the next request seek.
    void videoSeek() { m_lastTime = -1.0f; }

    std::shared_ptr<LMFFMovie> oMovie() const { return m_movie; }
    void setOMovie(std::shared_ptr<LMFFMovie> movie) { m_movie = std::move(movie); }
    float dDuration() const { return m_duration; }
    void setDDuration(float duration) { m_duration = duration; }
    float dLastTime() const { return m_lastTime; }
    void setDLastTime(float time) { m_lastTime = time; }
    std::shared_ptr<LMMovieImage> movie_image() const { return m_movieImage; }
    void setMovie_image(std::shared_ptr<LMMovieImage> image) { m_movieImage = std::move(image); }

private:
    std::shared_ptr<LMFFMovie> m_movie;
    float m_duration = 0;
    float m_lastTime = 0;
    std::shared_ptr<LMMovieImage> m_movieImage;
};
