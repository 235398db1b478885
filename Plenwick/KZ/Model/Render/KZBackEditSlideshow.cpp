/*
 * Keeps the background settings of a slideshow edit and draws the background from them, either as
 * a colour or gradient or as a fitted picture. The settings sit together in one Fields value
 * guarded by m_lock; drawing, comparing, copying and encoding first take a snapshot through
 * fields() and then work without the lock. The dirty mark and the edit generation stand outside
 * Fields, so they are neither copied, compared nor archived. Decoding fills a separate Fields and
 * stores it only once everything has been accepted.
 */
#include "KZ/Model/Render/KZBackEditSlideshow.h"

#include "KZ/Model/Render/KZEditGeneration.h"
#include "KZ/Model/Render/SlideshowEditCoding.h"

#include "AppExtention/Function/ImageHelper.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"
#include "Core/LockedProperty.h"

#include <cmath>

PF_REGISTER_CLASS(KZBackEditSlideshow)

using slideshowcoding::lcEditRecord;

// These strings name the values inside saved archives. A changed string would no longer find what
// was stored under the old one.
const QString KZBackEditSlideshow::kNSCodingBackground = QStringLiteral("kNSCodingBackground");
const QString KZBackEditSlideshow::kNSCodingBackType = QStringLiteral("kNSCodingBackType");
const QString KZBackEditSlideshow::kNSCodingColorType = QStringLiteral("kNSCodingColorType");
const QString KZBackEditSlideshow::kNSCodingGradientType = QStringLiteral("kNSCodingGradientType");
const QString KZBackEditSlideshow::kNSCodingBackSingle = QStringLiteral("kNSCodingBackSingle");
const QString KZBackEditSlideshow::kNSCodingBackGradientStart = QStringLiteral("kNSCodingBackGradientStart");
const QString KZBackEditSlideshow::kNSCodingBackGradientEnd = QStringLiteral("kNSCodingBackGradientEnd");
const QString KZBackEditSlideshow::kNSCodingBack = QStringLiteral("kNSCodingBack");

namespace {

KZBackPicture* pictureOf(const pf::ObjectRef& back)
{
    // Gives null both for an empty reference and for an object of another class, so callers need
    // only one check.
    return dynamic_cast<KZBackPicture*>(back.get());
}

bool sameBack(const pf::ObjectRef& a, const pf::ObjectRef& b)
{
    // Covers the same object on both sides and also two empty references; one empty side alone is
    // unequal.
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    const KZBackPicture* pa = pictureOf(a);
    const KZBackPicture* pb = pictureOf(b);
    // Two separate picture objects still count as equal when they stand for the same resource.
    return pa && pb && pa->isSameResource(*pb);
}

} // namespace

const pf::KeyTable& KZBackEditSlideshow::staticKeyTable()
{
    using B = KZBackEditSlideshow;
    static const pf::KeyTable table
        = pf::KeyTableBuilder<B>(Super::staticKeyTable())
              .property("bIsDirty", &B::bIsDirty, &B::setBIsDirty)
              .property("bBackground", &B::bBackground, &B::setBBackground)
              .property("enBackType", &B::enBackType, &B::setEnBackType)
              .property("enColorType", &B::enColorType, &B::setEnColorType)
              .property("enGradientType", &B::enGradientType, &B::setEnGradientType)
              .property("clBackSingle", &B::clBackSingle, &B::setClBackSingle)
              .property("clBackGradientStart", &B::clBackGradientStart, &B::setClBackGradientStart)
              .property("clBackGradientEnd", &B::clBackGradientEnd, &B::setClBackGradientEnd)
              .property("oBack", &B::oBack, &B::setOBack)
              .build();
    return table;
}

KZBackEditSlideshow::KZBackEditSlideshow() = default;
KZBackEditSlideshow::~KZBackEditSlideshow() = default;

std::shared_ptr<KZBackEditSlideshow> KZBackEditSlideshow::backEdit()
{
    auto record = std::make_shared<KZBackEditSlideshow>();
    record->reset();
    return record;
}

void KZBackEditSlideshow::reset()
{
    // Puts the default fields back; the dirty mark and the edit generation stay as they are.
    keepTheSame(nullptr);
}

void KZBackEditSlideshow::keepTheSame(const KZBackEditSlideshow* other)
{
    // Taken before locking, so that two records copying each other cannot deadlock.
    const Fields taken = other ? other->fields() : Fields();
    std::lock_guard lock(m_lock);
    // The background picture is taken over as a reference, so both records then point to the same
    // picture object.
    m_fields = taken;
}

// The copy gets the settings only; whether this record is dirty does not carry over.
std::shared_ptr<KZBackEditSlideshow> KZBackEditSlideshow::copy() const
{
    auto record = std::make_shared<KZBackEditSlideshow>();
    record->keepTheSame(this);
    return record;
}

