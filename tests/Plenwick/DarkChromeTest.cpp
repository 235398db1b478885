// The dark look where the running application shows it, reached from the real main window: the
// preview window's themed title strip, the main window keeping its place when asked to centre,
// the menu pane's painted ground and top bar, the slideshow tab's top panel, the translucent and
// dark cells of the bars and sheets, the translucent scrollers of the dark scroll views and the
// crop sheet's bottom bar.
#include "AppExtention/Function/CustomScroller.h"
#include "AppExtention/Function/CustomTransparentButtonCell.h"
#include "AppExtention/Function/CustomTransparentCheckboxCell.h"
#include "AppExtention/Function/CustomTransparentPopUpButtonCell.h"
#include "AppExtention/Function/DrakPopUpCell.h"
#include "AppExtention/Function/SlicedImage.h"
#include "AppTheme/ThemeExtention.h"
#include "AppTheme/WndTitleBackView.h"
#include "AudioEdit/AudioEditItemView.h"
#include "AudioEdit/AudioLineCtrl.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/PlayModeWindowController.h"
#include "Controller/TitleTextEditWindowController.h"
#include "DVDProduction/DVDPlayCtrl.h"
#include "HelperExtention.h"
#include "KZ/Control/CropWndCtrl.h"
#include "KZ/Control/KZQuartzPreviewVCtrl.h"
#include "KZ/Control/KZQuartzsPreviewWCtrl.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "KZ/Control/KZSortWCtrl.h"
#include "KZ/UI/KZUIBotBackView.h"
#include "KZ/UI/NoCenterWindow.h"
#include "View/MainDownView.h"
#include "View/MenuEditView/MenuEditBackgroundView.h"
#include "View/MenuEditView/MenuUpBgView.h"
#include "View/MenuEditView/SlideshowMenuTopView.h"
#include "View/MenuItemEditors/TileGridView.h"

#include "ListFixtures.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

using namespace listfixtures;

namespace {

// For a neutral pixel, with red, green and blue alike, qGray returns exactly that channel value,
// so results can be compared with level() directly.
int grey(QRgb pixel)
{
    return qGray(pixel);
}

int level(double white)
{
    return qRound(white * 255);
}

// The widget alone drawn over black: what its own painting puts down.
QImage overBlack(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    // Passing DrawChildren alone leaves out DrawWindowBackground, which render() would otherwise
    // include. The black fill then shows through wherever the widget paints translucently or not
    // at all.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Same format and same fill as in overBlack. Translucent pictures then blend with the same
// rounding in both images, which is what allows an exact pixel comparison.
QImage blackOf(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    return image;
}

// The columns, top to bottom, are alike in both pictures.
void expectSameColumns(const QImage& shown, const QImage& expected, std::initializer_list<int> columns)
{
    // The sizes must match first, or the loop would read pixels outside the smaller image. A
    // failed ASSERT leaves this helper but not the test that called it.
    ASSERT_EQ(shown.size(), expected.size());
    // Callers name columns close to the edges, because a label in the middle is drawn by the
    // control but is absent from the expected picture.
    for (int x : columns) {
        for (int y = 0; y < shown.height(); ++y)
            ASSERT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << "column " << x << ", row " << y;
    }
}

// Brings up the main window before each test and keeps the menu pane's controller at hand. The
// pane itself is not on show at that point: tests that need it call showMenuTab first.
class DarkChrome : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
        // Needs the window controller that the base SetUp prepares, so it comes after both calls.
        m_menu = m_controller->menuEditController();
        ASSERT_TRUE(m_menu);
    }

    void TearDown() override
    {
        // Gives up the fixture's share of the menu controller before the base class tears down, so
        // this reference does not keep it alive past that point.
        m_menu.reset();
        ListWindowTest::TearDown();
    }

