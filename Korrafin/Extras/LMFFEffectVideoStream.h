// A self-contained edited-frame pipeline, older than LMMovieImage: every decoded frame is
// converted into an RGBA raw image at the frame's display size, and the edited picture of the
// latest frame (picture subtitle, crop, anamorphic correction, flips, rotation, fitting into the
// output, colour adjustments, black background, watermark and text subtitle) is built on request.
//
// One object serves one video stream and is used from one thread at a time.
#pragma once

#include "Korrafin/Base/LMFormats.h"
#include "Korrafin/Movie/LMPictureSettings.h"
#include "Korrafin/Movie/LMShadow.h"

#include "Core/Object.h"
#include "ImageFilter/Filter.h"
#include "ImageFilter/Image.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LMDataImage;
struct AVFrame;
struct SwsContext;

class LMFFEffectVideoStream : public pf::Object {
    PF_OBJECT_NO_KEYS(LMFFEffectVideoStream, pf::Object)

public:
    using FilterList = std::vector<std::shared_ptr<pf::image::Filter>>;
    // Asked for a buffer of the given byte count that also receives the converted frame; the
    // stream writes into the very QByteArray answered, so the caller sees the pixels through
    // its own pointer. Null for none.
    using DataProvider = std::function<std::shared_ptr<QByteArray>(int64_t size)>;

    // Display aspect of the source.
    static constexpr int64_t kAspectAsStored = 0;
    static constexpr int64_t kAspect4x3 = 1;
    static constexpr int64_t kAspect16x9 = 2;

    LMFFEffectVideoStream();
    ~LMFFEffectVideoStream() override;

    // Frames in.
    void writeFrame(const AVFrame* frame);
    void writeFrame(const AVFrame* frame, const DataProvider& provider);

    // The converted frame: data_image, or a copy of it over dataBuffer when there is one.
    std::shared_ptr<LMDataImage> originImage() const;
    // The edited picture over (0, 0, outputSize); null before the first frame.
    pf::image::Image currentEffectImage();
    LMFFVideoFormat outputDataFormat() const;

    // Filters built from the colour settings, in the order they are applied.
    FilterList colorFilter() const;
    FilterList effectFilter() const;
    static pf::image::Image imageApplyEffectFilter(const pf::image::Image& image, const FilterList& filters);

    // Fitting by zoom type (LMPictureFit.h); any other type makes the picture vanish (null image).
    static pf::image::Image image(const pf::image::Image& picture, int32_t zoomType, const QRectF& rect);
    static QRectF scaleRectIn(const QRectF& rect, const QRectF& bounds);
    static QRectF scaleRectPanscan(const QRectF& rect, const QRectF& bounds);
    static QRectF scaleRect(const QRectF& rect, float xScale, float yScale);
    static pf::image::Image translateImage(const pf::image::Image& image, const QSizeF& size);
    static pf::image::Image scaleImage(const pf::image::Image& image, const QSizeF& size);
    // The output of the compositing filter of that name with the image over the background;
    // null when no such filter is registered.
    static pf::image::Image composition(
        const QString& filterName, const pf::image::Image& image, const pf::image::Image& background);
    static pf::image::Image sourceOverImage(const pf::image::Image& image, const pf::image::Image& background);
    static pf::image::Image sourceInImage(const pf::image::Image& image, const pf::image::Image& background);

    // Text subtitle.
    struct AttributedText {
        QString text;
        QFont font;
        QColor color;
        std::optional<LMShadow> shadow;
    };
    AttributedText subtitleAttributedText() const;
    pf::image::Image subtitleImageWithAttributedString(const AttributedText& text) const;
    // Drawn again only when the text changes; null for no text.
    pf::image::Image currentSubtitleImage();
    // Forgets the drawn subtitle so that the next request draws it again.
    void updateSubtitle();

    // Settings.
    // Orientation, colour, fitting, the effect name and the watermark (LMPictureSettings.h);
    // the effect name is only kept, this pipeline applies the colour adjustments alone.
    LM_PICTURE_SETTINGS(LM_DECLARE_SETTING)
    int64_t aspectType() const { return m_aspectType; }
    void setAspectType(int64_t type) { m_aspectType = type; }
    // Pixels of the converted frame (bottom-left); an empty crop leaves only the background.
    QRectF cropRect() const { return m_cropRect; }
    void setCropRect(const QRectF& rect) { m_cropRect = rect; }
    QSizeF outputSize() const { return m_outputSize; }
    void setOutputSize(const QSizeF& size) { m_outputSize = size; }
    // Zero converts at the frame's coded size.
    QSizeF frameDisplaySize() const { return m_frameDisplaySize; }
    void setFrameDisplaySize(const QSizeF& size) { m_frameDisplaySize = size; }
    pf::image::Image mediaSubtitleImage() const { return m_mediaSubtitleImage; }
    void setMediaSubtitleImage(const pf::image::Image& image) { m_mediaSubtitleImage = image; }
    QString subtitleCurrentString() const { return m_subtitleCurrentString; }
    void setSubtitleCurrentString(const QString& text) { m_subtitleCurrentString = text; }
    // Unset reads as the system font at 80 pixels.
    QFont subtitleFont() const;
    void setSubtitleFont(std::optional<QFont> font) { m_subtitleFont = std::move(font); }
    // Unset (invalid) reads as white.
    QColor subtitleColor() const;
    void setSubtitleColor(const QColor& color) { m_subtitleColor = color; }
    std::optional<LMShadow> subtitleShadow() const { return m_subtitleShadow; }
    void setSubtitleShadow(std::optional<LMShadow> shadow) { m_subtitleShadow = std::move(shadow); }
    // Lower edge of the subtitle above the bottom, a fraction of the output height.
    float subtitlePosition() const { return m_subtitlePosition; }
    void setSubtitlePosition(float position) { m_subtitlePosition = position; }

    const std::shared_ptr<LMDataImage>& data_image() const { return m_dataImage; }
    void setData_image(std::shared_ptr<LMDataImage> image);
    const std::shared_ptr<QByteArray>& dataBuffer() const { return m_dataBuffer; }
    void setDataBuffer(std::shared_ptr<QByteArray> buffer) { m_dataBuffer = std::move(buffer); }
    pf::image::Image subtitleImage() const { return m_subtitleImage; }
    QString subtitleImageString() const { return m_subtitleImageString; }

private:
    LMPictureSettings m_picture;
    int64_t m_aspectType = kAspectAsStored;
    QRectF m_cropRect;
    QSizeF m_outputSize;
    QSizeF m_frameDisplaySize;
    pf::image::Image m_mediaSubtitleImage;
    QString m_subtitleCurrentString;
    std::optional<QFont> m_subtitleFont;
    QColor m_subtitleColor;
    std::optional<LMShadow> m_subtitleShadow;
    float m_subtitlePosition = 0;

    std::shared_ptr<LMDataImage> m_dataImage;
    std::shared_ptr<QByteArray> m_dataBuffer;
    SwsContext* m_sws = nullptr;
    pf::image::Image m_subtitleImage;
    // Null while nothing is drawn, so that an empty text and no text differ from "not drawn".
    QString m_subtitleImageString;
};
