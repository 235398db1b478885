/*
 * Supplies only the grey level; all behaviour comes from the base class.
 */
#include "View/BackgroundSheet/BgPictureBgView.h"

BgPictureBgView::BgPictureBgView(QWidget* parent)
    : FocusGroundView(grey(50 / 255.0), parent)
{
}
