// The data of a drag that offers one type: whatever format is asked for, the one item.
#pragma once

#include <QMimeData>
#include <QString>
#include <QVariant>

class ViewDraggingItemImp : public QMimeData {
    Q_OBJECT

public:
    ViewDraggingItemImp(QString dragType, QVariant dragItem);

    QString dragType() const { return m_dragType; }
    QVariant dragItem() const { return m_dragItem; }

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QString m_dragType;
    const QVariant m_dragItem;
};
