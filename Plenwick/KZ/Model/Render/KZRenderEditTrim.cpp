/*
 * Keeps which stretch of a video is shown, with its volume and solo flag, and converts between
 * timeline time, source time and ratios of the video's length. The two end setters clamp against
 * each other and the duration, so the duration has to be in place before they are used. Copying,
 * resetting and unarchiving write the fields directly and skip that clamping.
 */
#include "KZ/Model/Render/KZRenderEditTrim.h"

#include "KZ/Model/Render/KZRenderEditValues.h"

#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

#include <QLoggingCategory>

#include <cmath>

PF_REGISTER_CLASS(KZRenderEditTrim)

Q_LOGGING_CATEGORY(lcRenderEditTrim, "plenwick.renderedit.trim")

namespace {
const QString kNSCodingTrimMin = QStringLiteral("kNSCodingTrimMin");
const QString kNSCodingTrimMax = QStringLiteral("kNSCodingTrimMax");
const QString kNSCodingDuration = QStringLiteral("kNSCodingDuration");
const QString kNSCodingVolume = QStringLiteral("kNSCodingVolume");
const QString kNSCodingSolo = QStringLiteral("kNSCodingSolo");

bool isRatio(float ratio)
{
    return ratio >= 0 && ratio <= 1; // false for a NaN
}
} // namespace

std::shared_ptr<KZRenderEditTrim> KZRenderEditTrim::editTrimOf(float duration)
{
    if (duration == 0)
        return nullptr;
    auto trim = std::make_shared<KZRenderEditTrim>();
    // Set before reset(), which reads it for the trim's end.
    trim->m_dDuration = duration;
    trim->reset();
    return trim;
}

bool KZRenderEditTrim::isEqualTrim(
    const std::shared_ptr<const KZRenderEditTrim>& lhs, const std::shared_ptr<const KZRenderEditTrim>& rhs)
{
    if (!lhs || !rhs)
        return !lhs && !rhs;
    return lhs->isEqual(std::const_pointer_cast<KZRenderEditTrim>(rhs));
}

void KZRenderEditTrim::reset()
{
    keepTheSame(nullptr);
}

void KZRenderEditTrim::keepTheSame(const std::shared_ptr<const KZRenderEditTrim>& other)
{
    if (other) {
        m_dTrimMin = other->m_dTrimMin;
        m_dTrimMax = other->m_dTrimMax;
        m_dDuration = other->m_dDuration;
        m_dVolume = other->m_dVolume;
        m_bSolo = other->m_bSolo;
    } else {
        // The duration is left alone here, as the new end is taken from it.
        m_dTrimMin = 0;
        m_dTrimMax = m_dDuration;
        m_dVolume = 1;
        m_bSolo = true;
    }
}

std::shared_ptr<KZRenderEditTrim> KZRenderEditTrim::copy() const
{
    auto trim = std::make_shared<KZRenderEditTrim>();
    trim->keepTheSame(std::static_pointer_cast<const KZRenderEditTrim>(shared_from_this()));
    return trim;
}

bool KZRenderEditTrim::isEqual(const pf::ObjectRef& other) const
{
    if (other.get() == this)
        return true;
    const auto* trim = dynamic_cast<const KZRenderEditTrim*>(other.get());
    return trim && m_dDuration == trim->m_dDuration && m_dTrimMin == trim->m_dTrimMin && m_dTrimMax == trim->m_dTrimMax
        && m_dVolume == trim->m_dVolume && m_bSolo == trim->m_bSolo;
}

QString KZRenderEditTrim::description() const
{
    return QString::asprintf(
        "%s  -  Min:%.1f  -  Max:%.1f", qUtf8Printable(className()), double(m_dTrimMin), double(m_dTrimMax));
}

