// Edits come with the edited-frame pipeline; until then the effector reaches the sizes only.
//
// The edit-settings facade of an engine movie: every setting reads or writes the movie's
// cached image, so a change shows on the next frame.
#pragma once

#include "Core/Object.h"

#include <QRectF>
#include <QSizeF>

#include <memory>

class LMFFMovie;
class LMMovieImage;

class LMFFMovieEffector : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFMovieEffector, pf::Object)

public:
    static std::shared_ptr<LMFFMovieEffector> effectWithMovie(const std::shared_ptr<LMFFMovie>& movie);

    std::shared_ptr<LMMovieImage> movie_image() const { return m_movieImage; }
    std::shared_ptr<LMMovieImage> getvVideoEffectStream() const { return m_movieImage; }

    QRectF cropRect() const;
    void setCropRect(QRectF rect);
    QSizeF outputVideoSize() const;
    void setOutputVideoSize(QSizeF size);
    QSizeF displaySize() const;
    void setDisplaySize(QSizeF size);

private:
    std::shared_ptr<LMMovieImage> m_movieImage;
};
