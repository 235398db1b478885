/*
 * Hands the parent to QWidget; painting and layout stay as Qt's.
 */
#include "KZ/UI/FlippedView.h"

FlippedView::FlippedView(QWidget* parent)
    : QWidget(parent)
{
}
