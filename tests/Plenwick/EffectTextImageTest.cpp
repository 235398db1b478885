/*
 * Checks EffectTextImage from three sides: its measured size against Qt's font metrics, the pixels
 * of the picture that textSourceImage() draws, and its properties after archiving, copying and
 * passing the style to another text. The helpers supply an item that holds a text and is its media
 * in turn, flat pictures, and pixel searches that work on straight colours. Expected sizes are
 * computed from the system font and not written as numbers, because glyph widths depend on the
 * fonts installed. Each test builds its own texts and items, so the tests need no order among
 * themselves.
 */
#include "View/MenuEditView/VideoEditTextView/EffectTextImage.h"

#include "AppExtention/Function/CommonFunction.h"

#include "Core/KeyedArchive.h"

#include <QFontMetricsF>
#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A menu item as far as its styled text needs one: a frame, and the text it holds.
class TextHolderItem : public pf::Object {
    // The class body declares neither staticKeyTable() nor Super, both used below; they come from
    // this macro.
    PF_OBJECT(TextHolderItem, pf::Object)

public:
    QRectF frame() const { return m_frame; }
    void setFrame(QRectF frame) { m_frame = frame; }
    std::shared_ptr<EffectTextImage> text() const { return m_text; }
    void setText(std::shared_ptr<EffectTextImage> text) { m_text = std::move(text); }
    void encodeWithCoder(pf::KeyedArchiver& coder) const override
    {
        // These strings must match the names registered in staticKeyTable(), and initWithCoder()
        // reads the same two. A new property has to be added in all three places to survive the
        // archive.
        encodeKeys(coder, { QStringLiteral("frame"), QStringLiteral("text") });
    }
    bool initWithCoder(pf::KeyedUnarchiver& coder) override
    {
        return decodeKeys(coder, { QStringLiteral("frame"), QStringLiteral("text") });
    }

private:
    QRectF m_frame;
    std::shared_ptr<EffectTextImage> m_text;
};

const pf::KeyTable& TextHolderItem::staticKeyTable()
{
    // Built at the first call and kept, so the returned reference stays valid. It starts from the
    // parent's table, so inherited keys come before the two added here.
    static const pf::KeyTable table = pf::KeyTableBuilder<TextHolderItem>(Super::staticKeyTable())
                                          .property("frame", &TextHolderItem::frame, &TextHolderItem::setFrame)
                                          .property("text", &TextHolderItem::text, &TextHolderItem::setText)
                                          .build();
    return table;
}

PF_REGISTER_CLASS(TextHolderItem)

QImage solidImage(const QColor& color)
{
    // A new QImage holds uninitialised memory until it is filled. One flat colour keeps the
    // expected pixels the same however the small picture is stretched or repeated to cover a
    // larger text.
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

int countPixels(const QImage& image, const std::function<bool(QRgb)>& match)
{
    // For a premultiplied image pixel() returns the stored channels, already scaled by alpha:
    // white at alpha 128 reads as 128, 128, 128. After the conversion it reads as 255, so the
    // predicates can test colour and alpha separately.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            n += match(argb.pixel(x, y)) ? 1 : 0;
    return n;
}

// The straight colour of the first (or last) row that holds a nearly opaque pixel.
QColor edgeGlyphColor(const QImage& image, bool top)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int i = 0; i < argb.height(); ++i) {
        // Searching from the bottom mirrors the index: with 70 rows, i = 0 looks at row 69 and i =
        // 69 at row 0.
        const int y = top ? i : argb.height() - 1 - i;
        for (int x = 0; x < argb.width(); ++x) {
            // Fainter pixels on antialiased edges are passed over, since their straight colour is
            // rounded coarsely when alpha is divided out.
            if (qAlpha(argb.pixel(x, y)) > 240)
                return QColor::fromRgba(argb.pixel(x, y));
        }
    }
    // With no such pixel the colour is invalid and its red, green and blue read 0, so it fails the
    // white, green and gradient predicates instead of passing unnoticed.
    return {};
}

