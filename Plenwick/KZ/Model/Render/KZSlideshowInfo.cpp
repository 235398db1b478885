/*
 * Makes a style record from an info dictionary or from an archive, and writes it back under a
 * fixed set of keys. Both ways in fill a local Fields value and move it into the record whole, but
 * the dictionary path insists only on the type entry, while the archive path gives up at the first
 * field that fails to decode. The key table reaches the same values by name through the accessors.
 * A new field therefore has to be carried through Fields, the accessors, the key table, the
 * dictionary reader and both archive methods.
 */
#include "KZ/Model/Render/KZSlideshowInfo.h"

#include "KZ/Model/Render/KZQuartzInfoCoding.h"
#include "KZ/Model/Render/KZQuartzKeys.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

PF_REGISTER_CLASS(KZSlideshowInfo)

const QString KZSlideshowInfo::kNSCodingName = QStringLiteral("kNSCodingName");
// These strings are part of the saved format. Renaming one would leave the values in existing
// archives under a key that is no longer looked up.
const QString KZSlideshowInfo::kNSCodingThumb = QStringLiteral("kNSCodingThumb");
const QString KZSlideshowInfo::kNSCodingBestCount = QStringLiteral("kNSCodingBestCount");
const QString KZSlideshowInfo::kNSCodingBestDuration = QStringLiteral("kNSCodingBestDuration");
const QString KZSlideshowInfo::kNSCodingPreferBack = QStringLiteral("kNSCodingPreferBack");
const QString KZSlideshowInfo::kNSCodingPreferBorder = QStringLiteral("kNSCodingPreferBorder");
const QString KZSlideshowInfo::kNSCodingDuration_T_S = QStringLiteral("kNSCodingDuration_T_S");
const QString KZSlideshowInfo::kNSCodingDuration_S = QStringLiteral("kNSCodingDuration_S");
const QString KZSlideshowInfo::kNSCodingDuration_T = QStringLiteral("kNSCodingDuration_T");
const QString KZSlideshowInfo::kNSCodingDuration_T_A = QStringLiteral("kNSCodingDuration_T_A");
const QString KZSlideshowInfo::kNSCodingDuration_T_A_2 = QStringLiteral("kNSCodingDuration_T_A_2");
const QString KZSlideshowInfo::kNSCodingDuration_T_B = QStringLiteral("kNSCodingDuration_T_B");
const QString KZSlideshowInfo::kNSCodingDuration_T_B_2 = QStringLiteral("kNSCodingDuration_T_B_2");

// Extends the parent class's table with a getter and setter for each property. The names here are
// separate from the archive keys: the name is "strName" in this table but "kNSCodingName" in an
// archive, so changing one does not change the other.
const pf::KeyTable& KZSlideshowInfo::staticKeyTable()
{
    using S = KZSlideshowInfo;
    // A function-local static is built once, on the first call, and C++ makes that safe when
    // several threads arrive together.
    static const pf::KeyTable table = pf::KeyTableBuilder<S>(Super::staticKeyTable())
                                          .property("strName", &S::strName, &S::setStrName)
                                          .property("imgThumb", &S::imgThumb, &S::setImgThumb)
                                          .property("iBestCount", &S::iBestCount, &S::setIBestCount)
                                          .property("dBestDuration", &S::dBestDuration, &S::setDBestDuration)
                                          .property("bPreferBack", &S::bPreferBack, &S::setBPreferBack)
                                          .property("bPreferBorder", &S::bPreferBorder, &S::setBPreferBorder)
                                          .property("dDuration_T_S", &S::dDuration_T_S, &S::setDDuration_T_S)
                                          .property("dDuration_S", &S::dDuration_S, &S::setDDuration_S)
                                          .property("dDuration_T", &S::dDuration_T, &S::setDDuration_T)
                                          .property("dDuration_T_A", &S::dDuration_T_A, &S::setDDuration_T_A)
                                          .property("dDuration_T_A_2", &S::dDuration_T_A_2, &S::setDDuration_T_A_2)
                                          .property("dDuration_T_B", &S::dDuration_T_B, &S::setDDuration_T_B)
                                          .property("dDuration_T_B_2", &S::dDuration_T_B_2, &S::setDDuration_T_B_2)
                                          .build();
    return table;
}

