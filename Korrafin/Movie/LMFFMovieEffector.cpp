#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"

std::shared_ptr<LMFFMovieEffector> LMFFMovieEffector::effectWithMovie(const std::shared_ptr<LMFFMovie>& movie)
{
    auto effector = std::make_shared<LMFFMovieEffector>();
    if (movie)
        effector->m_movieImage = movie->cached_movie_image();
    return effector;
}

QRectF LMFFMovieEffector::cropRect() const
{
    return m_movieImage ? m_movieImage->cropRect() : QRectF();
}

void LMFFMovieEffector::setCropRect(QRectF rect)
{
    if (m_movieImage)
        m_movieImage->setCropRect(rect);
}

QSizeF LMFFMovieEffector::outputVideoSize() const
{
    return m_movieImage ? m_movieImage->outputSize() : QSizeF();
}

void LMFFMovieEffector::setOutputVideoSize(QSizeF size)
{
    if (!m_movieImage)
        return;
    m_movieImage->setOutputSize(size);
    m_movieImage->clearSubtitleCache();
}

QSizeF LMFFMovieEffector::displaySize() const
{
    return m_movieImage ? m_movieImage->displaySize() : QSizeF();
}

void LMFFMovieEffector::setDisplaySize(QSizeF size)
{
    if (m_movieImage)
        m_movieImage->setDisplaySize(size);
}
