// What the converters of segments share: a conversion runs on its caller's thread while another
// thread polls its progress over the segments' total length and may cancel it.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include <atomic>
#include <memory>
#include <vector>

class LMSegmentMovie;

class LMSegmentConversion {
public:
    // Share of the running or last conversion done, over the total length; held below 1.
    double progress() const;
    // Seconds converted so far.
    double convertingTime() const;
    // Stops the running conversion; a conversion that starts later clears it.
    void cancel() { m_isCancelled = true; }

    fftime total_time() const { return m_totalTime.load(); }
    void setTotal_time(fftime time) { m_totalTime = time; }
    fftime converting_time() const { return m_convertingTime.load(); }
    void setConverting_time(fftime time) { m_convertingTime = time; }

protected:
    // A new conversion: the total is the segments' length, nothing is done and nothing cancelled.
    void startConversion(const std::vector<std::shared_ptr<LMSegmentMovie>>& segments);

    std::atomic<fftime> m_totalTime { 0 };
    std::atomic<fftime> m_convertingTime { 0 };
    std::atomic<bool> m_isCancelled { false };
};
