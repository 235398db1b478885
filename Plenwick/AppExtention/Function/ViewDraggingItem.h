// The data a view hands to a drag.
#pragma once

#include "AppExtention/Function/ViewDraggingItemImp.h"

#include <memory>

namespace ViewDraggingItem {

// Offers the one type, with the item as its value; give it to a QDrag.
std::unique_ptr<ViewDraggingItemImp> draggingItemWithType(const QString& type, const QVariant& item);

} // namespace ViewDraggingItem
