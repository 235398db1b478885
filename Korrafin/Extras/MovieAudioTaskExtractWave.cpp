/*
 * Runs the program once per request and hands back the "sample" entry of the property list it
 * leaves behind. The requesting thread waits for the exit while other threads use cancel(),
 * isFinished() and progress(). They share m_task, guarded by m_lock, and a named pasteboard that
 * carries the progress. The result file is removed after each run, whether or not it could be
 * read.
 */
#include "Korrafin/Extras/MovieAudioTaskExtractWave.h"

#include "Korrafin/Extras/LMExtrasFiles.h"
#include "Korrafin/Extras/LMHelperProgram.h"
#include "Korrafin/Extras/LMNamedPasteboard.h"

#include "Core/Application.h"
#include "Core/PropertyList.h"

#include <QFile>
#include <QLoggingCategory>

namespace {

Q_LOGGING_CATEGORY(lcExtractWave, "korrafin.extractwave")

// A fresh name in the user's private work folder: the program's result must not be a file that
// someone else could have placed or linked beforehand.
QString newResultPath()
{
    const QString folder = pf::Application::workFolderPath();
    QString error;
    if (!pf::Application::ensurePrivateFolder(folder, &error)) {
        qCWarning(lcExtractWave).noquote() << "exception" << error;
        return {};
    }
    return lmextras::unusedPath(folder, QStringLiteral("MovieAudioExtract-SamplePointsTask"));
}

} // namespace

MovieAudioTaskExtractWave::MovieAudioTaskExtractWave() = default;

MovieAudioTaskExtractWave::~MovieAudioTaskExtractWave()
{
    cancel();
}

pf::Value MovieAudioTaskExtractWave::samplePointsFromPath(const QString& path)
{
    return samplePointsFromPath(path, {});
}

pf::Value MovieAudioTaskExtractWave::samplePointsFromPath(const QString& path, const std::vector<int64_t>& medias)
{
    // Clears what an earlier run left on the pasteboard, so that progress() starts from 0.
    setProgress(0);
    if (const auto previous = task())
        previous->terminate();

    const QString program = LMHelperProgram::pathInExecutableFolder(QString::fromLatin1(kProgramName));
    // An empty path means the private folder could not be had, and the request answers nil without
    // starting anything.
    const QString resultPath = newResultPath();
    if (resultPath.isEmpty())
        return {};
    QStringList arguments { path, resultPath };
    // With no streams chosen the third argument is left out altogether; 1 and 2 give "1-2".
    if (!medias.empty()) {
        QStringList indexes;
        for (const int64_t index : medias)
            indexes << QString::number(index);
        arguments << indexes.join(QLatin1Char('-'));
    }

    const auto run = std::make_shared<LMHelperRun>();
    // Published before the start, so that other threads can see and cancel the run while this one
    // waits.
    setTask(run);
    if (run->start(program, arguments))
        run->waitUntilExit();
    else
        qCWarning(lcExtractWave).noquote() << "exception" << run->errorString();
    {
        // A later request may have put its own program in the meantime.
        std::lock_guard lock(m_lock);
        // From here isFinished() may answer true, although the result has yet to be read.
        if (m_task == run)
            m_task.reset();
    }

    bool ok = false;
    // A run that failed to start or wrote nothing leaves no file; the nil value then fails the
    // dictionary test below, so every such failure ends as nil.
    const pf::Value result = QFile::exists(resultPath) ? pf::readPropertyList(resultPath) : pf::Value();
    QFile::remove(resultPath);
    const pf::ValueDictionary& dictionary = result.toDictionary(&ok);
    if (!ok)
        return {};
    const auto it = dictionary.find(QString::fromLatin1(kResultKey));
    return it == dictionary.end() ? pf::Value() : it->second;
}

// The board is found by a fixed name, so all instances read and write the same progress. Text that
// is not a number reads as 0.
double MovieAudioTaskExtractWave::progress() const
{
    const auto board = LMNamedPasteboard::pasteboardWithName(QString::fromLatin1(kPasteboardName));
    return board ? board->stringForType(QString::fromLatin1(kPasteboardType)).toDouble() : 0.0;
}

void MovieAudioTaskExtractWave::setProgress(double progress)
{
    const auto board = LMNamedPasteboard::pasteboardWithName(QString::fromLatin1(kPasteboardName));
    if (!board)
        return;
    board->clearContents();
    board->setString(QString::asprintf("%f", progress), QString::fromLatin1(kPasteboardType));
}

void MovieAudioTaskExtractWave::cancel()
{
    // task() hands out its own reference, so terminate() runs without holding m_lock.
    if (const auto running = task())
        running->terminate();
}

// Also true before the first request.
bool MovieAudioTaskExtractWave::isFinished() const
{
    return task() == nullptr;
}

std::shared_ptr<LMHelperRun> MovieAudioTaskExtractWave::task() const
{
    std::lock_guard lock(m_lock);
    return m_task;
}

void MovieAudioTaskExtractWave::setTask(const std::shared_ptr<LMHelperRun>& task)
{
    std::lock_guard lock(m_lock);
    m_task = task;
}
