/*
 * Creates the drag data on the heap, owned by the caller until it is released to a QDrag.
 */
#include "AppExtention/Function/ViewDraggingItem.h"

namespace ViewDraggingItem {

std::unique_ptr<ViewDraggingItemImp> draggingItemWithType(const QString& type, const QVariant& item)
{
    return std::make_unique<ViewDraggingItemImp>(type, item);
}

} // namespace ViewDraggingItem
