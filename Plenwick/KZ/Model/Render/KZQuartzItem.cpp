/*
 * Publishes an item's type, name, thumbnail and info dictionary under key names, and defines the
 * accessor pairs for these and for the two compositions.
 */
#include "KZ/Model/Render/KZQuartzItem.h"

#include "Core/LockedProperty.h"

const pf::KeyTable& KZQuartzItem::staticKeyTable()
{
    // The compositions are engine objects, not values: they are reached through the accessors.
    using I = KZQuartzItem;
    // Built on the first call and then shared by all items; it starts from the base class's table,
    // so inherited keys stay reachable.
    static const pf::KeyTable table = pf::KeyTableBuilder<I>(Super::staticKeyTable())
                                          .property("enType", &I::enType, &I::setEnType)
                                          .property("strName", &I::strName, &I::setStrName)
                                          .property("imgThumb", &I::imgThumb, &I::setImgThumb)
                                          .property("dicInfo", &I::dicInfo, &I::setDicInfo)
                                          .build();
    return table;
}

KZQuartzItem::KZQuartzItem() = default;
KZQuartzItem::~KZQuartzItem() = default;

// Each pair covers one field, so reading two fields in a row is two separate steps, not one
// consistent view.
PF_LOCKED_PROPERTY(KZQuartzItem, int64_t, enType, setEnType, m_enType)
PF_LOCKED_PROPERTY(KZQuartzItem, QString, strName, setStrName, m_strName)
PF_LOCKED_PROPERTY(KZQuartzItem, KZQuartzItem::CompositionRef, oContent, setOContent, m_oContent)
PF_LOCKED_PROPERTY(KZQuartzItem, KZQuartzItem::CompositionRef, oIndexes, setOIndexes, m_oIndexes)
PF_LOCKED_PROPERTY(KZQuartzItem, QImage, imgThumb, setImgThumb, m_imgThumb)
PF_LOCKED_PROPERTY(KZQuartzItem, pf::ValueDictionary, dicInfo, setDicInfo, m_dicInfo)
