#include "DVDLibrary/DVDImageMake.h"

#include "DVDLibrary/DLToolPath.h"

#include <QDir>
#include <QFile>
#include <QProcess>

DVDImageMake::DVDImageMake() = default;
DVDImageMake::~DVDImageMake() = default;

QString DVDImageMake::inputPath() const
{
    std::lock_guard lock(m_pathMutex);
    return m_inputPath;
}

void DVDImageMake::setInputPath(const QString& path)
{
    std::lock_guard lock(m_pathMutex);
    m_inputPath = path;
}

QString DVDImageMake::output() const
{
    std::lock_guard lock(m_pathMutex);
    return m_output;
}

std::unique_ptr<QProcess> DVDImageMake::task(const QString& tool, const QString& current, const QStringList& arguments) const
{
    return dl::toolProcess(tool, current, arguments);
}

void DVDImageMake::volume(const QString& name, const QString& work)
{
    // The action belongs to this maker and runs only inside its start().
    setAction([this, name, work] { return volumeHelper(name, work); });
}

bool DVDImageMake::volumeHelper(const QString& name, const QString& givenWork)
{
    // mkisofs runs in the work folder: it sees absolute paths only (never one taken for an
    // option either).
    const QString work = absolutePath(givenWork);
    QString input = absolutePath(inputPath());
    if (input.isEmpty())
        input = work + QStringLiteral("/dvd.dvdmedia");
    m_totalSize.store(fileSizeForItem(input + QStringLiteral("/VIDEO_TS")));
    const QString image = QDir(work).filePath(QStringLiteral("dvd.iso"));
    {
        std::lock_guard lock(m_pathMutex);
        m_output = image;
    }

    ToolRun run;
    {
        std::unique_ptr<QProcess> process = task(QStringLiteral("mkisofs"), work,
                                                 {QStringLiteral("-dvd-video"), QStringLiteral("-V"), name, QStringLiteral("-o"),
                                                  QStringLiteral("dvd.iso"), input});
        runTask(*process, QStringLiteral("mkisofs"), run);
    }
    if (run.succeededByStatus())
        return true;
    QFile::remove(image);
    setFailureText(describeFailure(QStringLiteral("mkisofs"), run));
    return false;
}

double DVDImageMake::progress() const
{
    const int64_t total = m_totalSize.load();
    return double(fileSizeForFile(output())) / double(total < 1 ? 1 : total);
}
