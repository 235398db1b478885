/*
 * Runs one prepared action with its outside tool and turns the outcome into a success flag, a
 * failure text and warnings. A derived maker hands its work to setAction() before start(); start()
 * calls it on the worker thread, and runTask() and describeFailure() are there for the action to
 * launch the tool and word what went wrong. Other threads meet the worker only through atomic
 * flags and the mutex that guards the failure text and the warnings. The file size helpers read
 * the disk anew on each call.
 */
#include "DVDLibrary/DVDMaker.h"

#include "DVDLibrary/DLLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>

namespace {

// Sets how often the worker wakes to read output and look at the cancel flag, so a cancel is
// noticed within about 50 ms.
constexpr int kWaitStepMs = 50;
constexpr int kTerminateGraceMs = 2000;
constexpr int kTailLines = 8;

// Splits what arrives into lines on "\n" and "\r" (progress lines end with "\r").
class LineSplitter {
public:
    // Keeps an unfinished line for the next call: "ab\rcd" hands on "ab" and holds "cd", and a
    // following "e\n" then gives "cde".
    template <class F>
    void feed(const QByteArray& bytes, F&& line)
    {
        m_partial += bytes;
        qsizetype start = 0;
        for (qsizetype i = 0; i < m_partial.size(); ++i) {
            const char c = m_partial[i];
            if (c == '\n' || c == '\r') {
                emitLine(m_partial.mid(start, i - start), line);
                start = i + 1;
            }
        }
        m_partial.remove(0, start);
    }
    // Hands on a last line that came without a line end. Call it only when no more bytes can
    // arrive, or a line is cut in two.
    template <class F>
    void finish(F&& line)
    {
        emitLine(m_partial, line);
        m_partial.clear();
    }

private:
    template <class F>
    static void emitLine(const QByteArray& raw, F&& line)
    {
        // Decoding waits for a whole line, so a multi-byte character split between two reads stays
        // intact. "\r\n" yields an empty second line, which is dropped here.
        const QString text = QString::fromLocal8Bit(raw).trimmed();
        if (!text.isEmpty())
            line(text);
    }
    QByteArray m_partial;
};

} // namespace

DVDMaker::DVDMaker() = default;
DVDMaker::~DVDMaker() = default;

bool DVDMaker::start()
{
    // The exchange tests and sets in one step, so of two threads calling at once only one gets
    // past.
    if (m_started.exchange(true)) {
        qCWarning(lcSelvedan) << "a maker runs once";
        return false;
    }
    bool ok = false;
    if (m_cancelled.load()) {
        setFailureText(QStringLiteral("cancelled before it started"));
    } else if (!m_action) {
        setFailureText(QStringLiteral("nothing was prepared"));
    } else {
        ok = m_action();
        // A text set by the action itself is kept; the general words only fill a gap.
        if (!ok && failureText().isEmpty())
            setFailureText(m_cancelled.load() ? QStringLiteral("cancelled") : QStringLiteral("failed"));
    }
    if (!ok)
        qCWarning(lcSelvedan).noquote() << className() << failureText();
    // Raised after the failure text is stored, so a thread that sees hasFinished() can already
    // read the reason.
    m_finished.store(true);
    return ok;
}

void DVDMaker::cancel()
{
    m_cancelled.store(true);
}

QString DVDMaker::failureText() const
{
    std::lock_guard lock(m_mutex);
    return m_failureText;
}

QStringList DVDMaker::warnings() const
{
    std::lock_guard lock(m_mutex);
    return m_warnings;
}

QString DVDMaker::absolutePath(const QString& path)
{
    return path.isEmpty() ? path : QFileInfo(path).absoluteFilePath();
}

void DVDMaker::setFailureText(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_failureText = text;
}

void DVDMaker::setAction(std::function<bool()> action)
{
    m_action = std::move(action);
}

int64_t DVDMaker::fileSizeForFile(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QFileInfo info(path);
    return info.exists() ? info.size() : 0;
}

