// The shape shared by the makers that run one outside tool: a prepared action, a blocking
// start, progress read from file sizes on disk and a cancel. start() runs on a worker
// thread; progress(), cancel() and the state queries may come from any other thread. The
// child process lives only on the worker: cancel() raises a flag that the worker checks
// before the launch and while it waits, and only the worker ends the process.
#pragma once

#include "Core/Object.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class QProcess;

class __attribute__((visibility("default"))) DVDMaker : public pf::Object {
    PF_OBJECT_NO_KEYS(DVDMaker, pf::Object)

public:
    DVDMaker();
    ~DVDMaker() override;

    // Runs the prepared work on the calling thread and returns when it has ended (the tool has
    // exited and the clean-up is done). A maker runs once; a cancelled maker never runs.
    // Answers whether the work succeeded; failureText() says why not.
    bool start();
    // Stops the work: before start() it never runs; during it the running tool is terminated.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(); }
    // A tool process is running.
    bool hasTask() const { return m_taskRunning.load(); }
    bool hasFinished() const { return m_finished.load(); }
    // The tool's name, its exit status or signal and its last lines of standard error.
    QString failureText() const;
    // The tool's "WARN:" lines, kept when it succeeds too.
    QStringList warnings() const;

    virtual double progress() const = 0;

    // Size of one file (0 for an empty path or an unreadable file).
    static int64_t fileSizeForFile(const QString& path);
    // Sum of the sizes of the files directly inside a folder, hidden ones included;
    // sub-folders count 0; 0 for an empty path or a missing folder.
    static int64_t fileSizeForItem(const QString& path);

protected:
    void setAction(std::function<bool()> action);
    void setFailureText(const QString& text);
    // A folder or file path as the tools must see it: absolute, since they run in the work
    // folder.
    static QString absolutePath(const QString& path);

    struct ToolRun {
        bool launched = false;
        bool cancelled = false;
        bool normalExit = false;
        int exitCode = -1;
        QStringList errorLines;   // every line starting with "ERR:"
        QStringList warningLines; // every line starting with "WARN:"
        QStringList tailLines;    // the last lines of standard error
        std::function<void(const QString&)> onLine;
        bool succeededByStatus() const { return launched && !cancelled && normalExit && exitCode == 0; }
    };
    // Starts the prepared process (unless cancelled first), waits in short steps while
    // reading its standard error line by line, and ends it when cancelled.
    void runTask(QProcess& task, const QString& tool, ToolRun& run);
    // "<tool> exited with status 1" and the like, followed by the tool's last lines.
    static QString describeFailure(const QString& tool, const ToolRun& run);

private:
    std::function<bool()> m_action;
    mutable std::mutex m_mutex;
    QString m_failureText;
    QStringList m_warnings;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_taskRunning{false};
};
