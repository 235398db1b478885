/*
 * Turns six lengths into a timeline of photo slots laid end to end. Lengths read from parameters
 * are checked first; slot starts, the total and the phase at a time are then all derived from
 * bringIn() and the still length. Nothing is stored per photo, so one schedule answers for
 * differing photo counts.
 */
#include "Composition/SlideshowSchedule.h"

#include <algorithm>
#include <cmath>

namespace pf::composition {

SlideshowSchedule::SlideshowSchedule(const SlideshowDurations& durations)
    : m_durations(durations)
{
}

QStringList SlideshowSchedule::parameterKeys()
{
    return {kDurationTSKey, kDurationSKey, kDurationTKey, kDurationTAKey, kDurationTBKey, kDurationTB2Key};
}

std::optional<SlideshowSchedule> SlideshowSchedule::fromParameters(const ValueDictionary& parameters, QString* error)
{
    auto refuse = [&](const QString& why) -> std::optional<SlideshowSchedule> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    SlideshowDurations durations;
    // The order must match parameterKeys(), because the loop below stores the value of key i in
    // field i.
    double* fields[] = {&durations.firstIn, &durations.still, &durations.middleIn,
                        &durations.secondIn, &durations.lastIn, &durations.lastOfTwoIn};
    const QStringList keys = parameterKeys();
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const auto found = parameters.find(keys[i]);
        if (found == parameters.end())
            return refuse(QStringLiteral("\"%1\" is missing").arg(keys[i]));
        const Value::Kind kind = found->second.kind();
        if (kind != Value::Kind::Int && kind != Value::Kind::UInt && kind != Value::Kind::Float
            && kind != Value::Kind::Double)
            return refuse(QStringLiteral("\"%1\" is no number").arg(keys[i]));
        const double length = found->second.toDouble();
        if (!std::isfinite(length) || length < 0)
            return refuse(QStringLiteral("\"%1\" is no finite length of 0 or more").arg(keys[i]));
        *fields[i] = length;
    }
    // The segment's animate time is scaled against the middle length, so it must not be 0.
    if (!(durations.middleIn > 0))
        return refuse(QStringLiteral("\"%1\" is not above 0").arg(kDurationTKey));
    return SlideshowSchedule(durations);
}

ValueDictionary SlideshowSchedule::parameters() const
{
    return {{kDurationTSKey, m_durations.firstIn},   {kDurationSKey, m_durations.still},
            {kDurationTKey, m_durations.middleIn},   {kDurationTAKey, m_durations.secondIn},
            {kDurationTBKey, m_durations.lastIn},    {kDurationTB2Key, m_durations.lastOfTwoIn}};
}

double SlideshowSchedule::bringIn(int index, int count) const
{
    // The order of the tests matters: a lone photo is both first and last and takes the first
    // length, and the second of two counts as last, not as second.
    if (index == 0)
        return m_durations.firstIn;
    if (index == count - 1)
        return count == 2 ? m_durations.lastOfTwoIn : m_durations.lastIn;
    if (index == 1)
        return m_durations.secondIn;
    return m_durations.middleIn;
}

double SlideshowSchedule::slotStart(int index, int count) const
{
    double start = 0;
    // Capped at count, so an index past the end gives the total, and a negative index gives 0.
    for (int i = 0; i < std::min(index, count); ++i)
        start += slotLength(i, count);
    return start;
}

double SlideshowSchedule::total(int count) const
{
    return slotStart(count, count);
}

SlideshowSchedule::Phase SlideshowSchedule::phaseAt(double time, int count) const
{
    Phase phase;
    if (count <= 0)
        return phase;
    // Negative times and times that are not finite, infinity included, count as the start.
    const double at = std::isfinite(time) ? std::max(time, 0.0) : 0.0;
    double start = 0;
    for (int i = 0; i < count; ++i) {
        const double in = bringIn(i, count);
        // The strict comparison passes over a phase of length 0 instead of dividing by it. With
        // two photos, firstIn 1, still 3 and lastOfTwoIn 2, time 5 falls in photo 1: its slot
        // starts at 4 and its progress is 0.5.
        if (at < start + in)
            return Phase{i, true, std::clamp((at - start) / in, 0.0, 1.0), start};
        if (at < start + in + still())
            return Phase{i, false, std::clamp((at - start - in) / still(), 0.0, 1.0), start};
        // Reached at or past the end of the last slot, so the last photo goes on standing.
        if (i == count - 1)
            return Phase{i, false, 1.0, start};
        start += in + still();
    }
    return phase;
}

} // namespace pf::composition
