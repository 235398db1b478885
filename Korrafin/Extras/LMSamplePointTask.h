// Peak levels for a waveform, computed in this process: a movie's mixed audio is read in
// blocks and every 1/sample_point_per_second s becomes one point, the largest absolute sample
// of both channels over that stretch (1.0 is full scale).
//
// A request runs synchronously on the caller's thread; another thread may poll progress() and
// send cancel(). Once cancelled, the task stays cancelled and every later request answers nil.
#pragma once

#include "Korrafin/Base/LMFormats.h"

#include "Core/Object.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class LMFFMovie;

class LMSamplePointTask : public pf::Object {
    PF_OBJECT_NO_KEYS(LMSamplePointTask, pf::Object)

public:
    LMSamplePointTask();
    ~LMSamplePointTask() override;

    int sample_point_per_second() const { return m_samplePointPerSecond.load(); }
    // Between 1 and the output sample rate; a larger value makes the list stop early.
    void setSample_point_per_second(int value) { m_samplePointPerSecond = value; }

    // Opens the file as a new movie over the given streams (none: the file's default streams)
    // and samples all of it. One native-order 32-bit float per point, or nil.
    std::optional<QByteArray> samplePointsFromPath(const QString& path, const std::vector<int64_t>& medias = {});
    std::optional<QByteArray> samplePointsFromMovie(const std::shared_ptr<LMFFMovie>& movie);
    // Leaves the movie in audio-only export reading. Nil without audio, beyond ten hours, or
    // after a cancel; empty data for less than one frame.
    std::optional<QByteArray> samplePointsFromMovie(
        const std::shared_ptr<LMFFMovie>& movie, fftime start, fftime duration);

    double progress() const { return m_taskProgress.load(); }
    void cancel() { m_isCancelled = true; }
    bool is_cancelled() const { return m_isCancelled.load(); }

private:
    std::atomic<int> m_samplePointPerSecond { 100 };
    std::atomic<double> m_taskProgress { 0.0 };
    std::atomic<bool> m_isCancelled { false };
};
