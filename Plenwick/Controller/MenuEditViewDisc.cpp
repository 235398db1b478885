// The menu editor's operations on every page of the disc at once: preparing the pages after the
// menus were rebuilt from the list, the aspect switch and the no-menu switch.
#include "Controller/MenuEditViewController.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDPage.h"
#include "AppExtention/Convert/DVDPageData.h"
#include "AppExtention/Convert/DVDPageItem.h"
#include "AppExtention/Convert/DVDResource.h"
#include "AppExtention/Convert/DVDTitleData.h"
#include "AppExtention/Convert/DataResource.h"
#include "AppExtention/Convert/MediaData.h"
#include "Controller/MainWindowController.h"
#include "ControllerFunction.h"
#include "KZ/Control/KZRenderEditWCtrl.h"
#include "View/MenuEditView/MenuEditCanvasView.h"
#include "View/MenuEditView/MenuEditShapeView.h"
#include "View/MenuEditView/NoMenuView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

constexpr int64_t kTitleItem = DVDPageItem::Title;
constexpr int64_t kTextTitleItem = DVDPageItem::TextTitle;
// How far a covered title steps, and how often at most.
constexpr double kStepRight = 16;
constexpr double kStepDown = 10;
// Before any clamping, 50 steps carry a title at most 800 to the right and 500 down.
constexpr int kMaxSteps = 50;

} // namespace

// Built on the first call and returned as it is from then on. It starts hidden and waits for
// syncDiscControls() to show it, so asking for it puts nothing on screen.
QWidget* MenuEditViewController::noMenuView()
{
    if (m_noMenuView)
        return m_noMenuView;
    // Parented to the canvas's panel when shown; owned by the pane's view until then.
    m_noMenuView = new NoMenuView(view());
    m_noMenuView->setObjectName(QStringLiteral("noMenuView"));
    // The label made below is a child and inherits this palette, which is what gives its text the
    // light grey.
    QPalette palette = m_noMenuView->palette();
    palette.setColor(QPalette::WindowText, QColor(200, 200, 200));
    m_noMenuView->setPalette(palette);
    auto* layout = new QVBoxLayout(m_noMenuView);
    auto* label = new QLabel(QWidget::tr("No Menu\n\nThe disc starts playing its first title at once."), m_noMenuView);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    // An explicit hide keeps Qt from showing the overlay along with its parent when the parent is
    // shown.
    m_noMenuView->hide();
    return m_noMenuView;
}

// Brings the controls and the overlay into line with m_aspectIndex and m_useNoMenu. It reads these
// fields and not the disc, so callers settle the fields first. An aspect index other than 0
// selects the second entry.
void MenuEditViewController::syncDiscControls()
{
    if (m_aspectPopUp)
        m_aspectPopUp->setCurrentIndex(m_aspectIndex == 0 ? 0 : 1);
    if (m_noMenuCheckButton)
        m_noMenuCheckButton->setChecked(m_useNoMenu);
    // The overlay covers exactly the canvas, above everything else of its panel.
    QWidget* overlay = noMenuView();
    MenuEditCanvasView* canvas = canvasView();
    if (m_useNoMenu && canvas && canvas->parentWidget()) {
        // The canvas's geometry is in its parent's coordinates, so it fits the overlay only once
        // both share that parent. Qt hides a widget on setParent(), hence the show() further down.
        if (overlay->parentWidget() != canvas->parentWidget())
            overlay->setParent(canvas->parentWidget());
        overlay->setGeometry(canvas->geometry());
        overlay->raise();
        overlay->show();
    } else {
        overlay->hide();
    }
    if (canvas && canvas->parentWidget())
        canvas->parentWidget()->update();
}

// Takes the aspect and the no-menu switch from the disc, shows them, readies its pages and then
// opens the first page of noSubMenuArray(). Without a disc the fields keep their values and the
// current menu is cleared.
void MenuEditViewController::flushDVDPageEditWhenOpen()
{
    auto disc = ControllerFunction::dvd();
    if (disc) {
        m_aspectIndex = int(disc->aspectType());
        // Both aspect fields start equal, so aspectChangedAction() sees no change until another
        // aspect is chosen.
        m_lastTimeAspect = m_aspectIndex;
        m_useNoMenu = disc->useNoMenu();
    }
    syncDiscControls();
    if (disc) {
        for (const auto& page : disc->pageArray()) {
            if (!page)
                continue;
            // Titles without a frame are placed first, because the overlap test compares stored
            // frames.
            flushMenuItemsFrameInPage(page);
            guaranteeNoOverlapInPage(page);
            updateHasSubMenuItemImageInPage(page);
        }
    }
    const auto roots = disc ? disc->noSubMenuArray() : DVDResource::PageList();
    // With no page left, keep none rather than one the disc no longer has.
    if (roots.empty())
        setCurrentMenu(nullptr);
    else
        updateMenuPage(roots.front());
}