    // Switches with a real mouse click on the second tab, as a user would, and waits until the
    // pane is visible. Later clicks and grabs need it shown and laid out. The ASSERTs end just
    // this helper, so a failure here is reported but the calling test runs on.
    void showMenuTab()
    {
        QTabBar* tabs = m_controller->mainTabView()->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        ASSERT_FALSE(m_controller->isEditSource());
        ASSERT_TRUE(testsupport::processEventsUntil([this] { return m_menu->view()->isVisible(); }));
    }

    std::shared_ptr<MenuEditViewController> m_menu;
};

} // namespace

// Preview: the window that takes the main window's place wears the application's title strip,
// full width above the picture, which keeps its 480 rows.
TEST_F(DarkChrome, ThePreviewWindowWearsTheThemedTitleStrip)
{
    QTest::mouseClick(m_controller->previewButton(), Qt::LeftButton);
    auto preview = m_controller->dvdPlay();
    QWidget* window = preview->window();
    // The window may not appear within the click itself, so events are processed until it does;
    // the geometry is read after that.
    ASSERT_TRUE(testsupport::processEventsUntil([window] { return window->isVisible(); }));

    // Looked up by type, so the test does not depend on an object name.
    auto* strip = window->findChild<WndTitleBackView*>();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->geometry(), QRect(0, 0, window->width(), ThemeExtention::kTitleBarHeight));
    EXPECT_GE(preview->playerView()->geometry().top(), ThemeExtention::kTitleBarHeight) << "the picture lies below it";
    EXPECT_EQ(preview->playerView()->height(), 480);

    // The gradient from grey 0.2 down to 0.25 at its edge, with the window's title in light grey.
    const QImage shown = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Column 1 lies far left of the title text, so it shows the bare gradient: 51 in the top row
    // and 64 in the bottom one. One step of tolerance allows for rounding in the gradient.
    EXPECT_NEAR(grey(shown.pixel(1, 0)), level(0.2), 1);
    EXPECT_NEAR(grey(shown.pixel(1, ThemeExtention::kTitleBarHeight - 1)), level(0.25), 1);
    // Counts bright pixels in the middle half of the strip. The gradient ends at about 64, well
    // under the limit of 120, so pixels above it come from the title; more than 20 of them show
    // that text is really drawn.
    int lit = 0;
    for (int y = 0; y < ThemeExtention::kTitleBarHeight; ++y)
        for (int x = window->width() / 4; x < window->width() * 3 / 4; ++x)
            lit += grey(shown.pixel(x, y)) > 120;
    EXPECT_GT(lit, 20) << "\"" << window->windowTitle().toStdString() << "\" is drawn in the strip";

    // Closing the preview must bring the main window back.
    m_controller->closePreviewWindow();
    EXPECT_TRUE(m_controller->window()->isVisible());
}

// The launch asks to centre the main window; it keeps the place its construction gave it, while
// another window does move to the middle of the screen.
TEST_F(DarkChrome, TheMainWindowKeepsItsPlaceWhenAskedToCentre)
{
    QWidget* window = m_controller->window();
    ASSERT_TRUE(qobject_cast<NoCenterWindow*>(window));
    const QRect available = window->screen()->availableGeometry();
    // The expected top leaves equal space above and below a height of 720: on an available area
    // 1080 high that starts at 0, the window sits at (1080 - 720) / 2 = 180.
    EXPECT_EQ(window->geometry().y(), available.y() + (available.height() - 720) / 2);
    // Moves the window near the corner first, so that centring it would be a visible change. The
    // position is then read back instead of assumed, since the window system may adjust a
    // requested place.
    window->move(available.topLeft() + QPoint(17, 23));
    const QPoint put = window->pos();
    HelperExtention::centreOnScreen(window);
    EXPECT_EQ(window->pos(), put);

    // The counterpart: a plain QWidget is not a NoCenterWindow, so the same call must move it.
    // Without this half, a centreOnScreen that did nothing would pass.
    QWidget other;
    other.resize(200, 100);
    other.move(available.topLeft());
    HelperExtention::centreOnScreen(&other);
    EXPECT_EQ(other.frameGeometry().center(), available.center());
}

