/*
 * Passes the ground colour to FocusGroundView and adds nothing else.
 */
#include "View/MenuEditView/TitleTextWndBgView.h"

TitleTextWndBgView::TitleTextWndBgView(QWidget* parent)
    : FocusGroundView(QColor(40, 40, 40), parent)
{
}
