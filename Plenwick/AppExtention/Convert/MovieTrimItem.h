// One kept piece of an edited video: where it starts in the clip, how long it lasts and how
// long its audio fades in and out. An edited video's trim list holds them in play order.
#pragma once

#include "Korrafin/Base/CodingBase.h"
#include "Korrafin/Base/LMFormats.h"

#include <QString>

#include <mutex>

class MovieTrimItem : public CodingBase {
    PF_OBJECT(MovieTrimItem, CodingBase)

public:
    MovieTrimItem();
    ~MovieTrimItem() override;

    // Seconds, from the start of the clip's range. Only these four are archived and copied.
    double start() const;
    void setStart(double start);
    double duration() const;
    void setDuration(double duration);
    double fadeIn() const;
    void setFadeIn(double fadeIn);
    double fadeOut() const;
    void setFadeOut(double fadeOut);

    // Position on the joined timeline of all pieces (set when the trim list is made valid).
    fftime base() const;
    void setBase(fftime base);
    // The clip's imported range when the item was made.
    fftime baseStartTime() const;
    void setBaseStartTime(fftime time);
    fftime baseStopTime() const;
    void setBaseStopTime(fftime time);

    // start + duration, in seconds.
    double stop() const;
    // The same times in engine time, truncated toward zero.
    fftime startTime() const;
    fftime stopTime() const;
    fftime durationTime() const;

    // "start duration", six decimals each.
    QString description() const;

    QStringList allCoderKeys() const override;

    // Seconds to engine time, truncated toward zero; a value that is not a number, or too
    // large for engine time, gives 0.
    static fftime fftimeFromSeconds(double seconds);

private:
    mutable std::mutex m_lock;
    double m_start = 0;
    double m_duration = 0;
    double m_fadeIn = 0;
    double m_fadeOut = 0;
    fftime m_base = 0;
    fftime m_baseStartTime = 0;
    fftime m_baseStopTime = 0;
};
