/*
 * Answers QMimeData's queries from one type and one value, both fixed at construction.
 */
#include "AppExtention/Function/ViewDraggingItemImp.h"

ViewDraggingItemImp::ViewDraggingItemImp(QString dragType, QVariant dragItem)
    : m_dragType(std::move(dragType))
    , m_dragItem(std::move(dragItem))
{
}

QStringList ViewDraggingItemImp::formats() const
{
    return { m_dragType };
}

bool ViewDraggingItemImp::hasFormat(const QString& mimeType) const
{
    return mimeType == m_dragType;
}

// The requested format is not checked here; hasFormat is where a receiver learns whether it
// matches.
QVariant ViewDraggingItemImp::retrieveData(const QString&, QMetaType) const
{
    return m_dragItem;
}
