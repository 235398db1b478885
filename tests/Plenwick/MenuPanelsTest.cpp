// The painted panels of the menu editor and its sheets: the grey each one paints, the lines
// along its edges, and the clicks that end text editing.
#include "View/BackgroundSheet/BgPictureBgView.h"
#include "View/BackgroundSheet/BgPictureTableView.h"
#include "View/MenuEditView/MenuEditBackgroundView.h"
#include "View/MenuEditView/MenuUpBgView.h"
#include "View/MenuEditView/NoMenuView.h"
#include "View/MenuEditView/SlideshowMenuTopView.h"
#include "View/MenuEditView/TitleTextWndBgView.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Panels are checked in two ways: by rendering them to an image and comparing single pixels with
// expected greys, or by clicking them in a shown window and looking at the keyboard focus. In the
// pixel tests grabOf makes the picture, greyAt reads it and level turns a fraction into the
// expected number, so both sides are integers from 0 to 255. Tests share no state, and the tables
// hold factory functions so that every row gets a fresh widget.
int level(double grey)
{
    // Rounds to nearest: 0.03 gives 7.65 and so 8, while 50 / 255.0 comes back as 50.
    return qRound(grey * 255);
}

int greyAt(const QImage& image, int x, int y)
{
    const QColor c = image.pixelColor(x, y);
    // These checks don't stop the test, so a tinted or translucent pixel is reported and its red
    // value is still returned.
    EXPECT_EQ(c.red(), c.green());
    EXPECT_EQ(c.red(), c.blue());
    EXPECT_EQ(c.alpha(), 255);
    return c.red();
}

QImage grabOf(QWidget& widget, int width, int height)
{
    widget.resize(width, height);
    return widget.grab().toImage();
}

} // namespace

TEST(MenuPanels, PlainGroundsFillTheirWholeBounds)
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        double grey;
    } cases[] = {
        { "MenuEditBackgroundView", [] { return new MenuEditBackgroundView; }, 0.1 },
        { "NoMenuView", [] { return new NoMenuView; }, 0.1 },
        { "BgPictureBgView", [] { return new BgPictureBgView; }, 50 / 255.0 },
        { "BgPictureTableView", [] { return new BgPictureTableView; }, 35 / 255.0 },
        { "TitleTextWndBgView", [] { return new TitleTextWndBgView; }, 40 / 255.0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> panel(c.make());
        const QImage image = grabOf(*panel, 23, 17);
        // At 23 by 17 the last pixel is (22, 16), so a fill one pixel short on the right or bottom
        // fails.
        for (const QPoint p : { QPoint(0, 0), QPoint(22, 16), QPoint(11, 8), QPoint(0, 16) })
            EXPECT_EQ(greyAt(image, p.x(), p.y()), level(c.grey));
    }
    EXPECT_TRUE(BgPictureTableView().isFlipped());
}

TEST(MenuPanels, TheMenuTopBarDarkensFromTopToBottomUnderADarkTopLine)
{
    MenuUpBgView bar;
    const QImage image = grabOf(bar, 30, 40);
    EXPECT_EQ(greyAt(image, 5, 0), level(0.03));
    // The gradient may round either way, so one level of slack is allowed: 0.13 is 33, and 32 to
    // 34 pass.
    EXPECT_NEAR(greyAt(image, 5, 1), level(0.13), 1);
    EXPECT_NEAR(greyAt(image, 5, 39), level(0.14), 1);
    // Starts at row 2 to leave out the top line; from there no row may be darker than the one
    // above.
    for (int y = 2; y < 40; ++y)
        EXPECT_GE(greyAt(image, 5, y), greyAt(image, 5, y - 1)) << y;
}

TEST(MenuPanels, TheSlideshowMenuTopHasLinesAlongItsBottomAndRight)
{
    SlideshowMenuTopView top;
    const QImage image = grabOf(top, 30, 20);
    EXPECT_EQ(greyAt(image, 5, 5), level(0.13));
    EXPECT_EQ(greyAt(image, 5, 19), level(0.03));
    EXPECT_EQ(greyAt(image, 5, 18), level(0.15));
    EXPECT_EQ(greyAt(image, 29, 5), level(0.03));
    EXPECT_EQ(greyAt(image, 28, 5), level(0.15));
}

TEST(MenuPanels, ClickingAFirstResponderPanelEndsTextEditing)
{
    const struct {
        const char* name;
        std::function<QWidget*()> make;
        bool takesFocus;
    } cases[] = {
        { "MenuUpBgView", [] { return new MenuUpBgView; }, true },
        { "MenuEditBackgroundView", [] { return new MenuEditBackgroundView; }, true },
        { "NoMenuView", [] { return new NoMenuView; }, true },
        { "BgPictureBgView", [] { return new BgPictureBgView; }, true },
        { "BgPictureTableView", [] { return new BgPictureTableView; }, true },
        { "TitleTextWndBgView", [] { return new TitleTextWndBgView; }, true },
        { "SlideshowMenuTopView", [] { return new SlideshowMenuTopView; }, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        QWidget* panel = c.make();
        // The window now owns the panel and deletes it at the end of the pass.
        panel->setParent(&window);
        panel->setMinimumSize(50, 50);
        column->addWidget(field);
        column->addWidget(panel);
        window.show();
        QApplication::setActiveWindow(&window);
        field->setFocus();
        // Focus arrives through events; without this wait the field could lack focus before the
        // click, and the check after it would prove nothing.
        ASSERT_TRUE(testsupport::processEventsUntil([field] { return field->hasFocus(); }));
        QTest::mouseClick(panel, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // With takesFocus false the field must keep the focus through the click.
        EXPECT_EQ(!field->hasFocus(), c.takesFocus);
        EXPECT_EQ(panel->hasFocus(), c.takesFocus);
    }
}