void KZRenderEditTrim::setDTrimMin(float start)
{
    // With the end at 10 a start of 9.5 becomes 9; with the end at 0.8 only 0 is left. fmax()
    // passes over a NaN, so a NaN start gives 0. To move a trim from 0 to 3 on to 5 to 8, set the
    // end first: the start, set first, would stop at 2.
    const double upper = double(m_dTrimMax) - 1 > 0 ? double(m_dTrimMax) - 1 : 0;
    const float value = float(std::fmin(std::fmax(double(start), 0.0), upper));
    if (value != m_dTrimMin)
        m_dTrimMin = value;
}

void KZRenderEditTrim::setDTrimMax(float end)
{
    // In a 10 second video starting at 4, an end of 4.5 becomes 5 and one of 12 becomes 10. With
    // the start at 9.5 no full second is left, and the end can only be 10.
    const double lower = double(m_dDuration) > double(m_dTrimMin) + 1 ? double(m_dTrimMin) + 1 : double(m_dDuration);
    const float value = float(std::fmin(std::fmax(double(end), lower), double(m_dDuration)));
    if (value != m_dTrimMax)
        m_dTrimMax = value;
}

void KZRenderEditTrim::setDVolume(float volume)
{
    // There is no upper limit: a volume above 1 is kept.
    const float value = volume >= 0 ? volume : 0;
    if (value != m_dVolume)
        m_dVolume = value;
}

float KZRenderEditTrim::trimedDuraton() const
{
    return m_dTrimMax - m_dTrimMin;
}

float KZRenderEditTrim::mappedTime(float time) const
{
    // Bounded by the whole video, not by the trim's end: with a trim of 2 to 5 in a 10 second
    // video, time 4 gives 6 and time 20 gives 10.
    return KZRenderEditValues::clamp(m_dTrimMin + time, 0, m_dDuration);
}

float KZRenderEditTrim::trimRatioMin() const
{
    return m_dDuration == 0 ? 0 : m_dTrimMin / m_dDuration;
}

float KZRenderEditTrim::trimRatioMax() const
{
    return m_dDuration == 0 ? 0 : m_dTrimMax / m_dDuration;
}

void KZRenderEditTrim::updateTrimRatioMin(float ratio)
{
    if (!isRatio(ratio)) {
        qCWarning(lcRenderEditTrim) << "wrong para";
        return;
    }
    // The setter may clamp further, so the ratio read back can differ: in a 10 second video with
    // the end at 5, a ratio of 0.8 asks for 8 but gets 4, which reads back as 0.4.
    setDTrimMin(m_dDuration * ratio);
}

void KZRenderEditTrim::updateTrimRatioMax(float ratio)
{
    if (!isRatio(ratio)) {
        qCWarning(lcRenderEditTrim) << "wrong para";
        return;
    }
    setDTrimMax(m_dDuration * ratio);
}

void KZRenderEditTrim::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(m_dTrimMin, kNSCodingTrimMin);
    coder.encodeValue(m_dTrimMax, kNSCodingTrimMax);
    coder.encodeValue(m_dDuration, kNSCodingDuration);
    coder.encodeValue(m_dVolume, kNSCodingVolume);
    coder.encodeBool(m_bSolo, kNSCodingSolo);
}

bool KZRenderEditTrim::initWithCoder(pf::KeyedUnarchiver& coder)
{
    using KZRenderEditValues::decodeFloat;
    // The duration first: the end's reset value is the whole video.
    m_dDuration = decodeFloat(coder, kNSCodingDuration, 0);
    // Written past setDTrimMin(), which would clamp against an end not read yet: in a new record
    // that end is 0, and so the start would become 0.
    m_dTrimMin = decodeFloat(coder, kNSCodingTrimMin, 0);
    m_dTrimMax = decodeFloat(coder, kNSCodingTrimMax, m_dDuration);
    m_dVolume = decodeFloat(coder, kNSCodingVolume, 1);
    // The key is looked for first, since a missing value has to mean solo.
    m_bSolo = coder.containsValueForKey(kNSCodingSolo) ? coder.decodeBool(kNSCodingSolo) : true;
    return true;
}
