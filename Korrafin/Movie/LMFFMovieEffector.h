// The edit-settings facade of an engine movie: every setting reads or writes the movie's
// cached image, so a change shows on the next frame. It holds no settings of its own.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"
#include "Korrafin/Movie/LMPictureSettings.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class LMFFMovie;
class LMMovieImage;

class LMFFMovieEffector : public pf::Object {
    PF_OBJECT(LMFFMovieEffector, pf::Object)

public:
    static std::shared_ptr<LMFFMovieEffector> effectWithMovie(const std::shared_ptr<LMFFMovie>& movie);

    std::shared_ptr<LMMovieImage> movie_image() const;
    void setMovie_image(std::shared_ptr<LMMovieImage> image);
    std::shared_ptr<LMMovieImage> getvVideoEffectStream() const { return movie_image(); }

    QRectF cropRect() const;
    void setCropRect(QRectF rect);
    // "{{x, y}, {w, h}}"
    QString cropRectString() const;
    void setCropRectString(QString text);
    QSizeF outputVideoSize() const;
    // Also clears the subtitle cache.
    void setOutputVideoSize(QSizeF size);
    // "{w, h}"
    QString outputVideoSizeString() const;
    void setOutputVideoSizeString(QString text);
    QSizeF displaySize() const;
    void setDisplaySize(QSizeF size);

    // The movie image's settings, read and written through (LMPictureSettings.h).
    LM_PICTURE_SETTINGS(LM_DECLARE_SETTING)
    // Subtitle style; each setter also clears the subtitle cache.
    LM_SUBTITLE_STYLE_SETTINGS(LM_DECLARE_SETTING)

    // Makes the text subtitle render anew with the current style and size.
    void updateSubtitle();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<LMMovieImage> m_movieImage;
};
