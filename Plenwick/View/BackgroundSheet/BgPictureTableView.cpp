/*
 * Supplies only the grey level; tiles are not handled here.
 */
#include "View/BackgroundSheet/BgPictureTableView.h"

BgPictureTableView::BgPictureTableView(QWidget* parent)
    : FocusGroundView(grey(35 / 255.0), parent)
{
}
