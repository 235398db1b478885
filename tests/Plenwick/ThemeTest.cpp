// The dark title strip of themed windows, and the title cell's restyling.
#include "AppTheme/CustomWindowTitleCell.h"
#include "AppTheme/ThemeExtention.h"
#include "AppTheme/WndTitleBackView.h"

#include <QPainter>
#include <QTextCharFormat>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Calls the view's drawing directly, so no window has to be on screen. The magenta underneath
// gives away unpainted pixels: its red and green differ, and its grey value of 127 would count as
// title ink.
QImage paint(WndTitleBackView& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    view.drawRect(painter);
    return image;
}

// The box of the pixels lighter than the gradient (the title's).
QRect titleInk(const QImage& image)
{
    // Starts as a null rectangle, which united() ignores, so the result is empty when no pixel
    // passes. The limit of 120 lies between the gradient, at most about 64, and the title's
    // strokes near 204.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 120)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

} // namespace

TEST(Theme, StripFillsWithTheGradientAndFollowsTheWindow)
{
    QWidget window;
    window.resize(300, 200);
    // Qt holds back resize events for a hidden widget, so the window has to be visible for the
    // strip to follow the later resize at once.
    window.show();
    auto* view = new WndTitleBackView();
    // The window becomes the view's parent and so deletes it, which is why the view is created
    // with new and never deleted here.
    ThemeExtention::changeTitleBarTheme(&window, view);
    EXPECT_EQ(view->parentWidget(), &window);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 300, ThemeExtention::kTitleBarHeight));
    EXPECT_EQ(window.contentsMargins().top(), ThemeExtention::kTitleBarHeight) << "the content lies below the strip";
    EXPECT_TRUE(ThemeExtention::windowBackgoundDrawWindowTitle(&window));
    EXPECT_TRUE(view->windowBackgoundDrawWindowTitle());

    window.resize(420, 200);
    EXPECT_EQ(view->geometry(), QRect(0, 0, 420, ThemeExtention::kTitleBarHeight)) << "full width, same height";

    // No title: the gradient alone, grey 0.2 at the top to 0.25 at the bottom.
    view->resize(420, 40);
    const QImage strip = paint(*view);
    int previous = 0;
    for (int y = 0; y < strip.height(); ++y) {
        // The first and last columns must match in each row, as the gradient runs only from top to
        // bottom and may never get darker on the way down.
        const QRgb left = strip.pixel(0, y);
        EXPECT_EQ(left, strip.pixel(419, y)) << y;
        EXPECT_EQ(qRed(left), qGreen(left));
        EXPECT_GE(qRed(left), previous) << y;
        previous = qRed(left);
    }
    // 0.2 * 255 = 51 for the first row and 0.25 * 255 = 63.75, about 64, for the last.
    EXPECT_NEAR(qRed(strip.pixel(0, 0)), 51, 1);
    EXPECT_NEAR(qRed(strip.pixel(0, 39)), 64, 1);
    EXPECT_TRUE(titleInk(strip).isEmpty());
}

TEST(Theme, TitleIsCentredInTheTopRowsWhateverTheHeight)
{
    // At 40 the strip is taller than the 25 rows kept for the title, so a title centred in the
    // full height would sit near 20 and fail the checks around 12.5.
    for (int height : { 25, 40 }) {
        SCOPED_TRACE(height);
        QWidget window;
        window.setWindowTitle(QStringLiteral("My Disc"));
        window.resize(300, 200);
        auto* view = new WndTitleBackView();
        ThemeExtention::changeTitleBarTheme(&window, view);
        // Comes after the theme call, which sets the strip's geometry itself.
        view->resize(300, height);
        const QImage strip = paint(*view);
        const QRect ink = titleInk(strip);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_LT(ink.bottom(), 25);
        EXPECT_NEAR((ink.left() + ink.right()) / 2.0, 150, 2);
        EXPECT_NEAR((ink.top() + ink.bottom()) / 2.0, 12.5, 3);
        // Light grey 0.8 in the strokes, with the dark shadow beside them.
        int lightest = 0;
        // Smoothed edges are darker than the text colour, so the lightest pixel is sought; it
        // should reach 0.8 * 255 = 204.
        for (int y = ink.top(); y <= ink.bottom(); ++y)
            for (int x = ink.left(); x <= ink.right(); ++x)
                lightest = std::max(lightest, qGray(strip.pixel(x, y)));
        EXPECT_NEAR(lightest, 204, 2);
        EXPECT_EQ(view->dicFont().font.pixelSize(), 13);
    }
}

TEST(Theme, TitleCellRestylesTheWholeTextAndKeepsItsOtherAttributes)
{
    CustomWindowTitleCell cell;
    // Covers "Disc", characters 3 to 6 of 15, so the restyled text falls into three ranges: 0 to
    // 2, 3 to 6 and 7 to 14.
    QTextLayout::FormatRange bold;
    bold.start = 3;
    bold.length = 4;
    bold.format.setFontWeight(QFont::Bold);
    // The cell's own grey has to replace this red, while the bold weight must survive.
    bold.format.setForeground(Qt::red);
    cell.setAttributedStringValue(QStringLiteral("My Disc Project"), { bold });

    EXPECT_EQ(cell.stringValue(), QStringLiteral("My Disc Project"));
    const auto& ranges = cell.attributes();
    ASSERT_EQ(ranges.size(), 3);
    // Each range has to begin where the last one ended, so gaps and overlaps both fail; ending at
    // 15 shows that the whole text is covered.
    int next = 0;
    for (const auto& range : ranges) {
        EXPECT_EQ(range.start, next);
        next = range.start + range.length;
        EXPECT_EQ(range.format.foreground().color(), QColor::fromRgbF(0.87f, 0.87f, 0.87f));
        EXPECT_EQ(range.format.property(CustomWindowTitleCell::kShadowOffsetProperty).toPointF(), QPointF(0, 1));
        EXPECT_EQ(range.format.property(CustomWindowTitleCell::kShadowColorProperty).value<QColor>(),
            QColor::fromRgbF(0.5f, 0.5f, 0.5f));
    }
    EXPECT_EQ(next, 15);
    EXPECT_EQ(ranges[1].start, 3);
    EXPECT_EQ(ranges[1].format.fontWeight(), QFont::Bold);
    EXPECT_NE(ranges[0].format.fontWeight(), QFont::Bold);

    cell.setAttributedStringValue(QString(), {});
    EXPECT_TRUE(cell.attributes().isEmpty());
}
