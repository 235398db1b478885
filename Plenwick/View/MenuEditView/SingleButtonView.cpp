/*
 * Ties a picture tile to the menu pane's current item, which is looked up afresh on each call. A
 * press stores the tile's picture in the item, then refreshes the tiles and the canvas.
 */
#include "View/MenuEditView/SingleButtonView.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "Controller/ButtonEditWindowController.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"

#include "DVDLibrary/DVDLibraryButtonResource.h"

#include <QMouseEvent>

namespace {

std::shared_ptr<DVDPageItem> editedItem()
{
    auto pane = ControllerFunction::menuEditController();
    return pane ? pane->currentItem() : nullptr;
}

} // namespace

SingleButtonView::SingleButtonView(QWidget* parent)
    : LibraryTileView(parent)
{
}

bool SingleButtonView::isChosen() const
{
    auto item = editedItem();
    auto used = item ? item->buttonResource() : nullptr;
    auto mine = btnSource();
    // An item without a picture, or a tile whose picture is gone, is not marked.
    return used && mine && used->isEqualToResource(mine);
}

void SingleButtonView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    auto editor = ControllerFunction::buttonEditController();
    auto item = editedItem();
    if (!editor || !editor->isButtonType() || !item)
        return;
    item->setButtonResource(btnSource());
    // Updating the parent repaints the sibling tiles too, so the old mark disappears.
    if (parentWidget())
        parentWidget()->update();
    update();
    if (auto pane = ControllerFunction::menuEditController())
        pane->displayCanvasView();
}
