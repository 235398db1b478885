// One video frame of a movie with every edit setting of that movie. The movie converts each
// decoded frame into this image's own RGBA buffer on its decode queue; consumers get
// referenced copies that share the frame. applyEffectOnImage() is the edit pipeline every
// shown or encoded frame goes through.
#pragma once

#include "Korrafin/Base/LMPlacedImage.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"
#include "Korrafin/Movie/LMShadow.h"

#include "Core/Object.h"
#include "ImageFilter/Filter.h"
#include "ImageFilter/Image.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class LMFFImage;

class LMMovieImage : public pf::Object, public LMMovieImageInterface {
    PF_OBJECT_NO_KEYS(LMMovieImage, pf::Object)

public:
    using FilterList = std::vector<std::shared_ptr<pf::image::Filter>>;

    LMMovieImage();
    ~LMMovieImage() override;

    // Sizes and crop (pixels; the crop counts from the bottom of originSize).
    QSizeF originSize() const override;
    void setOriginSize(QSizeF size);
    // A zero width means no aspect correction.
    QSizeF displaySize() const override;
    void setDisplaySize(QSizeF size);
    QRectF cropRect() const;
    void setCropRect(QRectF rect);
    QSizeF outputSize() const override;
    void setOutputSize(QSizeF size);
    // The stream's sample aspect (0: unknown). A frame whose own shape or sample aspect differs
    // from the stream's is edited with its own aspect, not stretched into the first size.
    double originSampleAspect() const;
    void setOriginSampleAspect(double aspect);

    // How the cropped picture is fitted into the output: 1 stretch, 2 and 5 fit whole, 3 a
    // centred 16:9 area, 4 a centred 4:3 area, 6 fill the width; any other value shows only
    // the background.
    int32_t zoomType() const;
    void setZoomType(int32_t type);
    bool hflip() const;
    void setHflip(bool flip);
    bool vflip() const;
    void setVflip(bool flip);
    // Degrees, counter-clockwise, about the crop centre.
    float rotate() const;
    void setRotate(float degrees);
    // Colour settings; 0.5 is neutral, 0.25 for contrast.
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
    float sharpness_scale_factor() const;
    void setSharpness_scale_factor(float factor);
    // A name of the effect library; empty for none.
    QString effectName() const;
    void setEffectName(QString name);
    // Laid over the output unchanged (already in output coordinates); null for none.
    pf::image::Image watermark() const;
    void setWatermark(pf::image::Image image);
    // NO leaves uncovered output transparent.
    bool fillBlackBackground() const;
    void setFillBlackBackground(bool fill);

    // Text subtitle style; an unset colour (invalid) or font is left out.
    std::optional<QFont> subtitleFont() const;
    void setSubtitleFont(std::optional<QFont> font);
    QColor subtitleColor() const;
    void setSubtitleColor(QColor color);
    // Invalid: no box behind the text.
    QColor subtitleBackgroundColor() const;
    void setSubtitleBackgroundColor(QColor color);
    double subtitleBackgroundRadius() const;
    void setSubtitleBackgroundRadius(double radius);
    std::optional<LMShadow> subtitleShadow() const;
    void setSubtitleShadow(std::optional<LMShadow> shadow);
    // Height of the text's bottom edge above the output's bottom, a fraction of the output height.
    float subtitlePosition() const;
    void setSubtitlePosition(float position);
    // The text of the current moment: a null string is none, an empty string is empty text.
    QString subtitleCurrentString() const;
    void setSubtitleCurrentString(QString text);

    // The media's picture subtitle at the current moment, in frame coordinates.
    pf::image::Image mediaSubtitleImage() const;
    void setMediaSubtitleImage(pf::image::Image image);
    void setMediaSubtitleImage(const LMPlacedImage& image);
    // The rendered text subtitle (output coordinates) and the text it was rendered from.
    pf::image::Image subtitleImage() const;
    void setSubtitleImage(pf::image::Image image);
    QString subtitleImageString() const;
    void clearSubtitleCache();

    // A ready picture, used when no decoded frame exists.
    pf::image::Image ci_frame_image() const;
    void setCi_frame_image(pf::image::Image image);
    void setCi_frame_image(const LMPlacedImage& image);

    // The frame: the own buffer when there is one, else the shared frame.
    std::shared_ptr<LMFFImage> originFFImage() const;

    pf::image::Image currentCIImage() const override;
    pf::image::Image currentEffectImage() const override;
    // The edit pipeline; null for a null image.
    pf::image::Image applyEffectOnImage(const pf::image::Image& image) const;

    std::shared_ptr<LMMovieImageInterface> getReferencedMovieImage() const override;
    void loadReferencedMovieImage(const LMMovieImage& other);

