/*
 * Opens a movie by path and serves its frames by time. Each request clamps the time, seeks only if
 * the step from the last request calls for it, decodes, and loads the result into one kept frame
 * object that supplies the image.
 */
#include "KZ/Common/KZVideoDecoder.h"

#include "Korrafin/Base/LMFunctions.h"
#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"
#include "Korrafin/Movie/LMSegmentMovie.h"

#include <cmath>

std::shared_ptr<KZVideoDecoder> KZVideoDecoder::videoDecoderOf(const QString& path)
{
    const auto segment = LMSegmentMovie::movieWithPath(path);
    const auto movie = segment ? segment->engineMovie() : nullptr;
    if (!movie)
        return nullptr;
    auto decoder = std::make_shared<KZVideoDecoder>();
    decoder->m_movie = movie;
    decoder->m_duration = float(lm_ff_time_to_double(movie->duration()));
    decoder->m_lastTime = 0;
    return decoder;
}

pf::image::Image KZVideoDecoder::videoFrameAt(float time)
{
    if (!m_movie)
        return {};
    const float limit = float(double(m_duration) - 0.1);
    float t = std::isnan(time) || time < 0 ? 0.0f : time;
    t = std::min(t, limit);
    // A clip shorter than a tenth of a second has a negative limit.
    t = std::max(t, 0.0f);

    const fftime engineTime = fftime(t * float(lm_default_time_base()));
    const float step = t - m_lastTime;
    // After a request at 2.0 s, one at 2.5 decodes onward, while 1.9 or 3.0 seeks. videoSeek sets
    // the last time to -1, so the next step is at least 1 for any clamped time.
    if (step < 0 || step >= 1)
        m_movie->setCurrentTime(engineTime);
    m_lastTime = t;

    m_movie->decodeImageAtTime(
        engineTime,
        [this](const std::shared_ptr<LMMovieImageInterface>& frame) {
            const auto image = std::dynamic_pointer_cast<LMMovieImage>(frame);
            if (!image)
                return;
            // The first frame object is kept, and later frames are loaded into it.
            if (!m_movieImage)
                m_movieImage = image;
            else
                m_movieImage->loadReferencedMovieImage(*image);
        },
        true);
    return m_movieImage ? m_movieImage->currentEffectImage() : pf::image::Image();
}