bool KZBackEditSlideshow::isEqual(const pf::Object* other) const
{
    if (other == this)
        return true;
    const auto* record = dynamic_cast<const KZBackEditSlideshow*>(other);
    if (!record)
        return false;
    // Each snapshot takes and releases its own record's lock, so the two locks are not held
    // together and a.isEqual(b) may run alongside b.isEqual(a).
    const Fields a = fields();
    const Fields b = record->fields();
    return a.bBackground == b.bBackground && a.enBackType == b.enBackType && a.enColorType == b.enColorType
        && a.enGradientType == b.enGradientType && slideshowcoding::colorsEqual(a.clBackSingle, b.clBackSingle)
        && slideshowcoding::colorsEqual(a.clBackGradientStart, b.clBackGradientStart)
        && slideshowcoding::colorsEqual(a.clBackGradientEnd, b.clBackGradientEnd) && sameBack(a.oBack, b.oBack);
}

// A null image means there is no background to draw: it is switched off, the size is below 1 or
// not a number, or the chosen picture is absent or cannot be loaded.
QImage KZBackEditSlideshow::backgroundOf(const QSizeF& size) const
{
    const Fields f = fields();
    if (!f.bBackground)
        return {};
    // The image helpers stop on an empty size; a caller's empty size is refused here instead.
    if (!(size.width() >= 1 && size.height() >= 1)) {
        qCWarning(lcEditRecord) << "wrong para" << size;
        return {};
    }
    // Type 0 is drawn from colours; every other value uses the picture.
    if (f.enBackType != 0)
        return p_safedImageOf(f, size);
    return p_colorImageOf(f, size);
}

QImage KZBackEditSlideshow::p_colorImageOf(const Fields& f, const QSizeF& size) const
{
    // A single colour is drawn as a gradient with the same colour at both ends, so the code below
    // needs no separate case. An invalid colour is therefore caught by the same test.
    const QColor start = f.enColorType == 0 ? f.clBackSingle : f.clBackGradientStart;
    const QColor end = f.enColorType == 0 ? f.clBackSingle : f.clBackGradientEnd;
    // Gradient type 0 gives an angle of 0 degrees, any other type 90.
    const float angle = f.enGradientType == 0 ? 0.0f : 90.0f;
    // Fractions are cut off, not rounded: 640.9 × 360.5 becomes 640 × 360.
    const QSizeF whole(std::trunc(size.width()), std::trunc(size.height()));
    // A gradient without one of its colours draws nothing.
    if (!start.isValid() || !end.isValid())
        return ImageHelper::kzImageOf(whole, [](const QRectF&) {});
    return ImageHelper::kzGradientImageOf(whole, start, end, angle);
}

QImage KZBackEditSlideshow::p_safedImageOf(const Fields& f, const QSizeF& size) const
{
    KZBackPicture* picture = pictureOf(f.oBack);
    if (!picture)
        return {};
    // Loading is switched on only around the read. The picture is held in a local image before it
    // is switched off again, so the source need not stay loaded in the picture object.
    picture->setBLoadSource(true);
    const QImage source = picture->sourcePicture();
    picture->setBLoadSource(false);
    if (source.isNull())
        return {};
    return ImageHelper::kzLimitCroppedImageOf(source, size);
}

// Works from the stored picture alone, whether or not the background is on and whichever type is
// selected.
QImage KZBackEditSlideshow::previewImage() const
{
    KZBackPicture* picture = pictureOf(oBack());
    if (!picture)
        return {};
    // The same bracket as for the source, but with the preview's own switch.
    picture->setBLoadPreview(true);
    const QImage preview = picture->previewPicture();
    picture->setBLoadPreview(false);
    return preview;
}

// Hands out the whole set in one call, so a caller does not mix values from before and after a
// keepTheSame, as it could by calling the single getters one by one.
PF_LOCKED_GETTER(KZBackEditSlideshow, KZBackEditSlideshow::Fields, fields, m_fields)
PF_LOCKED_GETTER(KZBackEditSlideshow, bool, bIsDirty, m_bIsDirty)

void KZBackEditSlideshow::setBIsDirty(bool dirty)
{
    std::lock_guard lock(m_lock);
    m_bIsDirty = dirty;
    // Every marking asks for a new generation, even when the record is already dirty, so a further
    // edit can be told from the last one. Clearing the mark leaves the generation alone.
    if (dirty)
        m_editGeneration = KZEditGeneration::next();
}

PF_LOCKED_GETTER(KZBackEditSlideshow, uint64_t, editGeneration, m_editGeneration)

bool KZBackEditSlideshow::bBackground() const
{
    std::lock_guard lock(m_lock);
    return m_fields.bBackground;
}

// Like the other field setters below, this changes its one field and leaves the dirty mark alone;
// a caller that wants the edit noticed must also call setBIsDirty(true).
void KZBackEditSlideshow::setBBackground(bool background)
{
    std::lock_guard lock(m_lock);
    m_fields.bBackground = background;
}

int64_t KZBackEditSlideshow::enBackType() const
{
    std::lock_guard lock(m_lock);
    return m_fields.enBackType;
}

void KZBackEditSlideshow::setEnBackType(int64_t type)
{
    std::lock_guard lock(m_lock);
    m_fields.enBackType = type;
}

