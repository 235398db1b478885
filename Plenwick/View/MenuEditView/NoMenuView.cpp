/*
 * Passes the ground colour to FocusGroundView and adds nothing else.
 */
#include "View/MenuEditView/NoMenuView.h"

NoMenuView::NoMenuView(QWidget* parent)
    : FocusGroundView(grey(0.1), parent)
{
}
