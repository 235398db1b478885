// Waveform peak levels computed by the outside program "SamplePointsTask", next to the main
// executable, in a process of its own.
//
// The program is started with an argument list: the media path, the result-file path and,
// when streams are chosen, their indexes joined with "-" (for example 1-2). It reports its
// progress (0 ... 1, as text) to the named pasteboard "SamplePointsTask" under the type
// "SamplePointsTask", and before it exits writes a property-list dictionary whose "sample"
// holds the result into the result file.
//
// A request blocks the caller until the program exits; cancel() and progress() are for other
// threads. One program runs at a time: a new request stops the one before. A missing program,
// one that dies or one that is cancelled gives nil.
#pragma once

#include "Core/Object.h"
#include "Core/Value.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class LMHelperRun;

class MovieAudioTaskExtractWave : public pf::Object {
    PF_OBJECT_NO_KEYS(MovieAudioTaskExtractWave, pf::Object)

public:
    static constexpr char kProgramName[] = "SamplePointsTask";
    static constexpr char kPasteboardName[] = "SamplePointsTask";
    static constexpr char kPasteboardType[] = "SamplePointsTask";
    static constexpr char kResultKey[] = "sample";

    MovieAudioTaskExtractWave();
    ~MovieAudioTaskExtractWave() override;

    pf::Value samplePointsFromPath(const QString& path);
    pf::Value samplePointsFromPath(const QString& path, const std::vector<int64_t>& medias);

    // The pasteboard's progress, 0 when it holds none.
    double progress() const;
    void setProgress(double progress);
    void cancel();
    bool isFinished() const;

private:
    std::shared_ptr<LMHelperRun> task() const;
    void setTask(const std::shared_ptr<LMHelperRun>& task);

    mutable std::mutex m_lock;
    std::shared_ptr<LMHelperRun> m_task;
};
