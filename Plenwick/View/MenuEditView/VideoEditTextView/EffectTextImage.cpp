/*
 * Measures a styled text and renders it to a picture. Both size() and textSourceImage() start from
 * one style() snapshot and share the same measuring and scaling helpers, so an item's frame and
 * its picture agree up to rounding. The picture is built from the back to the front: background,
 * filled glyphs, outline. Changing a text's style from another one ends by refitting the frame of
 * its menu item and redrawing the canvas.
 */
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "AppExtention/Function/CommonFunction.h"
#include "Controller/MenuEditViewController.h"

#include "Core/LockedProperty.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

PF_REGISTER_CLASS(EffectTextImage)

namespace {

constexpr int kDefaultFontPoints = 60;

// The string's lines: the platform breaks lines at any of these.
QStringList linesOf(QString text)
{
    // The pair goes first; otherwise the next step would turn it into two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    text.replace(QChar(0x2028), QChar(u'\n'));
    return text.split(QChar(u'\n'));
}

// The widest line gives the width. The height is one line's ascent and descent plus a line spacing
// for each further line: with a height of 70 and a spacing of 72, three lines take 70 + 2 x 72 =
// 214. Empty lines count, also one after a final line break.
QSizeF textSize(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    const QFontMetricsF metrics(font);
    const QStringList lines = linesOf(text);
    double width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    return QSizeF(width, metrics.height() + double(lines.size() - 1) * metrics.lineSpacing());
}

// The glyph outlines of the text set at the lower-left corner of a picture `height` pixels
// high, as the platform draws a string at the origin.
QPainterPath textPath(const QString& text, const QFont& font, double height, double textHeight)
{
    QPainterPath path;
    if (text.isEmpty())
        return path;
    const QFontMetricsF metrics(font);
    // The text box rests on the picture's bottom edge, so space gained by rounding up stays above
    // it: a height of 71, a text height of 70.4 and an ascent of 55 put the first baseline at
    // 55.6.
    double baseline = height - textHeight + metrics.ascent();
    for (const QString& line : linesOf(text)) {
        path.addText(QPointF(0, baseline), font, line);
        baseline += metrics.lineSpacing();
    }
    return path;
}

// The share of its own size a text is drawn at: 1, or less for a text too long for a picture.
double pictureScale(const QSizeF& size)
{
    const double longest = std::max(size.width(), size.height());
    // A text of 8192 x 100 gets 4096 / 8192 = 0.5 and becomes 4096 x 50; both sides shrink alike.
    return longest > EffectTextImage::kMaxPictureSide ? EffectTextImage::kMaxPictureSide / longest : 1.0;
}

// The platform's stroke-width attribute of the outline, a percentage of the font size.
float strokeAttribute(float outlineWidth, double points)
{
    // An outline width of 50 at 60 points gives 50 x 60 x 0.01 x 0.1 = 3, that is 3 percent of the
    // font size.
    return float(double(outlineWidth) * points * 0.01 * 0.1);
}

} // namespace

// Everything a rendering reads, taken at once under the lock.
struct EffectTextImage::Style {
    // style() fills these fields by position, so their order must match its initializer list.
    uint64_t backgroundType;
    QImage backgroundImage;
    QColor backgroundColor;
    float backgroundRadius;
    // Already converted by pixelFont, so measuring and drawing both count in pixels.
    QFont font;
    QString text;
    uint64_t textFillType;
    QImage textImage;
    pf::Gradient textGradient;
    QColor textColor;
    QColor textOutlineColor;
    bool hasOutline;
    float outlineWidth;
};

const pf::KeyTable& EffectTextImage::staticKeyTable()
{
    using T = EffectTextImage;
    // Built once, on the first call. The key strings are repeated in
    // flushOtherEffectTextWithSelfAttributes and allCoderKeys, so a renamed or added property must
    // be carried through there too.
    static const pf::KeyTable table = pf::KeyTableBuilder<T>(Super::staticKeyTable())
                                          .property("backgroundType", &T::backgroundType, &T::setBackgroundType)
                                          .property("backgroundImage", &T::backgroundImage, &T::setBackgroundImage)
                                          .property("backgroundColor", &T::backgroundColor, &T::setBackgroundColor)
                                          .property("backgroundRadius", &T::backgroundRadius, &T::setBackgroundRadius)
                                          .property("textFont", &T::textFont, &T::setTextFont)
                                          .property("textString", &T::textString, &T::setTextString)
                                          .property("alignment", &T::alignment, &T::setAlignment)
                                          .property("textFillType", &T::textFillType, &T::setTextFillType)
                                          .property("textImage", &T::textImage, &T::setTextImage)
                                          .property("textGradient", &T::textGradient, &T::setTextGradient)
                                          .property("textColor", &T::textColor, &T::setTextColor)
                                          .property("textOutlineColor", &T::textOutlineColor, &T::setTextOutlineColor)
                                          .property("hasOutline", &T::hasOutline, &T::setHasOutline)
                                          .property("outlineWidth", &T::outlineWidth, &T::setOutlineWidth)
                                          .property("media", &T::media, &T::setMedia)
                                          .build();
    return table;
}