// The menu pane lies on its painted ground under its painted top bar; a click on either ends a
// text edit in the window.
TEST_F(DarkChrome, TheMenuPanesGroundAndTopBarArePaintedAndEndTextEditing)
{
    showMenuTab();
    QWidget* pane = m_menu->view();
    ASSERT_TRUE(qobject_cast<MenuEditBackgroundView*>(pane));
    auto* bar = pane->findChild<MenuUpBgView*>(QStringLiteral("menuUpBar"));
    ASSERT_TRUE(bar);
    auto* pages = pane->findChild<QWidget*>(QStringLiteral("menuPageBar"));
    ASSERT_TRUE(pages);

    // A dark line along the top, then the gradient from grey 0.13 to 0.14.
    const QImage shown = bar->grab().toImage();
    // The top row is one flat colour and can be compared exactly, 8 out of 255. The rows below
    // belong to the gradient, 33 to 36, and get a tolerance of one step.
    EXPECT_EQ(grey(shown.pixel(2, 0)), level(0.03));
    EXPECT_NEAR(grey(shown.pixel(2, 1)), level(0.13), 1);
    EXPECT_NEAR(grey(shown.pixel(2, shown.height() - 1)), level(0.14), 1);

    // The field is placed in the main window's lower bar, outside the menu pane. The click must
    // therefore end editing across the window, not just among the pane's own children.
    auto* field = new QLineEdit(m_controller->mainDownView());
    m_controller->mainDownView()->layout()->addWidget(field);
    QWidget* window = m_controller->window();
    window->activateWindow();
    // hasFocus() is true only in the active window, so without this wait the focus checks below
    // could fail for a reason unrelated to the click.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    struct Click {
        const char* where;
        QWidget* widget;
        QPoint point;
    };
    const Click clicks[] = {
        { "the top bar", bar, QPoint(3, 2) },
        { "the ground under the page arrows", pages, QPoint(3, pages->height() / 2) },
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.where);
        // Focus is set anew for each click, because the one before has taken it away. Checking it
        // first makes sure that the loss afterwards is caused by this click.
        field->setFocus();
        ASSERT_TRUE(field->hasFocus());
        QTest::mouseClick(click.widget, Qt::LeftButton, {}, click.point);
        EXPECT_FALSE(field->hasFocus());
    }
}

// The background sheet's slideshow tab: the preview and its settings on a top panel ruled off by
// a dark and a lighter line along its bottom and right edges.
TEST_F(DarkChrome, TheSlideshowTabsPreviewSitsOnItsTopPanel)
{
    showMenuTab();
    QTest::mouseClick(
        m_menu->view()->findChild<QPushButton*>(QStringLiteral("showMenuPictureWindowAction")), Qt::LeftButton);
    QDialog* sheet = m_menu->bgPictureController()->window();
    ASSERT_TRUE(sheet->isVisible());
    // A radio button reacts to clicks on its indicator and label, not across the full width a
    // layout may give it. The click therefore aims 6 pixels from the left edge instead of at the
    // centre.
    auto* moving = sheet->findChild<QRadioButton*>(QStringLiteral("dynamicBackgroundButton"));
    QTest::mouseClick(moving, Qt::LeftButton, {}, QPoint(6, moving->height() / 2));

    auto* panel = sheet->findChild<SlideshowMenuTopView*>();
    ASSERT_TRUE(panel);
    // The panel belongs to the tab that the radio button selects, so the grab has to wait until it
    // is shown.
    ASSERT_TRUE(testsupport::processEventsUntil([panel] { return panel->isVisible(); }));
    EXPECT_TRUE(panel->isAncestorOf(sheet->findChild<QWidget*>(QStringLiteral("previewView"))));
    EXPECT_TRUE(panel->isAncestorOf(sheet->findChild<QComboBox*>(QStringLiteral("renderPopUpBtn"))));

    const QImage shown = panel->grab().toImage();
    const int right = shown.width() - 1;
    const int bottom = shown.height() - 1;
    // From the edge inwards there is a line of grey 8, then one of 38, then the flat ground of 33.
    // The samples use row or column 2, clear of the corner where the two rulings meet. The colours
    // are flat, so the comparison is exact.
    EXPECT_EQ(grey(shown.pixel(2, bottom)), level(0.03));
    EXPECT_EQ(grey(shown.pixel(2, bottom - 1)), level(0.15));
    EXPECT_EQ(grey(shown.pixel(right, 2)), level(0.03));
    EXPECT_EQ(grey(shown.pixel(right - 1, 2)), level(0.15));
    EXPECT_EQ(grey(shown.pixel(2, 2)), level(0.13));
    // Closes the sheet again, so it is not left open when the fixture takes the window down.
    sheet->reject();
}