// The initialisers in Fields give a new record zero counts and durations and false flags; the name
// and the thumbnail start null.
KZSlideshowInfo::KZSlideshowInfo() = default;
KZSlideshowInfo::~KZSlideshowInfo() = default;

std::shared_ptr<KZSlideshowInfo> KZSlideshowInfo::slideshowInfoOf(const std::optional<pf::ValueDictionary>& info)
{
    // An absent dictionary gives nil, the same answer as a dictionary of another type, so a caller
    // has one case to test.
    return info ? slideshowInfoOf(*info) : nullptr;
}

std::shared_ptr<KZSlideshowInfo> KZSlideshowInfo::slideshowInfoOf(const pf::ValueDictionary& info)
{
    using quartzinfocoding::infoFloat;
    using quartzinfocoding::infoValue;
    // The kind is tested before the text, so a value of another kind that merely converts to the
    // same text is refused.
    const pf::Value& type = infoValue(info, kQuartzTypeKey);
    if (type.kind() != pf::Value::Kind::String || type.toString() != kQuartzTypeValueSlideshow)
        return nullptr;
    // From here on nothing refuses the record: the result of each conversion is taken as it comes,
    // without a success check such as initWithCoder makes.
    Fields f;
    f.strName = infoValue(info, kQuartzKeyName).toString();
    f.imgThumb = infoValue(info, kQuartzKeyThumbName).toImage();
    f.iBestCount = infoValue(info, kQuartzKeyBestCount).toInt64();
    f.dBestDuration = infoFloat(info, kQuartzKeyBestDuration);
    f.bPreferBack = infoValue(info, kQuartzKeyDecorationBack).toBool();
    f.bPreferBorder = infoValue(info, kQuartzKeyDecorationBorder).toBool();
    f.dDuration_T_S = infoFloat(info, kQuartzKeyDurationTS);
    f.dDuration_S = infoFloat(info, kQuartzKeyDurationS);
    f.dDuration_T = infoFloat(info, kQuartzKeyDurationT);
    f.dDuration_T_A = infoFloat(info, kQuartzKeyDurationTA);
    f.dDuration_T_A_2 = infoFloat(info, kQuartzKeyDurationTA2);
    f.dDuration_T_B = infoFloat(info, kQuartzKeyDurationTB);
    f.dDuration_T_B_2 = infoFloat(info, kQuartzKeyDurationTB2);
    auto record = std::make_shared<KZSlideshowInfo>();
    // No lock is needed, because the record has not been handed to anyone yet.
    record->m_fields = std::move(f);
    return record;
}

// Copies the whole struct in one locked step. The properties below lock separately, so two of them
// read in turn may straddle a change made by another thread; code that needs values belonging
// together should start from this copy.
PF_LOCKED_GETTER(KZSlideshowInfo, KZSlideshowInfo::Fields, fields, m_fields)
PF_LOCKED_PROPERTY(KZSlideshowInfo, QString, strName, setStrName, m_fields.strName)
PF_LOCKED_PROPERTY(KZSlideshowInfo, QImage, imgThumb, setImgThumb, m_fields.imgThumb)
PF_LOCKED_PROPERTY(KZSlideshowInfo, int64_t, iBestCount, setIBestCount, m_fields.iBestCount)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dBestDuration, setDBestDuration, m_fields.dBestDuration)
PF_LOCKED_PROPERTY(KZSlideshowInfo, bool, bPreferBack, setBPreferBack, m_fields.bPreferBack)
PF_LOCKED_PROPERTY(KZSlideshowInfo, bool, bPreferBorder, setBPreferBorder, m_fields.bPreferBorder)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_T_S, setDDuration_T_S, m_fields.dDuration_T_S)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_S, setDDuration_S, m_fields.dDuration_S)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_T, setDDuration_T, m_fields.dDuration_T)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_T_A, setDDuration_T_A, m_fields.dDuration_T_A)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_T_A_2, setDDuration_T_A_2, m_fields.dDuration_T_A_2)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_T_B, setDDuration_T_B, m_fields.dDuration_T_B)
PF_LOCKED_PROPERTY(KZSlideshowInfo, float, dDuration_T_B_2, setDDuration_T_B_2, m_fields.dDuration_T_B_2)

