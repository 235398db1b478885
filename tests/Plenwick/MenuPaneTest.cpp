// The menu pane in the real main window offscreen: stepping between the top-level pages with
// the previous and next controls, into a title's sub-menu page and back up, the page label, the
// first page after every resynchronisation, and the sheets it opens.
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "Controller/BackgroundMusicWindowController.h"
#include "Controller/BackgroundPictureWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "Controller/PlayModeWindowController.h"

#include "ListFixtures.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace listfixtures;

namespace {

// The brightest grey in the middle of a widget's picture.
int brightestMiddle(QWidget* widget)
{
    const QImage picture = widget->grab().toImage();
    const QRect middle = QRect(QPoint(0, 0), picture.size()).adjusted(4, 4, -4, -4);
    int brightest = 0;
    for (int y = middle.top(); y <= middle.bottom(); ++y)
        for (int x = middle.left(); x <= middle.right(); ++x)
            brightest = std::max(brightest, qGray(picture.pixel(x, y)));
    return brightest;
}

// Pages A, B, an empty one and C. B's second title holds two clips, so it has a sub-menu page.
class MenuPane : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        showWindow();
        show({ pageOf({ titleOf({ mediaNamed("a.mov") }) }),
            pageOf({ titleOf({ mediaNamed("b.mov") }), titleOf({ mediaNamed("c.mov"), mediaNamed("d.mov") }) }),
            pageOf({}), pageOf({ titleOf({ mediaNamed("e.mov") }) }) });
        m_controller->editModeChangedAction();
        ASSERT_FALSE(m_controller->isEditSource());
        m_menu = m_controller->menuEditController();
        m_previous = m_menu->view()->findChild<QToolButton*>("previousPageButton");
        m_next = m_menu->view()->findChild<QToolButton*>("nextPageButton");
        m_label = m_menu->view()->findChild<QLabel*>("pageLabel");
        ASSERT_TRUE(m_previous && m_next && m_label);
        ASSERT_TRUE(testsupport::processEventsUntil([this] { return m_next->isVisible(); }));
        roots = m_delegate->dvd()->noSubMenuArray();
        ASSERT_EQ(roots.size(), 3u);
        const auto items = roots[1]->itemArray();
        ASSERT_GE(items.size(), 2u);
        leadsDown = items[1];
        sub = leadsDown->subPage();
        ASSERT_TRUE(sub && sub->isSubPage());
    }

    void TearDown() override
    {
        m_menu.reset();
        ListWindowTest::TearDown();
    }

    // Clicks the control when it is enabled; a disabled one is asked directly, as a key
    // binding could, to show it does nothing.
    void step(bool forward)
    {
        QToolButton* button = forward ? m_next : m_previous;
        if (button->isEnabled())
            QTest::mouseClick(button, Qt::LeftButton);
        else if (forward)
            m_menu->nextPageAction();
        else
            m_menu->previousPageAction();
    }

    void expectControls(bool hasLast, bool hasNext, const QString& label)
    {
        EXPECT_EQ(m_menu->hasLastMenu(), hasLast);
        EXPECT_EQ(m_menu->hasNextMenu(), hasNext);
        EXPECT_EQ(m_previous->isEnabled(), hasLast);
        EXPECT_EQ(m_next->isEnabled(), hasNext);
        EXPECT_EQ(m_menu->previousMenuImage(), MenuEditViewController::namedImage(hasLast ? "PrePage" : "PrePage2"));
        EXPECT_EQ(m_menu->nextMenuImage(), MenuEditViewController::namedImage(hasNext ? "NextPage" : "NextPage2"));
        // The arrows are drawn light only where they lead somewhere.
        EXPECT_EQ(brightestMiddle(m_previous) > 180, hasLast);
        EXPECT_EQ(brightestMiddle(m_next) > 180, hasNext);
        EXPECT_EQ(m_label->text(), label);
    }

    std::shared_ptr<MenuEditViewController> m_menu;
    QToolButton* m_previous = nullptr;
    QToolButton* m_next = nullptr;
    QLabel* m_label = nullptr;
    DVDResource::PageList roots;
    std::shared_ptr<DVDPageItem> leadsDown;
    std::shared_ptr<DVDPage> sub;
};

} // namespace

