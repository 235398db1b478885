// Outside helper programs of the engine: where they are found (the folder of the main
// executable) and one run of such a program, started with an argument list and waited for on
// the caller's thread while any other thread may stop it.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class QProcess;

namespace LMHelperProgram {

// The folder of the running executable, unless another folder has been set.
QString executableFolder();
// Points the lookup elsewhere (tests, a relocated install); empty goes back to the executable's.
void setExecutableFolder(const QString& folder);
// `name` in that folder.
QString pathInExecutableFolder(const QString& name);

// Starts the program with the arguments as they stand (no shell); its output goes to ours, its
// input is empty. Nil, with the reason in `error`, when it cannot be started.
std::unique_ptr<QProcess> startProgram(const QString& program, const QStringList& arguments, QString* error);
// Asks a running program to end (SIGTERM), kills it when it is still there after a grace
// period, and waits until it has gone. Call on the thread that started it.
void stopProgram(QProcess& process);

} // namespace LMHelperProgram

class LMHelperRun {
public:
    enum class End { NotStarted, Exited, Crashed, Terminated };

    LMHelperRun();
    ~LMHelperRun();
    LMHelperRun(const LMHelperRun&) = delete;
    LMHelperRun& operator=(const LMHelperRun&) = delete;

    // Starts the program with the arguments as they stand (no shell). Its output goes to ours,
    // its input is empty. False, with the reason in errorString(), when it cannot be started or
    // terminate() came first.
    bool start(const QString& program, const QStringList& arguments);
    // Blocks until the program has ended; call on the thread that started it. A program asked
    // to terminate gets SIGTERM, and SIGKILL when it is still there after a grace period.
    End waitUntilExit();
    // Any thread, any time: the waiting thread stops the program.
    void terminate();
    bool isTerminateRequested() const { return m_terminate.load(); }
    bool isRunning() const { return m_running.load(); }
    int exitCode() const { return m_exitCode; }
    QString errorString() const;

private:
    std::unique_ptr<QProcess> m_process;
    std::atomic<bool> m_terminate { false };
    std::atomic<bool> m_running { false };
    int m_exitCode = -1;
    mutable std::mutex m_errorLock;
    QString m_error;
};
