/*
 * Holds one slideshow picture as a path and ready-made previews, and picks the preview that fits
 * the open disc. The values are reached by name through a key table, while a separate list of keys
 * says which of them are archived. BackgroundRenderData asks for the preview each time it draws.
 */
#include "AppExtention/Convert/BackPictureItem.h"

#include "AppDelegate.h"
#include "AppExtention/Convert/DVDResource.h"
#include "ControllerFunction.h"

#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(BackPictureItem)

const pf::KeyTable& BackPictureItem::staticKeyTable()
{
    // Built once, on first use, on top of the base class's table.
    static const pf::KeyTable table
        = pf::KeyTableBuilder<BackPictureItem>(Super::staticKeyTable())
              .property("path", &BackPictureItem::path, &BackPictureItem::setPath)
              .property("previewImage16_9", &BackPictureItem::previewImage16_9, &BackPictureItem::setPreviewImage16_9)
              .property("previewImage4_3", &BackPictureItem::previewImage4_3, &BackPictureItem::setPreviewImage4_3)
              .property("draggedImage", &BackPictureItem::draggedImage, &BackPictureItem::setDraggedImage)
              .build();
    return table;
}

BackPictureItem::BackPictureItem() = default;
BackPictureItem::~BackPictureItem() = default;

PF_LOCKED_GETTER(BackPictureItem, QString, path, m_path)
PF_LOCKED_SETTER(BackPictureItem, QString, setPath, m_path)
PF_LOCKED_GETTER(BackPictureItem, QImage, previewImage16_9, m_previewImage16_9)
PF_LOCKED_SETTER(BackPictureItem, QImage, setPreviewImage16_9, m_previewImage16_9)
PF_LOCKED_GETTER(BackPictureItem, QImage, previewImage4_3, m_previewImage4_3)
PF_LOCKED_SETTER(BackPictureItem, QImage, setPreviewImage4_3, m_previewImage4_3)
PF_LOCKED_GETTER(BackPictureItem, QImage, draggedImage, m_draggedImage)
PF_LOCKED_SETTER(BackPictureItem, QImage, setDraggedImage, m_draggedImage)

QImage BackPictureItem::previewImage() const
{
    // Chosen anew on each call and not stored, so a change of the disc's aspect needs no update
    // here.
    auto delegate = ControllerFunction::appDelegate();
    auto dvd = delegate ? delegate->dvd() : nullptr;
    return dvd && dvd->aspectType() != 0 ? previewImage16_9() : previewImage4_3();
}

QStringList BackPictureItem::allCoderKeys() const
{
    // A property has to be listed here as well as in the key table to be archived; draggedImage is
    // in the table alone.
    return { QStringLiteral("path"), QStringLiteral("previewImage16_9"), QStringLiteral("previewImage4_3") };
}