int64_t DVDMaker::fileSizeForItem(const QString& path)
{
    if (path.isEmpty())
        return 0;
    const QDir dir(path);
    if (!dir.exists())
        return 0;
    int64_t total = 0;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        total += entry.size();
    return total;
}

void DVDMaker::runTask(QProcess& task, const QString& tool, ToolRun& run)
{
    LineSplitter splitter;
    auto takeLine = [&run](const QString& line) {
        if (line.startsWith(QLatin1String("ERR:")))
            run.errorLines.append(line);
        else if (line.startsWith(QLatin1String("WARN:")))
            run.warningLines.append(line);
        // "ERR:" and "WARN:" lines go in here too; a ninth line pushes out the oldest.
        run.tailLines.append(line);
        if (run.tailLines.size() > kTailLines)
            run.tailLines.removeFirst();
        if (run.onLine)
            run.onLine(line);
    };
    auto drain = [&] { splitter.feed(task.readAllStandardError(), takeLine); };

    // A cancel that came before the launch must not be lost.
    if (m_cancelled.load()) {
        run.cancelled = true;
        return;
    }
    const QFileInfo program(task.program());
    if (!program.isFile() || !program.isExecutable()) {
        run.tailLines = {QStringLiteral("%1 was not found beside the executable or on PATH").arg(tool)};
        return;
    }
    task.start(QIODevice::ReadOnly);
    if (!task.waitForStarted(10000)) {
        run.tailLines = {QStringLiteral("%1 could not be started: %2").arg(tool, task.errorString())};
        return;
    }
    run.launched = true;
    m_taskRunning.store(true);

    bool terminated = false, killed = false;
    QElapsedTimer sinceTerminate;
    while (task.state() != QProcess::NotRunning) {
        // False means the step timed out with the tool still running. The wait also moves the pipe
        // data, so the worker needs no event loop.
        if (task.waitForFinished(kWaitStepMs))
            break;
        drain();
        // The tool is first asked to end, once; if it is still there after 2000 ms it is killed,
        // also once.
        if (m_cancelled.load() && !terminated) {
            run.cancelled = true;
            task.terminate();
            terminated = true;
            sinceTerminate.start();
        } else if (terminated && !killed && sinceTerminate.elapsed() > kTerminateGraceMs) {
            task.kill();
            killed = true;
        }
    }
    // Output from the final moments is still buffered. It must be fed before finish(), which
    // closes the last line.
    drain();
    splitter.finish(takeLine);
    m_taskRunning.store(false);
    // Catches a cancel raised after the last check in the loop: the run then counts as cancelled
    // even with exit code 0.
    if (m_cancelled.load())
        run.cancelled = true;
    run.normalExit = task.exitStatus() == QProcess::NormalExit;
    run.exitCode = task.exitCode();
    // Locked only after the last onLine call, since a callback that calls setFailureText() takes
    // the same non-recursive mutex.
    std::lock_guard lock(m_mutex);
    m_warnings = run.warningLines;
}

QString DVDMaker::describeFailure(const QString& tool, const ToolRun& run)
{
    QString head;
    // Tested first because a cancelled run may also be one that never launched or that ended by a
    // signal.
    if (run.cancelled)
        head = QStringLiteral("%1 was cancelled").arg(tool);
    else if (!run.launched)
        head = QStringLiteral("%1 did not run").arg(tool);
    else if (!run.normalExit)
        // A crashed process reports its signal number as its exit code.
        head = run.exitCode > 0 ? QStringLiteral("%1 was ended by signal %2").arg(tool).arg(run.exitCode)
                                : QStringLiteral("%1 was ended by a signal").arg(tool);
    else
        head = QStringLiteral("%1 exited with status %2").arg(tool).arg(run.exitCode);
    QStringList lines = run.tailLines;
    // An "ERR:" line scrolled away by later output still says most.
    for (auto it = run.errorLines.rbegin(); it != run.errorLines.rend(); ++it)
        if (!lines.contains(*it))
            lines.prepend(*it);
    return lines.isEmpty() ? head : head + QStringLiteral(":\n") + lines.join(QLatin1Char('\n'));
}