// Each channel may be off by 6, and alpha is ignored. Against white a channel of 249 still passes
// and 248 does not.
bool near(const QColor& c, const QColor& expected)
{
    return std::abs(c.red() - expected.red()) <= 6 && std::abs(c.green() - expected.green()) <= 6
        && std::abs(c.blue() - expected.blue()) <= 6;
}

// Good for a single line only: the height is that of one line, and a line break in the text is not
// taken into account. The result stays fractional; callers round it up where they need whole
// pixels.
QSizeF metricsSize(const QString& text, int pixels)
{
    const QFontMetricsF metrics(CommonFunction::systemFont(pixels));
    return QSizeF(metrics.horizontalAdvance(text), metrics.height());
}

} // namespace

TEST(EffectTextImage, NewTextIsWhiteTextHereInTheSixtyPointSystemFont)
{
    const auto text = std::make_shared<EffectTextImage>();
    EXPECT_EQ(text->textString(), QStringLiteral("Text Here"));
    EXPECT_EQ(text->textFont(), CommonFunction::systemFont(60));
    EXPECT_EQ(text->textColor(), QColor(Qt::white));
    // Red is stored although background type 0 draws nothing; the pixel checks at the end of this
    // test would find it if it were painted.
    EXPECT_EQ(text->backgroundColor(), QColor(Qt::red));
    EXPECT_EQ(text->backgroundType(), 0u);
    EXPECT_EQ(text->textFillType(), 0u);
    EXPECT_TRUE(text->backgroundImage().isNull());
    EXPECT_TRUE(text->textImage().isNull());
    EXPECT_TRUE(text->textGradient().isNull());
    EXPECT_FALSE(text->textOutlineColor().isValid());
    EXPECT_EQ(text->backgroundRadius(), 0.0f);
    EXPECT_EQ(text->alignment(), 0u);
    EXPECT_FALSE(text->hasOutline());
    EXPECT_EQ(text->outlineWidth(), 0.0f);
    EXPECT_FALSE(text->media());

    // 60 points are 60 pixels of the canvas, whatever the screen's resolution.
    const QSizeF expected = metricsSize(QStringLiteral("Text Here"), 60);
    EXPECT_EQ(text->size(), expected);
    const QImage image = text->textSourceImage();
    // The image is rounded up so that the last partial column and row fit: a text of 283.4 by 69.8
    // needs 284 by 70 pixels.
    EXPECT_EQ(image.size(), QSize(int(std::ceil(expected.width())), int(std::ceil(expected.height()))));
    // White glyphs on nothing.
    EXPECT_GT(countPixels(image, [](QRgb p) { return qAlpha(p) == 255; }), 200);
    // White antialiased against nothing has equal channels at every alpha. Coloured fringes from
    // subpixel smoothing, or a trace of the red background, would be counted here.
    EXPECT_EQ(
        countPixels(image, [](QRgb p) { return qAlpha(p) > 0 && (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)); }), 0);
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST(EffectTextImage, FontsMeasureInPointsAsPixels)
{
    struct Case {
        const char* name;
        QString text;
        QFont font;
        QSizeF size;
    };
    // At 96 dpi Qt would make 80 pixels of 60 points, but the size expected below is that of 60
    // pixels. As it is measured with systemFont(60), this case needs a system font with the same
    // metrics as DejaVu Sans.
    QFont points(QStringLiteral("DejaVu Sans"));
    points.setPointSize(60);
    QFont missing(QStringLiteral("No Such Family Anywhere"));
    missing.setPixelSize(60);
    // Two lines are as wide as the wider one, and as high as one line plus one line spacing: a
    // height of 35 and a spacing of 36 make 71. An empty and a null string both measure 1 by 1, so
    // there is still an image to paint on, as a QImage without width or height is null.
    const std::vector<Case> cases = {
        { "pixel size", QStringLiteral("Text Here"), CommonFunction::systemFont(60),
            metricsSize(QStringLiteral("Text Here"), 60) },
        { "point size", QStringLiteral("Text Here"), points, metricsSize(QStringLiteral("Text Here"), 60) },
        { "two lines", QStringLiteral("Text\nHere"), CommonFunction::systemFont(30),
            QSizeF(std::max(QFontMetricsF(CommonFunction::systemFont(30)).horizontalAdvance(QStringLiteral("Text")),
                       QFontMetricsF(CommonFunction::systemFont(30)).horizontalAdvance(QStringLiteral("Here"))),
                QFontMetricsF(CommonFunction::systemFont(30)).height()
                    + QFontMetricsF(CommonFunction::systemFont(30)).lineSpacing()) },
        { "empty", QString(""), CommonFunction::systemFont(60), QSizeF(1, 1) },
        { "nil", QString(), CommonFunction::systemFont(60), QSizeF(1, 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectTextImage text;
        text.setTextString(c.text);
        text.setTextFont(c.font);
        // QSizeF compares with a small relative tolerance, so rounding in the last digits of a sum
        // of line heights does no harm.
        EXPECT_EQ(text.size(), c.size);
        EXPECT_EQ(
            text.textSourceImage().size(), QSize(int(std::ceil(c.size.width())), int(std::ceil(c.size.height()))));
    }

    // A family the system lacks is matched to one it has: the text still shows.
    EffectTextImage text;
    // The string is still the default one. Only lower bounds are checked, because the widths
    // depend on which family is substituted.
    text.setTextFont(missing);
    EXPECT_GT(text.size().width(), 100);
    EXPECT_GT(countPixels(text.textSourceImage(), [](QRgb p) { return qAlpha(p) == 255; }), 200);
}

TEST(EffectTextImage, BackgroundCornersFollowTheRadius)
{
    // The radius is a fraction of half the shorter side. Here that is 60 / 2 * 1.0 = 30; in the
    // third line the width is the shorter side, and 60 / 2 * 0.5 = 15.
    EXPECT_EQ(EffectTextImage::backgroundCornerRadius(QSizeF(300, 60), 1.0f), 30.0f);
    EXPECT_EQ(EffectTextImage::backgroundCornerRadius(QSizeF(300, 60), 0.0f), 0.0f);
    EXPECT_EQ(EffectTextImage::backgroundCornerRadius(QSizeF(60, 300), 0.5f), 15.0f);

    struct Case {
        const char* name;
        uint64_t type;
        float radius;
        bool cornerClear;
    };
    const std::vector<Case> cases = {
        { "colour, semicircular ends", EffectTextImage::BackgroundColor, 1.0f, true },
        { "colour, square corners", EffectTextImage::BackgroundColor, 0.0f, false },
        { "picture, semicircular ends", EffectTextImage::BackgroundImage, 1.0f, true },
        { "picture, square corners", EffectTextImage::BackgroundImage, 0.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectTextImage text;
        text.setBackgroundType(c.type);
        // Colour and picture are both set whatever the type, in different colours, so drawing the
        // wrong one of the two shows up in the background checks below.
        text.setBackgroundColor(QColor(0, 255, 0));
        text.setBackgroundImage(solidImage(QColor(0, 0, 255)));
        text.setBackgroundRadius(c.radius);
        const QImage image = text.textSourceImage().convertToFormat(QImage::Format_ARGB32);
        const QColor background = c.type == EffectTextImage::BackgroundColor ? QColor(0, 255, 0) : QColor(0, 0, 255);
        const int w = image.width(), h = image.height();
        // With radius 1 the ends are half circles and the corner pixels lie outside them. With
        // radius 0 even the far corners must be fully opaque, so the background has to cover the
        // whole rounded-up image and not stop at the fractional text size.
        for (const QPoint corner : { QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1) })
            EXPECT_EQ(qAlpha(image.pixel(corner)), c.cornerClear ? 0 : 255) << corner.x() << "," << corner.y();
        // The middle of the left end and the top edge above the capitals are background.
        EXPECT_EQ(QColor::fromRgba(image.pixel(2, h / 2)), background);
        EXPECT_EQ(QColor::fromRgba(image.pixel(w / 2, 1)), background);
    }

    // No background: nothing but the glyphs.
    EffectTextImage none;
    // Colour and radius are set but the type stays 0. White glyphs have equal green and red, so
    // only a painted green background could match the predicate.
    none.setBackgroundColor(QColor(0, 255, 0));
    none.setBackgroundRadius(1.0f);
    EXPECT_EQ(countPixels(none.textSourceImage(), [](QRgb p) { return qAlpha(p) > 0 && qGreen(p) > qRed(p); }), 0);
}

TEST(EffectTextImage, OutlineStrokesTheGlyphsWithAPenOfTheStrokeAttribute)
{
    EffectTextImage sized;
    // The attribute is the width times 0.06, a percentage of the font size: 3 gives 0.18 and 20
    // gives 1.2. A width of 100 gives 6 %, which is 3.6 pixels of the 60 pixel font. The
    // comparison allows for 0.06 having no exact binary form.
    sized.setOutlineWidth(3);
    EXPECT_FLOAT_EQ(sized.strokeWidthAttribute(), 0.18f);
    sized.setOutlineWidth(20);
    EXPECT_FLOAT_EQ(sized.strokeWidthAttribute(), 1.2f);

    struct Case {
        const char* name;
        bool hasOutline;
        QColor color;
        float width;
        bool outlined;
    };
    // An outline needs all three: the flag, a valid colour and a width above zero. The last three
    // cases each take one away and must give the very pixels of a text without outline settings.
    const std::vector<Case> cases = {
        { "outline of 6 % (3.6 px)", true, QColor(255, 0, 0), 100, true },
        { "outline of 0.18 % (0.108 px)", true, QColor(255, 0, 0), 3, true },
        { "outline off", false, QColor(255, 0, 0), 100, false },
        { "no outline colour", true, QColor(), 100, false },
        { "no width", true, QColor(255, 0, 0), 0, false },
    };
    EffectTextImage plain;
    const QImage plainImage = plain.textSourceImage();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectTextImage text;
        text.setHasOutline(c.hasOutline);
        text.setTextOutlineColor(c.color);
        text.setOutlineWidth(c.width);
        const QImage image = text.textSourceImage();
        EXPECT_EQ(image != plainImage, c.outlined);
        const int red = countPixels(image, [](QRgb p) { return qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) < 60; });
        // The 0.108 pixel line changes the image, so it counts as outlined, but it is too faint to
        // make a pixel strongly red. Only the wide pen is expected to yield red pixels.
        if (c.outlined && c.width >= 100)
            EXPECT_GT(red, 300);
        else
            EXPECT_EQ(red, 0);
        // Stroked, not filled: the white inside of the glyphs stays.
        EXPECT_GT(
            countPixels(image, [](QRgb p) { return qAlpha(p) == 255 && qRed(p) == 255 && qGreen(p) == 255; }), 200);
    }
}