int64_t KZBackEditSlideshow::enColorType() const
{
    std::lock_guard lock(m_lock);
    return m_fields.enColorType;
}

void KZBackEditSlideshow::setEnColorType(int64_t type)
{
    std::lock_guard lock(m_lock);
    m_fields.enColorType = type;
}

int64_t KZBackEditSlideshow::enGradientType() const
{
    std::lock_guard lock(m_lock);
    return m_fields.enGradientType;
}

void KZBackEditSlideshow::setEnGradientType(int64_t type)
{
    std::lock_guard lock(m_lock);
    m_fields.enGradientType = type;
}

QColor KZBackEditSlideshow::clBackSingle() const
{
    std::lock_guard lock(m_lock);
    return m_fields.clBackSingle;
}

void KZBackEditSlideshow::setClBackSingle(QColor color)
{
    std::lock_guard lock(m_lock);
    m_fields.clBackSingle = color;
}

QColor KZBackEditSlideshow::clBackGradientStart() const
{
    std::lock_guard lock(m_lock);
    return m_fields.clBackGradientStart;
}

void KZBackEditSlideshow::setClBackGradientStart(QColor color)
{
    std::lock_guard lock(m_lock);
    m_fields.clBackGradientStart = color;
}

QColor KZBackEditSlideshow::clBackGradientEnd() const
{
    std::lock_guard lock(m_lock);
    return m_fields.clBackGradientEnd;
}

void KZBackEditSlideshow::setClBackGradientEnd(QColor color)
{
    std::lock_guard lock(m_lock);
    m_fields.clBackGradientEnd = color;
}

pf::ObjectRef KZBackEditSlideshow::oBack() const
{
    std::lock_guard lock(m_lock);
    return m_fields.oBack;
}

void KZBackEditSlideshow::setOBack(pf::ObjectRef back)
{
    // An empty reference is accepted and clears the picture. An object of another class is logged
    // and refused, and the earlier picture stays.
    if (back && !pictureOf(back)) {
        qCWarning(lcEditRecord).noquote() << "wrong type" << back->className();
        return;
    }
    std::lock_guard lock(m_lock);
    m_fields.oBack = std::move(back);
}

void KZBackEditSlideshow::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // One snapshot feeds all the keys, so an edit made during encoding cannot leave the archive
    // half old and half new.
    const Fields f = fields();
    coder.encodeBool(f.bBackground, kNSCodingBackground);
    coder.encodeInt64(f.enBackType, kNSCodingBackType);
    coder.encodeInt64(f.enColorType, kNSCodingColorType);
    coder.encodeInt64(f.enGradientType, kNSCodingGradientType);
    coder.encodeValue(slideshowcoding::colorValue(f.clBackSingle), kNSCodingBackSingle);
    coder.encodeValue(slideshowcoding::colorValue(f.clBackGradientStart), kNSCodingBackGradientStart);
    coder.encodeValue(slideshowcoding::colorValue(f.clBackGradientEnd), kNSCodingBackGradientEnd);
    coder.encodeValue(pf::Value(f.oBack), kNSCodingBack);
}

// Reads the keys in turn and stops at the first one refused. Since everything goes into a local
// Fields, a failed decode leaves the record as it was.
bool KZBackEditSlideshow::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using namespace slideshowcoding;
    const QString owner = className();
    Fields f;
    if (!decodeBool(coder, owner, kNSCodingBackground, f.bBackground)
        || !decodeInt64(coder, owner, kNSCodingBackType, f.enBackType)
        || !decodeInt64(coder, owner, kNSCodingColorType, f.enColorType)
        || !decodeInt64(coder, owner, kNSCodingGradientType, f.enGradientType)
        || !decodeColor(coder, owner, kNSCodingBackSingle, f.clBackSingle)
        || !decodeColor(coder, owner, kNSCodingBackGradientStart, f.clBackGradientStart)
        || !decodeColor(coder, owner, kNSCodingBackGradientEnd, f.clBackGradientEnd))
        return false;
    // A missing key is allowed and means no picture, as does a stored nil.
    if (coder.containsValueForKey(kNSCodingBack)) {
        const pf::Value back = coder.decodeValue(kNSCodingBack);
        // Checked before the value is looked at, because a nil from a failed decode would
        // otherwise pass for an absent picture.
        if (coder.failed())
            return false;
        if (!back.isNil()) {
            pf::ObjectRef object = back.toObject();
            if (!object || !pictureOf(object)) {
                // Unlike setOBack, which logs a wrong class and carries on, decoding marks the
                // coder as failed, and the message names the class, value and key.
                coder.fail(QStringLiteral("%1 refused the value %2 for the key \"%3\": wrong type")
                               .arg(owner, back.debugString(), kNSCodingBack));
                return false;
            }
            f.oBack = std::move(object);
        }
    }
    std::lock_guard lock(m_lock);
    m_fields = f;
    // A record just read has no unsaved edits. The mark is cleared under the same lock as the
    // fields, so no other thread sees the new fields with the old mark.
    m_bIsDirty = false;
    return true;
}
