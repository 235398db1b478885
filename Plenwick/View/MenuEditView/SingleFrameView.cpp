/*
 * Ties a frame tile to the menu pane's current item. A press writes the tile's frame into the
 * item, then refreshes the tiles and the canvas; without a current item it does nothing.
 */
#include "View/MenuEditView/SingleFrameView.h"

#include "AppExtention/Convert/DVDPageItem.h"
#include "Controller/MenuEditViewController.h"
#include "ControllerFunction.h"

#include "DVDLibrary/DVDLibraryFrameResource.h"

#include <QMouseEvent>

namespace {

std::shared_ptr<DVDPageItem> editedItem()
{
    auto pane = ControllerFunction::menuEditController();
    return pane ? pane->currentItem() : nullptr;
}

} // namespace

SingleFrameView::SingleFrameView(QWidget* parent)
    : LibraryTileView(parent)
{
}

bool SingleFrameView::isChosen() const
{
    auto item = editedItem();
    auto used = item ? item->frameResource() : nullptr;
    auto mine = frameSource();
    // The frames are compared by content call, not by pointer, and both must exist.
    return used && mine && used->isEqualToResource(mine);
}

void SingleFrameView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    auto item = editedItem();
    if (!item)
        return;
    item->setFrameResource(frameSource());
    // The tile marked before is a sibling, so the parent is repainted as well.
    if (parentWidget())
        parentWidget()->update();
    update();
    if (auto pane = ControllerFunction::menuEditController())
        pane->displayCanvasView();
}
