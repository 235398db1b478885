// The three production steps the burn progress window chains: make a DVD-Video folder, image
// such a folder into an ISO file, burn an ISO file to a disc. Each step runs synchronously on
// the caller's background thread and reports weighted progress through progress(); cancel()
// and progress() come from the main thread meanwhile. The burn step owns the conversation with
// the burner and the person: the space check, load attempts, polling, the retry sheet and the
// result alert, all through the user interface it is given.
//
// The first failing step cancels the rest of the run and is told in one alert naming the step.
// A product replaces an older one at its target only once it is complete.
#pragma once

#include "DVDProduction/BurnDVDBurner.h"
#include "DVDProduction/BurnDVDEncoder.h"
#include "DVDProduction/BurnDVDUserInterface.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class DVDBurn;
class DVDLibrary;

// Receives the end of the retry sheet; the burn step polls it from its thread.
class BurnDVDWorkflowAlertHelper {
public:
    int64_t returnCode() const { return m_returnCode.load(); }
    bool alertReturn() const { return m_alertReturn.load(); }
    void alertDidEnd(int64_t returnCode);

private:
    std::atomic<int64_t> m_returnCode { 0 };
    std::atomic<bool> m_alertReturn { false };
};

class BurnDVDWorkflow {
public:
    // The pauses of the burn step; each also ends early when what it waits for has happened
    // or the run is cancelled.
    struct Intervals {
        std::chrono::milliseconds loadRetry { 5000 };
        std::chrono::milliseconds burnPoll { 10000 };
        std::chrono::milliseconds sheetPoll { 1000 };
    };
    // For workflows made from now on.
    static Intervals defaultIntervals();
    static void setDefaultIntervals(const Intervals& intervals);

    // The encoder each make step uses; nil restores MakeDVDVideo.
    static void setEncoderFactory(production::BurnDVDEncoder::Factory factory);

    BurnDVDWorkflow();
    ~BurnDVDWorkflow();
    BurnDVDWorkflow(const BurnDVDWorkflow&) = delete;
    BurnDVDWorkflow& operator=(const BurnDVDWorkflow&) = delete;

    double totalLength() const { return 100; }
    double convertedLength() const;
    double convertingLength() const;
    bool isCancelled() const { return m_cancelled.load(); }
    bool burnSuccess() const { return m_burnSuccess.load(); }

    // The window's stand-in for the person: alerts and the retry sheet go there.
    std::weak_ptr<production::BurnDVDUserInterface> sheetModalWindow() const;
    void setSheetModalWindow(std::weak_ptr<production::BurnDVDUserInterface> window);

    // A step failed; the run has been cancelled and the failure told.
    bool isFailed() const { return m_failed.load(); }
    // The failed step and why ("authoring: dvdauthor exited with status 1 ...").
    QString failureText() const;

    // Builds the DVD-Video folder at the target; true when it is there, complete.
    bool makeMedia(const std::shared_ptr<DVDLibrary>& library, const QString& target);
    // Images a DVD-Video folder into the target ISO file; an empty name becomes "My DVD".
    bool makeIso(const QString& media, const QString& iso, const QString& name);
    // Burns the ISO file; burnSuccess() tells how it ended.
    void burn(const QString& iso, const std::shared_ptr<production::BurnDVDBurner>& burner);
    void burn(const QString& iso, const std::shared_ptr<DVDBurn>& burner);
    // The burn with its checks, attempts and alerts, without the progress bookkeeping.
    void burnIso(const QString& iso, const std::shared_ptr<production::BurnDVDBurner>& burner);

    // (done + running weight x the running task's progress) / total, at most 0.98.
    double progress() const;
    // Forgets the last step's progress, so a window weighting the next step never sees the
    // old step's value under the new weight.
    void resetProgress();
    void cancel();

    // A new work folder name in the private temporary folder on every call.
    static QString workPath();

    // "ISO File Error ..." as the burn's result alert words it.
    static QString isoFileErrorText(bool existed, const QString& iso, int64_t size);

private:
    struct Task {
        std::function<double()> progress;
        std::function<void()> cancel;
    };

    void beginStep();
    void startTask(double weight, std::shared_ptr<Task> task);
    void endTask();
    // A fresh work folder inside the private temporary folder; empty (and the step failed)
    // when that folder is not ours.
    QString makeWorkFolder(const char* step);
    // Records the first failure, cancels the rest and tells it in one alert.
    void fail(const QString& text);
    int runAlert(const production::BurnDVDAlert& alert);
    // Waits up to the interval; true when `done` held (or, when asked, the run was cancelled).
    bool waitFor(std::chrono::milliseconds interval, const std::function<bool()>& done, bool wakeOnCancel);

    mutable std::mutex m_mutex;
    double m_convertedLength = 0;
    double m_convertingLength = 0;
    std::shared_ptr<Task> m_task;
    QString m_failureText;
    std::weak_ptr<production::BurnDVDUserInterface> m_window;
    Intervals m_intervals;

    std::mutex m_waitMutex;
    std::condition_variable m_wake;
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_failed { false };
    std::atomic<bool> m_burnSuccess { false };
};
