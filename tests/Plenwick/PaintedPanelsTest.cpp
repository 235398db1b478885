#include "KZ/UI/FlippedView.h"
#include "KZ/UI/KZUIBotBackView.h"
#include "KZ/UI/KZUIMidBackView.h"
#include "KZ/UI/KZUITopBackView.h"
#include "KZ/UI/MouseFirstResponderView.h"
#include "KZ/UI/NoCenterWindow.h"

#include "FieldFocusFixtures.h"

#include <QApplication>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

// The grey level of a grabbed row, checked to be the same across it.
int rowGrey(const QImage& image, int y)
{
    const QColor first = image.pixelColor(0, y);
    for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        EXPECT_EQ(c, first) << "row " << y << " x " << x;
        EXPECT_EQ(c.red(), c.green());
        EXPECT_EQ(c.red(), c.blue());
        EXPECT_EQ(c.alpha(), 255);
    }
    return first.red();
}

int level(double grey)
{
    return qRound(grey * 255);
}

QImage grabOf(QWidget& widget, int width, int height)
{
    widget.resize(width, height);
    return widget.grab().toImage();
}

} // namespace

// A bar 40 rows high, as the design's 40.6 point bar lands on whole rows: the dark top line, the
// gradient from 0.13 to 0.14, then the lighter line above the dark bottom line.
TEST(PaintedPanels, TopBarRows)
{
    KZUITopBackView view;
    const QImage image = grabOf(view, 30, 40);
    EXPECT_EQ(rowGrey(image, 0), level(0.03));
    EXPECT_NEAR(rowGrey(image, 1), level(0.13), 1);
    EXPECT_NEAR(rowGrey(image, 37), level(0.14), 1);
    EXPECT_EQ(rowGrey(image, 38), level(0.15));
    EXPECT_EQ(rowGrey(image, 39), level(0.03));
    for (int y = 2; y <= 37; ++y)
        EXPECT_GE(rowGrey(image, y), rowGrey(image, y - 1)) << "the gradient darkens upward, row " << y;
}

TEST(PaintedPanels, MiddleAndBottomRows)
{
    KZUIMidBackView middle;
    const QImage mid = grabOf(middle, 20, 12);
    for (int y = 0; y < mid.height(); ++y)
        EXPECT_NEAR(rowGrey(mid, y), 25.5, 0.5);

    KZUIBotBackView bottom;
    const QImage bot = grabOf(bottom, 20, 12);
    EXPECT_EQ(rowGrey(bot, 0), level(0.03));
    for (int y = 1; y < bot.height(); ++y)
        EXPECT_EQ(rowGrey(bot, y), level(0.14));
}

TEST(SmallViews, NoCenterWindowStaysPut)
{
    NoCenterWindow window;
    EXPECT_TRUE(window.isWindow());
    window.setGeometry(37, 41, 120, 80);
    window.center();
    EXPECT_EQ(window.geometry(), QRect(37, 41, 120, 80));
}

TEST(SmallViews, FlippedViewSaysSo)
{
    EXPECT_TRUE(FlippedView().isFlipped());
}

// A click on the view takes the focus from a field being edited.
TEST(SmallViews, MouseFirstResponderViewTakesFocusWhenClicked)
{
    focusfixtures::FieldAboveView<MouseFirstResponderView> shown;
    EXPECT_EQ(shown.window.focusWidget(), shown.field);

    const QPointF inside(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, inside, shown.view->mapToGlobal(inside), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(shown.view, &press);
    EXPECT_EQ(shown.window.focusWidget(), shown.view);
    EXPECT_FALSE(shown.field->hasFocus());
}
