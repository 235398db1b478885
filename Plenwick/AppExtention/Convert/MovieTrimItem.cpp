/*
 * Stores one piece's times in seconds and derives engine times from them on request, so the two
 * cannot drift apart. The setters check nothing; out-of-range values are dealt with in
 * fftimeFromSeconds, which all three derived times go through. Each field access takes m_lock on
 * its own.
 */
#include "AppExtention/Convert/MovieTrimItem.h"

#include "Korrafin/Base/LMFunctions.h"

#include "Core/LockedProperty.h"

#include <cmath>

PF_REGISTER_CLASS(MovieTrimItem)

const pf::KeyTable& MovieTrimItem::staticKeyTable()
{
    static const pf::KeyTable table
        = pf::KeyTableBuilder<MovieTrimItem>(Super::staticKeyTable())
              .property("start", &MovieTrimItem::start, &MovieTrimItem::setStart)
              .property("duration", &MovieTrimItem::duration, &MovieTrimItem::setDuration)
              .property("fadeIn", &MovieTrimItem::fadeIn, &MovieTrimItem::setFadeIn)
              .property("fadeOut", &MovieTrimItem::fadeOut, &MovieTrimItem::setFadeOut)
              .property("base", &MovieTrimItem::base, &MovieTrimItem::setBase)
              .property("baseStartTime", &MovieTrimItem::baseStartTime, &MovieTrimItem::setBaseStartTime)
              .property("baseStopTime", &MovieTrimItem::baseStopTime, &MovieTrimItem::setBaseStopTime)
              .build();
    return table;
}

MovieTrimItem::MovieTrimItem() = default;
MovieTrimItem::~MovieTrimItem() = default;

PF_LOCKED_PROPERTY(MovieTrimItem, double, start, setStart, m_start)
PF_LOCKED_PROPERTY(MovieTrimItem, double, duration, setDuration, m_duration)
PF_LOCKED_PROPERTY(MovieTrimItem, double, fadeIn, setFadeIn, m_fadeIn)
PF_LOCKED_PROPERTY(MovieTrimItem, double, fadeOut, setFadeOut, m_fadeOut)
PF_LOCKED_PROPERTY(MovieTrimItem, fftime, base, setBase, m_base)
PF_LOCKED_PROPERTY(MovieTrimItem, fftime, baseStartTime, setBaseStartTime, m_baseStartTime)
PF_LOCKED_PROPERTY(MovieTrimItem, fftime, baseStopTime, setBaseStopTime, m_baseStopTime)


double MovieTrimItem::stop() const
{
    // Reads the fields directly under one lock, so the sum never mixes an old start with a new
    // duration; calling the getters here would lock the same mutex twice.
    std::lock_guard guard(m_lock);
    return m_start + m_duration;
}

fftime MovieTrimItem::fftimeFromSeconds(double seconds)
{
    // If the time base were 1000, 2.0019 s would give 2001 and -2.0019 s would give -2001.
    const double t = std::trunc(seconds * lm_default_time_base());
    // Converting a value outside the 64-bit range is undefined; such a time means nothing.
    if (!std::isfinite(t) || t >= 9.2e18 || t <= -9.2e18)
        return 0;
    return fftime(t);
}

fftime MovieTrimItem::startTime() const
{
    return fftimeFromSeconds(start());
}

fftime MovieTrimItem::stopTime() const
{
    // Truncates the sum, so it can exceed startTime() + durationTime() by one unit: at a base of
    // 1000, a start and a duration of 0.0006 s each give 0, but their stop gives 1.
    return fftimeFromSeconds(stop());
}

fftime MovieTrimItem::durationTime() const
{
    return fftimeFromSeconds(duration());
}

QString MovieTrimItem::description() const
{
    return QString::asprintf("%f %f", start(), duration());
}

QStringList MovieTrimItem::allCoderKeys() const
{
    return { QStringLiteral("start"), QStringLiteral("duration"), QStringLiteral("fadeIn"), QStringLiteral("fadeOut") };
}
