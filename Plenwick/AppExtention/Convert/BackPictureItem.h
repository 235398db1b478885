// One picture of a menu background slideshow: the file it came from and its previews for the
// two canvas shapes. The previews are archived, so the slideshow draws without the files.
#pragma once

#include "Korrafin/Base/CodingBase.h"

#include <QImage>
#include <QString>

#include <mutex>

class BackPictureItem : public CodingBase {
    PF_OBJECT(BackPictureItem, CodingBase)

public:
    BackPictureItem();
    ~BackPictureItem() override;

    QString path() const;
    void setPath(QString path);
    QImage previewImage16_9() const;
    void setPreviewImage16_9(QImage image);
    QImage previewImage4_3() const;
    void setPreviewImage4_3(QImage image);
    // The drag image of the background sheet's picture list; not archived.
    QImage draggedImage() const;
    void setDraggedImage(QImage image);

    // The preview for the open disc's aspect at the moment of the call: 16:9 for any aspect
    // but 0 (4:3, also without a disc).
    QImage previewImage() const;

    QStringList allCoderKeys() const override;

private:
    mutable std::mutex m_lock;
    QString m_path;
    QImage m_previewImage16_9;
    QImage m_previewImage4_3;
    QImage m_draggedImage;
};