TEST_F(MenuPane, StepsThroughTheTopLevelPagesAndStopsAtTheEnds)
{
    struct Case {
        const char* name;
        bool forward;
        int page;
        bool hasLast;
        bool hasNext;
        bool moves;
    };
    const Case cases[] = {
        { "next from the first", true, 1, true, true, true },
        { "over the empty page to the last", true, 2, true, false, true },
        { "next on the last does nothing", true, 2, true, false, false },
        { "back", false, 1, true, true, true },
        { "back to the first", false, 0, false, true, true },
        { "previous on the first does nothing", false, 0, false, true, false },
    };
    ASSERT_EQ(m_menu->currentMenu(), roots[0]);
    expectControls(false, true, "Page 1 of 3");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_menu->setSelectedItems({ m_menu->currentMenu()->itemArray().front() });
        step(c.forward);
        EXPECT_EQ(m_menu->currentMenu(), roots[c.page]);
        expectControls(c.hasLast, c.hasNext, QStringLiteral("Page %1 of 3").arg(c.page + 1));
        // A move leaves nothing selected; a refused one keeps the selection.
        EXPECT_EQ(m_menu->selectedItems().empty(), c.moves);
        EXPECT_EQ(m_menu->currentItem() == nullptr, c.moves);
    }
}

TEST_F(MenuPane, GoesIntoATitlesSubMenuPageAndBackUpToItsPage)
{
    step(true);
    ASSERT_EQ(m_menu->currentMenu(), roots[1]);
    m_menu->setSelectedItems({ leadsDown });
    ASSERT_EQ(m_menu->currentItem(), leadsDown);

    // What the item control bar's go-to-sub-menu button sends.
    m_menu->updateMenuPage(leadsDown->subPage());
    EXPECT_EQ(m_menu->currentMenu(), sub);
    EXPECT_TRUE(m_menu->selectedItems().empty());
    EXPECT_FALSE(m_menu->currentItem());
    expectControls(true, false, "Page 2 of 3 \u203a Title_2");
    EXPECT_EQ(m_menu->sourceArray(), sub->itemArray());

    m_menu->nextPageAction();
    EXPECT_EQ(m_menu->currentMenu(), sub);

    step(false);
    EXPECT_EQ(m_menu->currentMenu(), roots[1]);
    expectControls(true, true, "Page 2 of 3");
}

TEST_F(MenuPane, EveryResynchronisationShowsTheFirstTopLevelPage)
{
    m_menu->updateMenuPage(sub);
    ASSERT_EQ(m_menu->currentMenu(), sub);

    // To the list and back to the menus.
    m_controller->editModeChangedAction();
    m_controller->editModeChangedAction();
    EXPECT_EQ(m_menu->currentMenu(), roots[0]);
    expectControls(false, true, "Page 1 of 3");

    // A change of the list: the first page is now the old second one.
    step(true);
    auto pages = m_delegate->dateResource()->dvdPageArray();
    pages.erase(pages.begin());
    show(pages);
    EXPECT_EQ(m_menu->currentMenu(), m_delegate->dvd()->noSubMenuArray().front());
    EXPECT_EQ(m_menu->currentMenu(), roots[1]);
    expectControls(false, true, "Page 1 of 2");

    // With the list emptied no page the disc no longer has stays on the canvas.
    show({});
    EXPECT_FALSE(m_menu->currentMenu());
    expectControls(false, false, QString());
}

TEST_F(MenuPane, OpensThePageAndDiscSheetsOverTheMainWindow)
{
    struct Case {
        const char* button;
        QDialog* sheet;
    };
    const Case cases[] = {
        { "showMenuPictureWindowAction", m_menu->bgPictureController()->window() },
        { "showMenuMusicWindowAction", m_menu->bgMusicController()->window() },
        { "showPlayModeWindowAction", m_menu->playModeController()->window() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_FALSE(c.sheet->isVisible());
        auto* button = m_menu->view()->findChild<QPushButton*>(c.button);
        ASSERT_TRUE(button);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(c.sheet->isVisible());
        EXPECT_EQ(c.sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(c.sheet->parentWidget(), m_controller->window());
        c.sheet->reject();
        EXPECT_FALSE(c.sheet->isVisible());
    }
}