// The outline colour is left invalid, so switching the outline on draws nothing until a colour is
// set.
EffectTextImage::EffectTextImage()
    : m_backgroundColor(Qt::red)
    , m_textFont(CommonFunction::systemFont(kDefaultFontPoints))
    , m_textString(QStringLiteral("Text Here"))
    , m_textColor(Qt::white)
{
}

EffectTextImage::~EffectTextImage() = default;

// Each accessor is a separate step under the lock, so several calls in a row can mix values from
// before and after another thread's change. Code that needs matching values takes style() instead.
PF_LOCKED_GETTER(EffectTextImage, uint64_t, backgroundType, m_backgroundType)
PF_LOCKED_SETTER(EffectTextImage, uint64_t, setBackgroundType, m_backgroundType)
PF_LOCKED_GETTER(EffectTextImage, QImage, backgroundImage, m_backgroundImage)
PF_LOCKED_SETTER(EffectTextImage, QImage, setBackgroundImage, m_backgroundImage)
PF_LOCKED_GETTER(EffectTextImage, QColor, backgroundColor, m_backgroundColor)
PF_LOCKED_SETTER(EffectTextImage, QColor, setBackgroundColor, m_backgroundColor)
PF_LOCKED_GETTER(EffectTextImage, float, backgroundRadius, m_backgroundRadius)
PF_LOCKED_SETTER(EffectTextImage, float, setBackgroundRadius, m_backgroundRadius)
PF_LOCKED_GETTER(EffectTextImage, QFont, textFont, m_textFont)
PF_LOCKED_SETTER(EffectTextImage, QFont, setTextFont, m_textFont)
PF_LOCKED_GETTER(EffectTextImage, QString, textString, m_textString)
PF_LOCKED_SETTER(EffectTextImage, QString, setTextString, m_textString)
PF_LOCKED_GETTER(EffectTextImage, uint64_t, alignment, m_alignment)
PF_LOCKED_SETTER(EffectTextImage, uint64_t, setAlignment, m_alignment)
PF_LOCKED_GETTER(EffectTextImage, uint64_t, textFillType, m_textFillType)
PF_LOCKED_SETTER(EffectTextImage, uint64_t, setTextFillType, m_textFillType)
PF_LOCKED_GETTER(EffectTextImage, QImage, textImage, m_textImage)
PF_LOCKED_SETTER(EffectTextImage, QImage, setTextImage, m_textImage)
PF_LOCKED_GETTER(EffectTextImage, pf::Gradient, textGradient, m_textGradient)
PF_LOCKED_SETTER(EffectTextImage, pf::Gradient, setTextGradient, m_textGradient)
PF_LOCKED_GETTER(EffectTextImage, QColor, textColor, m_textColor)
PF_LOCKED_SETTER(EffectTextImage, QColor, setTextColor, m_textColor)
PF_LOCKED_GETTER(EffectTextImage, QColor, textOutlineColor, m_textOutlineColor)
PF_LOCKED_SETTER(EffectTextImage, QColor, setTextOutlineColor, m_textOutlineColor)
PF_LOCKED_GETTER(EffectTextImage, bool, hasOutline, m_hasOutline)
PF_LOCKED_SETTER(EffectTextImage, bool, setHasOutline, m_hasOutline)
PF_LOCKED_GETTER(EffectTextImage, float, outlineWidth, m_outlineWidth)
PF_LOCKED_SETTER(EffectTextImage, float, setOutlineWidth, m_outlineWidth)


std::shared_ptr<pf::Object> EffectTextImage::media() const
{
    // The caller gets a shared pointer that keeps the item alive while it is used, or null once
    // the item is gone.
    std::lock_guard lock(m_lock);
    return m_media.lock();
}

