// One composition of a library: its main and index compositions, its thumbnail and the info
// dictionary made from its property list. The library scan fills an item once; the pool then
// hands it out read-only, so everyone who looks it up shares the same compositions.
#pragma once

#include "Composition/Composition.h"
#include "Core/Object.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>

class KZQuartzItem : public pf::Object {
    PF_OBJECT(KZQuartzItem, pf::Object)

public:
    using CompositionRef = std::shared_ptr<const pf::composition::Composition>;

    KZQuartzItem();
    ~KZQuartzItem() override;

    // The type of the pool that scanned the item.
    int64_t enType() const;
    void setEnType(int64_t type);
    // The composition name: "QuartzName" without its extension.
    QString strName() const;
    void setStrName(QString name);
    CompositionRef oContent() const;
    void setOContent(CompositionRef content);
    // Nil when the entry names no index composition.
    CompositionRef oIndexes() const;
    void setOIndexes(CompositionRef indexes);
    QImage imgThumb() const;
    void setImgThumb(QImage thumb);
    // Every key of the property list as read, but "QuartzName" holds the composition name and
    // "ThumbnailName" the loaded thumbnail.
    pf::ValueDictionary dicInfo() const;
    void setDicInfo(pf::ValueDictionary info);

private:
    mutable std::mutex m_lock;
    int64_t m_enType = 0;
    QString m_strName;
    CompositionRef m_oContent;
    CompositionRef m_oIndexes;
    QImage m_imgThumb;
    pf::ValueDictionary m_dicInfo;
};
