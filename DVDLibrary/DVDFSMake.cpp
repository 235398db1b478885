#include "DVDLibrary/DVDFSMake.h"

#include "DVDLibrary/DLInterfaceCast.h"
#include "DVDLibrary/DVDLibrary.h"
#include "DVDLibrary/DVDTitleVideo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSaveFile>

namespace {

const QString kMediaFolder = QStringLiteral("dvd.dvdmedia");
const QString kAuthorFile = QStringLiteral("author.xml");

// The first-play command goes to title 1: it must be there and be a normal title.
QString firstTitleProblem(const DVDLibrary& dvd)
{
    if (!dvd.playFirstTitle())
        return {};
    const auto titles = dvd.titles();
    if (titles.empty())
        return QStringLiteral("the disc starts with title 1, but it has no titles");
    auto* video = dl::as<DVDTitleVideo>(titles.front());
    if (video && video->isWarningVideo())
        return QStringLiteral("the disc starts with title 1, but title 1 is the warning title");
    return {};
}

} // namespace

DVDFSMake::DVDFSMake() = default;
DVDFSMake::~DVDFSMake() = default;

void DVDFSMake::dvd(const std::shared_ptr<DVDLibrary>& dvd, const QString& work)
{
    // The action belongs to this maker and runs only inside its start().
    setAction([this, dvd, work] { return dvdHelper(dvd, work); });
}

bool DVDFSMake::dvdHelper(const std::shared_ptr<DVDLibrary>& dvd, const QString& work)
{
    const QDir workDir(work);
    m_totalSize.store(fileSizeForItem(work));
    {
        std::lock_guard lock(m_outputMutex);
        m_output = work + QStringLiteral("/%1/VIDEO_TS").arg(kMediaFolder);
    }
    if (!dvd) {
        setFailureText(QStringLiteral("dvdauthor: no disc to author"));
        return false;
    }
    if (const QString problem = firstTitleProblem(*dvd); !problem.isEmpty()) {
        setFailureText(QStringLiteral("dvdauthor was not run: %1").arg(problem));
        return false;
    }
    // dvdauthor adds a second title set to an existing folder instead of replacing it.
    QDir(workDir.filePath(kMediaFolder)).removeRecursively();

    const QString authorPath = workDir.filePath(kAuthorFile);
    {
        QSaveFile file(authorPath);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(dvd->authorContent().toUtf8());
            file.commit();
        }
    }

    ToolRun run;
    {
        std::unique_ptr<QProcess> task = dvd->task(QStringLiteral("dvdauthor"), work,
                                                   {QStringLiteral("-x"), kAuthorFile, QStringLiteral("-o"), kMediaFolder});
        runTask(*task, QStringLiteral("dvdauthor"), run);
    }
    QFile::remove(authorPath);

    if (run.succeededByStatus())
        return true;
    QDir(workDir.filePath(kMediaFolder)).removeRecursively();
    setFailureText(describeFailure(QStringLiteral("dvdauthor"), run));
    return false;
}

double DVDFSMake::progress() const
{
    const int64_t total = m_totalSize.load();
    return double(fileSizeForItem(output())) / double(total < 1 ? 1 : total);
}

QString DVDFSMake::output() const
{
    std::lock_guard lock(m_outputMutex);
    return m_output;
}
