// The edit settings that the movie image, its effector and the older effect stream all offer.
// The lists below name them once, so each class declares and defines the same accessors:
// `Type name() const` and `void setter(Type value)`.
#pragma once

#include "Korrafin/Movie/LMShadow.h"

#include "ImageFilter/Filter.h"
#include "ImageFilter/Image.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The picture settings, with their neutral values.
struct LMPictureSettings {
    bool hflip = false;
    bool vflip = false;
    // Degrees, counter-clockwise, about the crop centre.
    float rotate = 0;
    // Colour; 0.5 is neutral, 0.25 for contrast.
    float saturation = 0.5f;
    float brightness = 0.5f;
    float contrast = 0.25f;
    float hue = 0.5f;
    float sharpness = 0.5f;
    // How the cropped picture is fitted into the output (LMPictureFit.h); any other value
    // shows only the background.
    int32_t zoomType = 5;
    // A name of the effect library; empty for none.
    QString effectName;
    // Laid over the output unchanged (already in output coordinates); null for none.
    pf::image::Image watermark;
};

// The filters of the colour settings, in the order they apply: colour controls, hue, then
// sharpening by `sharpnessScale` times the sharpness's distance from neutral. A setting within
// 0.001 of neutral builds no filter; with `keepNeutralColorAndHue` the colour controls and the
// hue are built all the same. A filter that is not registered is left out.
std::vector<std::shared_ptr<pf::image::Filter>> lm_color_filters(
    const LMPictureSettings& settings, float sharpnessScale, bool keepNeutralColorAndHue);

// X(Type, name, setter) for each member of LMPictureSettings.
#define LM_PICTURE_SETTINGS(X)                                                                                         \
    X(bool, hflip, setHflip)                                                                                           \
    X(bool, vflip, setVflip)                                                                                           \
    X(float, rotate, setRotate)                                                                                        \
    X(float, saturation, setSaturation)                                                                                \
    X(float, brightness, setBrightness)                                                                                \
    X(float, contrast, setContrast)                                                                                    \
    X(float, hue, setHue)                                                                                              \
    X(float, sharpness, setSharpness)                                                                                  \
    X(int32_t, zoomType, setZoomType)                                                                                  \
    X(QString, effectName, setEffectName)                                                                              \
    X(pf::image::Image, watermark, setWatermark)

// The text subtitle style of the movie image and its effector, X(Type, name, setter): an unset
// font or colour (invalid) is left out; an invalid background colour draws no box behind the
// text; the position is the height of the text's bottom edge above the output's bottom, a
// fraction of the output height.
#define LM_SUBTITLE_STYLE_SETTINGS(X)                                                                                  \
    X(std::optional<QFont>, subtitleFont, setSubtitleFont)                                                             \
    X(QColor, subtitleColor, setSubtitleColor)                                                                         \
    X(QColor, subtitleBackgroundColor, setSubtitleBackgroundColor)                                                     \
    X(double, subtitleBackgroundRadius, setSubtitleBackgroundRadius)                                                   \
    X(std::optional<LMShadow>, subtitleShadow, setSubtitleShadow)                                                      \
    X(float, subtitlePosition, setSubtitlePosition)

#define LM_DECLARE_SETTING(Type, name, setter)                                                                         \
    Type name() const;                                                                                                 \
    void setter(Type value);
