/*
 * Locates, starts and stops outside programs. LMHelperRun wraps one QProcess, which stays with the
 * thread that started it: terminate() only sets an atomic flag, and waitUntilExit() polls that
 * flag and does the stopping itself. The folder override and the error text have locks of their
 * own, so they can be read from other threads.
 */
#include "Korrafin/Extras/LMHelperProgram.h"

#include "Core/Application.h"

#include <QDir>
#include <QMutex>
#include <QProcess>

namespace {

QMutex g_folderLock;
QString g_folder;

// How often the waiting thread looks for a terminate request, and how long a terminated
// program may take to go before it is killed.
constexpr int kPollMs = 50;
constexpr int kGraceMs = 3000;

} // namespace

namespace LMHelperProgram {

QString executableFolder()
{
    {
        QMutexLocker lock(&g_folderLock);
        if (!g_folder.isEmpty())
            return g_folder;
    }
    // Reached with the lock already released, when no override is set.
    return pf::Application::executableFolder();
}

void setExecutableFolder(const QString& folder)
{
    QMutexLocker lock(&g_folderLock);
    g_folder = folder;
}

QString pathInExecutableFolder(const QString& name)
{
    return QDir(executableFolder()).filePath(name);
}

std::unique_ptr<QProcess> startProgram(const QString& program, const QStringList& arguments, QString* error)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->start(QIODevice::ReadOnly);
    // -1 waits without a time limit until the start has succeeded or failed.
    if (!process->waitForStarted(-1)) {
        if (error)
            *error = process->errorString();
        return nullptr;
    }
    return process;
}

void stopProgram(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(kGraceMs)) {
        process.kill();
        // No limit is needed after a kill, which the program cannot ignore.
        process.waitForFinished(-1);
    }
}

} // namespace LMHelperProgram

LMHelperRun::LMHelperRun() = default;

LMHelperRun::~LMHelperRun()
{
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // There is no grace period here, unlike in stopProgram, and the wait is bounded.
        m_process->kill();
        m_process->waitForFinished(kGraceMs);
    }
}

bool LMHelperRun::start(const QString& program, const QStringList& arguments)
{
    auto fail = [this](const QString& reason) {
        std::lock_guard lock(m_errorLock);
        m_error = reason;
        return false;
    };
    // The flag is never cleared, so once terminate() has been called this object starts nothing
    // more.
    if (m_terminate)
        return fail(QStringLiteral("terminated before it started"));
    QString reason;
    m_process = LMHelperProgram::startProgram(program, arguments, &reason);
    if (!m_process)
        return fail(QStringLiteral("%1: %2").arg(program, reason));
    m_running = true;
    return true;
}

LMHelperRun::End LMHelperRun::waitUntilExit()
{
    if (!m_process)
        return End::NotStarted;
    bool terminated = false;
    // Each wait lasts at most 50 ms, which bounds how long a terminate request goes unnoticed.
    while (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(kPollMs)) {
        if (m_terminate && !terminated) {
            terminated = true;
            LMHelperProgram::stopProgram(*m_process);
        }
    }
    m_running = false;
    // The exit code and status must be read before the process is released. A second call then
    // finds no process and answers NotStarted.
    m_exitCode = m_process->exitCode();
    const bool crashed = m_process->exitStatus() == QProcess::CrashExit;
    m_process.reset();
    // A requested stop takes precedence, because a program ended by a signal would otherwise count
    // as crashed.
    if (terminated)
        return End::Terminated;
    return crashed ? End::Crashed : End::Exited;
}

void LMHelperRun::terminate()
{
    m_terminate = true;
}

QString LMHelperRun::errorString() const
{
    std::lock_guard lock(m_errorLock);
    return m_error;
}
