/*
 * Draws cells that act as Qt styles onto real widgets off screen and compares the resulting pixels
 * with the slice pictures they are built from. The helpers set a widget over black, grab it and
 * work out by alpha blending what each picture pixel should look like there. Titles are found by
 * difference: a test grabs the widget without its text, then with it, and counts the pixels that
 * changed to the expected colour. Other tests check rectangle arithmetic, picture lookup and the
 * scroller's direction, background and knob without going through the title helpers.
 */
#include "AppExtention/Function/CustomScroller.h"
#include "AppExtention/Function/CustomTransparentButtonCell.h"
#include "AppExtention/Function/CustomTransparentCheckboxCell.h"
#include "AppExtention/Function/CustomTransparentPopUpButtonCell.h"
#include "AppExtention/Function/DrakPopUpCell.h"
#include "AppExtention/Function/SlicedImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <gtest/gtest.h>

namespace {

// A full block glyph, so the title has pixels of exactly its colour.
const QString kBlocks = QStringLiteral("\u2588\u2588\u2588");

// Source-over blending of one colour on another. The bottom colour must be opaque, because its
// alpha does not weigh the mix and the result is not divided by the combined alpha. White at alpha
// 0.6 over black gives 0.6 * 255 = 153 in each channel.
QColor over(const QColor& top, const QColor& bottom)
{
    const double a = top.alphaF();
    auto mix = [a](double t, double b) { return t * a + b * (1 - a); };
    const double outA = a + bottom.alphaF() * (1 - a);
    return QColor::fromRgbF(
        mix(top.redF(), bottom.redF()), mix(top.greenF(), bottom.greenF()), mix(top.blueF(), bottom.blueF()), outA);
}

// Scales the alpha the colour already has instead of replacing it, so the transparent pixels of a
// picture stay transparent when the whole picture is faded.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// Channels are compared on the 0 to 255 scale, alpha included. The tolerance absorbs the rounding
// of 8-bit blending, which can differ by a step or two from the floating-point sum in over().
bool near(const QColor& a, const QColor& b, int tolerance = 2)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QImage picture(const char* name)
{
    const QImage image = SlicedImage::named(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // The test goes on with a null image, for which the comparing loops below run zero times and
    // report nothing, so this line is what makes a missing picture fail.
    EXPECT_FALSE(image.isNull()) << name;
    return image;
}

// Widgets drawn over black, so every translucent picture lands on a known colour.
template <class W> void paintOverBlack(W& widget, const QSize& size)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::black);
    widget.setPalette(palette);
    widget.resize(size);
}

// Rendering through grab() needs no visible window. The conversion to ARGB32 gives every
// comparison the same unpremultiplied format, whatever the platform's pixmap uses.
QImage grabOf(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The pixels where the title shows in its colour: changed by the title and matching the colour
// over what is there without it.
int titlePixels(const QImage& withTitle, const QImage& without, const QColor& color)
{
    // Both images must have the same size, as the loops take their bounds from the first and read
    // the second at the same coordinates.
    int count = 0;
    for (int y = 0; y < withTitle.height(); ++y) {
        for (int x = 0; x < withTitle.width(); ++x) {
            const QColor below = without.pixelColor(x, y);
            const QColor shown = withTitle.pixelColor(x, y);
            // The wide tolerance of 20 drops pixels the title hardly changed, such as places where
            // the bezel already has nearly the title's colour. The second test keeps the default
            // of 2, so antialiased glyph edges do not count.
            if (!near(shown, below, 20) && near(shown, over(color, below)))
                ++count;
        }
    }
    return count;
}

// The region of the grab shows the picture drawn at its own size at the origin, over black.
void expectPictureAt(const QImage& grab, const QImage& image, const QPoint& origin, double opacity = 1.0)
{
    // Mismatches are summed and reported once, so a misplaced picture gives one failure with its
    // origin and not one for every pixel.
    int mismatches = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor expected = over(withOpacity(image.pixelColor(x, y), opacity), Qt::black);
            if (!near(grab.pixelColor(origin + QPoint(x, y)), expected, 3))
                ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0) << "picture at " << origin.x() << "," << origin.y();
}