void EffectTextImage::setMedia(const std::shared_ptr<pf::Object>& media)
{
    std::lock_guard lock(m_lock);
    // The item holds this text, so a strong pointer back could keep both alive for good.
    m_media = media;
}

EffectTextImage::Style EffectTextImage::style() const
{
    // The mutex is not recursive: calling one of the locking accessors here would deadlock. The
    // members are read directly, and pixelFont is static and takes no lock.
    std::lock_guard lock(m_lock);
    return Style { m_backgroundType, m_backgroundImage, m_backgroundColor, m_backgroundRadius, pixelFont(m_textFont),
        m_textString, m_textFillType, m_textImage, m_textGradient, m_textColor, m_textOutlineColor, m_hasOutline,
        m_outlineWidth };
}

double EffectTextImage::fontPointSize(const QFont& font)
{
    // Qt reports a pixel size of -1 for a font set in points, which selects the second branch.
    return font.pixelSize() > 0 ? double(font.pixelSize()) : font.pointSizeF();
}

QFont EffectTextImage::pixelFont(const QFont& font)
{
    QFont out(font);
    // Qt takes only whole pixel sizes above zero, so 12.5 points become 13 pixels and 0.3 becomes
    // 1.
    out.setPixelSize(std::max(1, int(std::lround(fontPointSize(font)))));
    return out;
}

QSizeF EffectTextImage::size() const
{
    const Style s = style();
    const QSizeF natural = textSize(s.text, s.font);
    const QSizeF size = natural * pictureScale(natural);
    // An empty string measures 0 x 0 and comes out as 1 x 1, so the item's frame never collapses.
    // The result is not rounded to whole pixels, unlike the picture.
    return QSizeF(std::max(size.width(), 1.0), std::max(size.height(), 1.0));
}

float EffectTextImage::strokeWidthAttribute() const
{
    std::lock_guard lock(m_lock);
    return strokeAttribute(m_outlineWidth, fontPointSize(m_textFont));
}

float EffectTextImage::backgroundCornerRadius(const QSizeF& size, float backgroundRadius)
{
    // A 200 x 60 text with a radius value of 0.5 gets corners of 60 x 0.5 x 0.5 = 15.
    return float(std::min(size.width(), size.height())) * backgroundRadius * 0.5f;
}