void KZSlideshowInfo::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Encoding from one copy gives the archive a single state of the record even if a setter runs
    // meanwhile, and the lock is not held while the coder works. The copy is cheap, since QString
    // and QImage share their data until one side is changed.
    const Fields f = fields();
    // A null name is written as a default value and an empty but non-null one as a string, so the
    // archive keeps the two apart.
    coder.encodeValue(f.strName.isNull() ? pf::Value() : pf::Value(f.strName), kNSCodingName);
    coder.encodeValue(quartzinfocoding::imageValue(f.imgThumb), kNSCodingThumb);
    coder.encodeInt64(f.iBestCount, kNSCodingBestCount);
    coder.encodeValue(f.dBestDuration, kNSCodingBestDuration);
    coder.encodeBool(f.bPreferBack, kNSCodingPreferBack);
    coder.encodeBool(f.bPreferBorder, kNSCodingPreferBorder);
    coder.encodeValue(f.dDuration_T_S, kNSCodingDuration_T_S);
    coder.encodeValue(f.dDuration_S, kNSCodingDuration_S);
    coder.encodeValue(f.dDuration_T, kNSCodingDuration_T);
    coder.encodeValue(f.dDuration_T_A, kNSCodingDuration_T_A);
    coder.encodeValue(f.dDuration_T_A_2, kNSCodingDuration_T_A_2);
    coder.encodeValue(f.dDuration_T_B, kNSCodingDuration_T_B);
    coder.encodeValue(f.dDuration_T_B_2, kNSCodingDuration_T_B_2);
}

bool KZSlideshowInfo::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using namespace slideshowcoding;
    using namespace quartzinfocoding;
    const QString owner = className();
    // Decoding goes into a local value so that a failure changes nothing: if dDuration_T cannot be
    // decoded, the name and counts already read are discarded and m_fields stays as it was.
    Fields f;
    // The chain stops at the first decoder that returns false, so the keys after it are not read.
    // Each key has to be paired with the field that encodeWithCoder writes under it; two float
    // keys exchanged here would still decode, but with their timings swapped.
    if (!decodeString(coder, owner, kNSCodingName, f.strName) || !decodeImage(coder, owner, kNSCodingThumb, f.imgThumb)
        || !decodeInt64(coder, owner, kNSCodingBestCount, f.iBestCount)
        || !decodeFloat(coder, owner, kNSCodingBestDuration, f.dBestDuration)
        || !decodeBool(coder, owner, kNSCodingPreferBack, f.bPreferBack)
        || !decodeBool(coder, owner, kNSCodingPreferBorder, f.bPreferBorder)
        || !decodeFloat(coder, owner, kNSCodingDuration_T_S, f.dDuration_T_S)
        || !decodeFloat(coder, owner, kNSCodingDuration_S, f.dDuration_S)
        || !decodeFloat(coder, owner, kNSCodingDuration_T, f.dDuration_T)
        || !decodeFloat(coder, owner, kNSCodingDuration_T_A, f.dDuration_T_A)
        || !decodeFloat(coder, owner, kNSCodingDuration_T_A_2, f.dDuration_T_A_2)
        || !decodeFloat(coder, owner, kNSCodingDuration_T_B, f.dDuration_T_B)
        || !decodeFloat(coder, owner, kNSCodingDuration_T_B_2, f.dDuration_T_B_2))
        return false;
    // Taken only once everything has been decoded, so other threads can use the accessors during
    // the decoding and then see all the fields change together.
    std::lock_guard lock(m_lock);
    m_fields = std::move(f);
    return true;
}