// A column of the fill picture stretched across the grab at x.
void expectFillColumn(const QImage& grab, const QImage& fill, int x, int top)
{
    // Only column 0 of the fill is read, whatever x is, because the fill is stretched sideways.
    // The caller has to choose an x that lies between the end pictures.
    for (int y = 0; y < fill.height(); ++y)
        EXPECT_TRUE(near(grab.pixelColor(x, top + y), over(fill.pixelColor(0, y), Qt::black), 3)) << "row " << y;
}

// QComboBox keeps initStyleOption protected; drawPressed needs it to get the same option the
// widget would paint itself with.
class TestComboBox : public QComboBox {
public:
    using QComboBox::initStyleOption;
};

// A pressed pop-up, which a real one is only while its menu is open.
QImage drawPressed(TestComboBox& combo)
{
    QImage image(combo.size(), QImage::Format_ARGB32);
    // The style paints straight into this image, with no widget background beneath, so black is
    // filled in by hand to match what paintOverBlack gives the grabs.
    image.fill(Qt::black);
    QStyleOptionComboBox option;
    combo.initStyleOption(&option);
    // Set after initStyleOption, which would otherwise overwrite the state.
    option.state |= QStyle::State_Sunken;
    QPainter painter(&image);
    // The bezel comes first and the label second; in the other order the bezel would cover the
    // title.
    combo.style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, &combo);
    combo.style()->drawControl(QStyle::CE_ComboBoxLabel, &option, &painter, &combo);
    return image;
}

struct PopUpGrabs {
    QImage without; // no title
    QImage with; // the title chosen
    QImage pressed; // the title chosen, pressed
};

// A pop-up of the cell's look over black, 120 pixels wide.
PopUpGrabs grabPopUp(QStyle& cell, int height, bool enabled)
{
    // The combo box does not take ownership of the style, so the caller's cell has to outlive this
    // function's widget.
    TestComboBox combo;
    combo.setStyle(&cell);
    paintOverBlack(combo, QSize(120, height));
    combo.setEnabled(enabled);
    // The first item added to an empty combo box becomes the current one, so the empty text is
    // what shows in the first grab.
    combo.addItem(QString());
    combo.addItem(kBlocks);
    PopUpGrabs grabs;
    grabs.without = grabOf(combo);
    // From here on the block title is chosen, which the pressed drawing below relies on as well.
    combo.setCurrentIndex(1);
    grabs.with = grabOf(combo);
    grabs.pressed = drawPressed(combo);
    return grabs;
}

// A pull-down button (a button with a menu) of the cell's look over black, 120 pixels wide.
QImage grabPullDown(QStyle& cell, int height, bool down)
{
    // Declared before the button, so it is destroyed after it; setMenu does not take ownership.
    QMenu menu;
    QPushButton button;
    button.setMenu(&menu);
    button.setStyle(&cell);
    paintOverBlack(button, QSize(120, height));
    // Only the pressed look is set. The menu does not open, so the call cannot block in a menu
    // loop.
    button.setDown(down);
    return grabOf(button);
}

} // namespace

TEST(SlicedCells, PicturesAreFoundByTheirNames)
{
    // Names are looked up both with and without a file extension. The odd spelling in
    // DrakPopUplDownRightP is the name the picture is found under, so correcting it here would
    // make the lookup fail.
    for (const char* name : { "TransparentButtonFillN", "TransparentCheckboxOnP", "TransparentPopUpPullDownRightP",
             "DrakPopUpFillN.tiff", "DrakPopUplDownRightP.tif", "DrakPopUpDownRightN.tif",
             "TransparentScrollerSlotVerticalFill.tif", "NSActionTemplate" })
        EXPECT_FALSE(SlicedImage::named(QString::fromLatin1(name)).isNull()) << name;
    EXPECT_EQ(SlicedImage::named(QStringLiteral("NSActionTemplate")).size(), QSize(10, 10));
    // The icon carries the picture's name, by which a cell can tell one icon from another; the
    // action picture test further down depends on such a name.
    EXPECT_EQ(SlicedImage::namedIcon(QStringLiteral("NSActionTemplate")).name(), QStringLiteral("NSActionTemplate"));
    EXPECT_TRUE(SlicedImage::named(QStringLiteral("NoSuchPicture")).isNull());
}