// Works on a snapshot, so the properties may change on another thread while the picture is drawn.
QImage EffectTextImage::textSourceImage() const
{
    const Style s = style();
    const QSizeF textBox = textSize(s.text, s.font);
    const double scale = pictureScale(textBox);
    const QSizeF size(std::max(textBox.width() * scale, 1.0), std::max(textBox.height() * scale, 1.0));
    // The picture's backing has whole pixels, so the background covers the size rounded up.
    QImage image(int(std::ceil(size.width())), int(std::ceil(size.height())), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRectF r(image.rect());
    // A text that is too long is laid out at its full size and its outlines are then shrunk.
    // Scaling the path keeps the exact ratio, which a font limited to whole pixel sizes could not.
    const QPainterPath glyphs = scale == 1.0
        ? textPath(s.text, s.font, image.height(), textBox.height())
        : QTransform::fromScale(scale, scale)
              .map(textPath(s.text, s.font, std::ceil(textBox.height()), textBox.height()));

    // An invalid text colour falls back to black, so there are always glyphs to draw or to use as
    // a mask.
    const auto drawPlainText
        = [&](QPainter& painter) { painter.fillPath(glyphs, s.textColor.isValid() ? s.textColor : QColor(Qt::black)); };

    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // Taken from the rounded-up picture, not from size(), because the background covers all of its
    // pixels.
    const float radius = backgroundCornerRadius(r.size(), s.backgroundRadius);
    QPainterPath background;
    background.addRoundedRect(r, radius, radius);
    // A kind whose colour or picture is missing leaves the background clear.
    if (s.backgroundType == BackgroundColor && s.backgroundColor.isValid()) {
        painter.fillPath(background, s.backgroundColor);
    } else if (s.backgroundType == BackgroundImage && !s.backgroundImage.isNull()) {
        // The whole picture stretched over the background.
        QBrush brush(s.backgroundImage);
        // An untransformed texture brush would tile the picture at its own size. For a 100 x 50
        // picture on a 200 x 100 background the scale is 2 both ways.
        brush.setTransform(QTransform::fromTranslate(r.x(), r.y())
                               .scale(r.width() / s.backgroundImage.width(), r.height() / s.backgroundImage.height()));
        painter.fillPath(background, brush);
    }

    // The mask needs a layer of its own: on the main picture the background's pixels would count
    // as part of the mask, and the fill would spread over them.
    if (s.textFillType == FillGradient || s.textFillType == FillImage) {
        // The fill is kept only inside the glyphs of a separate picture.
        QImage layer(image.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        QPainter fill(&layer);
        fill.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        drawPlainText(fill);
        // From here the fill replaces the glyphs' colour but is multiplied by their opacity, so
        // smooth edges survive and a half-transparent text colour gives a half-transparent fill.
        fill.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // With the chosen picture or gradient missing, neither branch runs and the glyphs keep the
        // plain text colour.
        if (s.textFillType == FillImage && !s.textImage.isNull())
            fill.drawImage(r, s.textImage);
        else if (s.textFillType == FillGradient && !s.textGradient.isNull())
            fill.fillRect(r, s.textGradient.linearGradientInRect(r, 270));
        // Painting on the layer is finished before the layer is read as a source.
        fill.end();
        painter.drawImage(QPointF(0, 0), layer);
    } else {
        drawPlainText(painter);
    }

    // The outline: the glyphs stroked, not filled, with a pen of the stroke attribute's share
    // of the font size.
    const double points = fontPointSize(s.font);
    // The glyph path is already scaled, so the pen must be too. Width 50 at 60 points gives 3 /
    // 100 x 60 = 1.8 pixels, or 0.9 at a scale of 0.5. The stroke is centred on the glyph edge, so
    // half of it lies over the fill.
    const double pen = double(strokeAttribute(s.outlineWidth, points)) / 100.0 * points * scale;
    if (s.hasOutline && s.textOutlineColor.isValid() && pen > 0)
        painter.strokePath(glyphs, QPen(s.textOutlineColor, pen, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    // Ended explicitly, so no painter is active on the image when it is returned.
    painter.end();
    return image;
}

// Works only on the text passed in, not on this object. A missing text, an item that is gone or a
// frame that is not a rectangle ends it without a change.
void EffectTextImage::updaeDVDPageItemFrameWhenSizeChanged(const std::shared_ptr<EffectTextImage>& text) const
{
    const auto item = text ? text->media() : nullptr;
    if (!item)
        return;
    bool ok = false;
    // The item is known here only as a pf::Object, so its frame is read and written by key.
    const QRectF frame = item->valueForKey(QStringLiteral("frame")).toRect(&ok);
    if (!ok)
        return;
    // Growing about the centre keeps the text in place: a 200 x 60 frame at (100, 100) that
    // becomes 300 wide moves to (50, 100).
    item->setValueForKey(
        pf::Value(CommonFunction::rectForCenter(frame.center(), text->size())), QStringLiteral("frame"));
    MenuEditViewController::redrawEditorCanvas();
}

void EffectTextImage::flushOtherEffectTextWithSelfAttributes(const std::shared_ptr<EffectTextImage>& other) const
{
    if (!other || other.get() == this)
        return;
    // A new style property has to be added to this list, or it stays behind when a style is passed
    // on.
    copyKeysTo(*other,
        { QStringLiteral("backgroundType"), QStringLiteral("backgroundImage"), QStringLiteral("backgroundColor"),
            QStringLiteral("backgroundRadius"), QStringLiteral("textFont"), QStringLiteral("alignment"),
            QStringLiteral("textFillType"), QStringLiteral("textImage"), QStringLiteral("textGradient"),
            QStringLiteral("textColor"), QStringLiteral("textOutlineColor"), QStringLiteral("hasOutline"),
            QStringLiteral("outlineWidth") });
    // The copied font can change the other text's size, so the frame is refitted after the copy.
    updaeDVDPageItemFrameWhenSizeChanged(other);
}

// Holds the same keys as the property table, including the string and the item, which the style
// copy leaves out.
QStringList EffectTextImage::allCoderKeys() const
{
    return { QStringLiteral("backgroundType"), QStringLiteral("backgroundImage"), QStringLiteral("backgroundColor"),
        QStringLiteral("backgroundRadius"), QStringLiteral("textFont"), QStringLiteral("textString"),
        QStringLiteral("alignment"), QStringLiteral("textFillType"), QStringLiteral("textImage"),
        QStringLiteral("textGradient"), QStringLiteral("textColor"), QStringLiteral("textOutlineColor"),
        QStringLiteral("hasOutline"), QStringLiteral("outlineWidth"), QStringLiteral("media") };
}
