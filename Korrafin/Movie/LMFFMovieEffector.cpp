/*
 * Presents a movie's edit settings as keyed properties and passes each read and write on to the
 * movie's cached image. The effector takes the image pointer from the movie when it is made, and
 * each accessor copies it out under a lock before using it. Crop and output size also exist in
 * text form, which goes through the typed accessors and so has the same side effects. The movie's
 * own test for being unedited is here too and reads the settings back through the effector.
 */
#include "Korrafin/Movie/LMFFMovieEffector.h"

#include "Korrafin/Movie/LMFFMovie.h"
#include "Korrafin/Movie/LMMovieImage.h"

#include "Core/GeometryText.h"

#include <cmath>

// The table is built once, on the first call, on top of the parent's keys. Renaming a key string
// cuts off the values stored under the old one. Crop and output size each appear under two keys,
// one typed and one as text, that reach the same value, so the one written last wins.
const pf::KeyTable& LMFFMovieEffector::staticKeyTable()
{
    // The keys under which a video's edits are archived and written back.
    static const pf::KeyTable table = pf::KeyTableBuilder<LMFFMovieEffector>(Super::staticKeyTable())
                                          .property("hflip", &LMFFMovieEffector::hflip, &LMFFMovieEffector::setHflip)
                                          .property("vflip", &LMFFMovieEffector::vflip, &LMFFMovieEffector::setVflip)
                                          .property("rotate", &LMFFMovieEffector::rotate, &LMFFMovieEffector::setRotate)
                                          .property("saturation", &LMFFMovieEffector::saturation,
                                                    &LMFFMovieEffector::setSaturation)
                                          .property("brightness", &LMFFMovieEffector::brightness,
                                                    &LMFFMovieEffector::setBrightness)
                                          .property("contrast", &LMFFMovieEffector::contrast,
                                                    &LMFFMovieEffector::setContrast)
                                          .property("hue", &LMFFMovieEffector::hue, &LMFFMovieEffector::setHue)
                                          .property("sharpness", &LMFFMovieEffector::sharpness,
                                                    &LMFFMovieEffector::setSharpness)
                                          .property("effectName", &LMFFMovieEffector::effectName,
                                                    &LMFFMovieEffector::setEffectName)
                                          .property("zoomType", &LMFFMovieEffector::zoomType,
                                                    &LMFFMovieEffector::setZoomType)
                                          .property("cropRect", &LMFFMovieEffector::cropRect,
                                                    &LMFFMovieEffector::setCropRect)
                                          .property("cropRectString", &LMFFMovieEffector::cropRectString,
                                                    &LMFFMovieEffector::setCropRectString)
                                          .property("outputVideoSize", &LMFFMovieEffector::outputVideoSize,
                                                    &LMFFMovieEffector::setOutputVideoSize)
                                          .property("outputVideoSizeString",
                                                    &LMFFMovieEffector::outputVideoSizeString,
                                                    &LMFFMovieEffector::setOutputVideoSizeString)
                                          .property("displaySize", &LMFFMovieEffector::displaySize,
                                                    &LMFFMovieEffector::setDisplaySize)
                                          .property("subtitleBackgroundRadius",
                                                    &LMFFMovieEffector::subtitleBackgroundRadius,
                                                    &LMFFMovieEffector::setSubtitleBackgroundRadius)
                                          .property("subtitlePosition", &LMFFMovieEffector::subtitlePosition,
                                                    &LMFFMovieEffector::setSubtitlePosition)
                                          .build();
    return table;
}

// The image is picked up from the movie just once, here. With a null movie the effector still
// comes back usable, but it has no image until setMovie_image is called.
std::shared_ptr<LMFFMovieEffector> LMFFMovieEffector::effectWithMovie(const std::shared_ptr<LMFFMovie>& movie)
{
    auto effector = std::make_shared<LMFFMovieEffector>();
    if (movie)
        effector->setMovie_image(movie->cached_movie_image());
    return effector;
}

std::shared_ptr<LMMovieImage> LMFFMovieEffector::movie_image() const
{
    // The returned copy of the shared pointer keeps the image alive for the caller even if another
    // thread replaces it as soon as the lock is released.
    std::lock_guard guard(m_lock);
    return m_movieImage;
}

void LMFFMovieEffector::setMovie_image(std::shared_ptr<LMMovieImage> image)
{
    std::lock_guard guard(m_lock);
    m_movieImage = std::move(image);
}

// Pass-through accessors; without an image they read the zero value and write nothing.
#define LM_EFFECTOR_PROPERTY(Type, getter, setter, imageGetter, imageSetter, afterSet)                             \
    Type LMFFMovieEffector::getter() const                                                                       \
    {                                                                                                            \
        const auto image = movie_image();                                                                        \
        return image ? Type(image->imageGetter()) : Type {};                                                     \
    }                                                                                                            \
    void LMFFMovieEffector::setter(Type value)                                                                   \
    {                                                                                                            \
        if (const auto image = movie_image()) {                                                                  \
            image->imageSetter(std::move(value));                                                                \
            afterSet;                                                                                            \
        }                                                                                                        \
    }

