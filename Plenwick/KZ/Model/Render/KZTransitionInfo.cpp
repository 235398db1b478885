/*
 * Builds transition records from an info dictionary or an archive and writes them back under three
 * string keys. The fields sit in one struct behind one lock: a property call deals with a single
 * field, while encoding and decoding move the struct as a whole, so neither can mix values from
 * before and after a concurrent change.
 */
#include "KZ/Model/Render/KZTransitionInfo.h"

#include "KZ/Model/Render/KZQuartzInfoCoding.h"
#include "KZ/Model/Render/KZQuartzKeys.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(KZTransitionInfo)

const QString KZTransitionInfo::kNSCodingName = QStringLiteral("kNSCodingName");
const QString KZTransitionInfo::kNSCodingThumb = QStringLiteral("kNSCodingThumb");
const QString KZTransitionInfo::kNSCodingBestDuration = QStringLiteral("kNSCodingBestDuration");

const pf::KeyTable& KZTransitionInfo::staticKeyTable()
{
    using T = KZTransitionInfo;
    static const pf::KeyTable table = pf::KeyTableBuilder<T>(Super::staticKeyTable())
                                          .property("strName", &T::strName, &T::setStrName)
                                          .property("imgThumb", &T::imgThumb, &T::setImgThumb)
                                          .property("dBestDuration", &T::dBestDuration, &T::setDBestDuration)
                                          .build();
    return table;
}

KZTransitionInfo::KZTransitionInfo() = default;
KZTransitionInfo::~KZTransitionInfo() = default;

std::shared_ptr<KZTransitionInfo> KZTransitionInfo::transitionInfoOf(const std::optional<pf::ValueDictionary>& info)
{
    return info ? transitionInfoOf(*info) : nullptr;
}

std::shared_ptr<KZTransitionInfo> KZTransitionInfo::transitionInfoOf(const pf::ValueDictionary& info)
{
    using quartzinfocoding::infoValue;
    const pf::Value& type = infoValue(info, kQuartzTypeKey);
    // The kind is tested before the text, so a dictionary whose type is missing or is not a string
    // gives no record.
    if (type.kind() != pf::Value::Kind::String || type.toString() != kQuartzTypeValueTransition)
        return nullptr;
    auto record = std::make_shared<KZTransitionInfo>();
    // No other thread can know the new record yet, so its fields are filled without the lock.
    record->m_fields.strName = infoValue(info, kQuartzKeyName).toString();
    record->m_fields.imgThumb = infoValue(info, kQuartzKeyThumbName).toImage();
    record->m_fields.dBestDuration = quartzinfocoding::infoFloat(info, kQuartzKeyBestDuration);
    return record;
}

PF_LOCKED_GETTER(KZTransitionInfo, KZTransitionInfo::Fields, fields, m_fields)
PF_LOCKED_PROPERTY(KZTransitionInfo, QString, strName, setStrName, m_fields.strName)
PF_LOCKED_PROPERTY(KZTransitionInfo, QImage, imgThumb, setImgThumb, m_fields.imgThumb)
PF_LOCKED_PROPERTY(KZTransitionInfo, float, dBestDuration, setDBestDuration, m_fields.dBestDuration)

void KZTransitionInfo::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // One copy taken under the lock keeps the three archived values consistent even if a setter
    // runs meanwhile.
    const Fields f = fields();
    // A null name is archived as nil, which decodeString reads back as a null string; an empty but
    // non-null name stays a string.
    coder.encodeValue(f.strName.isNull() ? pf::Value() : pf::Value(f.strName), kNSCodingName);
    coder.encodeValue(quartzinfocoding::imageValue(f.imgThumb), kNSCodingThumb);
    coder.encodeValue(f.dBestDuration, kNSCodingBestDuration);
}

bool KZTransitionInfo::initWithCoder(pf::KeyedUnarchiver& coder)
{
    const QString owner = className();
    // Decoding fills a fresh struct, so a missing key gives a null value or 0 rather than what the
    // record held before. A duration of the wrong kind after a good name returns false with the
    // record unchanged.
    Fields f;
    if (!slideshowcoding::decodeString(coder, owner, kNSCodingName, f.strName)
        || !slideshowcoding::decodeImage(coder, owner, kNSCodingThumb, f.imgThumb)
        || !slideshowcoding::decodeFloat(coder, owner, kNSCodingBestDuration, f.dBestDuration))
        return false;
    std::lock_guard lock(m_lock);
    m_fields = std::move(f);
    return true;
}
