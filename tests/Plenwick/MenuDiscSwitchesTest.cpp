// The menu editor's operations on every page at once, in the real main window offscreen: the
// aspect switch (items keep their distance from the page's centre line, clamped to the page),
// the no-menu switch and its overlay, and the preparation of the pages after the menus were
// rebuilt (initial frames, pulling apart stacked titles, sub-menu pictures).
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "Controller/MainWindowWidgetController.h"
#include "Controller/MenuEditViewController.h"
#include "View/MenuEditView/MenuEditCanvasView.h"

#include "MenuCanvasFixtures.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTest>

namespace {

std::shared_ptr<DVDPageItem> titleAt(const QRectF& frame, int64_t type = DVDPageItem::Title)
{
    auto item = std::make_shared<DVDPageItem>();
    item->setType(type);
    item->setFrame(frame);
    return item;
}

void expectFrame(const QRectF& actual, const QRectF& expected, const char* what)
{
    EXPECT_NEAR(actual.x(), expected.x(), 1e-6) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

class MenuDiscSwitches : public menufixtures::MenuWindowTest {
protected:
    std::shared_ptr<DVDPage> pageOf(std::vector<std::shared_ptr<DVDPageItem>> items)
    {
        auto page = std::make_shared<DVDPage>();
        page->setUse_menu_drawer(true);
        page->setItemArray(std::move(items));
        return page;
    }

    void install(const DVDResource::PageList& pages)
    {
        m_delegate->dvd()->setPageArray(pages);
        m_menu->flushDVDPageEditWhenOpen();
        m_controller->setDocumentEdited(false);
    }

    void chooseAspect(int index)
    {
        auto* popUp = m_menu->view()->findChild<QComboBox*>(QStringLiteral("aspectPopUp"));
        ASSERT_TRUE(popUp);
        popUp->setCurrentIndex(index);
        emit popUp->activated(index);
    }
};

TEST_F(MenuDiscSwitches, AspectSwitchMovesOnlyXKeepingItemsOnThePage)
{
    // Placed titles, a static text and a button alike; 4:3 to start with.
    auto left = titleAt({ 0, 100, 120, 90 });
    auto right = titleAt({ 520, 200, 120, 90 });
    auto text = titleAt({ 300, 20, 40, 20 }, DVDPageItem::StaticText);
    auto wide = titleAt({ 100, 300, 700, 60 }, DVDPageItem::StaticText);
    auto page = pageOf({ left, right, text, wide });
    install({ page });
    ASSERT_EQ(m_menu->aspectIndex(), 0);

    // The aspect already set: no edit, nothing moves.
    chooseAspect(0);
    EXPECT_FALSE(m_controller->isDocumentEdited());
    expectFrame(left->frame(), { 0, 100, 120, 90 }, "unchanged");

    chooseAspect(1);
    EXPECT_EQ(m_delegate->dvd()->aspectType(), 1);
    EXPECT_EQ(m_menu->lastTimeAspect(), 1);
    EXPECT_TRUE(m_controller->isDocumentEdited());
    const double widen = 106.75000762939453;
    expectFrame(left->frame(), { widen, 100, 120, 90 }, "left edge");
    EXPECT_NEAR(right->frame().right(), 640 + widen, 1e-6);
    expectFrame(text->frame(), { 300 + widen, 20, 40, 20 }, "static text");
    // 700 wide fits the wider page, moved in so it lies wholly on it.
    expectFrame(wide->frame(), { 854 - 700, 300, 700, 60 }, "clamped to the right edge");
    // The pane shows the wider page.
    EXPECT_EQ(m_menu->menuCanvasRect(), QRectF(0, 0, 854, 480));

    m_controller->setDocumentEdited(false);
    chooseAspect(0);
    EXPECT_EQ(m_delegate->dvd()->aspectType(), 0);
    EXPECT_TRUE(m_controller->isDocumentEdited());
    const double narrow = 106.66665649414062;
    expectFrame(left->frame(), { widen - narrow, 100, 120, 90 }, "back, a hair to the right");
    // The wide text is narrowed to the page and kept on it.
    expectFrame(wide->frame(), { 0, 300, 640, 60 }, "narrowed");
    // An item at the left edge cannot go further left.
    auto edge = titleAt({ 0, 10, 50, 50 });
    page->setItemArray({ edge });
    chooseAspect(1);
    chooseAspect(0);
    EXPECT_NEAR(edge->frame().x(), widen - narrow, 1e-6);
    edge->setFrame({ 0, 10, 50, 50 });
    m_delegate->dvd()->setAspectType(1);
    m_menu->flushDVDPageEditWhenOpen();
    chooseAspect(0);
    expectFrame(edge->frame(), { 0, 10, 50, 50 }, "clamped at the left edge");
}

TEST_F(MenuDiscSwitches, NoMenuCoversTheCanvasAndMarksTheProject)
{
    install({ pageOf({ titleAt({ 10, 10, 100, 80 }) }) });
    auto* check = m_menu->view()->findChild<QCheckBox*>(QStringLiteral("noMenuCheckButton"));
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isChecked());

    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_TRUE(m_delegate->dvd()->useNoMenu());
    EXPECT_TRUE(m_controller->isDocumentEdited());
    QWidget* overlay = m_menu->noMenuView();
    ASSERT_TRUE(overlay->isVisible());
    EXPECT_EQ(overlay->parentWidget(), m_menu->canvasView()->parentWidget());
    EXPECT_EQ(overlay->geometry(), m_menu->canvasView()->geometry());
    // Above the canvas: a click on the canvas's centre lands on the overlay.
    QWidget* hit = overlay->parentWidget()->childAt(m_menu->canvasView()->geometry().center());
    EXPECT_TRUE(hit == overlay || overlay->isAncestorOf(hit));

    m_controller->setDocumentEdited(false);
    QTest::mouseClick(check, Qt::LeftButton);
    EXPECT_FALSE(m_delegate->dvd()->useNoMenu());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(m_controller->isDocumentEdited());

    // A project opened with no menu shows the overlay and the box ticked.
    m_delegate->dvd()->setUseNoMenu(true);
    m_menu->flushDVDPageEditWhenOpen();
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(overlay->isVisible());
}

TEST_F(MenuDiscSwitches, TheNoMenuOverlayFollowsTheCanvasWhenTheWindowIsResized)
{
    install({ pageOf({ titleAt({ 10, 10, 100, 80 }) }) });
    auto* check = m_menu->view()->findChild<QCheckBox*>(QStringLiteral("noMenuCheckButton"));
    ASSERT_TRUE(check);
    QTest::mouseClick(check, Qt::LeftButton);
    QWidget* overlay = m_menu->noMenuView();
    MenuEditCanvasView* canvas = m_menu->canvasView();
    ASSERT_TRUE(overlay->isVisible());
    for (const QSize grow : { QSize(240, 160), QSize(120, 300) }) {
        SCOPED_TRACE(grow.width());
        growMainWindow(grow);
        EXPECT_EQ(overlay->geometry(), canvas->geometry());
        // Every corner of the page lies under the overlay.
        for (const QPoint corner : { canvas->geometry().topLeft(), canvas->geometry().bottomRight() }) {
            QWidget* hit = overlay->parentWidget()->childAt(corner);
            EXPECT_TRUE(hit == overlay || overlay->isAncestorOf(hit));
        }
    }
}

TEST_F(MenuDiscSwitches, UnplacedTitlesGetInitialFramesAndStackedOnesArePulledApart)
{
    const auto frames = DVDResource::initialItemFrameArrayWithAspect(0);
    ASSERT_FALSE(frames.empty());
    const QRectF last = frames.back();
    // Two unplaced titles past the end of the list both get its last frame; the first then
    // steps away once, the second stays. Placed titles and other items are left alone.
    std::vector<std::shared_ptr<DVDPageItem>> items;
    for (size_t i = 0; i < frames.size(); ++i)
        items.push_back(titleAt({ 0, 0, 1, 1 }, DVDPageItem::StaticText));
    auto first = titleAt({});
    auto second = titleAt({});
    auto unplacedText = titleAt({}, DVDPageItem::StaticText);
    items.push_back(first);
    items.push_back(second);
    items.push_back(unplacedText);
    install({ pageOf(items) });
    expectFrame(second->frame(), last, "the last initial frame");
    expectFrame(second->lastTimeTitleFrame(), last, "remembered");
    expectFrame(first->frame(), m_overlay->boundInCanvasLimit(last.translated(16, -10)), "one step right and down");
    expectFrame(first->lastTimeTitleFrame(), first->frame(), "remembered after the step");
    EXPECT_EQ(unplacedText->frame(), QRectF());

    // The covering test: wholly inside another title (after the 5-point inset) moves; half
    // over another does not; only titles cover.
    const struct {
        QRectF cover;
        int64_t coverType;
        QRectF item;
        bool moves;
    } cases[] = {
        { { 100, 100, 200, 150 }, DVDPageItem::Title, { 120, 120, 100, 80 }, true },
        { { 100, 100, 200, 150 }, DVDPageItem::Title, { 95, 95, 100, 80 }, true },
        { { 100, 100, 200, 150 }, DVDPageItem::Title, { 250, 100, 100, 80 }, false },
        { { 100, 100, 200, 150 }, DVDPageItem::StaticText, { 120, 120, 100, 80 }, false },
    };
    for (const auto& c : cases) {
        auto cover = titleAt(c.cover, c.coverType);
        auto item = titleAt(c.item);
        auto page = pageOf({ item, cover });
        EXPECT_EQ(m_menu->isItemOverlapOtherItem(item, page), c.moves);
        m_menu->guaranteeNoOverlapInPage(page);
        EXPECT_EQ(item->frame() != c.item, c.moves) << c.item.x();
        EXPECT_FALSE(m_menu->isItemOverlapOtherItem(item, page));
    }

    // A title that cannot get free within 50 steps stays where the 50th left it.
    auto huge = titleAt({ 0, 0, 854, 480 });
    auto small = titleAt({ 300, 300, 40, 40 });
    auto page = pageOf({ small, huge });
    m_menu->guaranteeNoOverlapInPage(page);
    EXPECT_TRUE(m_menu->isItemOverlapOtherItem(small, page));
    expectFrame(small->frame(), { 600, 0, 40, 40 }, "stopped against the page's corner");
}

TEST_F(MenuDiscSwitches, ItemsLeadingToASubMenuShowItsFirstTitleWithAVideo)
{
    QImage preview(32, 24, QImage::Format_RGB32);
    preview.fill(Qt::magenta);
    auto video = std::make_shared<MediaData>();
    video->setPreviewImage(preview);
    QImage old(8, 8, QImage::Format_RGB32);
    old.fill(Qt::green);

    auto withoutVideo = titleAt({ 0, 0, 10, 10 });
    auto withVideo = titleAt({ 20, 0, 10, 10 }, DVDPageItem::TextTitle);
    withVideo->setMedia(video);
    auto sub = pageOf({ titleAt({ 0, 0, 5, 5 }, DVDPageItem::StaticText), withoutVideo, withVideo });
    auto leading = titleAt({ 10, 10, 100, 80 });
    leading->setHasSubPage(true);
    leading->setSubPage(sub);
    leading->setMenuStaticImage(old);
    // A sub-menu page without titles leaves the picture as it was.
    auto textsOnly = titleAt({ 200, 10, 100, 80 });
    textsOnly->setHasSubPage(true);
    textsOnly->setSubPage(pageOf({ titleAt({ 0, 0, 5, 5 }, DVDPageItem::StaticText) }));
    textsOnly->setMenuStaticImage(old);
    auto top = pageOf({ leading, textsOnly });

    m_menu->updateHasSubMenuItemImageInPage(top);
    EXPECT_EQ(leading->menuStaticImage(), preview);
    EXPECT_EQ(textsOnly->menuStaticImage(), old);

    // With no title of the sub-menu holding a video, no picture.
    withVideo->setMedia(nullptr);
    m_menu->updateHasSubMenuItemImageInPage(top);
    EXPECT_TRUE(leading->menuStaticImage().isNull());
}

} // namespace
