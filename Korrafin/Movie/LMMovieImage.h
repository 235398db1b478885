// Edits come with the edited-frame pipeline; until then the frame passes through unedited.
//
// One video frame of a movie with its settings. The movie converts each decoded frame into
// this image's own RGBA buffer on its decode queue; consumers get referenced copies that
// share the frame.
#pragma once

#include "Korrafin/Movie/LMMovieImageInterface.h"

#include "Core/Object.h"

#include <QRectF>
#include <QString>

#include <memory>
#include <mutex>

class LMFFImage;

class LMMovieImage : public pf::Object, public LMMovieImageInterface {
    PF_OBJECT_NO_KEYS(LMMovieImage, pf::Object)

public:
    LMMovieImage();
    ~LMMovieImage() override;

    QSizeF originSize() const override;
    void setOriginSize(QSizeF size);
    QSizeF displaySize() const override;
    void setDisplaySize(QSizeF size);
    QRectF cropRect() const;
    void setCropRect(QRectF rect);
    QSizeF outputSize() const override;
    void setOutputSize(QSizeF size);

    LMPlacedImage mediaSubtitleImage() const;
    void setMediaSubtitleImage(LMPlacedImage image);
    QString subtitleCurrentString() const;
    void setSubtitleCurrentString(QString text);
    void clearSubtitleCache();
    // A ready picture, used when no decoded frame exists.
    LMPlacedImage ci_frame_image() const;
    void setCi_frame_image(LMPlacedImage image);

    // The frame: the own buffer when there is one, else the shared frame.
    std::shared_ptr<LMFFImage> originFFImage() const;

    LMPlacedImage currentCIImage() const override;
    LMPlacedImage currentEffectImage() const override;
    LMPlacedImage applyEffectOnImage(const LMPlacedImage& image) const;

    std::shared_ptr<LMMovieImageInterface> getReferencedMovieImage() const override;
    void loadReferencedMovieImage(const LMMovieImage& other);

    // Frame caching, sent on the movie's decode queue.
    void cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image, QSizeF cacheSize);
    void cache_frame_image_from_ffimage(const std::shared_ptr<LMFFImage>& image);
    void cache_frame_image_to_new_rgb_data(const std::shared_ptr<LMFFImage>& image);
    // Turns a shared frame into an own copy, so the decoder may reuse its buffer.
    void cache_data_image_from_referenced();
    void alloc_cached_frame_image_buffer(int width, int height, int format);
    static int default_cache_pixel_format();

    // The lock that guards the pixels of one frame object: conversion into an own buffer and
    // copies out of a shared one hold it.
    static std::mutex& lockForFrameImage(const LMFFImage* image);

private:
    void convertIntoOwnBuffer(const std::shared_ptr<LMFFImage>& image, int width, int height, bool reuse);

    mutable std::mutex m_lock;
    QSizeF m_originSize;
    QSizeF m_displaySize;
    QRectF m_cropRect;
    QSizeF m_outputSize;
    LMPlacedImage m_mediaSubtitleImage;
    QString m_subtitleCurrentString;
    LMPlacedImage m_ciFrameImage;
    std::shared_ptr<LMFFImage> m_referencedImage;
    std::shared_ptr<LMFFImage> m_avframeImage;
    // The pixel converter (no frame of its own); only the writing thread uses it.
    std::shared_ptr<LMFFImage> m_cachedColorspaceImage;
};