// Expects m_aspectIndex to hold the new choice already and m_lastTimeAspect the one the items were
// laid out for. The old value decides which way the items shift; without a disc, or when both are
// equal, no item is touched.
void MenuEditViewController::aspectChangedAction()
{
    auto disc = ControllerFunction::dvd();
    if (!disc)
        return;
    const auto pages = disc->pageArray();
    if (m_aspectIndex == m_lastTimeAspect) {
        syncDiscControls();
        return;
    }
    disc->setAspectType(m_aspectIndex);
    const float ratio = m_lastTimeAspect == 0 ? 4.0f / 3.0f : 0.75f;
    if (auto* canvas = canvasView())
        canvas->updateViewBoundsWhenMenuPageChanged();
    clearShapeViewSelection();

    // Each item keeps (nearly) its distance from the page's vertical centre line: only x moves,
    // by half the change of width as the ratio estimates it.
    const double width = menuCanvasRect().width();
    // Dividing the present width by the ratio gives the earlier one. Leaving aspect 0 at a width
    // of 960, 960 / (4/3) = 720, so items move right by (960 - 720) / 2 = 120. Going back at a
    // width of 720, 720 / 0.75 = 960, so they move left by 120; there "narrowed" holds the
    // earlier, wider width.
    double shift = 0;
    if (m_lastTimeAspect == 0) {
        shift = double(float((width - width / double(ratio)) * 0.5));
    } else {
        const double narrowed = double(float(width / double(ratio)));
        shift = -double(float((narrowed - width) * 0.5));
    }
    // The shape view does the clamping; without one the shifted frame is stored as it is.
    MenuEditShapeView* shapes = shapeView();
    for (const auto& page : pages) {
        if (!page)
            continue;
        for (const auto& item : page->itemArray()) {
            if (!item)
                continue;
            QRectF frame = item->frame().translated(shift, 0);
            if (shapes)
                frame = shapes->boundInCanvasLimit(frame);
            item->setFrame(frame);
        }
        page->changedBackgroundImageCropRectIfAspectChanged();
    }
    // Updated only after the shift, whose direction depends on the old value. From here on a
    // repeated call with the same index returns early.
    m_lastTimeAspect = m_aspectIndex;
    syncDiscControls();
    if (auto editor = ControllerFunction::imageEditController())
        editor->setEnumDisplayRatio(m_aspectIndex);

    // The edited videos take the video size of the new aspect; a group's parts are what play.
    if (auto delegate = ControllerFunction::appDelegate()) {
        const auto data = delegate->dateResource();
        for (const auto& listPage : data ? data->dvdPageArray() : DataResource::PageList {}) {
            for (const auto& title : listPage ? listPage->titleDataArray() : DVDPageData::TitleList {}) {
                for (const auto& media : title ? title->mediaDataArray() : DVDTitleData::MediaList {}) {
                    if (!media)
                        continue;
                    // A video without parts becomes the single entry of its own list, so one loop
                    // serves both cases.
                    const auto parts = media->hasSubMedia() ? media->subMediaArray() : MediaData::MediaList { media };
                    for (const auto& part : parts) {
                        if (part && part->tqmovie())
                            disc->changeVideoOutputSizeWithTQMovie(part->tqmovie());
                    }
                }
            }
        }
    }
    if (auto main = ControllerFunction::mainController()) {
        main->b_updateDVDMenuMenuRender();
        main->setDocumentEdited(true);
    }
}

