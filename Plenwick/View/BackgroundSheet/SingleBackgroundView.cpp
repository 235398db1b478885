/*
 * Shows one library background and makes it the sheet's choice on a left click. Whether it is
 * marked is worked out from the sheet's state on each call, not stored in the tile.
 */
#include "View/BackgroundSheet/SingleBackgroundView.h"

#include "Controller/BackgroundPictureWindowController.h"
#include "ControllerFunction.h"

#include "DVDLibrary/DVDMenuBackgroundResource.h"

#include <QMouseEvent>

SingleBackgroundView::SingleBackgroundView(QWidget* parent)
    : LibraryTileView(parent)
{
}

bool SingleBackgroundView::isChosen() const
{
    auto sheet = ControllerFunction::bgPictureController();
    auto source = backSource();
    if (!sheet || !source || !sheet->templateSource())
        return false;
    // Compared by path, so two resource objects for the same path count as the same background.
    return sheet->templateSource()->fullPath() == source->fullPath()
        && (sheet->localPath().isEmpty() || !sheet->useLocal());
}

void SingleBackgroundView::mousePressEvent(QMouseEvent* event)
{
    auto sheet = ControllerFunction::bgPictureController();
    auto source = backSource();
    if (event->button() != Qt::LeftButton || !sheet || !source)
        return;
    sheet->setUseLocal(false);
    sheet->setTemplateSource(source);
    // Repainting the parent also redraws the sibling tiles, so the previous choice loses its mark.
    if (parentWidget())
        parentWidget()->update();
    sheet->flushCanvasImageWhenChanged(source->backgroundImage());
}
