// One video frame of a movie with every edit setting of that movie. The movie converts each
// decoded frame into this image's own RGBA buffer on its decode queue; consumers get
// referenced copies that share the frame. applyEffectOnImage() is the edit pipeline every
// shown or encoded frame goes through.
#pragma once

#include "Korrafin/Base/LMPlacedImage.h"
#include "Korrafin/Image/LMPictureFit.h"
#include "Korrafin/Movie/LMMovieImageInterface.h"
#include "Korrafin/Movie/LMPictureSettings.h"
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

    // Orientation, colour, fitting, the named effect and the watermark (LMPictureSettings.h).
    LM_PICTURE_SETTINGS(LM_DECLARE_SETTING)
    float sharpness_scale_factor() const;
    void setSharpness_scale_factor(float factor);
    // NO leaves uncovered output transparent.
    bool fillBlackBackground() const;
    void setFillBlackBackground(bool fill);

    // Text subtitle style (LMPictureSettings.h).
    LM_SUBTITLE_STYLE_SETTINGS(LM_DECLARE_SETTING)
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
    pf::image::Image currentEffectImageInFrame(const LMOutputFrame& frame) const override;
    // Where the current frame's picture lands in the frame; none when nothing of it shows.
    std::optional<LMPicturePlacement> picturePlacement(const LMOutputFrame& frame) const;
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
    struct Settings : LMPictureSettings {
        QSizeF originSize;
        QSizeF displaySize;
        QRectF cropRect;
        QSizeF outputSize;
        double originSampleAspect = 0;
        float sharpnessScaleFactor = 2.0f;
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
    std::optional<FrameShape> frameShape() const;
    // The picture's geometry for a picture of that extent, and how much a preview copy of the
    // frame is reduced (1 for a frame at its coded size).
    struct Placement {
        LMPictureGeometry geometry;
        double factor = 1;
    };
    static Placement placement(
        const Settings& settings, const QRectF& extent, const FrameShape* shape, const LMOutputFrame& frame);
    pf::image::Image applyEffect(
        const pf::image::Image& image, const FrameShape* shape, const LMOutputFrame& frame) const;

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