    // Geometry helpers (bottom-left space).
    pf::image::Image image(const pf::image::Image& picture, int32_t zoomType, const QRectF& rect) const;
    QRectF imageRect(const QRectF& picture, int32_t zoomType, const QRectF& rect) const;
    static QRectF scaleRectIn(const QRectF& a, const QRectF& r);
    static QRectF scaleRectPanscan(const QRectF& a, const QRectF& r);
    static pf::image::Image translateImage(const pf::image::Image& image, const QSizeF& size);
    static pf::image::Image scaleImage(const pf::image::Image& image, const QSizeF& size);

    // Filters built from the settings: colour filters, then the named effect.
    FilterList colorFilter() const;
    FilterList effectFilter() const;
    static pf::image::Image imageApplyEffectFilter(const pf::image::Image& image, const FilterList& filters);
    bool hasEffects() const;

    // Text subtitles.
    pf::image::Image currentSubtitleImage() const;
    // The trimmed text with its style.
    struct AttributedText {
        QString text;
        std::optional<QFont> font;
        QColor color;
        std::optional<LMShadow> shadow;
    };
    AttributedText subtitleAttributedText() const;
    pf::image::Image subtitleImageWithAttributedString(const AttributedText& text) const;

    // Subclasses answer true to have the output scaled back by a preview frame's reduction.
    virtual bool scale_output_effect_image_with_origin_scale() const { return false; }

    // Frame caching, sent on the movie's decode queue.
    void cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image, QSizeF cacheSize);
    void cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image);
    void cache_frame_image_to_new_rgb_data(const std::shared_ptr<LMFFImage>& image);
    // Export: keeps a new reference of the decoded frame itself, in its own format, instead of
    // converting it. Nobody writes such a frame again, so referenced images share it without a
    // copy, and an edited frame can be scaled straight from its planes.
    void cache_frame_image_reference(const std::shared_ptr<LMFFImage>& image);
    // Turns a shared frame into an own copy, so the decoder may reuse its buffer.
    void cache_data_image_from_referenced();
    void alloc_cached_frame_image_buffer(int width, int height, int format);
    static int default_cache_pixel_format();

    // The lock that guards the pixels of one frame object: conversion into an own buffer and
    // copies out of a shared one hold it.
    static std::mutex& lockForFrameImage(const LMFFImage* image);

private:
    // Every edit setting, kept together so a frame's settings are read in one locked copy
    // and a referenced image takes them over in one step.
    struct Settings {
        QSizeF originSize;
        QSizeF displaySize;
        QRectF cropRect;
        QSizeF outputSize;
        double originSampleAspect = 0;
        int32_t zoomType = 5;
        bool hflip = false;
        bool vflip = false;
        float rotate = 0;
        float saturation = 0.5f;
        float brightness = 0.5f;
        float contrast = 0.25f;
        float hue = 0.5f;
        float sharpness = 0.5f;
        float sharpnessScaleFactor = 2.0f;
        QString effectName;
        pf::image::Image watermark;
        bool fillBlackBackground = true;
        std::optional<QFont> subtitleFont;
        QColor subtitleColor;
        QColor subtitleBackgroundColor;
        double subtitleBackgroundRadius = 0;
        std::optional<LMShadow> subtitleShadow;
        float subtitlePosition = 0;
        QString subtitleCurrentString;
        pf::image::Image mediaSubtitleImage;
    };
    Settings settings() const;

    // A decoded frame's own shape.
    struct FrameShape {
        double width = 0, height = 0;
        double sampleAspect = 0; // 0: unknown
    };
    pf::image::Image applyEffect(const pf::image::Image& image, const FrameShape* shape) const;

    // The own buffer, reused when it already has this shape, else made anew.
    std::shared_ptr<LMFFImage> ownBuffer(int width, int height, int format, bool reuse);
    void convertIntoOwnBuffer(const std::shared_ptr<LMFFImage>& image, int width, int height, bool reuse);

    mutable std::mutex m_lock;
    Settings m_settings;
    // One-entry cache of the rendered text subtitle; filled lazily by const readers.
    mutable pf::image::Image m_subtitleImage;
    mutable QString m_subtitleImageString;
    pf::image::Image m_ciFrameImage;
    std::shared_ptr<LMFFImage> m_referencedImage;
    std::shared_ptr<LMFFImage> m_avframeImage;
    // The shared frame is a decoder's reference that nobody rewrites (export).
    bool m_referenceIsFixed = false;
    // The pixel converter (no frame of its own), made on first use: most images are
    // per-frame copies that never convert. Only the writing thread uses it.
    std::shared_ptr<LMFFImage> m_cachedColorspaceImage;
};
