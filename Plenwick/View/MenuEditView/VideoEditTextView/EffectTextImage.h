// The styled text of a text menu item: one string in one font, filled with a colour, a
// gradient or a picture, with an optional outline, on an optional rounded background of a
// colour or a picture. Its rendering is the item's picture on the canvas and on the disc.
//
// Sizes are menu points, and a font's size counts in points as well: 60 points are 60 pixels
// of the canvas (a font given in Qt's points is measured as that many pixels).
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include "Core/Gradient.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>
#include <mutex>

class EffectTextImage : public CodingBase {
    PF_OBJECT(EffectTextImage, CodingBase)

public:
    // Background and fill kinds.
    enum : uint64_t { BackgroundNone = 0, BackgroundColor = 1, BackgroundImage = 2 };
    enum : uint64_t { FillColor = 0, FillGradient = 1, FillImage = 2 };

    // "Text Here" in white, the application's system font of 60 points, no background (red
    // when one is chosen), no outline.
    EffectTextImage();
    ~EffectTextImage() override;

    uint64_t backgroundType() const;
    void setBackgroundType(uint64_t type);
    QImage backgroundImage() const;
    void setBackgroundImage(QImage image);
    QColor backgroundColor() const;
    void setBackgroundColor(QColor color);
    // The corner radius is the shorter side x this x 0.5: 1 makes the short ends semicircular.
    float backgroundRadius() const;
    void setBackgroundRadius(float radius);
    QFont textFont() const;
    void setTextFont(QFont font);
    QString textString() const;
    void setTextString(QString text);
    // Chosen in the editor and kept; the rendering does not apply it.
    uint64_t alignment() const;
    void setAlignment(uint64_t alignment);
    uint64_t textFillType() const;
    void setTextFillType(uint64_t type);
    QImage textImage() const;
    void setTextImage(QImage image);
    pf::Gradient textGradient() const;
    void setTextGradient(pf::Gradient gradient);
    // The fill colour, and the mask colour of the gradient and picture fills.
    QColor textColor() const;
    void setTextColor(QColor color);
    // No colour: no outline.
    QColor textOutlineColor() const;
    void setTextOutlineColor(QColor color);
    bool hasOutline() const;
    void setHasOutline(bool value);
    float outlineWidth() const;
    void setOutlineWidth(float width);
    // The menu item that holds this text; weak.
    std::shared_ptr<pf::Object> media() const;
    void setMedia(const std::shared_ptr<pf::Object>& media);

    // The font's size in points (its pixel size, or the point size of a font given in points).
    static double fontPointSize(const QFont& font);
    // The font as it is drawn: the same family and style at its point size in pixels.
    static QFont pixelFont(const QFont& font);

    // The longest side of a text's picture, in pixels: several menu canvases wide. A longer
    // text (an archive may hold any string in a font of any size) is drawn scaled down to it.
    static constexpr double kMaxPictureSide = 4096;

    // The string's typographic size in the font (advance by ascent + descent; nothing for an
    // empty string), each side at least 1, scaled down to kMaxPictureSide on its longer side.
    QSizeF size() const;
    // The outline's stroke width as a percentage of the font size: outlineWidth x point size
    // x 0.001. The outline's pen is this / 100 x the font size.
    float strokeWidthAttribute() const;
    // The background's corner radius on a text of the size, in single precision.
    static float backgroundCornerRadius(const QSizeF& size, float backgroundRadius);

    // The rendering: a picture of size() rounded up to whole pixels (the text set at its
    // lower-left corner, the background over all of it), clear where nothing is drawn.
    QImage textSourceImage() const;

    // Gives the text's item a frame of the text's size about the same centre. (Sic: the
    // design's name.)
    void updaeDVDPageItemFrameWhenSizeChanged(const std::shared_ptr<EffectTextImage>& text) const;
    // Copies every style field (not the string or the item) to the other text, then updates
    // its item's frame.
    void flushOtherEffectTextWithSelfAttributes(const std::shared_ptr<EffectTextImage>& other) const;

    QStringList allCoderKeys() const override;

private:
    struct Style;
    Style style() const;

    mutable std::mutex m_lock;
    uint64_t m_backgroundType = BackgroundNone;
    QImage m_backgroundImage;
    QColor m_backgroundColor;
    float m_backgroundRadius = 0;
    QFont m_textFont;
    QString m_textString;
    uint64_t m_alignment = 0;
    uint64_t m_textFillType = FillColor;
    QImage m_textImage;
    pf::Gradient m_textGradient;
    QColor m_textColor;
    QColor m_textOutlineColor;
    bool m_hasOutline = false;
    float m_outlineWidth = 0;
    std::weak_ptr<pf::Object> m_media;
};
