/*
 * Passes a list of movie pieces to another process as a keyed archive and waits for that process
 * to end. exportMovie picks a hand-over name, archives the joiner, launches the program and
 * blocks, while cancel, on another thread, reaches the same run through m_task. The receiving side
 * rebuilds the joiner through joinerWithPath and initWithCoder. m_lock guards the path, the track
 * list and the current run, and is not held while waiting, so accessors and cancel stay usable
 * during an export.
 */
#include "Korrafin/Extras/VideoJoiner.h"

#include "Korrafin/Extras/LMExtrasFiles.h"
#include "Korrafin/Extras/LMHelperProgram.h"

#include "Core/Application.h"
#include "Core/ClassRegistry.h"
#include "Core/KeyedArchive.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>

namespace {

Q_LOGGING_CATEGORY(lcJoiner, "korrafin.joiner")

const QString kFolderName = QStringLiteral("Video--Joiner--Temp");

} // namespace

PF_REGISTER_CLASS(VideoJoinerItem)
PF_REGISTER_CLASS(VideoJoiner)

VideoJoinerItem::VideoJoinerItem() = default;
VideoJoinerItem::~VideoJoinerItem() = default;

// These key names must match those in initWithCoder, which runs in the receiving process.
void VideoJoinerItem::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    coder.encodeValue(path, QStringLiteral("path"));
    coder.encodeDouble(position, QStringLiteral("position"));
    coder.encodeDouble(rate, QStringLiteral("rate"));
}

bool VideoJoinerItem::initWithCoder(pf::KeyedUnarchiver& coder)
{
    path = coder.decodeValue(QStringLiteral("path")).toString();
    position = coder.decodeDouble(QStringLiteral("position"));
    rate = coder.decodeDouble(QStringLiteral("rate"));
    // Failure is asked for once, after the fields have been assigned, so a refused item may be
    // partly filled.
    return !coder.failed();
}

VideoJoiner::VideoJoiner() = default;
VideoJoiner::~VideoJoiner() = default;

QString VideoJoiner::path() const
{
    std::lock_guard lock(m_lock);
    return m_path;
}

void VideoJoiner::setPath(const QString& path)
{
    std::lock_guard lock(m_lock);
    m_path = path;
}

std::vector<std::shared_ptr<VideoJoinerItem>> VideoJoiner::tracks() const
{
    // The list is copied but its items are shared: a change to a returned item is seen by the
    // joiner too.
    std::lock_guard lock(m_lock);
    return m_tracks;
}

void VideoJoiner::setTracks(std::vector<std::shared_ptr<VideoJoinerItem>> tracks)
{
    std::lock_guard lock(m_lock);
    m_tracks = std::move(tracks);
}

void VideoJoiner::join(const QString& path, double position, double rate)
{
    auto item = std::make_shared<VideoJoinerItem>();
    item->path = path;
    item->position = position;
    item->rate = rate;
    std::lock_guard lock(m_lock);
    auto tracks = m_tracks;
    tracks.push_back(std::move(item));
    m_tracks = std::move(tracks);
}

void VideoJoiner::encodeWithCoder(pf::KeyedArchiver& coder) const
{
    // Takes m_lock itself, so a caller that archives the joiner must not already hold it:
    // std::mutex is not recursive.
    std::lock_guard lock(m_lock);
    // A path that was never set is null and leaves no key; an empty but non-null one is still
    // written.
    if (!m_path.isNull())
        coder.encodeValue(m_path, QStringLiteral("path"));
    pf::ValueArray tracks;
    for (const auto& item : m_tracks)
        tracks.emplace_back(item);
    coder.encodeValue(pf::Value(std::move(tracks)), QStringLiteral("tracks"));
}

bool VideoJoiner::initWithCoder(pf::KeyedUnarchiver& coder)
{
    const QString path = coder.decodeValue(QStringLiteral("path")).toString();
    // Collected aside, so that a wrong element leaves the joiner's present path and tracks
    // untouched.
    std::vector<std::shared_ptr<VideoJoinerItem>> tracks;
    for (const pf::Value& value : coder.decodeValue(QStringLiteral("tracks")).toArray()) {
        auto item = value.toObject<VideoJoinerItem>();
        if (!item) {
            coder.fail(QStringLiteral("a track is not a VideoJoinerItem"));
            return false;
        }
        tracks.push_back(std::move(item));
    }
    std::lock_guard lock(m_lock);
    m_path = path;
    m_tracks = std::move(tracks);
    return !coder.failed();
}