// The bars' and dark sheets' controls are drawn by the application's own cells: their bezels
// and boxes are the sliced pictures, drawn as each cell draws them.
TEST_F(DarkChrome, TheBarsAndDarkSheetsDrawTheirControlsWithTheSlicedCells)
{
    showMenuTab();
    QWidget* pane = m_menu->view();
    QWidget* list = m_controller->listEditController()->view();
    QDialog* playMode = m_menu->playModeController()->window();

    // Gathers buttons from the lower bar, the list pane and the menu pane. A name that matches
    // nothing yields a null entry, which the ASSERT at the top of the loop catches before it is
    // used.
    std::vector<QPushButton*> buttons { m_controller->previewButton(), m_controller->burnButton() };
    for (const char* name : { "addVideoButton", "addPictureButton", "addMenuPageButton", "moveUpButton" })
        buttons.push_back(list->findChild<QPushButton*>(QLatin1String(name)));
    for (const char* name : { "showMenuPictureWindowAction", "showMenuMusicWindowAction", "addTextButtonAction",
             "showPlayModeWindowAction", "editModeChangedAction" })
        buttons.push_back(pane->findChild<QPushButton*>(QLatin1String(name)));
    for (QPushButton* button : buttons) {
        ASSERT_TRUE(button);
        SCOPED_TRACE(button->text().toStdString());
        ASSERT_TRUE(dynamic_cast<const CustomTransparentButtonCell*>(button->style()));
        QImage expected = blackOf(button->size());
        QPainter painter(&expected);
        // The expected picture comes from the cell's own drawing code, so this proves that the
        // button uses the cell, not that the bezel has a certain look.
        CustomTransparentButtonCell::drawBezel(&painter, button->rect(), false);
        // Painting ends before the image is read, so the comparison sees the finished picture.
        painter.end();
        // Two pixels in from either side: for a button 100 wide these are columns 2 and 97. They
        // cross the bezel and leave out the label between them.
        expectSameColumns(overBlack(button), expected, { 2, button->width() - 3 });
    }

    struct PopUp {
        QComboBox* control;
        bool dark;
    };
    // The flag says which of the two cells a pop-up must have: the dark one in the sheets, the
    // translucent one in the bars. Both are reached through SlicedPopUpStyle, and the checks below
    // demand the one and rule out the other.
    const PopUp popUps[] = {
        { m_controller->dvdModelPopButton(), false },
        { m_controller->dvdQualityPopBtn(), false },
        { pane->findChild<QComboBox*>(QStringLiteral("aspectPopUp")), false },
        { playMode->findChild<QComboBox*>(QStringLiteral("loopSecPopButton")), true },
        { m_menu->bgMusicController()->fadeInButton(), true },
        { m_menu->bgMusicController()->fadeOutButton(), true },
    };
    for (const PopUp& p : popUps) {
        ASSERT_TRUE(p.control);
        SCOPED_TRACE(p.control->objectName().toStdString());
        const auto* cell = dynamic_cast<const SlicedPopUpStyle*>(p.control->style());
        ASSERT_TRUE(cell);
        EXPECT_EQ(dynamic_cast<const DrakPopUpCell*>(cell) != nullptr, p.dark);
        EXPECT_EQ(dynamic_cast<const CustomTransparentPopUpButtonCell*>(cell) != nullptr, !p.dark);
        // The sheets are not opened in this test, so their controls may not have been laid out
        // yet. Taking the size hint gives each a usable size before it is drawn.
        p.control->resize(p.control->sizeHint());
        QImage expected = blackOf(p.control->size());
        QPainter painter(&expected);
        cell->drawBezel(&painter, p.control->rect(), false, false);
        painter.end();
        expectSameColumns(overBlack(p.control), expected, { 2 });
    }

    std::vector<QCheckBox*> boxes { pane->findChild<QCheckBox*>(QStringLiteral("noMenuCheckButton")) };
    for (QCheckBox* box : playMode->findChildren<QCheckBox*>())
        boxes.push_back(box);
    // One box from the menu pane and at least four from the play mode sheet. The lower limit keeps
    // the loop from passing on an almost empty list if the sheet's boxes were not found.
    ASSERT_GE(boxes.size(), 5u);
    for (QCheckBox* box : boxes) {
        ASSERT_TRUE(box);
        SCOPED_TRACE(box->text().toStdString());
        ASSERT_TRUE(dynamic_cast<const CustomTransparentCheckboxCell*>(box->style()));
        box->resize(box->sizeHint());
        // The picture depends on the state, and a partly checked box counts as checked. The test
        // leaves the states as they are and picks the matching picture.
        const QImage picture = SlicedImage::named(
            CustomTransparentCheckboxCell::boxImageName(false, box->checkState() != Qt::Unchecked));
        const QRect where = CustomTransparentCheckboxCell::boxRect(box->rect(), picture.size());
        QImage expected = blackOf(box->size());
        QPainter painter(&expected);
        painter.drawImage(where, picture);
        painter.end();
        const QImage shown = overBlack(box);
        // Compares just the area of the box, since the label beside it is missing from the
        // expected image. QRect::bottom() and right() are the last row and column inside the
        // rectangle, hence <= in both loops.
        for (int y = where.top(); y <= where.bottom(); ++y)
            for (int x = where.left(); x <= where.right(); ++x)
                ASSERT_EQ(shown.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
}

// The dark scroll views scroll with the translucent scrollers, each in its direction; the list
// pane's follows the wheel and draws its knob where it has gone.
TEST_F(DarkChrome, TheDarkScrollViewsUseTheTranslucentScroller)
{
    // Thirty list pages without titles make the list taller than its view. Without a scroll range
    // the knob could not move, so the test waits for a maximum above 0 before going on.
    std::vector<std::shared_ptr<DVDPageData>> many;
    for (int i = 0; i < 30; ++i)
        many.push_back(pageOf({}));
    show(many);
    QScrollArea* listView = m_controller->listEditController()->listScrollView();
    auto* scroller = qobject_cast<CustomScroller*>(listView->verticalScrollBar());
    ASSERT_TRUE(scroller);
    EXPECT_TRUE(scroller->isVertical());
    ASSERT_TRUE(
        testsupport::processEventsUntil([scroller] { return scroller->isVisible() && scroller->maximum() > 0; }));
    const QRect atTop = scroller->knobRect();
    EXPECT_EQ(atTop.top(), 0);

    QWidget* viewport = listView->viewport();
    const QPointF inside(20, 20);
    // Wheel deltas count 120 to a notch, so -360 is three notches towards the end of the list. The
    // event goes to the viewport, which is where a scroll area receives it.
    QWheelEvent wheel(inside, viewport->mapToGlobal(inside), QPoint(), QPoint(0, -360), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_GT(scroller->value(), 0);
    const QRect moved = scroller->knobRect();
    EXPECT_GT(moved.top(), atTop.top());
    const QImage shown = scroller->grab().toImage();
    // Row 1 lay under the knob before the scroll. It must now differ from the pixel in the middle
    // of the moved knob, which shows that the painting follows knobRect().
    EXPECT_NE(shown.pixel(moved.center()), shown.pixel(atTop.center().x(), atTop.top() + 1))
        << "the knob is drawn where it is, the bare slot where it was";

    // The sheets' dark scroll views: the one way they scroll, and the other.
    KZRenderEditWCtrl* slideshow = m_controller->imageEditController().get();
    QDialog* picture = m_menu->bgPictureController()->window();
    // vertical names the direction in which the view may scroll; the other scroll bar has to be
    // switched off.
    struct View {
        const char* what;
        QAbstractScrollArea* view;
        bool vertical;
    };
    std::vector<View> views {
        { "template pictures", picture->findChild<QScrollArea*>(QStringLiteral("pictureScrollView")), true },
        { "slideshow photos", picture->findChild<QScrollArea*>(QStringLiteral("listScrollView")), true },
        { "photo order", slideshow->wCtrlSort()->window()->findChild<QScrollArea*>(QStringLiteral("slvBackView")),
            true },
        { "styles", slideshow->wCtrlQuartzs()->vCtrlSlid()->view(), true },
        { "background audio",
            slideshow->oAudiolineCtrl()->view()->findChild<QScrollArea*>(QStringLiteral("audioScrollView")), false },
    };
    const auto tiles = m_menu->titleTextEditController()->window()->findChildren<TileGridView*>();
    ASSERT_FALSE(tiles.isEmpty());
    // A widget inside a scroll area has the viewport as its parent, and the scroll area is the
    // parent of that, hence the two steps up. Were the nesting to change, the cast would give null
    // and the ASSERT in the loop would report it.
    for (TileGridView* grid : tiles)
        views.push_back(
            { "title tiles", qobject_cast<QAbstractScrollArea*>(grid->parentWidget()->parentWidget()), true });
    for (const View& v : views) {
        SCOPED_TRACE(v.what);
        ASSERT_TRUE(v.view);
        // Both bars must be the translucent kind and know their own direction, even the one that
        // is switched off.
        auto* vertical = qobject_cast<CustomScroller*>(v.view->verticalScrollBar());
        auto* horizontal = qobject_cast<CustomScroller*>(v.view->horizontalScrollBar());
        ASSERT_TRUE(vertical && horizontal);
        EXPECT_TRUE(vertical->isVertical());
        EXPECT_FALSE(horizontal->isVertical());
        // Looks at the policy and not at visibility, because these views are not necessarily on
        // show, and a bar set to appear as needed stays hidden while there is nothing to scroll.
        EXPECT_EQ(v.view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, v.vertical);
        EXPECT_EQ(v.view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff, !v.vertical);
    }
}

// The crop sheet's Reset and Done lie on the slideshow windows' dark bottom bar.
TEST_F(DarkChrome, TheCropSheetsButtonsLieOnTheDarkBottomBar)
{
    QDialog* crop = m_controller->imageEditController()->wCtrlCrop()->window();
    ASSERT_TRUE(crop);
    auto* bar = crop->findChild<KZUIBotBackView*>();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isAncestorOf(crop->findChild<QPushButton*>(QStringLiteral("reset"))));
    EXPECT_TRUE(bar->isAncestorOf(crop->findChild<QPushButton*>(QStringLiteral("done"))));
    // The dialog is not shown here, so its layout has not necessarily run. Giving it a size and
    // activating the layout by hand places the bar, so that the grab has its real width and
    // height.
    crop->resize(640, 540);
    crop->layout()->activate();
    const QImage shown = bar->grab().toImage();
    // A line of grey 8 along the top, then flat 36: the row just under the line and the last row
    // must match exactly, which rules out a gradient between two different greys.
    EXPECT_EQ(grey(shown.pixel(2, 0)), level(0.03));
    EXPECT_EQ(grey(shown.pixel(2, 1)), level(0.14));
    EXPECT_EQ(grey(shown.pixel(2, shown.height() - 1)), level(0.14));
}