// Each accessor fetches the image pointer once and uses that copy for both the test and the call,
// so a concurrent setMovie_image cannot take the image away in between. The last macro argument
// runs after the set: output size and subtitle style clear the subtitle cache, because the cached
// picture was rendered for the old values.
LM_EFFECTOR_PROPERTY(QRectF, cropRect, setCropRect, cropRect, setCropRect, (void)0)
LM_EFFECTOR_PROPERTY(QSizeF, outputVideoSize, setOutputVideoSize, outputSize, setOutputSize,
                     image->clearSubtitleCache())
LM_EFFECTOR_PROPERTY(QSizeF, displaySize, setDisplaySize, displaySize, setDisplaySize, (void)0)
#define LM_EFFECTOR_PICTURE_SETTING(Type, name, setter) LM_EFFECTOR_PROPERTY(Type, name, setter, name, setter, (void)0)
#define LM_EFFECTOR_SUBTITLE_SETTING(Type, name, setter)                                                               \
    LM_EFFECTOR_PROPERTY(Type, name, setter, name, setter, image->clearSubtitleCache())
LM_PICTURE_SETTINGS(LM_EFFECTOR_PICTURE_SETTING)
LM_SUBTITLE_STYLE_SETTINGS(LM_EFFECTOR_SUBTITLE_SETTING)

#undef LM_EFFECTOR_SUBTITLE_SETTING
#undef LM_EFFECTOR_PICTURE_SETTING
#undef LM_EFFECTOR_PROPERTY

QString LMFFMovieEffector::cropRectString() const
{
    return pf::stringFromRect(cropRect());
}

void LMFFMovieEffector::setCropRectString(QString text)
{
    setCropRect(pf::rectFromString(text));
}

QString LMFFMovieEffector::outputVideoSizeString() const
{
    return pf::stringFromSize(outputVideoSize());
}

void LMFFMovieEffector::setOutputVideoSizeString(QString text)
{
    // Going through the typed setter makes the text form clear the subtitle cache as well.
    setOutputVideoSize(pf::sizeFromString(text));
}

void LMFFMovieEffector::updateSubtitle()
{
    // Nothing is rendered here. The next composed frame finds the cache empty and renders the text
    // with the settings in force then.
    if (const auto image = movie_image())
        image->clearSubtitleCache();
}

// Tests the settings one after another and returns false at the first that is away from its
// neutral value; only a movie that passes every test gets true. A movie without an image has
// nothing to edit and counts as unedited.
bool LMFFMovie::isNoneEditEffectImage()
{
    const auto settings = effector();
    const auto image = settings->movie_image();
    if (!image)
        return true;
    // Watermarks and subtitles are drawn into the picture, so one of them is enough, whatever the
    // numeric settings say.
    if (!settings->watermark().isNull() || subtitle())
        return false;
    if (const LMIndexSet streams = selectSubtitleStreams(); streams && !streams->empty())
        return false;

    // Each side of the crop may differ from the video by up to one pixel, which absorbs rounding:
    // for a 1920 by 1080 video a crop of 1919.5 by 1080 passes, and one of 1918 by 1080 does not.
    const QSizeF video = videoSize();
    const QRectF crop = settings->cropRect();
    if (std::fabs(crop.width() - video.width()) > 1 || std::fabs(crop.height() - video.height()) > 1)
        return false;

    // Type 6 counts as an edit outright. Types 2 to 5 count only if the output's shape differs
    // from a reference shape, and other values go straight on to the colour tests.
    const int32_t zoom = settings->zoomType();
    if (zoom == 6)
        return false;
    if (zoom >= 2 && zoom <= 5) {
        QSizeF reference;
        if (zoom == 3) {
            reference = QSizeF(1280, 720);
        } else if (zoom == 4) {
            reference = QSizeF(960, 720);
        } else {
            // Types 2 and 5 compare with the display size, or with the video size while either
            // display side is zero.
            reference = image->displaySize();
            if (reference.width() == 0 || reference.height() == 0)
                reference = video;
        }
        const QSizeF output = settings->outputVideoSize();
        // Aspects here are height over width, and the lower bound of 1 avoids a division by zero
        // for an unset width. With type 4, an output of 1280 by 720 gives 0.5625 against 0.75,
        // which is an edit. With type 3, 854 by 480 gives about 0.562 against 0.5625 and passes.
        const double outputAspect = output.height() / std::max(1.0, output.width());
        const double referenceAspect = reference.height() / std::max(1.0, reference.width());
        if (std::fabs(outputAspect - referenceAspect) > 0.02)
            return false;
    }

    // Neutral contrast is 0.25, while the other settings rest at 0.5. These numbers must agree
    // with the defaults of the settings, or an untouched movie would count as edited.
    if (std::fabs(settings->brightness() - 0.5f) > 0.01f || std::fabs(settings->saturation() - 0.5f) > 0.01f
        || std::fabs(settings->hue() - 0.5f) > 0.01f || std::fabs(settings->contrast() - 0.25f) > 0.01f)
        return false;
    if (std::fabs(settings->sharpness() - 0.5f) > 0.01f || !settings->effectName().isEmpty())
        return false;
    if (std::fabs(settings->rotate()) > 0.01f || settings->hflip() || settings->vflip())
        return false;
    return true;
}
