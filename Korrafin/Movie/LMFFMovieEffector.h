// The edit-settings facade of an engine movie: every setting reads or writes the movie's
// cached image, so a change shows on the next frame. It holds no settings of its own.
#pragma once

#include "Core/Object.h"
#include "ImageFilter/Image.h"
#include "Korrafin/Movie/LMShadow.h"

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

    bool hflip() const;
    void setHflip(bool flip);
    bool vflip() const;
    void setVflip(bool flip);
    // Degrees, counter-clockwise.
    float rotate() const;
    void setRotate(float degrees);
    float saturation() const;
    void setSaturation(float value);
    float brightness() const;
    void setBrightness(float value);
    float contrast() const;
    void setContrast(float value);
    float hue() const;
    void setHue(float value);
    float sharpness() const;
    void setSharpness(float value);
    QString effectName() const;
    void setEffectName(QString name);
    pf::image::Image watermark() const;
    void setWatermark(pf::image::Image image);
    // 1 to 6, see LMMovieImage.
    int32_t zoomType() const;
    void setZoomType(int32_t type);

    // Subtitle style; each setter also clears the subtitle cache.
    std::optional<QFont> subtitleFont() const;
    void setSubtitleFont(std::optional<QFont> font);
    QColor subtitleColor() const;
    void setSubtitleColor(QColor color);
    QColor subtitleBackgroundColor() const;
    void setSubtitleBackgroundColor(QColor color);
    double subtitleBackgroundRadius() const;
    void setSubtitleBackgroundRadius(double radius);
    std::optional<LMShadow> subtitleShadow() const;
    void setSubtitleShadow(std::optional<LMShadow> shadow);
    float subtitlePosition() const;
    void setSubtitlePosition(float position);

    // Makes the text subtitle render anew with the current style and size.
    void updateSubtitle();

private:
    mutable std::mutex m_lock;
    std::shared_ptr<LMMovieImage> m_movieImage;
};
