/*
 * Hands the base class its shade and adds no behaviour.
 */
#include "View/MenuEditView/MenuEditBackgroundView.h"

MenuEditBackgroundView::MenuEditBackgroundView(QWidget* parent)
    : FocusGroundView(grey(0.1), parent)
{
}