TEST(EffectTextImage, FillsKeepTheirColoursInsideTheGlyphs)
{
    // Without explicit positions the two colours are the ends of the gradient, red first.
    const pf::Gradient redToBlue({ QColor(255, 0, 0), QColor(0, 0, 255) });
    struct Case {
        const char* name;
        uint64_t fill;
        pf::Gradient gradient;
        QImage picture;
        std::function<bool(const QColor&)> top, bottom;
    };
    const auto white = [](const QColor& c) { return near(c, QColor(255, 255, 255)); };
    const auto green = [](const QColor& c) { return near(c, QColor(0, 255, 0)); };
    // A fill whose gradient or picture is missing falls back to the text colour, white by default.
    // The colour case sets both extras to show that they are ignored. The gradient limits are
    // loose because glyphs begin below the top of the text box: 20 % of the way down red is 204
    // and blue 51, and the blue limit of 100 is reached at about 39 %.
    const std::vector<Case> cases = {
        { "gradient, first colour on top", EffectTextImage::FillGradient, redToBlue, {},
            [](const QColor& c) { return c.red() > 150 && c.blue() < 100; },
            [](const QColor& c) { return c.blue() > 150 && c.red() < 100; } },
        { "gradient fill without a gradient", EffectTextImage::FillGradient, {}, {}, white, white },
        { "picture", EffectTextImage::FillImage, {}, solidImage(QColor(0, 255, 0)), green, green },
        { "picture fill without a picture", EffectTextImage::FillImage, {}, {}, white, white },
        { "colour", EffectTextImage::FillColor, redToBlue, solidImage(QColor(0, 255, 0)), white, white },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectTextImage text;
        text.setTextFillType(c.fill);
        text.setTextGradient(c.gradient);
        text.setTextImage(c.picture);
        const QImage image = text.textSourceImage();
        const QColor top = edgeGlyphColor(image, true);
        const QColor bottom = edgeGlyphColor(image, false);
        EXPECT_TRUE(c.top(top)) << top.name().toStdString();
        EXPECT_TRUE(c.bottom(bottom)) << bottom.name().toStdString();
        // Nothing outside the glyphs.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    }
}

TEST(EffectTextImage, AllFifteenKeysRoundTripWithTheItemBackReference)
{
    // Lists are compared position by position, so allCoderKeys() must return these names in this
    // order. The same list drives the comparisons after reading and after copying.
    const QStringList keys = { "backgroundType", "backgroundImage", "backgroundColor", "backgroundRadius", "textFont",
        "textString", "alignment", "textFillType", "textImage", "textGradient", "textColor", "textOutlineColor",
        "hasOutline", "outlineWidth", "media" };
    auto item = std::make_shared<TextHolderItem>();
    auto text = std::make_shared<EffectTextImage>();
    EXPECT_EQ(text->allCoderKeys(), keys);
    item->setFrame(QRectF(10, 20, 300, 60));
    item->setText(text);
    // Item and text now refer to each other. Archiving starts at the item and meets it again
    // through the text's media, so the archive must write a reference there and not descend again.
    text->setMedia(item);
    QFont serif(QStringLiteral("DejaVu Serif"));
    serif.setPixelSize(36);
    const pf::Gradient gradient(
        { { QColor(255, 0, 0), 0.0 }, { QColor(0, 255, 0), 0.25 }, { QColor(0, 0, 255), 1.0 } });
    // Every value set from here on differs from the default of a new text, so a key that is not
    // written or not read shows up as a difference.
    text->setBackgroundType(2);
    text->setBackgroundImage(solidImage(QColor(0, 0, 255)));
    text->setBackgroundColor(QColor(10, 20, 30));
    text->setBackgroundRadius(0.75f);
    text->setTextFont(serif);
    text->setTextString(QStringLiteral("Chapter ünïcode"));
    text->setAlignment(2);
    text->setTextFillType(1);
    text->setTextImage(solidImage(QColor(0, 255, 0)));
    text->setTextGradient(gradient);
    text->setTextColor(QColor(255, 255, 0));
    // Black and the default invalid colour both read 0 in red, green and blue; this value
    // therefore also tests that validity survives.
    text->setTextOutlineColor(QColor(0, 0, 0));
    text->setHasOutline(true);
    text->setOutlineWidth(20);

    QString error;
    const QByteArray data = pf::KeyedArchiver::archivedData(pf::Value(item), &error);
    ASSERT_FALSE(data.isEmpty()) << error.toStdString();
    const auto readItem = pf::KeyedUnarchiver::unarchivedObject<TextHolderItem>(data, &error);
    ASSERT_TRUE(readItem) << error.toStdString();
    const auto read = readItem->text();
    ASSERT_TRUE(read);
    // Pictures are brought to one format before comparing, as QImage treats images of different
    // formats as unequal and the decoded format may differ from the one stored.
    for (const QString& key : keys) {
        SCOPED_TRACE(key.toStdString());
        // Reading creates new objects, so the text must point to the item just read, not to the
        // original. Comparing the pointers also rules out a second decoded copy of the item.
        if (key == QLatin1String("media"))
            EXPECT_EQ(read->media(), readItem);
        else if (key.endsWith(QLatin1String("Image")))
            EXPECT_EQ(read->valueForKey(key).toImage().convertToFormat(QImage::Format_ARGB32),
                text->valueForKey(key).toImage().convertToFormat(QImage::Format_ARGB32));
        else
            EXPECT_EQ(read->valueForKey(key), text->valueForKey(key));
    }
    // An archived font keeps its family and size.
    EXPECT_EQ(read->textFont().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(read->textFont().pixelSize(), 36);
    EXPECT_EQ(read->textGradient(), gradient);
    // Both texts must also draw the same pixels, which covers the combined effect of font, fill,
    // background and outline.
    EXPECT_EQ(read->textSourceImage(), text->textSourceImage());

    // A copy takes every key, the item too.
    const auto copy = text->copyAs<EffectTextImage>();
    ASSERT_TRUE(copy);
    for (const QString& key : keys)
        EXPECT_EQ(copy->valueForKey(key), text->valueForKey(key)) << key.toStdString();
}

TEST(EffectTextImage, ItemFrameTakesTheTextSizeAboutTheSameCentre)
{
    auto item = std::make_shared<TextHolderItem>();
    // The centre is (105, 55). A text of 283 by 70 would move the frame's corner to (-36.5, 20)
    // and leave the centre where it was.
    item->setFrame(QRectF(100, 50, 10, 10));
    auto text = std::make_shared<EffectTextImage>();
    text->setMedia(item);
    text->updaeDVDPageItemFrameWhenSizeChanged(text);
    EXPECT_EQ(item->frame().size(), text->size());
    EXPECT_EQ(item->frame().center(), QPointF(105, 55));

    // Copying the style: everything but the string and the item, and the other item fits its text.
    auto otherItem = std::make_shared<TextHolderItem>();
    otherItem->setFrame(QRectF(0, 0, 40, 20));
    auto other = std::make_shared<EffectTextImage>();
    other->setTextString(QStringLiteral("Other"));
    other->setMedia(otherItem);
    QFont small = CommonFunction::systemFont(20);
    text->setTextFont(small);
    text->setBackgroundType(1);
    text->setOutlineWidth(5);
    text->setTextGradient(pf::Gradient({ QColor(Qt::red), QColor(Qt::blue) }));
    // The style goes from the receiver to the argument. The string and media of the argument are
    // left alone, as checked below.
    text->flushOtherEffectTextWithSelfAttributes(other);
    EXPECT_EQ(other->textFont(), small);
    EXPECT_EQ(other->backgroundType(), 1u);
    EXPECT_EQ(other->outlineWidth(), 5.0f);
    EXPECT_EQ(other->textGradient(), text->textGradient());
    EXPECT_EQ(other->textString(), QStringLiteral("Other"));
    EXPECT_EQ(other->media(), otherItem);
    // The size is asked for after the 20 pixel font has arrived, so the frame must be fitted after
    // the style is copied; fitting it earlier would leave the size of the 60 pixel text.
    EXPECT_EQ(otherItem->frame().size(), other->size());
    EXPECT_EQ(otherItem->frame().center(), QPointF(20, 10));

    // Without an item nothing happens.
    auto lone = std::make_shared<EffectTextImage>();
    // Neither call has an expectation after it: a text without media and a null text only have to
    // return normally.
    lone->updaeDVDPageItemFrameWhenSizeChanged(lone);
    text->updaeDVDPageItemFrameWhenSizeChanged(nullptr);
}
