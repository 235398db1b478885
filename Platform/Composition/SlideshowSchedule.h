// The solid schedule of a slideshow style: each photo brings in over its own length, then
// stands for the still length; the slots run end to end from composition time 0. The style
// renderer, its index renderer and the library tool all time photos through this one class.
#pragma once

#include "Core/Value.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace pf::composition {

// The parameter keys of the six lengths, as the library's property lists name them.
inline const QString kDurationTSKey = QStringLiteral("Duration_T_S");
inline const QString kDurationSKey = QStringLiteral("Duration_S");
inline const QString kDurationTKey = QStringLiteral("Duration_T");
inline const QString kDurationTAKey = QStringLiteral("Duration_T_A");
inline const QString kDurationTBKey = QStringLiteral("Duration_T_B");
inline const QString kDurationTB2Key = QStringLiteral("Duration_T_B_2");

struct SlideshowDurations {
    double firstIn = 0; // "Duration_T_S": the first photo
    double still = 0; // "Duration_S": every photo stands this long
    double middleIn = 1; // "Duration_T": photos between the second and the last
    double secondIn = 0; // "Duration_T_A": the second photo when it is not the last
    double lastIn = 0; // "Duration_T_B": the last photo of three or more
    double lastOfTwoIn = 0; // "Duration_T_B_2": the second and last photo of two
};

class SlideshowSchedule {
public:
    // Where a composition time falls: photo index (-1 when there are no photos), whether it
    // is still bringing in, how far through that phase (0 … 1), and where its slot starts.
    struct Phase {
        int index = -1;
        bool bringingIn = false;
        double progress = 0;
        double slotStart = 0;
    };

    explicit SlideshowSchedule(const SlideshowDurations& durations = {});

    // The six lengths read from parameters under their keys: numbers (not truth values),
    // finite, not negative, and "Duration_T" above 0. Empty, with the reason, otherwise.
    static std::optional<SlideshowSchedule> fromParameters(const ValueDictionary& parameters, QString* error);
    static QStringList parameterKeys();
    // The six lengths under their keys, as parameters or a property list hold them.
    ValueDictionary parameters() const;

    const SlideshowDurations& durations() const { return m_durations; }

    // The bring-in length of photo index of count: the first photo's, else the last's (the
    // two-photo length when count is 2), else the second's, else the middle one.
    double bringIn(int index, int count) const;
    double still() const { return m_durations.still; }
    double slotLength(int index, int count) const { return bringIn(index, count) + still(); }
    double slotStart(int index, int count) const;
    double total(int count) const;

    // The phase at a time, clamped to [0, total]. A phase of length 0 is passed over; the
    // end of the schedule is the last photo standing, progress 1.
    Phase phaseAt(double time, int count) const;

private:
    SlideshowDurations m_durations;
};

} // namespace pf::composition