TEST(SlicedCells, ButtonNormalPressedAndDisabled)
{
    struct Case {
        const char* name;
        bool down;
        bool enabled;
        const char* fill;
        QColor title;
    };
    // The disabled button uses the normal fill and differs only in its title, a grey of 153, which
    // is 0.6 of white.
    const Case cases[] = {
        { "normal", false, true, "TransparentButtonFillN", QColor(255, 255, 255) },
        { "pressed", true, true, "TransparentButtonFillP", QColor(255, 255, 255) },
        { "disabled", false, false, "TransparentButtonFillN", QColor(153, 153, 153) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomTransparentButtonCell cell;
        QPushButton button;
        button.setStyle(&cell);
        paintOverBlack(button, QSize(80, 30));
        button.setDown(c.down);
        button.setEnabled(c.enabled);
        // Grabbed after the pressed and enabled states are set and before the text, so that the
        // title is the only difference between the two images.
        const QImage without = grabOf(button);
        button.setText(kBlocks);
        const QImage with = grabOf(button);

        // The bezel is as high as its fill picture and centred: rows 5 to 24 of 30.
        const QImage fill = picture(c.fill);
        // The row numbers below hold only for a fill 20 high: (30 - 20) / 2 = 5 is the first row
        // and 5 + 20 - 1 = 24 the last. Another height stops the test here.
        ASSERT_EQ(fill.height(), 20);
        // Rows 4 and 25 are the first ones outside the bezel, so a bezel one row too high or too
        // low shows up as a colour other than black.
        EXPECT_EQ(with.pixelColor(10, 4), QColor(Qt::black));
        EXPECT_EQ(with.pixelColor(10, 25), QColor(Qt::black));
        expectFillColumn(with, fill, 10, 5);
        expectPictureAt(with, picture(c.down ? "TransparentButtonLeftP" : "TransparentButtonLeftN"), QPoint(0, 5));
        EXPECT_GT(titlePixels(with, without, c.title), 20);
    }
}

TEST(SlicedCells, ButtonAndCheckboxAreAlwaysSmall)
{
    // Asking for a size on either side of 1 has no effect: both 0 and 2 read back as 1.
    CustomTransparentButtonCell button;
    button.setControlSize(0);
    EXPECT_EQ(button.controlSize(), 1);
    CustomTransparentCheckboxCell checkbox;
    checkbox.setControlSize(2);
    EXPECT_EQ(checkbox.controlSize(), 1);
}

TEST(SlicedCells, CheckboxStates)
{
    struct Case {
        const char* name;
        Qt::CheckState state;
        bool down;
        bool enabled;
        const char* box;
        // The opacity applies to the box picture alone; the title's colour already holds its own
        // alpha.
        double opacity;
        QColor title;
    };
    // An enabled title is white at alpha 0.9, about 230 over black. When disabled, the normal
    // picture is faded to 0.6 and the title becomes an opaque grey.
    const Case cases[] = {
        { "off", Qt::Unchecked, false, true, "TransparentCheckboxOffN", 1.0, QColor::fromRgbF(1, 1, 1, 0.9) },
        { "on", Qt::Checked, false, true, "TransparentCheckboxOnN", 1.0, QColor::fromRgbF(1, 1, 1, 0.9) },
        { "off pressed", Qt::Unchecked, true, true, "TransparentCheckboxOffP", 1.0, QColor::fromRgbF(1, 1, 1, 0.9) },
        { "on pressed", Qt::Checked, true, true, "TransparentCheckboxOnP", 1.0, QColor::fromRgbF(1, 1, 1, 0.9) },
        // The mixed state draws as on.
        { "mixed", Qt::PartiallyChecked, false, true, "TransparentCheckboxOnN", 1.0, QColor::fromRgbF(1, 1, 1, 0.9) },
        { "disabled", Qt::Checked, false, false, "TransparentCheckboxOnN", 0.6, QColor(153, 153, 153) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CustomTransparentCheckboxCell cell;
        QCheckBox box;
        box.setStyle(&cell);
        paintOverBlack(box, QSize(100, 20));
        // Tristate is on only for the mixed case, so the other cases run as an ordinary two-state
        // checkbox.
        box.setTristate(c.state == Qt::PartiallyChecked);
        box.setCheckState(c.state);
        box.setDown(c.down);
        box.setEnabled(c.enabled);
        const QImage without = grabOf(box);
        box.setText(kBlocks);
        const QImage with = grabOf(box);

        // x = 1, y = 20 - (20 - 15) / 2 - 15 = 2.5, rounded to 3.
        const QImage image = picture(c.box);
        // The expected rectangle is worked out for a 15 x 15 box, so a picture of another size
        // stops the test before the positions are compared.
        ASSERT_EQ(image.size(), QSize(15, 15));
        EXPECT_EQ(CustomTransparentCheckboxCell::boxRect(box.rect(), image.size()), QRect(1, 3, 15, 15));
        expectPictureAt(with, image, QPoint(1, 3), c.opacity);
        EXPECT_GT(titlePixels(with, without, c.title), 20);
    }
}

TEST(SlicedCells, TranslucentPopUpNormalPressedAndDisabled)
{
    // Disabling changes the title alone. The bezel pictures are the same in both passes, and the
    // pressed ones are expected even for a disabled pop-up, since drawPressed sets the state
    // itself.
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        CustomTransparentPopUpButtonCell cell;
        EXPECT_FALSE(cell.clipAlpha());
        const PopUpGrabs grabs = grabPopUp(cell, 24, enabled);

        // The bezel is as high as its fill picture, from the top of the frame.
        expectFillColumn(grabs.with, picture("TransparentPopUpFillN"), 90, 0);
        // The widget is 24 high, yet row 21 is already bare: the bezel hangs from the top and is
        // neither stretched nor centred.
        EXPECT_EQ(grabs.with.pixelColor(90, 21), QColor(Qt::black));
        expectPictureAt(grabs.with, picture("TransparentPopUpRightN"), QPoint(100, 0));
        // Here the title fades through its alpha, so the bezel shows through it; the other pop-up
        // uses an opaque grey instead.
        EXPECT_GT(titlePixels(grabs.with, grabs.without, QColor::fromRgbF(1, 1, 1, enabled ? 1.0 : 0.6)), 20);

        expectFillColumn(grabs.pressed, picture("TransparentPopUpFillP"), 90, 0);
        expectPictureAt(grabs.pressed, picture("TransparentPopUpRightP"), QPoint(100, 0));
    }
}

// The pop-ups' nudges of the platform's picture and title rectangles.
TEST(SlicedCells, PopUpRectangles)
{
    // Left, top, width and height all differ, so a nudge applied to the wrong one cannot pass
    // unnoticed.
    const QRect platform(10, 20, 100, 16);
    using P = SlicedPopUpStyle;
    CustomTransparentPopUpButtonCell translucent;
    struct ImageCase {
        int position;
        QRect expected;
    };
    // The size never changes and the top moves up by 1 in each row. Only the left edge depends on
    // the position: 10 + 4 for the first four, 10 + 3 for an image on the right, and 10 - 1 for
    // one on the left or none.
    const ImageCase images[] = {
        { P::ImageOnly, QRect(14, 19, 100, 16) },
        { P::ImageOverlaps, QRect(14, 19, 100, 16) },
        { P::ImageAbove, QRect(14, 19, 100, 16) },
        { P::ImageBelow, QRect(14, 19, 100, 16) },
        { P::ImageRight, QRect(13, 19, 100, 16) },
        { P::ImageLeft, QRect(9, 19, 100, 16) },
        { P::NoImage, QRect(9, 19, 100, 16) },
    };
    for (const ImageCase& c : images)
        EXPECT_EQ(translucent.imageRectForBounds(platform, c.position), c.expected) << c.position;

    struct TitleCase {
        int controlSize;
        // Outranks the position: without an image, ImageLeft gives a left edge of 8, with one it
        // gives 10.
        bool hasImage;
        int position;
        Qt::Alignment alignment;
        QRect translucent;
        QRect drak;
    };
    // The width grows by 6 in each row. The translucent cell lifts the title by 3 at control size
    // 0 and by 1 at size 1, while the other lifts it by 4 at both. An image on the right moves the
    // left edge to 5 only if the text is right-aligned as well; otherwise it stays at 8.
    const TitleCase titles[] = {
        { 0, false, P::ImageLeft, Qt::AlignLeft, QRect(8, 17, 106, 16), QRect(8, 16, 106, 16) },
        { 1, false, P::ImageLeft, Qt::AlignLeft, QRect(8, 19, 106, 16), QRect(8, 16, 106, 16) },
        { 1, true, P::ImageLeft, Qt::AlignLeft, QRect(10, 19, 106, 16), QRect(10, 16, 106, 16) },
        { 1, true, P::NoImage, Qt::AlignLeft, QRect(10, 19, 106, 16), QRect(10, 16, 106, 16) },
        { 1, true, P::ImageRight, Qt::AlignRight, QRect(5, 19, 106, 16), QRect(5, 16, 106, 16) },
        { 1, true, P::ImageRight, Qt::AlignLeft, QRect(8, 19, 106, 16), QRect(8, 16, 106, 16) },
        { 1, true, P::ImageAbove, Qt::AlignLeft, QRect(8, 19, 106, 16), QRect(8, 16, 106, 16) },
    };
    DrakPopUpCell drak;
    for (const TitleCase& c : titles) {
        SCOPED_TRACE(c.position);
        EXPECT_EQ(translucent.titleRectForBounds(platform, c.controlSize, c.hasImage, c.position, c.alignment),
            c.translucent);
        EXPECT_EQ(drak.titleRectForBounds(platform, c.controlSize, c.hasImage, c.position, c.alignment), c.drak);
    }
}

TEST(SlicedCells, TranslucentPullDown)
{
    // A button with a menu gets right-hand pictures of its own, different from those of a pop-up,
    // in both the normal and the pressed state.
    for (bool down : { false, true }) {
        CustomTransparentPopUpButtonCell cell;
        expectPictureAt(grabPullDown(cell, 24, down),
            picture(down ? "TransparentPopUpPullDownRightP" : "TransparentPopUpPullDownRightN"), QPoint(100, 0));
    }
}

TEST(SlicedCells, DrakPopUpNormalPressedAndDisabled)
{
    for (bool enabled : { true, false }) {
        SCOPED_TRACE(enabled ? "enabled" : "disabled");
        DrakPopUpCell cell;
        // Size 1 is the starting value here; nothing has set it.
        EXPECT_EQ(cell.controlSize(), 1);
        // A height of 30 leaves the fill at the top row, as the origin of 0 below shows, where the
        // push button of the same height centres its bezel at row 5.
        const PopUpGrabs grabs = grabPopUp(cell, 30, enabled);

        expectFillColumn(grabs.with, picture("DrakPopUpFillN.tiff"), 90, 0);
        expectPictureAt(grabs.with, picture("DrakPopUpRightN.tiff"), QPoint(100, 0));
        EXPECT_GT(titlePixels(grabs.with, grabs.without, enabled ? QColor(255, 255, 255) : QColor(153, 153, 153)), 20);

        expectFillColumn(grabs.pressed, picture("DrakPopUpFillP.tiff"), 90, 0);
        expectPictureAt(grabs.pressed, picture("DrakPopUpRightP.tiff"), QPoint(100, 0));
    }
}

TEST(SlicedCells, DrakPullDownUsesItsOwnPictureNames)
{
    // The pressed and normal names differ by more than their last letter, so one cannot be formed
    // from the other by swapping N for P.
    for (bool down : { false, true }) {
        DrakPopUpCell cell;
        expectPictureAt(grabPullDown(cell, 30, down),
            picture(down ? "DrakPopUplDownRightP.tif" : "DrakPopUpDownRightN.tif"), QPoint(100, 0));
    }
}

// The action picture shows at 10 x 10 whatever its size; another picture at the icon size.
TEST(SlicedCells, DrakPopUpShowsTheActionPictureAtTenByTen)
{
    struct Case {
        const char* name;
        QSize shown;
    };
    // Both cases use the same red image and the same icon size of 16, so only the name can cause
    // the different result.
    const Case cases[] = { { "NSActionTemplate", QSize(10, 10) }, { "OtherPicture", QSize(16, 16) } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At 24 x 24 the image is larger than both expected sizes, so the cell has to scale it
        // down in either case.
        QImage red(24, 24, QImage::Format_ARGB32);
        red.fill(Qt::red);
        DrakPopUpCell cell;
        QComboBox combo;
        combo.setStyle(&cell);
        paintOverBlack(combo, QSize(120, 30));
        combo.setIconSize(QSize(16, 16));
        combo.addItem(SlicedImage::iconWithName(red, QString::fromLatin1(c.name)), QString());
        const QImage grab = grabOf(combo);
        // Starts as a null rectangle, which a union ignores, and grows into the bounding box of
        // all the red pixels. With no red pixel it stays empty and the size check fails.
        QRect found;
        for (int y = 0; y < grab.height(); ++y) {
            for (int x = 0; x < grab.width(); ++x) {
                // An exact match, so pixels blended at the edge of the scaled picture would not
                // count. The item has no text that could add others.
                if (grab.pixelColor(x, y) == QColor(Qt::red))
                    found |= QRect(x, y, 1, 1);
            }
        }
        EXPECT_EQ(found.size(), c.shown);
    }
}

TEST(CustomScroller, DirectionFollowsTheFrame)
{
    struct Case {
        QSize size;
        bool vertical;
    };
    // Only a frame taller than it is wide is vertical; the 30 x 30 square counts as horizontal.
    const Case cases[] = { { QSize(15, 200), true }, { QSize(200, 15), false }, { QSize(30, 30), false } };
    for (const Case& c : cases) {
        CustomScroller scroller(QRect(QPoint(0, 0), c.size));
        EXPECT_EQ(scroller.isVertical(), c.vertical) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(scroller.orientation(), c.vertical ? Qt::Vertical : Qt::Horizontal);
        EXPECT_EQ(scroller.value(), 0);
    }
}

// White 0.53 at alpha 0.555 over whatever is below, where the slot's rounded corner leaves it bare.
TEST(CustomScroller, TranslucentBackground)
{
    // Two backgrounds are needed to prove the translucency, as an opaque grey could match one of
    // them but not both.
    for (const QColor& below : { QColor(Qt::black), QColor(Qt::white) }) {
        CustomScroller scroller(QRect(0, 0, 15, 200));
        QPalette palette = scroller.palette();
        palette.setColor(QPalette::Window, below);
        scroller.setPalette(palette);
        // The corner pixel shows the scroller's background only if the slot picture is fully
        // transparent there, so that is made sure of first.
        ASSERT_EQ(picture("TransparentScrollerSlotTop.tif").pixelColor(0, 0).alpha(), 0);
        const QImage grab = grabOf(scroller);
        // 0.53 * 0.555 = 0.294, which is about 75 over black; over white the remaining 0.445 is
        // added, giving about 188.
        const QColor expected = over(QColor::fromRgbF(0.53, 0.53, 0.53, 0.555), below);
        EXPECT_TRUE(near(grab.pixelColor(0, 0), expected))
            << grab.pixelColor(0, 0).name().toStdString() << " " << expected.name().toStdString();
    }
}

// Without arrows the knob runs the whole length: from the top at the minimum to the bottom at the maximum.
TEST(CustomScroller, KnobRunsTheWholeSlot)
{
    CustomScroller scroller(QRect(0, 0, 15, 200));
    QPalette palette = scroller.palette();
    palette.setColor(QPalette::Window, Qt::black);
    scroller.setPalette(palette);
    scroller.setRange(0, 100);
    scroller.setPageStep(25);
    const QRect top = scroller.knobRect();
    EXPECT_EQ(top.top(), 0);
    // The knob takes the page's share of the range plus the page: 200 * 25 / (100 + 25) = 40.
    EXPECT_EQ(top.height(), 40);
    const QImage atTop = grabOf(scroller);
    scroller.setValue(100);
    // A knob 40 high that ends at row 199, the last of 200, starts at row 160.
    EXPECT_EQ(scroller.knobRect().bottom(), 199);
    const QImage atBottom = grabOf(scroller);

    // The expected colours are built up in drawing order: background over black, the slot's fill
    // over that, then the knob's fill. Column 7 is the middle of the 15 wide scroller.
    const QColor background = over(QColor::fromRgbF(0.53, 0.53, 0.53, 0.555), Qt::black);
    const QColor slot = over(picture("TransparentScrollerSlotVerticalFill.tif").pixelColor(7, 0), background);
    const QColor knob = over(picture("TransparentScrollerKnobVerticalFill.tif").pixelColor(7, 0), slot);
    // Row 20 lies in the knob while it covers rows 0 to 39 and is bare slot once the knob has
    // moved to rows 160 to 199, where row 180 is its middle.
    EXPECT_TRUE(near(atTop.pixelColor(7, 20), knob));
    EXPECT_TRUE(near(atBottom.pixelColor(7, 20), slot));
    EXPECT_TRUE(near(atBottom.pixelColor(7, 180), knob));

    // Nothing to scroll, no knob.
    scroller.setRange(0, 0);
    // With a range of zero the formula above would give a knob of the full 200 rows, so row 100
    // would show it if it were still drawn.
    EXPECT_TRUE(near(grabOf(scroller).pixelColor(7, 100), slot));
}