QString VideoJoiner::tempFilePath()
{
    // The private work folder stands where a per-user temporary folder would: nobody else
    // can place or link a file under the name we are about to write.
    const QString work = pf::Application::workFolderPath();
    const QString folder = work + QLatin1Char('/') + kFolderName;
    QString error;
    // The outer folder comes first because the other lies inside it; when it fails, the inner one
    // is not tried.
    if (!pf::Application::ensurePrivateFolder(work, &error) || !pf::Application::ensurePrivateFolder(folder, &error)) {
        qCWarning(lcJoiner).noquote() << error;
        return {};
    }
    // In process 4321 the name asked for is "Video--Joiner--Temp-4321".
    return lmextras::unusedPath(
        folder, QStringLiteral("%1-%2").arg(kFolderName).arg(QCoreApplication::applicationPid()));
}

std::shared_ptr<VideoJoiner> VideoJoiner::joinerWithPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcJoiner).noquote() << QStringLiteral("%1: %2").arg(path, file.errorString());
        return nullptr;
    }
    QString error;
    auto joiner = pf::KeyedUnarchiver::unarchivedObject<VideoJoiner>(file.readAll(), &error);
    if (!joiner)
        qCWarning(lcJoiner).noquote() << QStringLiteral("%1: %2").arg(path, error);
    return joiner;
}

bool VideoJoiner::exportMovie()
{
    const QString handOver = tempFilePath();
    if (handOver.isEmpty())
        return false;
    QString error;
    // shared_from_this needs a joiner owned by a shared_ptr; one on the stack cannot be exported.
    const QByteArray archive
        = pf::KeyedArchiver::archivedData(pf::Value(std::static_pointer_cast<VideoJoiner>(shared_from_this())), &error);
    // QSaveFile puts the file under its name only at commit, so no half-written archive can be
    // read there.
    QSaveFile file(handOver);
    if (archive.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size()
        || !file.commit())
        qCWarning(lcJoiner).noquote() << "the joiner was not handed over whole:" << handOver << error;

    bool ran = false;
    if (auto run = MovieHelperTask::launchMovieHelperTask(QString::fromLatin1(kCommand), { handOver })) {
        {
            // Published under a short lock and waited for outside it: cancel needs the same lock
            // to fetch the run, and would otherwise block until the program ended by itself.
            std::lock_guard lock(m_lock);
            m_task = run;
        }
        const LMHelperRun::End end = run->waitUntilExit();
        ran = end == LMHelperRun::End::Exited;
        std::lock_guard lock(m_lock);
        // If a second export of this joiner has stored its own run meanwhile, that one must stay
        // reachable for cancel.
        if (m_task == run)
            m_task.reset();
        // The program has gone: a cancelled movie is half made, so it goes too.
        if (end == LMHelperRun::End::Terminated && !m_path.isEmpty())
            QFile::remove(m_path);
    }
    // Reached after a failed launch as well, so the hand-over file does not stay behind.
    QFile::remove(handOver);
    return ran;
}

void VideoJoiner::cancel()
{
    // The copy keeps the run alive after the lock is released, even if exportMovie resets m_task
    // at that moment. Without a run nothing happens.
    std::shared_ptr<LMHelperRun> run;
    {
        std::lock_guard lock(m_lock);
        run = m_task;
    }
    if (run)
        run->terminate();
}

namespace MovieHelperTask {

std::shared_ptr<LMHelperRun> launchMovieHelperTask(const QString& command, const QStringList& arguments)
{
    const QString program = LMHelperProgram::pathInExecutableFolder(QString::fromLatin1(VideoJoiner::kProgramName));
    auto run = std::make_shared<LMHelperRun>();
    if (!run->start(program, QStringList { command } + arguments)) {
        qCWarning(lcJoiner).noquote() << run->errorString();
        return nullptr;
    }
    return run;
}

} // namespace MovieHelperTask
