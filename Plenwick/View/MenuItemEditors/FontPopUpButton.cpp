/*
 * Calls the owner's hooks around the base class's work: menuWillOpen before the list shows,
 * menuDidClose after it is hidden. Either hook may stay empty.
 */
#include "View/MenuItemEditors/FontPopUpButton.h"

FontPopUpButton::FontPopUpButton(QWidget* parent)
    : QComboBox(parent)
{
    setMaxVisibleItems(20);
    // Long font names must not widen the panel.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(14);
}

void FontPopUpButton::showPopup()
{
    if (menuWillOpen)
        menuWillOpen();
    QComboBox::showPopup();
}

void FontPopUpButton::hidePopup()
{
    QComboBox::hidePopup();
    if (menuDidClose)
        menuDidClose();
}