// Expects m_useNoMenu to hold the new state already. The disc takes it before the overlay and the
// capacity are refreshed. Without a disc the overlay still follows the switch and the document is
// still marked edited.
void MenuEditViewController::noMenuCheckButtonAction()
{
    clearShapeViewSelection();
    if (auto disc = ControllerFunction::dvd())
        disc->setUseNoMenu(m_useNoMenu);
    syncDiscControls();
    if (auto main = ControllerFunction::mainController())
        main->changeCapacityValue();
    if (auto main = ControllerFunction::mainController())
        main->setDocumentEdited(true);
}

// Gives a first place to titles that have none. A frame equal to the default QRectF, all zeros,
// counts as unplaced; other frames are left alone, so an earlier layout survives.
void MenuEditViewController::flushMenuItemsFrameInPage(const std::shared_ptr<DVDPage>& page)
{
    auto disc = ControllerFunction::dvd();
    if (!page || !disc)
        return;
    const auto items = page->itemArray();
    for (size_t index = 0; index < items.size(); ++index) {
        const auto& item = items[index];
        if (!item || item->type() != kTitleItem || item->frame() != QRectF())
            continue;
        // The index counts every entry of the page, not just titles: a title in third position
        // asks for place 2 even if the two before it are of another type.
        const QRectF frame = disc->initialPageItemFrameAtIndex(int64_t(index));
        item->setFrame(frame);
        item->setLastTimeTitleFrame(frame);
    }
}

// True when another title covers the item almost entirely, not at any overlap: the item's frame,
// shrunk by 5 on every side, must lie wholly inside the other's. An item at (100, 100) sized 80 x
// 60 shrinks to (105, 105)-(175, 155). A title with the same frame covers it; one of that size at
// (116, 90) ends at y 150 and does not.
bool MenuEditViewController::isItemOverlapOtherItem(
    const std::shared_ptr<DVDPageItem>& item, const std::shared_ptr<DVDPage>& page) const
{
    if (!item || !page)
        return false;
    const QRectF inner = item->frame().adjusted(5, 5, -5, -5);
    for (const auto& other : page->itemArray()) {
        if (!other || other == item || other->type() != kTitleItem)
            continue;
        if (other->frame().intersected(inner) == inner)
            return true;
    }
    return false;
}

// Walks the titles in page order and steps each until no other title covers it or its steps run
// out. Later titles are compared too, so of two on the same frame the earlier one moves, and that
// normally uncovers the second as well.
void MenuEditViewController::guaranteeNoOverlapInPage(const std::shared_ptr<DVDPage>& page)
{
    if (!page)
        return;
    MenuEditShapeView* shapes = shapeView();
    for (const auto& item : page->itemArray()) {
        if (!item || item->type() != kTitleItem)
            continue;
        QRectF frame = item->frame();
        bool covered = isItemOverlapOtherItem(item, page);
        // Page y grows upwards: down is a smaller y.
        for (int step = 0; covered && step < kMaxSteps; ++step) {
            frame.translate(kStepRight, -kStepDown);
            // Clamping may hold a frame still at the canvas edge; the step limit is what ends the
            // loop then.
            if (shapes)
                frame = shapes->boundInCanvasLimit(frame);
            item->setFrame(frame);
            item->setLastTimeTitleFrame(frame);
            // The test reads the item's stored frame, so it has to come after setFrame().
            covered = isItemOverlapOtherItem(item, page);
        }
    }
}

// Gives a title that leads to a sub-page the preview of the first title in there that has media.
// Entries without media clear the picture and the search goes on; the first one with media ends
// it, even when it has no preview and the picture becomes empty. A sub-page without titles leaves
// the picture as it was.
void MenuEditViewController::updateHasSubMenuItemImageInPage(const std::shared_ptr<DVDPage>& page)
{
    if (!page)
        return;
    for (const auto& item : page->itemArray()) {
        if (!item || (item->type() != kTitleItem && item->type() != kTextTitleItem) || !item->hasSubPage())
            continue;
        const auto sub = item->subPage();
        for (const auto& inner : sub ? sub->itemArray() : DVDPage::ItemList {}) {
            if (!inner || (inner->type() != kTitleItem && inner->type() != kTextTitleItem))
                continue;
            if (!inner->media()) {
                item->setMenuStaticImage(QImage());
                continue;
            }
            // The item's media is a title (its first video stands for it) or one video.
            const auto media = inner->getMovieMediasForItem();
            item->setMenuStaticImage(!media.empty() && media.front() ? media.front()->previewImage() : QImage());
            break;
        }
    }
}
